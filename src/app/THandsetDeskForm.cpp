#include "app/THandsetDeskForm.h"

#include "app/FileFilter.h"
#include "app/ModelPicture.h"
#include "app/ProgramTexts.h"
#include "app/QtPrompter.h"
#include "app/TGroupBar.h"
#include "app/TProgressForm.h"
#include "app/TSupportedPhonesForm.h"
#include "base/Resources.h"
#include "link/IrdaLink.h"
#include "base/ResultCode.h"
#include "base/ResultText.h"
#include "phone/IdentifyCommands.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTranslator>

#include <chrono>
#include <thread>

#ifndef HD_VERSION
#define HD_VERSION "1.0.0.0"
#endif

namespace hd::app {
namespace {

constexpr const char* kPlacementSection = "MainForm";
constexpr int kMemoryEverywhere = -1;
constexpr int kMemoryPhone = 1;
constexpr int kMemorySim = 0;

QString FromUtf8(const std::string& text) { return QString::fromStdString(text); }

// Built-in captions of the views, also the titles of their placeholders.
constexpr const char* kViewTitles[kViewCount] = {"Телефонная книга", "SMS", "Заметки", "История звонков"};
constexpr int kViewTitleRes[kViewCount] = {32, 33, 34, 35};

}  // namespace

THandsetDeskForm::THandsetDeskForm(MainWindowOptions options, QWidget* parent)
    : QMainWindow(parent),
      m_options(std::move(options)),
      m_ownPrompter(m_options.prompter ? nullptr : std::make_unique<QtPrompter>(this)),
      m_prompter(m_options.prompter ? m_options.prompter : m_ownPrompter.get()),
      m_ini(m_options.settingsFile.toStdString()),
      m_log(m_options.exchangeLog.toStdString(), HD_VERSION),
      m_link(m_log),
      m_session(m_link, *m_prompter, m_lang) {
    setObjectName("HandsetDeskForm");
    setWindowTitle("HandsetDesk");
    setWindowIcon(ProgramIcon());
    if (m_options.sleep) m_link.SetSleep(m_options.sleep);

    BuildMenus();
    BuildToolBar();
    BuildGroupBar();
    BuildStatusBar();
    BuildTray();

    // Every key of section "init", corrected as it is read; IrDA only where a stack is usable.
    m_irdaAllowed = m_options.irdaAllowed && m_options.irdaAllowed();
    m_ini.Load();
    m_settings.Read(m_ini, m_irdaAllowed);
    m_settings.link.ApplyTo(m_link.State());
    // The language file is looked for in the Languages folder whatever path the setting held.
    m_languagePath = LanguagePath();
    // The start-up timer: connecting waits until the window is up.
    m_startupTimer = new QTimer(this);
    m_startupTimer->setSingleShot(true);
    m_startupTimer->setInterval(100);
    connect(m_startupTimer, &QTimer::timeout, this, &THandsetDeskForm::OnStartupTimer);
    m_startupTimer->start();
    // The translation table.
    translation::ReloadTransTable(m_transTable, m_settings.enableTranslate, m_settings.translateFileName,
                                  *m_prompter, m_lang);
    m_session.transTable = m_settings.enableTranslate ? &m_transTable : nullptr;
    // The language.
    LanguageTable::FileChooser chooser = m_options.chooseLanguage;
    if (!chooser) {
        // No language is loaded yet: the dialog speaks the built-in language.
        chooser = [this](const std::string& folder) {
            return QFileDialog::getOpenFileName(this, QString::fromUtf8(base::BuiltInText(429)), FromUtf8(folder),
                                                QtFileFilter(QString::fromUtf8(base::BuiltInText(261)), 2))
                .toStdString();
        };
    }
    m_lang.LoadLanguage(m_languagePath.toStdString(), chooser);
    ApplyMainWindowTexts();
    InstallQtTranslations();
    // The progress window. A close refused while an operation ran happens once it has ended.
    m_progress = new TProgressForm(this);
    if (m_lang.LanguageLoaded()) m_progress->SetAbortHint(FromUtf8(m_lang.LangText(433)));
    connect(m_progress, &TProgressForm::Hidden, this, &THandsetDeskForm::ClosePendingIfIdle);
    // The tray icon's hint; the icon is there only for minimising to the tray.
    m_tray->setToolTip(windowTitle());
    m_tray->setVisible(m_settings.minimize2Tray && QSystemTrayIcon::isSystemTrayAvailable());
    m_hasDialogList = m_settings.nonModalDialogs;
    m_groupBar->SetGroupVisible(kGroupWhat, false);
    // The phonebook view fills the client area from the start; its menu waits for a phone
    // (or a phonebook file).
    ShowView(View::Phonebook);
    m_menus.value("mnuPhonebook")->menuAction()->setEnabled(false);
    m_groupBar->setEnabled(false);
    for (int item = 1; item < 4; ++item) m_groupBar->SetItemEnabled(kGroupControl, item, false);

    RestorePlacement();
}

THandsetDeskForm::~THandsetDeskForm() {
    // Closing normally has done this already; a window destroyed unclosed (tests) lets go too.
    if (m_link.IsLinkOpen()) m_link.CloseLink();
}

QString THandsetDeskForm::LanguagePath() const {
    const std::string& name = m_settings.langFileName;
    if (name.find_first_of("/\\") != std::string::npos) return FromUtf8(name);
    return m_options.languagesDir + "/" + FromUtf8(name);
}

void THandsetDeskForm::InstallQtTranslations() {
    // Qt's own texts (standard buttons, file dialogs) follow the interface; English needs none.
    const QString locale = InterfaceLocale(m_lang);
    if (locale.isEmpty()) return;
    auto translator = std::make_unique<QTranslator>();
    if (translator->load(QLocale(locale), "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(translator.get());
        m_qtTranslator = std::move(translator);
    }
}

void THandsetDeskForm::SetTrayEnabled(bool enabled) {
    m_tray->setVisible(enabled && QSystemTrayIcon::isSystemTrayAvailable());
}

void THandsetDeskForm::SetLastPbPath(const std::string& path) {
    if (path == m_settings.lastPbPath) return;
    m_settings.lastPbPath = path;
    base::IniFile ini(m_options.settingsFile.toStdString());
    bool saved = ini.Load();
    ini.WriteString(kInitSection, "LastPBPath", path);
    saved = saved && ini.Save();
    if (!saved) {
        base::Message message;
        message.caption = base::CaptionError(m_lang);
        message.text = ProgramText(m_lang, ProgramTextId::SettingsWriteError).arg(m_options.settingsFile).toStdString();
        message.icon = base::MessageIcon::Error;
        m_prompter->Show(message);
    }
}

bool THandsetDeskForm::OperationRunning() const {
    return m_operations > 0 || m_busy || (m_progress && m_progress->isVisible());
}

void THandsetDeskForm::ClosePendingIfIdle() {
    if (m_closePending && !OperationRunning()) QTimer::singleShot(0, this, &QWidget::close);
}

class THandsetDeskForm::OperationScope {
public:
    explicit OperationScope(THandsetDeskForm& window) : m_window(window) { ++m_window.m_operations; }
    ~OperationScope() {
        --m_window.m_operations;
        m_window.ClosePendingIfIdle();
    }
    OperationScope(const OperationScope&) = delete;
    OperationScope& operator=(const OperationScope&) = delete;

private:
    THandsetDeskForm& m_window;
};

QString THandsetDeskForm::Text(int res, const char* builtIn) const {
    return m_lang.LanguageLoaded() ? FromUtf8(m_lang.LangText(res)) : QString::fromUtf8(builtIn);
}

// ---- Building the window --------------------------------------------------------------------

void THandsetDeskForm::Bind(QObject* target, TextBinding::Kind kind, int res) {
    m_bindings.push_back({target, kind, res});
}

QAction* THandsetDeskForm::AddAction(QMenu* menu, const char* objectName, int res, const char* builtIn, int hintRes) {
    auto* action = new QAction(QString::fromUtf8(builtIn), this);
    action->setObjectName(objectName);
    if (res >= 0) Bind(action, TextBinding::Kind::Text, res);
    if (hintRes >= 0) {
        const QString hint = QString::fromUtf8(base::BuiltInText(hintRes));
        action->setToolTip(hint);
        action->setStatusTip(hint);
        Bind(action, TextBinding::Kind::Hint, hintRes);
    }
    if (menu) menu->addAction(action);
    m_actions.insert(objectName, action);
    return action;
}

QMenu* THandsetDeskForm::AddMenu(QMenu* parentMenu, const char* objectName, int res, const char* builtIn, int hintRes) {
    auto* menu = new QMenu(QString::fromUtf8(builtIn), this);
    menu->setObjectName(objectName);
    menu->menuAction()->setObjectName(QString(objectName) + "Action");
    if (res >= 0) Bind(menu, TextBinding::Kind::Title, res);
    if (hintRes >= 0) {
        const QString hint = QString::fromUtf8(base::BuiltInText(hintRes));
        menu->menuAction()->setToolTip(hint);
        menu->menuAction()->setStatusTip(hint);
        Bind(menu->menuAction(), TextBinding::Kind::Hint, hintRes);
    }
    if (parentMenu) {
        parentMenu->addMenu(menu);
    } else {
        menuBar()->addMenu(menu);
    }
    m_menus.insert(objectName, menu);
    return menu;
}

void THandsetDeskForm::BuildMenus() {
    QMenu* phoneMenu = AddMenu(nullptr, "mnuPhone", 0, "Телефон");
    connect(AddAction(phoneMenu, "miReconnect", 7, "Переподключиться", 47), &QAction::triggered, this,
            &THandsetDeskForm::Reconnect);
    QMenu* reload = AddMenu(phoneMenu, "mnuReload", 8, "Перезагрузить", 48);
    connect(AddAction(reload, "miReloadAll", 14, "Все"), &QAction::triggered, this, &THandsetDeskForm::ReloadAll);
    const char* reloadNames[kViewCount] = {"miReloadPhonebook", "miReloadSMS", "miReloadSchedule",
                                           "miReloadCallHistory"};
    const char* reloadTexts[kViewCount] = {"Телефонная книга", "SMS", "Заметки", "История звонков"};
    for (int v = 0; v < kViewCount; ++v) {
        connect(AddAction(reload, reloadNames[v], 15 + v, reloadTexts[v]), &QAction::triggered, this,
                [this, v] { Reload(static_cast<View>(v)); });
    }
    phoneMenu->addSeparator();
    AddAction(phoneMenu, "miExport", 9, "Экспорт", 53);
    AddAction(phoneMenu, "miImport", 10, "Импорт", 54);
    phoneMenu->addSeparator();
    AddAction(phoneMenu, "miLoadFromFile", 390, "Загрузить из файла");
    AddAction(phoneMenu, "miSaveChanges", 391, "Сохранить изменения");
    AddAction(phoneMenu, "miSaveAs", 392, "Сохранить как...");
    // Everything on the phone into one folder; the archive host gives it its text and handler.
    connect(AddAction(phoneMenu, "miSaveEverything", -1, "Сохранить всё из телефона…"), &QAction::triggered, this, [this] {
        if (auto handler = m_commands.value("miSaveEverything")) handler();
    });
    phoneMenu->addSeparator();
    connect(AddAction(phoneMenu, "miSettings", 11, "Настройки", 49), &QAction::triggered, this,
            &THandsetDeskForm::SettingsCommand);
    phoneMenu->addSeparator();
    AddAction(phoneMenu, "miPrinterSetup", 425, "Настройка принтера", 426);
    AddAction(phoneMenu, "miPrint", 12, "Печать", 423);
    AddAction(phoneMenu, "miPreview", 427, "Предварительный просмотр", 424);
    phoneMenu->addSeparator();
    connect(AddAction(phoneMenu, "miExit", 13, "Выход", 55), &QAction::triggered, this,
            &THandsetDeskForm::ExitCommand);

    QMenu* phonebook = AddMenu(nullptr, "mnuPhonebook", 1, "Телефонная книга");
    AddAction(phonebook, "miPBAdd", 19, "Добавить", 50);
    AddAction(phonebook, "miPBEdit", 20, "Изменить", 51);
    QMenu* copyTo = AddMenu(phonebook, "mnuPBCopyTo", 409, "Копировать в ...");
    AddAction(copyTo, "miPBCopyToSIM", 89, "SIM");
    AddAction(copyTo, "miPBCopyToPhone", 88, "Телефон");
    QMenu* moveTo = AddMenu(phonebook, "mnuPBMoveTo", 410, "Переместить в ...");
    AddAction(moveTo, "miPBMoveToSIM", 89, "SIM");
    AddAction(moveTo, "miPBMoveToPhone", 88, "Телефон");
    AddAction(phonebook, "miPBSendMessage", 21, "Послать сообщение");
    phonebook->addSeparator();
    AddAction(phonebook, "miPBDelete", 22, "Удалить", 52);

    QMenu* sms = AddMenu(nullptr, "mnuSMS", 2, "SMS");
    AddAction(sms, "miSMSNew", 23, "Новое сообщение");
    AddAction(sms, "miSMSReply", 24, "Ответить");
    AddAction(sms, "miSMSForward", 25, "Переслать");
    sms->addSeparator();
    AddAction(sms, "miSMSDelete", 22, "Удалить");
    AddAction(sms, "miSMSDeleteAll", 26, "Удалить все");

    QMenu* schedule = AddMenu(nullptr, "mnuSchedule", 4, "Заметки");
    AddAction(schedule, "miScheduleNew", 27, "Новая заметка");
    AddAction(schedule, "miScheduleEdit", 20, "Изменить");
    AddAction(schedule, "miScheduleCopy", 28, "Копировать");
    schedule->addSeparator();
    AddAction(schedule, "miScheduleDelete", 22, "Удалить");

    QMenu* upload = AddMenu(nullptr, "mnuUpload", 290, "Загрузка", 293);
    AddAction(upload, "miFileManager", 291, "Менеджер файлов", 277);
    AddAction(upload, "miEMS", -1, "EMS");

    QMenu* tools = AddMenu(nullptr, "mnuTools", 5, "Дополнительно");
    AddAction(tools, "miTransTableEditor", 29, "Редактор файлов трансляции");
    AddAction(tools, "miAnimationEditor", 370, "Редактор анимации");
    connect(AddAction(tools, "miSupportedPhones", 435, "Список поддерживаемых телефонов"), &QAction::triggered,
            this, &THandsetDeskForm::ShowSupportedPhones);

    QMenu* help = AddMenu(nullptr, "mnuHelp", 6, "Помощь");
    connect(AddAction(help, "miAbout", 30, "Помоги себе сам (Шутка)"), &QAction::triggered, this, [this] {
        QMessageBox::about(this, ProgramText(m_lang, ProgramTextId::AboutCaption),
                           ProgramText(m_lang, ProgramTextId::AboutText).arg(windowTitle(), HD_VERSION));
    });

    // Commands that other parts of the program provide: until one registers, choosing it says so.
    const QStringList provided = {"miExport",        "miImport",         "miLoadFromFile",    "miSaveChanges",
                                  "miSaveAs",        "miPrinterSetup",   "miPrint",           "miPreview",
                                  "miPBAdd",         "miPBEdit",         "miPBCopyToSIM",     "miPBCopyToPhone",
                                  "miPBMoveToSIM",   "miPBMoveToPhone",  "miPBSendMessage",   "miPBDelete",
                                  "miSMSNew",        "miSMSReply",       "miSMSForward",      "miSMSDelete",
                                  "miSMSDeleteAll",  "miScheduleNew",    "miScheduleEdit",    "miScheduleCopy",
                                  "miScheduleDelete", "miFileManager",   "miEMS",             "miTransTableEditor",
                                  "miAnimationEditor"};
    for (const QString& name : provided) {
        connect(m_actions.value(name), &QAction::triggered, this, [this, name] {
            if (auto handler = m_commands.value(name)) {
                handler();
            } else {
                QMessageBox::information(this, windowTitle(),
                                         ProgramText(m_lang, ProgramTextId::NotAvailable)
                                             .arg(m_actions.value(name)->text().remove('&')));
            }
        });
    }

    // Until a phone is connected (and until the settings dialog exists) these wait.
    for (const char* name : {"mnuPhonebook", "mnuUpload", "mnuSMS", "mnuSchedule"}) m_menus.value(name)->setEnabled(false);
    for (const char* name : {"miReloadAll", "miReloadPhonebook", "miReloadSMS", "miReloadSchedule",
                             "miReloadCallHistory", "miExport", "miImport", "miSettings"}) {
        m_actions.value(name)->setEnabled(false);
    }
    m_menus.value("mnuPhonebook")->menuAction()->setEnabled(false);
}

void THandsetDeskForm::BuildToolBar() {
    m_toolBar = addToolBar("Toolbar");
    m_toolBar->setObjectName("ToolBar1");
    m_toolBar->setMovable(false);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_toolBar->setIconSize(QSize(22, 22));
    // The toolbar cannot be hidden, so its pop-up (which lists it by name) is not offered.
    setContextMenuPolicy(Qt::NoContextMenu);
    auto picture = [](const char* name) { return QIcon(QString(":/icons/%1.png").arg(name)); };
    auto add = [this, picture](const char* buttonName, const char* actionName, const char* icon) {
        QAction* action = m_actions.value(actionName);
        action->setIcon(picture(icon));
        m_toolBar->addAction(action);
        if (auto* button = qobject_cast<QToolButton*>(m_toolBar->widgetForAction(action))) {
            button->setObjectName(buttonName);
        }
    };
    add("tbReconnect", "miReconnect", "network-transmit-receive");
    // The reload button drops down the reload submenu; a click on the button reloads everything.
    auto* reload = new QToolButton(m_toolBar);
    reload->setObjectName("tbReload");
    reload->setIcon(picture("view-refresh"));
    reload->setToolTip(m_menus.value("mnuReload")->menuAction()->toolTip());
    reload->setMenu(m_menus.value("mnuReload"));
    reload->setPopupMode(QToolButton::MenuButtonPopup);
    connect(reload, &QToolButton::clicked, this, &THandsetDeskForm::ReloadAll);
    connect(m_actions.value("miReloadAll"), &QAction::changed, reload,
            [this, reload] { reload->setEnabled(m_actions.value("miReloadAll")->isEnabled()); });
    reload->setEnabled(false);
    m_toolBar->addWidget(reload);
    add("tbSettings", "miSettings", "preferences-system");
    m_toolBar->addSeparator();
    add("tbAdd", "miPBAdd", "list-add");
    add("tbEdit", "miPBEdit", "document-properties");
    add("tbDelete", "miPBDelete", "edit-delete");
    m_toolBar->addSeparator();
    add("tbPrint", "miPrint", "document-print");
    add("tbPreview", "miPreview", "document-print-preview");
    m_toolBar->addSeparator();
    add("tbExport", "miExport", "document-save-as");
    add("tbImport", "miImport", "document-open");
    add("tbFileManager", "miFileManager", "system-file-manager");
    m_toolBar->addSeparator();
    add("tbExit", "miExit", "system-log-out");
}

void THandsetDeskForm::BuildGroupBar() {
    auto* central = new QWidget(this);
    central->setObjectName("pnlClient");
    auto* layout = new QHBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    m_groupBar = new TGroupBar(central);
    m_groupBar->setObjectName("GroupBar");
    m_groupBar->AddGroup("grpControl", "Управление", {"Телефонная книга", "SMS", "Заметки", "История звонков"});
    m_groupBar->AddGroup("grpWhere", "Где смотрим", {"Везде", "Телефон", "SIM-карта"});
    m_groupBar->AddGroup("grpWhat", "Что смотрим", {"Все", "Пропущенные", "Полученные", "Набранные"});
    connect(m_groupBar, &TGroupBar::ItemClicked, this, &THandsetDeskForm::OnGroupItemClicked);
    m_stack = new QStackedWidget(central);
    m_stack->setObjectName("pnlViews");
    const char* names[kViewCount] = {"PhonebookView", "SMSView", "ScheduleView", "CallHistoryView"};
    for (int v = 0; v < kViewCount; ++v) {
        // Until a view registers its widget the area shows its title only.
        auto* placeholder = new QLabel(QString::fromUtf8(kViewTitles[v]), m_stack);
        placeholder->setObjectName(names[v]);
        placeholder->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        placeholder->setMargin(12);
        QFont font = placeholder->font();
        font.setBold(true);
        font.setPointSize(font.pointSize() + 2);
        placeholder->setFont(font);
        m_placeholders[static_cast<std::size_t>(v)] = placeholder;
        m_stack->addWidget(placeholder);
    }
    layout->addWidget(m_groupBar);
    layout->addWidget(m_stack, 1);
    setCentralWidget(central);
    resize(820, 560);
}

void THandsetDeskForm::BuildStatusBar() {
    const char* fixedTexts[kStatusPanels] = {"Модель", "", "Прошивка", "", "IMEI", "", "IMSI", "", "", ""};
    for (int i = 0; i < kStatusPanels; ++i) {
        auto* panel = new QLabel(QString::fromUtf8(fixedTexts[i]), statusBar());
        panel->setObjectName(QString("sbPanel%1").arg(i));
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        panel->setMargin(1);
        if (i == 8) panel->setFixedWidth(20);
        statusBar()->addWidget(panel, i == 9 ? 1 : 0);
        m_panels[static_cast<std::size_t>(i)] = panel;
    }
    Bind(m_panels[0], TextBinding::Kind::Text, 45);
    Bind(m_panels[2], TextBinding::Kind::Text, 46);
    statusBar()->setSizeGripEnabled(true);
    SetPhonePanels(nullptr);
}

void THandsetDeskForm::BuildTray() {
    m_tray = new QSystemTrayIcon(ProgramIcon(), this);
    m_tray->setObjectName("TrayIcon");
    m_trayMenu = new QMenu(this);
    m_trayMenu->setObjectName("pmTray");
    auto* show = AddAction(m_trayMenu, "miTrayShow", 385, "Показать");
    connect(show, &QAction::triggered, this, &THandsetDeskForm::ActivateFromOtherInstance);
    auto* close = AddAction(m_trayMenu, "miTrayClose", 13, "Закрыть");
    connect(close, &QAction::triggered, this, &THandsetDeskForm::ExitCommand);
    m_tray->setContextMenu(m_trayMenu);
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) ActivateFromOtherInstance();
    });
}

