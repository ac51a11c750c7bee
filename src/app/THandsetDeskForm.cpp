#include "app/THandsetDeskForm.h"

#include "app/FileFilter.h"
#include "app/ModelPicture.h"
#include "app/ProgramTexts.h"
#include "app/QtPrompter.h"
#include "app/TGroupBar.h"
#include "app/THandsetDeskForm_Parts.h"
#include "app/TProgressForm.h"
#include "app/TSupportedPhonesForm.h"
#include "base/Resources.h"
#include "base/ResultText.h"
#include "base/UserDialogs.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileDialog>
#include <QLibraryInfo>
#include <QLocale>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QTranslator>

namespace hd::app {

using mainwindow::FromUtf8;

namespace {

constexpr const char* kPlacementSection = "MainForm";

// The settings file could not be written: said in an error box.
void ShowSettingsWriteError(base::Prompter& prompter, const LanguageTable& lang, const QString& file) {
    base::Message message;
    message.caption = base::CaptionError(lang);
    message.text = ProgramText(lang, ProgramTextId::SettingsWriteError).arg(file).toStdString();
    message.icon = base::MessageIcon::Error;
    prompter.Show(message);
}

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
    if (!saved) ShowSettingsWriteError(*m_prompter, m_lang, m_options.settingsFile);
}

bool THandsetDeskForm::OperationRunning() const {
    return m_operations > 0 || m_busy || (m_progress && m_progress->isVisible());
}

void THandsetDeskForm::ClosePendingIfIdle() {
    if (m_closePending && !OperationRunning()) QTimer::singleShot(0, this, &QWidget::close);
}

QString THandsetDeskForm::Text(int res, const char* builtIn) const {
    return m_lang.LanguageLoaded() ? FromUtf8(m_lang.LangText(res)) : QString::fromUtf8(builtIn);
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

// ---- Commands of the shell ----------------------------------------------------------------

void THandsetDeskForm::ExitCommand() {
    if (base::AskYesNo(*m_prompter, m_lang, m_lang.Text(64))) close();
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
        if (base::AskYesNo(*m_prompter, m_lang, m_lang.Text(403)) && OperationRunning()) {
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
    if (!saved) ShowSettingsWriteError(*m_prompter, m_lang, m_options.settingsFile);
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
