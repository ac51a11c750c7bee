/*
 * Hosts the schedule view in the main window. It owns the schedule table, creates the view over
 * that table, gives the window the one-table hooks with Load as their load step, and binds the
 * note commands. Load records the last result and whether the list is complete. The report and
 * exchange sources registered through OfferReport and OfferExchange read those values back.
 */
#include "app/ScheduleHost.h"

#include "app/ExchangeHost.h"
#include "app/OrganizerHostContext.h"
#include "app/ReportHost.h"
#include "app/THandsetDeskForm.h"
#include "app/TProgressForm.h"
#include "exchange/OrganizerSchedule.h"
#include "organizer/Schedule.h"
#include "organizer/ui/TScheduleFrm.h"
#include "report/OrganizerReport.h"

#include <QAction>

namespace hd::app {

ScheduleHost::ScheduleHost(THandsetDeskForm& window) : m_window(window) {
    setObjectName("ScheduleHost");
    m_context = MakeOrganizerContext(m_window);

    m_view = new organizer::ui::TScheduleFrm(*m_context, m_table);

    m_window.SetView(View::Schedule, OneTableHooks(m_view, m_table, [this] { return Load(); }));

    // The menu "Заметки" acts while the schedule is the view shown.
    auto command = [this](const char* name, void (organizer::ui::TScheduleFrm::*run)()) {
        // Each command calls its member function on the view only while the schedule is the
        // current view; otherwise the trigger does nothing.
        m_window.SetCommand(name, [this, run] {
            if (m_window.CurrentView() == View::Schedule) (m_view->*run)();
        });
    };
    command("miScheduleNew", &organizer::ui::TScheduleFrm::NewCommand);
    command("miScheduleEdit", &organizer::ui::TScheduleFrm::EditCommand);
    command("miScheduleCopy", &organizer::ui::TScheduleFrm::CopyCommand);
    command("miScheduleDelete", &organizer::ui::TScheduleFrm::DeleteCommand);
    // The reload command of the menu shows the schedule once it loaded.
    connect(m_window.Action("miReloadSchedule"), &QAction::triggered, this, [this] {
        // Shows the schedule only if the latest Load returned kOk.
        if (m_lastLoad == base::rc::kOk) m_window.ShowView(View::Schedule);
    });
}

ScheduleHost::~ScheduleHost() {
    // The view works on m_table, so it goes before the table does. Then the window's hooks and
    // commands that reach into this object are cleared.
    delete m_view.data();
    m_window.SetView(View::Schedule, ViewHooks{});
    for (const char* name : {"miScheduleNew", "miScheduleEdit", "miScheduleCopy", "miScheduleDelete"})
        m_window.SetCommand(name, {});
}

organizer::ui::TScheduleFrm& ScheduleHost::ScheduleView() const { return *m_view; }

void ScheduleHost::OfferReport(ReportHost& reports) {
    reports.SetSource(View::Schedule,
                      {report::ReportKind::Schedule, [this] { return report::ScheduleReportReady(m_table); },
                       [this](report::ReportData& data) { report::AddScheduleDataSet(data, m_table); }});
    reports.SetCompleteness(View::Schedule, [this] { return m_complete; });
}

void ScheduleHost::OfferExchange(ExchangeHost& exchange) {
    exchange.SetSchedule([this] { return exchange::ItemsOf(m_table); }, [this] { return m_table.IsOpen(); },
                         [this](const std::vector<exchange::ScheduleItem>& items, int mode,
                                exchange::ScheduleImportReport& report) {
                             // Imports into the table through the phone session, using the
                             // window's progress form; the mode and the report pass straight
                             // through.
                             return exchange::ImportIntoOrganizer(m_table, m_window.PhoneSession(), items, mode,
                                                                  *m_window.ProgressForm(), report);
                         });
    exchange.SetScheduleCompleteness([this] { return m_complete; });
}

base::ResultCode ScheduleHost::Load() {
    organizer::ScheduleOptions options;
    options.connected = m_window.Connected();
    options.startupLoad = m_window.StartupLoad();
    options.scheduleLoadMemory = m_window.Settings().scheduleLoadMemory;
    bool complete = true;
    // The abort button ends the newer organizer's slot scan; what was read stays, marked incomplete.
    TProgressForm* progress = m_window.ProgressForm();
    progress->SetAbortable(true);
    m_lastLoad = organizer::LoadSchedule(m_table, m_window.PhoneSession(), options, *progress, &complete);
    progress->SetAbortable(false);
    // A failed load counts as complete, so only a successful but partial scan is marked
    // incomplete. For example, kOk with complete false gives false, and any error gives true.
    m_complete = m_lastLoad != base::rc::kOk || complete;
    m_view->SetComplete(m_complete);
    return m_lastLoad;
}

}  // namespace hd::app