void THandsetDeskForm::ApplyMainWindowTexts() {
    if (!m_lang.LanguageLoaded()) return;
    const QString title = FromUtf8(m_lang.LangText(56));
    setWindowTitle(title);
    QApplication::setApplicationDisplayName(title);
    for (const auto& binding : m_bindings) {
        if (!binding.target) continue;
        const QString text = FromUtf8(m_lang.LangText(binding.res));
        switch (binding.kind) {
            case TextBinding::Kind::Text:
                if (auto* action = qobject_cast<QAction*>(binding.target)) action->setText(text);
                if (auto* label = qobject_cast<QLabel*>(binding.target)) label->setText(text);
                break;
            case TextBinding::Kind::Hint:
                if (auto* action = qobject_cast<QAction*>(binding.target)) {
                    action->setToolTip(text);
                    action->setStatusTip(text);
                }
                break;
            case TextBinding::Kind::Title:
                if (auto* menu = qobject_cast<QMenu*>(binding.target)) menu->setTitle(text);
                break;
        }
    }
    if (auto* reload = m_toolBar->findChild<QToolButton*>("tbReload")) {
        reload->setToolTip(FromUtf8(m_lang.LangText(48)));
    }
    m_groupBar->SetGroupCaption(kGroupControl, FromUtf8(m_lang.LangText(31)));
    for (int i = 0; i < 4; ++i) m_groupBar->SetItemCaption(kGroupControl, i, FromUtf8(m_lang.LangText(32 + i)));
    m_groupBar->SetGroupCaption(kGroupWhere, FromUtf8(m_lang.LangText(36)));
    for (int i = 0; i < 3; ++i) m_groupBar->SetItemCaption(kGroupWhere, i, FromUtf8(m_lang.LangText(37 + i)));
    m_groupBar->SetGroupCaption(kGroupWhat, FromUtf8(m_lang.LangText(40)));
    for (int i = 0; i < 4; ++i) m_groupBar->SetItemCaption(kGroupWhat, i, FromUtf8(m_lang.LangText(41 + i)));
    for (int v = 0; v < kViewCount; ++v) {
        if (auto* label = qobject_cast<QLabel*>(m_placeholders[static_cast<std::size_t>(v)])) {
            label->setText(FromUtf8(m_lang.LangText(kViewTitleRes[v])));
        }
    }
}

