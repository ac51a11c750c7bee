/*
 * Builds the messages view inside the main window and connects it to the message store, phone
 * session, phonebook and settings. The constructor fills a MessagesContext with callbacks for
 * progress, dialog registration, export file choice and number picking, creates the TSMSFrm view,
 * restores its layout and registers view hooks and menu commands with the window. Loads and menu
 * commands call TakeSettings first, so the current application settings reach the store before
 * use. A phonebook name refresher and a close event filter keep message names and the saved layout
 * in step, and the destructor undoes each registration.
 */
#include "app/MessagesHost.h"

#include "app/PhonebookHost.h"
#include "app/ReportHost.h"
#include "app/THandsetDeskForm.h"
#include "app/TProgressForm.h"
#include "messages/EmsView.h"
#include "messages/MessageLoading.h"
#include "messages/ui/TEMSLoader.h"
#include "messages/ui/TSMSEditor.h"
#include "messages/ui/TSMSFrm.h"
#include "phonebook/ui/TPhoneBook.h"
#include "phonebook/ui/TNumberSelectDlg.h"
#include "phonebook/ui/TPhoneSelectTree.h"
#include "report/MessagesReport.h"
#include "app/ViewLayout.h"

#include <QAction>
#include <QEvent>
#include <QFileDialog>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTextBrowser>

#include <algorithm>

