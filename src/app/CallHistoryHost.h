#pragma once

#include "base/ResultCode.h"
#include "organizer/CallHistoryTable.h"
#include "organizer/ui/OrganizerContext.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

namespace hd::organizer::ui {
class TCallHistory;
}

namespace hd::app {

class ReportHost;
class PhonebookHost;
class THandsetDeskForm;

// The call history inside the main window: owns mdCallHistory, creates the call history view
// and registers its loader, table hooks and the list filter of the group "Что смотрим". Names
// come from the phonebook host's tables (and are refreshed after each phonebook load), and "add
// to phonebook" opens the phonebook's entry dialog. It must be destroyed before the window and
// the phonebook host.
class CallHistoryHost : public QObject {
    Q_OBJECT
public:
    // Opens the message composer for a number and a name.
    using SendMessage = std::function<void(const QString& number, const QString& name)>;

    CallHistoryHost(THandsetDeskForm& window, PhonebookHost* phonebook);
    ~CallHistoryHost() override;

    organizer::CallHistoryTable& Table() { return m_table; }
    organizer::ui::TCallHistory& CallHistoryView() const;
    // Registers the report of the view with the print commands ("CallHistory.frf"): it lists
    // the calls the list filter lets through.
    void OfferReport(ReportHost& reports);

    // "Послать сообщение" of the pop-up stays disabled until a composer is plugged in here.
    void SetSendMessage(SendMessage send);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    base::ResultCode Load();

    THandsetDeskForm& m_window;
    PhonebookHost* m_phonebook;
    organizer::CallHistoryTable m_table;
    std::unique_ptr<organizer::ui::OrganizerContext> m_context;
    QPointer<organizer::ui::TCallHistory> m_view;
    std::function<void()> m_previousOnLoaded;
    base::ResultCode m_lastLoad = base::rc::kOk;
    bool m_complete = true;  // the last load read every item
};

}  // namespace hd::app