void THandsetDeskForm::RestorePlacement() {
    if (!m_ini.HasKey(kPlacementSection, "Width")) return;
    const int left = static_cast<int>(m_ini.ReadInteger(kPlacementSection, "Left", x()));
    const int top = static_cast<int>(m_ini.ReadInteger(kPlacementSection, "Top", y()));
    const int width = static_cast<int>(m_ini.ReadInteger(kPlacementSection, "Width", this->width()));
    const int height = static_cast<int>(m_ini.ReadInteger(kPlacementSection, "Height", this->height()));
    if (width >= 200 && height >= 150) setGeometry(left, top, width, height);
    if (m_ini.ReadBool(kPlacementSection, "Maximized", false)) setWindowState(windowState() | Qt::WindowMaximized);
}

void THandsetDeskForm::StorePlacement(base::IniFile& ini) const {
    const QRect normal = isMaximized() ? normalGeometry() : geometry();
    ini.WriteInteger(kPlacementSection, "Left", normal.x());
    ini.WriteInteger(kPlacementSection, "Top", normal.y());
    ini.WriteInteger(kPlacementSection, "Width", normal.width());
    ini.WriteInteger(kPlacementSection, "Height", normal.height());
    ini.WriteBool(kPlacementSection, "Maximized", isMaximized());
}

