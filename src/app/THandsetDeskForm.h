#pragma once

#include "app/AppSettings.h"
#include "app/LanguageTable.h"
#include "link/ExchangeLog.h"
#include "link/Link.h"
#include "base/Prompter.h"
#include "phone/Session.h"
#include "phonebook/PhonebookStore.h"
#include "translation/TransTable.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QSet>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QStackedWidget;
class QSystemTrayIcon;
class QTimer;
class QToolBar;
class QTranslator;

namespace hd::app {

class TGroupBar;
class TProgressForm;

// The four data views of the client area, in the order of the group "Управление".
enum class View { Phonebook = 0, Messages = 1, Schedule = 2, CallHistory = 3 };
inline constexpr int kViewCount = 4;

// What a view brings to the main window. Every part is optional: a view registers what it has.
struct ViewHooks {
    QWidget* widget = nullptr;                       // shown in the client area
    std::function<base::ResultCode()> load;          // reads its data from the phone; 9 = not connected
    std::function<void()> openTable;                 // opens its table when closed (view switch, connect)
    std::function<void()> closeTables;               // discards its rows (disconnect, close)
    std::function<bool()> tableOpen;                 // import is offered while a table is open
    std::function<int()> recordCount;                // export is offered while a table holds records
    std::function<void(int memory)> setMemoryFilter; // -1 everywhere, 1 phone memory, 0 SIM
    std::function<void(int list)> setCallFilter;     // 0 all, 1 missed, 2 received, 3 dialled
    std::function<void(int generation)> connected;   // after a connect (the phonebook's generation-2 columns)
};

struct MainWindowOptions {
    QString settingsFile;
    QString languagesDir;
    QString exchangeLog;
    base::Prompter* prompter = nullptr;         // message boxes over the window when null
    LanguageTable::FileChooser chooseLanguage;  // the open-file dialog when null
    std::function<void(int ms)> sleep;          // pauses between attempts; real sleeps when null
    // Whether the IrDA layer reports a usable stack; IrDA is not offered when null.
    std::function<bool()> irdaAllowed;
};

// The main window: owner of the settings, the connection, the connected phone's identity, the
// language table and the views.
class THandsetDeskForm : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int kGroupControl = 0;
    static constexpr int kGroupWhere = 1;
    static constexpr int kGroupWhat = 2;
    static constexpr int kStatusPanels = 10;

    explicit THandsetDeskForm(MainWindowOptions options, QWidget* parent = nullptr);
    ~THandsetDeskForm() override;

    // Process-wide state.
    AppSettings& Settings() { return m_settings; }
    base::IniFile& SettingsFile() { return m_ini; }
    phone::Session& PhoneSession() { return m_session; }
    link::Link& PhoneLink() { return m_link; }
    base::Prompter& Prompter() { return *m_prompter; }
    const LanguageTable& Texts() const { return m_lang; }
    LanguageTable& Texts() { return m_lang; }
    translation::TransTable& TransTable() { return m_transTable; }
    TProgressForm* ProgressForm() const { return m_progress; }
    TGroupBar* GroupBar() const { return m_groupBar; }
    // The phonebook's tables and the flags that go with them (connected, file, modified, limits
    // read): the window owns them, and the phonebook host and its view work on this one store.
    phonebook::PhonebookStore& Phonebook() { return m_phonebook; }
    bool Connected() const { return m_phonebook.connected; }
    bool StartupLoad() const { return m_startupLoad; }
    bool RestartRequested() const { return m_restartRequested; }
    bool MemoryInfoRead() const { return m_phonebook.memoryInfoRead; }
    void SetMemoryInfoRead(bool read) { m_phonebook.memoryInfoRead = read; }
    bool PhonebookFromFile() const { return m_phonebook.phonebookFromFile; }
    void SetPhonebookFromFile(bool fromFile) { m_phonebook.phonebookFromFile = fromFile; }
    bool PhonebookModified() const { return m_phonebook.phonebookModified; }
    void SetPhonebookModified(bool modified) { m_phonebook.phonebookModified = modified; }
    // The language file: the settings' name in the Languages folder, or the full path the
    // settings dialog chose (it takes effect through a restart).
    QString LanguagePath() const;
    bool IrdaAllowed() const { return m_irdaAllowed; }
    // The tray icon, offered for minimising to the notification area.
    void SetTrayEnabled(bool enabled);
    // The folder of the last phonebook file; written to the settings file when it changes.
    void SetLastPbPath(const std::string& path);
    // A long operation is running: busy mode, or the progress window is up.
    bool OperationRunning() const;

    // Connection flow.
    base::ResultCode ConnectPhone();
    base::ResultCode DisconnectPhone();
    void Reconnect();
    void SetBusy(bool busy);
    void UpdateExportEnabled(bool busy);
    void UpdateImportEnabled(bool busy);
    void ApplyMainWindowTexts();

