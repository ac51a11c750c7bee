#pragma once

#include <QObject>
#include <functional>
#include <memory>

#include "exchange/AddressBook.h"
#include "exchange/ui/ExchangeContext.h"

class QDialog;

namespace hd::app {

class THandsetDeskForm;
class PhonebookHost;

// The export and import wizards inside the main window: registers the commands "Экспорт" and
// "Импорт" and opens the wizards over the window's tables and phone. The schedule parts wait for
// the organizer's table and writer (SetSchedule).
class ExchangeHost : public QObject {
    Q_OBJECT
  public:
    ExchangeHost(THandsetDeskForm& window, PhonebookHost& phonebook);
    ~ExchangeHost() override;

    // The schedule table as the wizards see it, and the writer that imports items into the phone.
    using ScheduleSource = std::function<std::vector<exchange::ScheduleItem>()>;
    void SetSchedule(ScheduleSource source, std::function<bool()> open,
                     std::function<base::ResultCode(const std::vector<exchange::ScheduleItem>&, int,
                                                    exchange::ScheduleImportReport&)>
                         writer);
    // Whether the schedule table holds every item of the organizer (the last load was whole).
    void SetScheduleCompleteness(std::function<bool()> complete) { m_scheduleComplete = std::move(complete); }

    void ExportCommand();
    void ImportCommand();
    // The export wizard shown without a loop of its own, on the page of the converted names
    // (scripts/screenshots); the caller closes it.
    QDialog* ShowExportForPicture();

  private:
    std::unique_ptr<exchange::ui::ExchangeContext> MakeContext();

    THandsetDeskForm& m_window;
    PhonebookHost& m_phonebook;
    std::unique_ptr<exchange::AddressBookApplication> m_addressBook;
    std::unique_ptr<exchange::ui::ExchangeContext> m_pictureContext;
    ScheduleSource m_scheduleSource;
    std::function<bool()> m_scheduleOpen;
    std::function<bool()> m_scheduleComplete;
    std::function<base::ResultCode(const std::vector<exchange::ScheduleItem>&, int,
                                   exchange::ScheduleImportReport&)>
        m_scheduleWriter;
};

}  // namespace hd::app