// ---- Views and commands -------------------------------------------------------------------

void THandsetDeskForm::SetView(View view, ViewHooks hooks) {
    auto& slot = m_views[static_cast<std::size_t>(view)];
    const bool visible = m_currentView == view;
    if (hooks.widget && hooks.widget != slot.widget) {
        if (slot.widget) m_stack->removeWidget(slot.widget);
        m_stack->addWidget(hooks.widget);
    }
    slot = std::move(hooks);
    if (visible) m_stack->setCurrentWidget(ViewWidget(view));
}

QWidget* THandsetDeskForm::ViewWidget(View view) const {
    const auto& hooks = m_views[static_cast<std::size_t>(view)];
    return hooks.widget ? hooks.widget : m_placeholders[static_cast<std::size_t>(view)];
}

void THandsetDeskForm::ShowView(View view) {
    m_currentView = view;
    const int index = static_cast<int>(view);
    m_groupBar->SelectItem(kGroupControl, index);
    const auto& hooks = m_views[static_cast<std::size_t>(view)];
    if (view != View::Phonebook && hooks.openTable) hooks.openTable();
    m_stack->setCurrentWidget(ViewWidget(view));
    auto enable = [this](const char* menu, bool on) {
        m_menus.value(menu)->setEnabled(on);
        m_menus.value(menu)->menuAction()->setEnabled(on);
    };
    enable("mnuPhonebook", view == View::Phonebook);
    enable("mnuSMS", view == View::Messages);
    enable("mnuSchedule", view == View::Schedule);
    m_groupBar->SetGroupVisible(kGroupWhere, view == View::Phonebook || view == View::Messages);
    m_groupBar->SetGroupVisible(kGroupWhat, view == View::CallHistory);
}