namespace hd::app {

MessagesHost::MessagesHost(THandsetDeskForm& window, PhonebookHost& phonebook, FileChooser chooseFile)
    : m_window(window), m_phonebook(phonebook) {
    setObjectName("MessagesHost");
    // The store looks up contact names through the phonebook's store, which therefore must outlive
    // this host.
    m_store.phonebook = &phonebook.Store();
    // At this point no context exists, so only the store's fields are filled; the context's dialog
    // mode is set on the next TakeSettings.
    TakeSettings();
    TProgressForm* progress = m_window.ProgressForm();
    m_context = std::make_unique<messages::ui::MessagesContext>(m_store, m_window.PhoneSession(), *progress);
    m_context->owner = &m_window;
    m_context->settingsFile = &m_window.SettingsFile();
    m_context->showProgress = [progress](bool show) {
        if (show) {
            progress->ShowCentered();
        } else {
            progress->hide();
        }
    };
    m_context->registerDialog = [this](QWidget* dialog) { m_window.RegisterDialog(dialog); };
    if (!chooseFile) {
        // The default export chooser is a save dialog offering "*.*" and the suffix's own filter,
        // the latter preselected; for "html" the own filter also accepts ".htm". A cancel gives
        // "".
        chooseFile = [this](const QString& suffix) {
            QFileDialog dialog(&m_window);
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.setDefaultSuffix(suffix);
            const QString own = suffix == QLatin1String("html") ? QStringLiteral("*.html *.htm") : QStringLiteral("*.") + suffix;
            dialog.setNameFilters({QStringLiteral("*.*"), own});
            dialog.selectNameFilter(own);
            return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                           : QString();
        };
    }
    m_context->chooseExportFile = std::move(chooseFile);
    // The phonebook's picker, offering numbers.
    m_context->pickNumber = [this](QString& number, QString& name) {
        phonebook::ui::TPhoneSelectTree* picker = m_phonebook.PhonebookView().Picker();
        if (picker == nullptr) return false;
        const std::optional<QString> picked = picker->PickNumber(number);
        if (!picked) return false;
        number = *picked;
        if (!phonebook::LookupNameByNumber(m_phonebook.Store(), number, name)) name.clear();
        return true;
    };

    m_view = new messages::ui::TSMSFrm(*m_context);
    {
        // The block closes the settings file once the layout is restored.
        base::IniFile ini(m_window.SettingsFile().Path());
        ini.Load();
        m_view->RestoreLayout(ini);
    }

    ViewHooks hooks;
    hooks.widget = m_view;
    hooks.load = [this] { return LoadFromPhone(); };
    hooks.openTable = [this] {
        // Opening only when closed makes repeated calls harmless.
        if (!m_store.sms.IsOpen()) m_store.sms.Open();
    };
    hooks.closeTables = [this] {
        // Closing the tables also marks the store disconnected; the connected hook sets it again.
        m_store.sms.Close();
        m_store.connected = false;
    };
    hooks.tableOpen = [this] { return m_store.sms.IsOpen(); };
    hooks.recordCount = [this] { return m_store.sms.IsOpen() ? m_store.sms.Count() : 0; };
    hooks.setMemoryFilter = [this](int memory) {
        // A memory of 0 or more turns the filter on for that memory; a negative value turns it off
        // and keeps the current filter memory, for example -1 gives SetMessageMemoryFilter(false,
        // FilterMemory()).
        m_store.sms.SetMessageMemoryFilter(memory >= 0, memory >= 0 ? memory : m_store.sms.FilterMemory());
    };
    hooks.connected = [this](int) { m_store.connected = true; };
    m_window.SetView(View::Messages, std::move(hooks));

    // Each SMS command re-reads the settings and runs the view's member function only while the
    // messages view is showing; otherwise it does nothing.
    auto command = [this](const char* name, void (messages::ui::TSMSFrm::*run)()) {
        m_window.SetCommand(name, [this, run] {
            TakeSettings();
            if (m_window.CurrentView() == View::Messages) (m_view->*run)();
        });
    };
    command("miSMSNew", &messages::ui::TSMSFrm::NewCommand);
    command("miSMSReply", &messages::ui::TSMSFrm::ReplyCommand);
    command("miSMSForward", &messages::ui::TSMSFrm::ForwardCommand);
    command("miSMSDelete", &messages::ui::TSMSFrm::DeleteCommand);
    command("miSMSDeleteAll", &messages::ui::TSMSFrm::DeleteAllCommand);
    m_window.SetCommand("miPBSendMessage", [this] { SendFromPhonebook(); });
    m_window.SetCommand("miEMS", [this] {
        // The loader is deleted as soon as its modal exec returns.
        const std::unique_ptr<messages::ui::TEMSLoader> loader(CreateEmsLoader());
        loader->exec();
    });

    // After each phonebook load, the names shown on message rows are refreshed from the new
    // contacts.
    phonebook.Store().nameRefreshers.push_back([this] { messages::RefreshMessageNames(m_store); });
    // The filter lets this host save the view layout when the main window closes.
    m_window.installEventFilter(this);
}

MessagesHost::~MessagesHost() {
    // Filtering and name refreshing stop first, so neither reaches the view or the store while
    // they are torn down.
    m_window.removeEventFilter(this);
    m_phonebook.Store().nameRefreshers.clear();
    // The QPointer is null if the view was already deleted, and deleting null does nothing.
    delete m_view.data();
    m_window.SetView(View::Messages, ViewHooks{});
    for (const char* name : {"miSMSNew", "miSMSReply", "miSMSForward", "miSMSDelete", "miSMSDeleteAll", "miPBSendMessage", "miEMS"})
        m_window.SetCommand(name, {});
}

void MessagesHost::TakeSettings() {
    const AppSettings& settings = m_window.Settings();
    m_store.loadMemory = settings.smsLoadMemory;
    m_store.loadSim = settings.smsLoadSim;
    m_store.maxLenUcs2 = settings.maxSmsLenUcs2;
    m_store.maxLenAnsi = settings.maxSmsLenAnsi;
    m_store.settings.smscNumber = settings.smscNumber;
    m_store.settings.emsProtocolId = settings.emsProtocolId;
    // The context exists only after the constructor has created it.
    if (m_context) m_context->nonModalDialogs = settings.nonModalDialogs;
}

base::ResultCode MessagesHost::LoadFromPhone() {
    TakeSettings();
    m_store.connected = m_window.Connected();
    m_store.startupLoad = m_window.StartupLoad();
    TProgressForm* progress = m_window.ProgressForm();
    // The progress form is abortable only for the duration of the load.
    progress->SetAbortable(true);
    const base::ResultCode result = messages::LoadMessages(m_store, m_window.PhoneSession(), *progress);
    progress->SetAbortable(false);
    return result;
}

messages::ui::TEMSLoader* MessagesHost::CreateEmsLoader() {
    TakeSettings();
    // The EMS number prompt goes through the phonebook's picker; without a picker it returns
    // false.
    auto askNumber = [this](QString& number) {
        const base::TextSource& texts = m_window.PhoneSession().texts;
        phonebook::ui::TPhoneSelectTree* picker = m_phonebook.PhonebookView().Picker();
        if (picker == nullptr) return false;
        return phonebook::ui::AskNumber(*picker, texts, &m_window, QString::fromStdString(texts.Text(386)),
                                        QString::fromStdString(texts.Text(387)), number);
    };
    return new messages::ui::TEMSLoader(*m_context, m_decoder, askNumber, &m_window);
}

QWidget* MessagesHost::ScreenshotWidget(const QString& what) {
    if (what == QLatin1String("messages")) {
        m_window.ShowView(View::Messages);
        return &m_window;
    }
    if (what == QLatin1String("conversations")) {
        m_window.ShowView(View::Messages);
        MessagesView().Tabs()->setCurrentWidget(MessagesView().ConversationView());
        return &m_window;
    }
    if (what == QLatin1String("ems-sender")) {
        auto* loader = CreateEmsLoader();
        // With WA_DeleteOnClose the returned widget frees itself when closed.
        loader->setAttribute(Qt::WA_DeleteOnClose);
        const QString picture = qEnvironmentVariable("HANDSETDESK_SCREENSHOT_PICTURE");
        if (!picture.isEmpty()) loader->TakeFile(picture);
        loader->show();
        return loader;
    }
    if (what == QLatin1String("ems-message")) {
        // The first message whose header carries a picture or an animation.
        for (int row = 0; row < m_store.sms.Count(); ++row) {
            const messages::SmsRow& r = m_store.sms.At(row);
            if (!r.isEms) continue;
            // Each EMS row's raw bytes and flags are split into parts; a row qualifies when any
            // part has frames or object kind 13.
            const auto items =
                messages::WalkEmsParts({{std::vector<std::uint8_t>(r.rawData.begin(), r.rawData.end()), r.flags}});
            if (std::none_of(items.begin(), items.end(), [](const auto& i) { return !i.frames.empty() || i.objectKind == 13; }))
                continue;
            auto* editor = new messages::ui::TSMSEditor(*m_context, &m_window);
            editor->setAttribute(Qt::WA_DeleteOnClose);
            editor->SetEditorMode(messages::ui::TSMSEditor::Mode::Reading);
            editor->OpenMessage(row);
            editor->show();
            return editor;
        }
        // No qualifying message gives nullptr.
        return nullptr;
    }
    // Any other name gives nullptr; only "composer" reaches the code below.
    if (what != QLatin1String("composer")) return nullptr;
    auto* editor = new messages::ui::TSMSEditor(*m_context, &m_window);
    editor->setAttribute(Qt::WA_DeleteOnClose);
    const auto& contacts = m_phonebook.Store().contacts;
    // The first contact, if there is one, becomes the recipient.
    if (contacts.Count() > 0) editor->SetRecipient(contacts.At(0).mobile, contacts.At(0).name);
    editor->findChild<QPlainTextEdit*>(QStringLiteral("SMSEdit"))
        ->setPlainText(QStringLiteral("Привет! Встречаемся завтра в 19:00 у кинотеатра. Не забудь билеты и хорошее "
                                      "настроение — фильм начинается ровно в половине восьмого."));
    editor->show();
    return editor;
}

void MessagesHost::SendFromPhonebook() {
    TakeSettings();
    const auto& contacts = m_phonebook.Store().contacts;
    // Nothing happens while contacts are closed or no row is visible; otherwise the current row is
    // used, or the first when none is current.
    if (!contacts.IsOpen() || contacts.VisibleRows().empty()) return;
    const int row = contacts.Current() >= 0 ? contacts.Current() : contacts.First();
    if (row < 0) return;
    const auto& contact = contacts.At(row);
    m_view->SendToCommand(contact.mobile, contact.name);
}

void MessagesHost::OfferReport(ReportHost& reports) {
    // The report source pairs a readiness check with a filler that adds the SMS rows as a data
    // set.
    reports.SetSource(View::Messages,
                      {report::ReportKind::Messages, [this] { return report::MessagesReportReady(m_store.sms); },
                       [this](report::ReportData& data) { report::AddMessagesDataSet(data, m_store.sms); }});
}

void MessagesHost::SendTo(const QString& number, const QString& name) {
    TakeSettings();
    m_view->SendToCommand(number, name);
}

bool MessagesHost::eventFilter(QObject* watched, QEvent* event) {
    // The layout is saved on the main window's close event, which is then passed on unchanged.
    if (watched == &m_window && event->type() == QEvent::Close && m_view) {
        StoreViewLayout(m_window.SettingsFile().Path(), *m_view);
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace hd::app
