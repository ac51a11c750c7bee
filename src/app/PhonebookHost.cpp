/*
 * Wires the window's phonebook store into the main window. It builds the phonebook context and
 * view, gives the window the table hooks and the phone loader, and binds the phonebook and
 * phonebook-file menu commands and the save offer; the destructor undoes all of these. Settings
 * flow from the window into the store through TakeSettings before loads and commands. The store's
 * last path flows back to the window through SyncFlags after loads, saves and table changes.
 */
#include "app/PhonebookHost.h"

#include "app/FileFilter.h"
#include "app/TGroupBar.h"
#include "app/THandsetDeskForm.h"
#include "app/TProgressForm.h"
#include "base/ProgressOnDemand.h"
#include "phonebook/PhonebookFile.h"
#include "phonebook/PhonebookLoading.h"
#include "phonebook/ui/TPhoneBook.h"
#include "app/ViewLayout.h"

#include <QAction>
#include <QEvent>
#include <QFileDialog>
#include <QMenu>

namespace hd::app {
namespace {

QString FromUtf8(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

PhonebookHost::PhonebookHost(THandsetDeskForm& window, FileChooser chooseFile)
    : m_window(window), m_chooseFile(std::move(chooseFile)), m_store(window.Phonebook()) {
    setObjectName("PhonebookHost");
    if (!m_chooseFile) {
        // The default chooser is a Qt file dialog titled with text 208 and filtered by the filter
        // built from text 207, with the entry that QtFileFilter reports preselected. It returns
        // the first selected file, or an empty string when cancelled.
        m_chooseFile = [this](bool save, const QString& folder) {
            const auto& texts = m_window.Texts();
            QString selected;
            const QString filter = QtFileFilter(FromUtf8(texts.Text(207)), 2, &selected);
            QFileDialog dialog(&m_window, FromUtf8(texts.Text(208)), folder, filter);
            dialog.selectNameFilter(selected);
            // In the save dialog, a name typed without an extension gets .qtx.
            dialog.setDefaultSuffix("qtx");
            dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
            dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
            return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
                       ? dialog.selectedFiles().first()
                       : QString();
        };
    }

    AppSettings& settings = m_window.Settings();
    // The last phonebook folder is read from the settings only here; after that the store keeps it
    // and SyncFlags writes it back to the window.
    m_store.lastPbPath = FromUtf8(settings.lastPbPath);
    TakeSettings();
    // Every post or delete marks the phonebook changed, for the window's save offer too.
    auto touched = [this] { m_store.phonebookModified = true; };
    m_store.contacts.SetModifiedHook(touched);
    m_store.numbers.SetModifiedHook(touched);
    // After the store finishes a load, this refreshes the view's title and picker and the window's
    // path.
    m_store.onLoaded = [this] { AfterLoad(); };

    TProgressForm* progress = m_window.ProgressForm();
    m_context = std::make_unique<phonebook::ui::PhonebookContext>(m_store, m_window.PhoneSession(), *progress);
    // These point at the window's settings instead of copying them, so the view reads whatever the
    // settings dialog last wrote.
    m_context->phoneBookSearchOptions = &settings.phoneBookSearchOptions;
    m_context->nameSearchAutoExpand = &settings.nameSearchAutoExpand;
    m_context->nonModalDialogs = &settings.nonModalDialogs;
    m_context->settingsFile = &m_window.SettingsFile();
    m_context->owner = &m_window;
    m_context->showProgress = [progress](bool show) {
        if (show) {
            progress->ShowCentered();
        } else {
            progress->hide();
        }
    };
    m_context->updateExportEnabled = [this](bool busy) { m_window.UpdateExportEnabled(busy); };
    m_context->registerDialog = [this](QWidget* dialog) { m_window.RegisterDialog(dialog); };

    m_view = new phonebook::ui::TPhoneBook(*m_context);
    connect(m_view, &phonebook::ui::TPhoneBook::TablesChanged, this, [this] { SyncFlags(); });
    // The pop-up's "Послать сообщение" is the menu's: whoever serves that command serves it.
    m_view->SetSendMessage([this] {
        // Triggers the menu action only when it exists and is enabled, so the pop-up cannot run a
        // command that the menu has disabled.
        if (QAction* send = m_window.Action("miPBSendMessage"); send != nullptr && send->isEnabled()) send->trigger();
    });

    ViewHooks hooks;
    hooks.widget = m_view;
    hooks.load = [this] { return LoadFromPhone(); };
    hooks.openTable = [this] {
        if (!m_store.contacts.IsOpen()) m_store.contacts.Open();
        if (!m_store.numbers.IsOpen()) m_store.numbers.Open();
        // Reapplies both filters with false, passing the memory and id that the tables already
        // hold.
        m_store.contacts.SetPhonebookFilter(false, m_store.contacts.FilterMemory());
        m_store.numbers.SetNumbersFilter(false, m_store.numbers.FilterId());
    };
    hooks.closeTables = [this] {
        // The flags are the window's to reset (the store is its own).
        m_store.contacts.Close();
        m_store.numbers.Close();
    };
    hooks.tableOpen = [this] { return m_store.contacts.IsOpen(); };
    hooks.recordCount = [this] { return m_store.contacts.IsOpen() ? m_store.contacts.Count() : 0; };
    // A memory of 0 or more filters on that memory, while a negative one keeps the stored value
    // with the flag off. For example, 1 gives SetPhonebookFilter(true, 1) and -1 gives
    // SetPhonebookFilter(false, FilterMemory()).
    hooks.setMemoryFilter = [this](int memory) {
        m_store.contacts.SetPhonebookFilter(memory >= 0, memory >= 0 ? memory : m_store.contacts.FilterMemory());
    };
    hooks.connected = [this](int generation) {
        m_view->SetGeneration(generation);
    };
    m_window.SetView(View::Phonebook, std::move(hooks));

    // The phonebook commands act while the phonebook view is the one shown.
    auto command = [this](const char* name, std::function<void()> run) {
        // TakeSettings runs on every trigger, even while another view is shown; the command itself
        // runs only while the phonebook view is current.
        m_window.SetCommand(name, [this, run = std::move(run)] {
            TakeSettings();
            if (PhonebookVisible()) run();
        });
    };
    command("miPBAdd", [this] { m_view->AddCommand(); });
    command("miPBEdit", [this] { m_view->EditCommand(); });
    command("miPBDelete", [this] { m_view->DeleteCommand(); });
    command("miPBCopyToSIM", [this] { m_view->CopyMoveCommand(phone::kMemorySim, false); });
    command("miPBCopyToPhone", [this] { m_view->CopyMoveCommand(phone::kMemoryPhone, false); });
    command("miPBMoveToSIM", [this] { m_view->CopyMoveCommand(phone::kMemorySim, true); });
    command("miPBMoveToPhone", [this] { m_view->CopyMoveCommand(phone::kMemoryPhone, true); });
    // The file commands are not limited to the phonebook view.
    m_window.SetCommand("miLoadFromFile", [this] { LoadFromFileCommand(); });
    m_window.SetCommand("miSaveChanges", [this] { SaveChangesCommand(); });
    m_window.SetCommand("miSaveAs", [this] { SaveAsCommand(); });
    // Saving is offered once a file was loaded.
    m_window.Action("miSaveChanges")->setEnabled(false);
    m_window.Action("miSaveAs")->setEnabled(false);

    m_window.SetPhonebookSaveOffer([this] {
        // The save offer runs with a progress window that appears only on demand, and afterwards
        // the window's path is synced from the store.
        base::ProgressOnDemand progress(*m_window.ProgressForm(), m_context->showProgress);
        phonebook::OfferSavePhonebook(m_store, m_window.PhoneSession().handsetModel, m_window.Prompter(),
                                      m_window.Texts(), progress);
        SyncFlags();
    });
    // The grid layout is written when the window closes.
    m_window.installEventFilter(this);
}

PhonebookHost::~PhonebookHost() {
    // The view watches the tables this object owns: it goes first, and the window forgets it.
    m_window.removeEventFilter(this);
    // If the view was already destroyed, the QPointer yields null, and deleting null does nothing.
    delete m_view.data();
    // The store stays with the window: nothing of this object may be called from it any more.
    m_store.contacts.SetModifiedHook({});
    m_store.numbers.SetModifiedHook({});
    m_store.onLoaded = {};
    // With empty hooks, commands and save offer, the window holds nothing that still points into
    // this object.
    m_window.SetView(View::Phonebook, ViewHooks{});
    for (const char* name : {"miPBAdd", "miPBEdit", "miPBDelete", "miPBCopyToSIM", "miPBCopyToPhone", "miPBMoveToSIM",
                             "miPBMoveToPhone", "miLoadFromFile", "miSaveChanges", "miSaveAs"}) {
        m_window.SetCommand(name, {});
    }
    m_window.SetPhonebookSaveOffer({});
}

phonebook::ui::TPhoneBook& PhonebookHost::PhonebookView() const { return *m_view; }

bool PhonebookHost::PhonebookVisible() const { return m_window.CurrentView() == View::Phonebook; }

void PhonebookHost::TakeSettings() {
    // The settings dialog may have changed them since the last command.
    const AppSettings& settings = m_window.Settings();
    // The prefixes are trimmed, so spaces around them in the settings take no part in searches.
    m_store.searchPrefixWhat = FromUtf8(settings.searchPrefixWhat).trimmed();
    m_store.searchPrefixWith = FromUtf8(settings.searchPrefixWith).trimmed();
    m_store.loadMemory = settings.loadMemory;
    m_store.loadSim = settings.loadSim;
}

void PhonebookHost::SyncFlags() { m_window.SetLastPbPath(m_store.lastPbPath.toStdString()); }

void PhonebookHost::AfterLoad() {
    m_view->RefreshTitle();
    m_view->RefreshPicker();
    SyncFlags();
}

base::ResultCode PhonebookHost::LoadFromPhone() {
    TakeSettings();
    // The abort button is live only while the load runs. Memory information counts as read only
    // after a successful load, but the title and path are refreshed whatever the result.
    m_store.startupLoad = m_window.StartupLoad();
    TProgressForm* progress = m_window.ProgressForm();
    progress->SetAbortable(true);
    const base::ResultCode result = phonebook::LoadPhonebookFromPhone(m_store, m_window.PhoneSession(), *progress);
    progress->SetAbortable(false);
    if (result == base::rc::kOk) m_store.memoryInfoRead = true;
    m_view->RefreshTitle();
    SyncFlags();
    return result;
}

void PhonebookHost::LoadFromFileCommand() {
    // Loading offers to save an edited file first.
    const QString fileName = m_chooseFile(false, m_store.lastPbPath);
    // An empty name means the dialog was cancelled, and nothing changes.
    if (fileName.isEmpty()) return;
    base::ResultCode result = base::rc::kOk;
    {
        // The progress object lives only inside this block, so it ends before the window is
        // rearranged.
        base::ProgressOnDemand progress(*m_window.ProgressForm(), m_context->showProgress);
        result = phonebook::LoadPhonebookFileCommand(m_store, m_window.PhoneSession(), fileName, progress);
    }
    SyncFlags();
    // On failure only the path is synced; the menus and the view stay as they were.
    if (result != base::rc::kOk) return;
    // The tables hold a file now: edit it in the phonebook view.
    if (QMenu* menu = m_window.Menu("mnuPhonebook")) {
        menu->setEnabled(true);
        menu->menuAction()->setEnabled(true);
    }
    m_window.Action("miSaveChanges")->setEnabled(true);
    m_window.Action("miSaveAs")->setEnabled(true);
    m_view->SetGeneration(m_window.PhoneSession().handsetGeneration);
    AfterLoad();
    m_window.ShowView(View::Phonebook);
    m_window.GroupBar()->setEnabled(true);
    // The group bar is enabled, but its control items 1 to 3 stay disabled, and export
    // availability is recomputed with busy set to false.
    for (int item = 1; item < 4; ++item) m_window.GroupBar()->SetItemEnabled(THandsetDeskForm::kGroupControl, item, false);
    m_window.UpdateExportEnabled(false);
}

void PhonebookHost::SaveChangesCommand() {
    {
        base::ProgressOnDemand progress(*m_window.ProgressForm(), m_context->showProgress);
        // Passes no file name, where SaveAsCommand passes the chosen one.
        phonebook::SavePhonebookFileCommand(m_store, m_window.PhoneSession(), QString(), progress);
    }
    SyncFlags();
}

void PhonebookHost::SaveAsCommand() {
    const QString fileName = m_chooseFile(true, m_store.lastPbPath);
    if (fileName.isEmpty()) return;
    {
        base::ProgressOnDemand progress(*m_window.ProgressForm(), m_context->showProgress);
        phonebook::SavePhonebookFileCommand(m_store, m_window.PhoneSession(), fileName, progress);
    }
    SyncFlags();
}

bool PhonebookHost::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &m_window && event->type() == QEvent::Close) {
        // When the window closes, the view's grid layout is written to the settings file's path.
        // The event then goes on to the base filter, which does not stop the close.
        StoreViewLayout(m_window.SettingsFile().Path(), *m_view);
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace hd::app
