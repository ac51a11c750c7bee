#pragma once

#include "base/ResultCode.h"
#include "organizer/ScheduleTable.h"
#include "organizer/ui/OrganizerContext.h"

#include <QObject>
#include <QPointer>

#include <memory>

namespace hd::organizer::ui {
class TScheduleFrm;
}

namespace hd::app {

class ExchangeHost;
class ReportHost;
class THandsetDeskForm;

// The schedule inside the main window: owns mdSchedule, creates the schedule view in the client
// area and registers its loader, table hooks and the commands of the menu "Заметки". It must be
// destroyed before the window.
class ScheduleHost : public QObject {
    Q_OBJECT
public:
    explicit ScheduleHost(THandsetDeskForm& window);
    ~ScheduleHost() override;

    organizer::ScheduleTable& Table() { return m_table; }
    organizer::ui::OrganizerContext& Context() { return *m_context; }
    organizer::ui::TScheduleFrm& ScheduleView() const;
    // Registers the report of the view with the print commands ("Schedule.frf").
    void OfferReport(ReportHost& reports);
    // Gives the export and import wizards the schedule table and the writer of imported items.
    void OfferExchange(ExchangeHost& exchange);

private:
    base::ResultCode Load();

    THandsetDeskForm& m_window;
    organizer::ScheduleTable m_table;
    std::unique_ptr<organizer::ui::OrganizerContext> m_context;
    QPointer<organizer::ui::TScheduleFrm> m_view;
    base::ResultCode m_lastLoad = base::rc::kOk;
    bool m_complete = true;  // the last load read every item
};

}  // namespace hd::app