    // Views and commands of other parts of the program.
    void SetView(View view, ViewHooks hooks);
    const ViewHooks& Hooks(View view) const { return m_views[static_cast<std::size_t>(view)]; }
    QWidget* ViewWidget(View view) const;
    void ShowView(View view);
    View CurrentView() const { return m_currentView; }
    // Runs the view's registered loader; a view without one is noted once and skipped (0).
    base::ResultCode RunLoader(View view);
    // Connects a menu command (by the action's object name) to its handler. A command without
    // a handler says so when chosen.
    void SetCommand(const QString& actionName, std::function<void()> handler);
    QAction* Action(const QString& objectName) const;
    QMenu* Menu(const QString& objectName) const;
    // Offers to save a phonebook loaded from a file and changed since (reconnect, close).
    void SetPhonebookSaveOffer(std::function<void()> offer) { m_saveOffer = std::move(offer); }
    // The settings dialog: shows itself modally, writes the settings on OK and gives the new
    // connection type. Until one is set the settings command is disabled.
    void SetSettingsDialog(std::function<bool(int& connectionType)> dialog);
    // Editors opened non-modally register here; disconnecting closes them.
    void RegisterDialog(QWidget* dialog);
    bool HasDialogList() const { return m_hasDialogList; }

    QLabel* StatusPanel(int index) const { return m_panels.at(static_cast<std::size_t>(index)); }
    QSystemTrayIcon* TrayIcon() const { return m_tray; }

    // The reload commands ("Все" and one per view).
    void ReloadAll();
    void Reload(View view);
    void ExitCommand();
    void SettingsCommand();
    void ShowSupportedPhones();

public slots:
    // A second start of the program asks the running one to come forward.
    void ActivateFromOtherInstance();

signals:
    void StartupFinished();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct TextBinding {
        QPointer<QObject> target;
        enum class Kind { Text, Hint, Title } kind;
        int res;
    };

    void BuildMenus();
    void BuildToolBar();
    void BuildGroupBar();
    void BuildStatusBar();
    void BuildTray();
    QAction* AddAction(QMenu* menu, const char* objectName, int res, const char* builtIn, int hintRes = -1);
    QMenu* AddMenu(QMenu* parentMenu, const char* objectName, int res, const char* builtIn, int hintRes = -1);
    void Bind(QObject* target, TextBinding::Kind kind, int res);
    // The built-in hint of resource `hintRes` as the action's tool and status tip, bound to the
    // language file's text.
    void BindHint(QAction* action, int hintRes);
    void OnStartupTimer();
    // The progress window up and the window busy while `load` runs; import and export wait.
    void RunBusy(const std::function<void()>& load);
    void OnGroupItemClicked(int group, int item);
    void SetConnectedIcon(bool connected);
    void SetPhonePanels(const phone::PhoneInfo* info);
    void RestorePlacement();
    void StorePlacement(base::IniFile& ini) const;
    void Pause(int ms);
    QString Text(int res, const char* builtIn) const;
    void InstallQtTranslations();
    // A close refused while an operation ran is carried out once nothing runs any more.
    void ClosePendingIfIdle();
    // Marks the window's own long commands as running from their first step on.
    class OperationScope;

    MainWindowOptions m_options;
    std::unique_ptr<base::Prompter> m_ownPrompter;
    base::Prompter* m_prompter;
    AppSettings m_settings;
    base::IniFile m_ini;
    LanguageTable m_lang;
    link::ExchangeLog m_log;
    link::Link m_link;
    phone::Session m_session;
    translation::TransTable m_transTable;

    phonebook::PhonebookStore m_phonebook;
    bool m_startupLoad = true;
    bool m_restartRequested = false;
    bool m_hasDialogList = false;
    bool m_closed = false;
    bool m_irdaAllowed = false;
    bool m_busy = false;
    int m_operations = 0;
    bool m_closePending = false;  // closing waits for the running operation to stop
    bool m_wasMaximized = false;  // before minimising, for the restore
    std::unique_ptr<QTranslator> m_qtTranslator;
    QString m_languagePath;
    std::vector<QPointer<QWidget>> m_dialogList;

    std::array<ViewHooks, kViewCount> m_views;
    std::array<QWidget*, kViewCount> m_placeholders{};
    View m_currentView = View::Phonebook;
    QSet<int> m_notedMissingLoaders;
    QHash<QString, std::function<void()>> m_commands;
    std::function<void()> m_saveOffer;
    std::function<bool(int&)> m_settingsDialog;

    std::vector<TextBinding> m_bindings;
    QHash<QString, QAction*> m_actions;
    QHash<QString, QMenu*> m_menus;
    QToolBar* m_toolBar = nullptr;
    TGroupBar* m_groupBar = nullptr;
    QStackedWidget* m_stack = nullptr;
    std::array<QLabel*, kStatusPanels> m_panels{};
    QSystemTrayIcon* m_tray = nullptr;
    QMenu* m_trayMenu = nullptr;
    TProgressForm* m_progress = nullptr;
    QTimer* m_startupTimer = nullptr;
};

}  // namespace hd::app
