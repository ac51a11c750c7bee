/*
 * Puts the call history view into the main window over m_table. The constructor creates the view
 * and, when a phonebook host exists, chains onto its store's onLoaded so call names refresh after
 * each phonebook load. It then registers hooks whose loader is Load. The destructor undoes each
 * step. Load reads the phone with abort allowed and records whether every list came in whole,
 * which feeds the view and the report's completeness. On the window's close event the grid layout
 * is saved.
 */
#include "app/CallHistoryHost.h"

#include "app/OrganizerHostContext.h"
#include "app/PhonebookHost.h"
#include "app/ReportHost.h"
#include "app/THandsetDeskForm.h"
#include "app/TProgressForm.h"
#include "organizer/CallHistory.h"
#include "organizer/ui/TCallHistory.h"
#include "phonebook/ui/TPhoneBook.h"
#include "report/OrganizerReport.h"
#include "app/ViewLayout.h"

#include <QAction>
#include <QEvent>

#include <algorithm>

namespace hd::app {

CallHistoryHost::CallHistoryHost(THandsetDeskForm& window, PhonebookHost* phonebook)
    : m_window(window), m_phonebook(phonebook) {
    setObjectName("CallHistoryHost");
    m_context = MakeOrganizerContext(m_window);

    m_view = new organizer::ui::TCallHistory(*m_context, m_table);
    if (m_phonebook != nullptr) {
        m_view->SetAddToPhonebook([this](const QString& number, const QString& name) {
            m_phonebook->PhonebookView().AddFromCall(name, number);
        });
        // Names follow the phonebook after each of its loads.
        auto& store = m_phonebook->Store();
        // The earlier handler is kept and called first, so another listener on the same store
        // still runs; the destructor restores it.
        m_previousOnLoaded = store.onLoaded;
        store.onLoaded = [this] {
            if (m_previousOnLoaded) m_previousOnLoaded();
            organizer::RefreshCallNames(m_table, m_phonebook->Store());
        };
    }

    ViewHooks hooks = OneTableHooks(m_view, m_table, [this] { return Load(); });
    // List 0 switches the filter off; any other value keeps only that list.
    hooks.setCallFilter = [this](int list) { m_table.SetCallListFilter(list != 0, list); };
    m_window.SetView(View::CallHistory, std::move(hooks));

    connect(m_window.Action("miReloadCallHistory"), &QAction::triggered, this, [this] {
        // After a failed load the command does nothing.
        if (m_lastLoad == base::rc::kOk) m_window.ShowView(View::CallHistory);
    });
    // The grid layout is written when the window closes.
    m_window.installEventFilter(this);
}

CallHistoryHost::~CallHistoryHost() {
    m_window.removeEventFilter(this);
    // Restoring the old handler stops the phonebook from calling into this host, which needs the
    // phonebook host still alive.
    if (m_phonebook != nullptr) m_phonebook->Store().onLoaded = m_previousOnLoaded;
    // `data()` is null when the view is already gone, and deleting null does nothing.
    delete m_view.data();
    // Empty hooks leave the window nothing of this host to call.
    m_window.SetView(View::CallHistory, ViewHooks{});
}

organizer::ui::TCallHistory& CallHistoryHost::CallHistoryView() const { return *m_view; }

void CallHistoryHost::OfferReport(ReportHost& reports) {
    reports.SetSource(View::CallHistory,
                      {report::ReportKind::CallHistory, [this] { return report::CallHistoryReportReady(m_table); },
                       [this](report::ReportData& data) { report::AddCallHistoryDataSet(data, m_table); }});
    reports.SetCompleteness(View::CallHistory, [this] { return m_complete; });
}

void CallHistoryHost::SetSendMessage(SendMessage send) { m_view->SetSendMessage(std::move(send)); }

base::ResultCode CallHistoryHost::Load() {
    organizer::CallHistoryOptions options;
    options.connected = m_window.Connected();
    options.startupLoad = m_window.StartupLoad();
    options.callHistoryLoadMemory = m_window.Settings().callHistoryLoadMemory;
    // Null without a phonebook host.
    const phonebook::PhonebookStore* store = m_phonebook != nullptr ? &m_phonebook->Store() : nullptr;
    std::vector<base::ResultCode> lists;
    // The abort button ends the read between entries; what was read stays, marked incomplete.
    TProgressForm* progress = m_window.ProgressForm();
    progress->SetAbortable(true);
    m_lastLoad =
        organizer::LoadCallHistory(m_table, m_window.PhoneSession(), store, options, *progress, &lists);
    progress->SetAbortable(false);
    const bool whole = std::all_of(lists.begin(), lists.end(), [](base::ResultCode r) { return r == base::rc::kOk; });
    // Only a successful load with a short list counts as incomplete. Overall kOk with lists {kOk,
    // error} gives false; an overall error gives true; an empty `lists` counts as whole.
    m_complete = m_lastLoad != base::rc::kOk || whole;
    m_view->SetComplete(m_complete);
    return m_lastLoad;
}

bool CallHistoryHost::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &m_window && event->type() == QEvent::Close) {
        // Written into the file at SettingsFile's path while the view still exists.
        StoreViewLayout(m_window.SettingsFile().Path(), *m_view);
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace hd::app