void THandsetDeskForm::OnGroupItemClicked(int group, int item) {
    if (group == kGroupControl) {
        ShowView(static_cast<View>(item));
    } else if (group == kGroupWhere) {
        if (m_currentView != View::Phonebook && m_currentView != View::Messages) return;
        const int memory = item == 0 ? kMemoryEverywhere : item == 1 ? kMemoryPhone : kMemorySim;
        if (const auto& filter = Hooks(m_currentView).setMemoryFilter) filter(memory);
    } else if (group == kGroupWhat) {
        if (const auto& filter = Hooks(View::CallHistory).setCallFilter) filter(item);
    }
}

base::ResultCode THandsetDeskForm::RunLoader(View view) {
    const auto& hooks = m_views[static_cast<std::size_t>(view)];
    if (hooks.load) return hooks.load();
    const int index = static_cast<int>(view);
    if (!m_notedMissingLoaders.contains(index)) {
        m_notedMissingLoaders.insert(index);
        qWarning("loading \"%s\" from the phone is not implemented yet; skipped", kViewTitles[index]);
    }
    return base::rc::kOk;
}

void THandsetDeskForm::SetCommand(const QString& actionName, std::function<void()> handler) {
    m_commands.insert(actionName, std::move(handler));
}

QAction* THandsetDeskForm::Action(const QString& objectName) const { return m_actions.value(objectName); }

