// The window's frame: menus, toolbar, group bar, status bar and tray, and the texts of the
// language file on them.
#include "app/THandsetDeskForm.h"

#include "app/ModelPicture.h"
#include "app/ProgramTexts.h"
#include "app/TGroupBar.h"
#include "app/THandsetDeskForm_Parts.h"
#include "base/Resources.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QStackedWidget>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QToolBar>
#include <QToolButton>

namespace hd::app {

using mainwindow::FromUtf8;
using mainwindow::kViewTitleRes;
using mainwindow::kViewTitles;

// Each binding records a target, what to set on it and a resource number. ApplyMainWindowTexts
// replays them, and QPointer lets it skip targets that were deleted.
void THandsetDeskForm::Bind(QObject* target, TextBinding::Kind kind, int res) {
    m_bindings.push_back({target, kind, res});
}

// The built-in hint is shown until a language file replaces it.
void THandsetDeskForm::BindHint(QAction* action, int hintRes) {
    const QString hint = QString::fromUtf8(base::BuiltInText(hintRes));
    action->setToolTip(hint);
    action->setStatusTip(hint);
    Bind(action, TextBinding::Kind::Hint, hintRes);
}

// The built-in text is the initial label. A negative `res` leaves that label unbound, as with
// miSaveEverything and miEMS. The action is parented to the window and stored under its object
// name; QHash::insert replaces any earlier entry with the same name.
QAction* THandsetDeskForm::AddAction(QMenu* menu, const char* objectName, int res, const char* builtIn, int hintRes) {
    auto* action = new QAction(QString::fromUtf8(builtIn), this);
    action->setObjectName(objectName);
    if (res >= 0) Bind(action, TextBinding::Kind::Text, res);
    if (hintRes >= 0) BindHint(action, hintRes);
    if (menu) menu->addAction(action);
    m_actions.insert(objectName, action);
    return action;
}

// The menu's own action is named after the menu plus "Action", for example "mnuReloadAction". With
// no parent menu, the menu goes on the menu bar.
QMenu* THandsetDeskForm::AddMenu(QMenu* parentMenu, const char* objectName, int res, const char* builtIn, int hintRes) {
    auto* menu = new QMenu(QString::fromUtf8(builtIn), this);
    menu->setObjectName(objectName);
    menu->menuAction()->setObjectName(QString(objectName) + "Action");
    if (res >= 0) Bind(menu, TextBinding::Kind::Title, res);
    if (hintRes >= 0) BindHint(menu->menuAction(), hintRes);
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
    // Reload texts use resources 15 + v: the phonebook uses 15 and the call history 18. The lambda
    // captures v by value, so each action reloads its own view.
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
    // The SIM and phone targets share resources 89 and 88 in both the copy and move submenus.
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
    // The about text gets the window title and HD_VERSION as its two arguments.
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
    // Each lookup happens when the command is triggered, so SetCommand may run at any time after
    // this. A missing handler shows the "not available" text with the action's label, minus its
    // '&' mnemonic marks.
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
    // miSettings also waits here, until the settings dialog is registered.
    for (const char* name : {"miReloadAll", "miReloadPhonebook", "miReloadSMS", "miReloadSchedule",
                             "miReloadCallHistory", "miExport", "miImport", "miSettings"}) {
        m_actions.value(name)->setEnabled(false);
    }
    m_menus.value("mnuPhonebook")->menuAction()->setEnabled(false);
}

// The toolbar shows the menus' own actions, so enabled state, icons and texts stay shared with the
// menus. Icons come from ":/icons/<name>.png" in the resources.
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
        // The name is set only if the widget made for the action is a QToolButton.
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

// The three groups are created in the order kGroupControl, kGroupWhere, kGroupWhat, with built-in
// captions. Each view's placeholder goes into the stack at the index equal to its view number.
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
        // The placeholders are kept so ApplyMainWindowTexts can retitle them from the language
        // file.
        m_placeholders[static_cast<std::size_t>(v)] = placeholder;
        m_stack->addWidget(placeholder);
    }
    layout->addWidget(m_groupBar);
    layout->addWidget(m_stack, 1);
    setCentralWidget(central);
    // This is the initial window size.
    resize(820, 560);
}

// Panels 0, 2, 4 and 6 are captions, and 1, 3, 5 and 7 hold the values set by SetPhonePanels.
// Panel 8 is the 20-pixel connection icon, and panel 9 stretches over the remaining width. Only
// the model and firmware captions (45, 46) are bound; "IMEI" and "IMSI" keep their built-in text.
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

// The tray icon is created but not shown here. The close entry reuses resource 13, the same text
// as miExit.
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
    // A click or double-click on the tray icon brings the window forward, just as a second start
    // of the program would.
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) ActivateFromOtherInstance();
    });
}

// Without a loaded language file nothing changes and the built-in texts remain. Text 56 becomes
// both the window title and the application display name.
void THandsetDeskForm::ApplyMainWindowTexts() {
    if (!m_lang.LanguageLoaded()) return;
    const QString title = FromUtf8(m_lang.LangText(56));
    setWindowTitle(title);
    QApplication::setApplicationDisplayName(title);
    for (const auto& binding : m_bindings) {
        if (!binding.target) continue;
        const QString text = FromUtf8(m_lang.LangText(binding.res));
        // Text bindings apply to actions and labels, hints only to actions, and titles only to
        // menus. A target of any other type is left alone.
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
    // The captions use fixed resources: control 31 with items 32–35, "where" 36 with items 37–39,
    // and "what" 40 with items 41–44. For example, item 2 of the "what" group takes text 43.
    m_groupBar->SetGroupCaption(kGroupControl, FromUtf8(m_lang.LangText(31)));
    for (int i = 0; i < 4; ++i) m_groupBar->SetItemCaption(kGroupControl, i, FromUtf8(m_lang.LangText(32 + i)));
    m_groupBar->SetGroupCaption(kGroupWhere, FromUtf8(m_lang.LangText(36)));
    for (int i = 0; i < 3; ++i) m_groupBar->SetItemCaption(kGroupWhere, i, FromUtf8(m_lang.LangText(37 + i)));
    m_groupBar->SetGroupCaption(kGroupWhat, FromUtf8(m_lang.LangText(40)));
    for (int i = 0; i < 4; ++i) m_groupBar->SetItemCaption(kGroupWhat, i, FromUtf8(m_lang.LangText(41 + i)));
    for (int v = 0; v < kViewCount; ++v) {
        // The cast skips any placeholder entry that is not a label.
        if (auto* label = qobject_cast<QLabel*>(m_placeholders[static_cast<std::size_t>(v)])) {
            label->setText(FromUtf8(m_lang.LangText(kViewTitleRes[v])));
        }
    }
}

}  // namespace hd::app