QMenu* THandsetDeskForm::Menu(const QString& objectName) const { return m_menus.value(objectName); }

void THandsetDeskForm::SetSettingsDialog(std::function<bool(int& connectionType)> dialog) {
    m_settingsDialog = std::move(dialog);
    m_actions.value("miSettings")->setEnabled(static_cast<bool>(m_settingsDialog));
}

void THandsetDeskForm::RegisterDialog(QWidget* dialog) {
    if (m_hasDialogList && dialog) m_dialogList.emplace_back(dialog);
}

// ---- Connection ---------------------------------------------------------------------------

void THandsetDeskForm::Pause(int ms) {
    if (m_options.sleep) {
        m_options.sleep(ms);
    } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
}

void THandsetDeskForm::SetConnectedIcon(bool connected) {
    m_panels[8]->setPixmap(connected ? ConnectionIcon() : QPixmap());
    m_panels[8]->repaint();
}

void THandsetDeskForm::SetPhonePanels(const phone::PhoneInfo* info) {
    const std::string texts[4] = {
        info ? phone::PhoneInfo::Text(info->model) : std::string(),
        info ? phone::PhoneInfo::Text(info->firmware) : std::string(),
        info ? phone::PhoneInfo::Text(info->imei) : std::string(),
        info ? phone::PhoneInfo::Text(info->imsi) : std::string(),
    };
    for (int k = 0; k < 4; ++k) {
        QLabel* panel = m_panels[static_cast<std::size_t>(1 + 2 * k)];
        panel->setText(FromUtf8(texts[k]));
        if (info) {
            panel->setFixedWidth(panel->fontMetrics().horizontalAdvance(panel->text()) + 20);
        } else {
            panel->setMinimumWidth(0);
            panel->setMaximumWidth(QWIDGETSIZE_MAX);
        }
    }
}

base::ResultCode THandsetDeskForm::ConnectPhone() {
    // Phone commands wait until the phone is identified.
    m_menus.value("mnuPhonebook")->setEnabled(false);
    m_menus.value("mnuPhonebook")->menuAction()->setEnabled(false);
    for (const char* name : {"miReloadAll", "miReloadPhonebook", "miReloadSMS", "miReloadSchedule",
                             "miReloadCallHistory"}) {
        m_actions.value(name)->setEnabled(false);
    }
    m_menus.value("mnuUpload")->menuAction()->setEnabled(false);
    m_phonebook.memoryInfoRead = false;
    m_phonebook.connected = false;
    SetConnectedIcon(false);

    m_settings.link.ApplyTo(m_link.State());
    const base::ResultCode opened = m_link.OpenLink(m_settings.link.portName, m_settings.link.Speed());
    if (opened != base::rc::kOk) {
        base::Message message;
        message.caption = base::CaptionError(m_lang);
        message.text = m_settings.link.connectionType == link::kConnectionIrda
                           ? m_lang.Text(452)
                           : m_lang.Text(60) + m_settings.link.portName + "'";
        if (opened == base::rc::kPortBusy) message.text += "\n" + base::ResultText(opened, {}, m_lang);
        message.icon = base::MessageIcon::Error;
        message.buttons = base::Buttons::Ok;
        m_prompter->Show(message);
        return opened;
    }

    m_session.handsetModel = 0;
    m_progress->ShowProgressPicture(0);
    m_progress->SetLabels({}, {});
    m_progress->SetBar(2, 0);
    m_progress->SetStep(FromUtf8(m_lang.Text(61)));

    // Resets, identity, the manufacturer question and the model row.
    const base::ResultCode identified = phone::IdentifyHandset(m_session, [this](int step) {
        if (step == 1) m_progress->Advance();
    });
    if (identified != base::rc::kOk) return identified;

    m_progress->ShowProgressPicture(m_session.handsetModel);
    m_progress->Advance();

    m_phonebook.connected = true;
    SetPhonePanels(&m_session.phoneInfo);
    SetConnectedIcon(true);

    if (const auto& connected = Hooks(View::Phonebook).connected) connected(m_session.handsetGeneration);
    m_phonebook.phonebookFromFile = false;

    m_menus.value("mnuPhonebook")->setEnabled(true);
    m_menus.value("mnuPhonebook")->menuAction()->setEnabled(m_currentView == View::Phonebook);
    for (const char* name : {"miReloadAll", "miReloadPhonebook", "miReloadSMS", "miReloadSchedule",
                             "miReloadCallHistory", "miImport"}) {
        m_actions.value(name)->setEnabled(true);
    }
    m_menus.value("mnuUpload")->setEnabled(true);
    m_menus.value("mnuUpload")->menuAction()->setEnabled(true);
    m_actions.value("miFileManager")->setEnabled(true);

    if (const auto& open = Hooks(View::Phonebook).openTable) open();
    SetBusy(false);
    return base::rc::kOk;
}

base::ResultCode THandsetDeskForm::DisconnectPhone() {
    if (m_hasDialogList && !m_dialogList.empty()) {
        const auto dialogs = m_dialogList;
        m_dialogList.clear();
        for (const auto& dialog : dialogs) {
            if (dialog) {
                dialog->close();
                delete dialog.data();
            }
        }
    }
    QApplication::processEvents();
    if (m_phonebook.connected || m_link.IsLinkOpen()) m_link.CloseLink();
    for (const auto& hooks : m_views) {
        if (hooks.closeTables) hooks.closeTables();
    }
    m_phonebook.connected = false;
    m_phonebook.memoryInfoRead = false;
    m_groupBar->setEnabled(false);
    SetPhonePanels(nullptr);
    SetConnectedIcon(false);
    m_phonebook.phonebookFromFile = false;
    m_phonebook.phonebookModified = false;
    return base::rc::kOk;
}

void THandsetDeskForm::SetBusy(bool busy) {
    // The window's own parts, not the window: the progress window is its child and keeps its
    // abort button.
    m_busy = busy;
    menuBar()->setEnabled(!busy);
    m_toolBar->setEnabled(!busy);
    centralWidget()->setEnabled(!busy);
    if (!busy) {
        m_actions.value("miFileManager")->setEnabled(true);
        m_groupBar->setEnabled(true);
        m_actions.value("miPBSendMessage")->setEnabled(true);
        for (int item = 1; item < 4; ++item) m_groupBar->SetItemEnabled(kGroupControl, item, true);
        ClosePendingIfIdle();
    }
}

void THandsetDeskForm::UpdateExportEnabled(bool busy) {
    auto records = [this](View view) {
        const auto& count = Hooks(view).recordCount;
        return count ? count() : 0;
    };
    m_actions.value("miExport")->setEnabled(!busy && (records(View::Phonebook) > 0 || records(View::Schedule) > 0));
}

void THandsetDeskForm::UpdateImportEnabled(bool busy) {
    auto open = [this](View view) {
        const auto& isOpen = Hooks(view).tableOpen;
        return isOpen && isOpen();
    };
    m_actions.value("miImport")->setEnabled(!busy && (open(View::Phonebook) || open(View::Schedule)));
}

void THandsetDeskForm::OnStartupTimer() {
    OperationScope running(*this);
    m_startupTimer->stop();
    if (m_settings.connectAtStartup) {
        m_progress->SetLabels({}, {});
        m_progress->ShowCentered();
        if (ConnectPhone() == base::rc::kOk) {
            SetBusy(true);
            if (m_settings.loadDataAtStartup) {
                UpdateExportEnabled(true);
                UpdateImportEnabled(true);
                // The chain stops at the first loader that finds the phone gone.
                for (int v = 0; v < kViewCount; ++v) {
                    if (RunLoader(static_cast<View>(v)) == base::rc::kNoPhone) break;
                }
                UpdateExportEnabled(false);
                UpdateImportEnabled(false);
            }
            SetBusy(false);
        }
        m_progress->hide();
    }
    m_startupLoad = false;
    emit StartupFinished();
}

void THandsetDeskForm::ReloadAll() {
    OperationScope running(*this);
    m_progress->SetLabels({}, {});
    m_progress->ShowCentered();
    SetBusy(true);
    UpdateExportEnabled(true);
    UpdateImportEnabled(true);
    for (int v = 0; v < kViewCount; ++v) RunLoader(static_cast<View>(v));
    UpdateExportEnabled(false);
    UpdateImportEnabled(false);
    SetBusy(false);
    m_progress->hide();
}

void THandsetDeskForm::Reload(View view) {
    OperationScope running(*this);
    m_progress->SetLabels({}, {});
    m_progress->ShowCentered();
    SetBusy(true);
    UpdateExportEnabled(true);
    UpdateImportEnabled(true);
    const bool registered = static_cast<bool>(Hooks(view).load);
    const base::ResultCode result = RunLoader(view);
    UpdateExportEnabled(false);
    UpdateImportEnabled(false);
    SetBusy(false);
    m_progress->hide();
    if (view == View::Phonebook && registered && result == base::rc::kOk) ShowView(View::Phonebook);
}

void THandsetDeskForm::Reconnect() {
    OperationScope running(*this);
    if (m_phonebook.phonebookFromFile && m_phonebook.phonebookModified && m_saveOffer) m_saveOffer();
    DisconnectPhone();
    Pause(500);
    m_progress->ShowCentered();
    ConnectPhone();
    m_progress->hide();
}

// ---- Commands of the shell ----------------------------------------------------------------

void THandsetDeskForm::ExitCommand() {
    base::Message question;
    question.caption = base::CaptionQuestion(m_lang);
    question.text = m_lang.Text(64);
    question.icon = base::MessageIcon::Question;
    question.buttons = base::Buttons::YesNo;
    question.defaultAnswer = base::Answer::No;
    if (m_prompter->Show(question) == base::Answer::Yes) close();
}

void THandsetDeskForm::SettingsCommand() {
    if (!m_settingsDialog) return;
    const QString languageBefore = LanguagePath();
    int connectionType = m_settings.link.connectionType;
    if (m_settingsDialog(connectionType)) {
        if (connectionType != m_settings.link.connectionType) DisconnectPhone();
        m_settings.link.connectionType = static_cast<std::uint8_t>(connectionType);
        m_settings.link.ApplyTo(m_link.State());  // time-outs, delay and the log apply at once
        translation::ReloadTransTable(m_transTable, m_settings.enableTranslate, m_settings.translateFileName,
                                      *m_prompter, m_lang);
        m_session.transTable = m_settings.enableTranslate ? &m_transTable : nullptr;
        if (LanguagePath() != languageBefore) {
            // New texts take effect only through a fresh start.
            m_restartRequested = true;
            close();
            return;
        }
    }
    if (m_settings.nonModalDialogs) m_hasDialogList = true;
}

void THandsetDeskForm::ShowSupportedPhones() {
    TSupportedPhonesForm form(m_lang, this);
    form.exec();
}

void THandsetDeskForm::ActivateFromOtherInstance() {
    // Back to the state before minimising (or hiding in the tray): a maximised window stays so.
    Qt::WindowStates state = windowState() & ~Qt::WindowMinimized;
    if (isMinimized() || !isVisible()) state.setFlag(Qt::WindowMaximized, m_wasMaximized || isMaximized());
    setWindowState(state);
    show();
    raise();
    activateWindow();
}

void THandsetDeskForm::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange) return;
    if (!isMinimized()) {
        m_wasMaximized = isMaximized();
    } else if (m_tray->isVisible()) {
        QTimer::singleShot(0, this, &QWidget::hide);
    }
}

void THandsetDeskForm::closeEvent(QCloseEvent* event) {
    if (m_closed) {
        event->accept();
        return;
    }
    // The tables stay while a loader or another long operation works on them: closing asks to
    // stop it first and happens once it has stopped.
    if (OperationRunning()) {
        event->ignore();
        if (m_closePending) return;
        base::Message question;
        question.caption = base::CaptionQuestion(m_lang);
        question.text = m_lang.Text(403);
        question.icon = base::MessageIcon::Question;
        question.buttons = base::Buttons::YesNo;
        question.defaultAnswer = base::Answer::No;
        if (m_prompter->Show(question) == base::Answer::Yes && OperationRunning()) {
            m_closePending = true;
            m_progress->RequestAbort();
        }
        return;
    }
    if (m_phonebook.phonebookFromFile && m_phonebook.phonebookModified && m_saveOffer) m_saveOffer();
    // Keys written by others since start-up (the settings dialog) stay as they are on disk.
    base::IniFile ini(m_options.settingsFile.toStdString());
    bool saved = ini.Load();
    m_settings.WriteCloseKeys(ini);
    StorePlacement(ini);
    saved = saved && ini.Save();
    if (!saved) {
        base::Message message;
        message.caption = base::CaptionError(m_lang);
        message.text = ProgramText(m_lang, ProgramTextId::SettingsWriteError).arg(m_options.settingsFile).toStdString();
        message.icon = base::MessageIcon::Error;
        m_prompter->Show(message);
    }
    DisconnectPhone();
    for (int v = 0; v < kViewCount; ++v) ViewWidget(static_cast<View>(v))->hide();
    m_transTable = {};
    m_session.transTable = nullptr;
    m_lang.Close();
    m_dialogList.clear();
    m_hasDialogList = false;
    // Closed from the tray while hidden, the window is not the last one to close: end anyway.
    const bool hidden = !isVisible();
    m_tray->hide();
    m_closed = true;
    event->accept();
    if (hidden) QTimer::singleShot(0, qApp, &QCoreApplication::quit);
}

}  // namespace hd::app
