/*
 * The program's settings dialog. The constructor builds seven pages plus the DAV page, then fills
 * the port list and copies m_ctx.settings into the controls. Enabling rules keep dependent
 * controls in step with the check boxes and radio buttons. Commands talk to the phone through
 * m_ctx.session: reading and writing the service-centre number, and probing ports for the handset.
 * accept validates the fields, copies them back into m_ctx.settings, merges them into the settings
 * file and saves it. Functions set in SetupContext (listPorts, sleep, probePort, chooseFile,
 * chooseFolder, enableTray) replace the built-in defaults when present.
 */
#include "app/TSetupDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <chrono>
#include <limits>
#include <thread>

#include "app/FileFilter.h"
#include "app/ProgramTexts.h"
#include "app/TDavSettingsPage.h"
#include "app/TPageSpinBox.h"
#include "app/TProgressForm.h"
#include "base/IniFile.h"
#include "base/Resources.h"
#include "base/ResultText.h"
#include "phone/PortProbe.h"
#include "phone/ServiceCentreCommands.h"
#include "text/TextRoutines.h"

namespace hd::app {
namespace {

// These defaults are also the spin boxes' maxima, and the reset buttons restore them.
constexpr int kUcs2Default = 70;
constexpr int kAnsiDefault = 160;
// Tries per service-centre read or write, with a 100 ms pause after each failure.
constexpr int kAttempts = 3;

QString FromUtf8(const std::string& text) {
    return QString::fromStdString(text);
}

// Icons come from Qt resources as ":/icons/<icon>.png".
QToolButton* IconButton(QWidget* parent, const char* name, const char* icon, const QString& hint) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(QIcon(QString(":/icons/%1.png").arg(icon)));
    button->setToolTip(hint);
    return button;
}

QSpinBox* Spin(QWidget* parent, const char* name, int min, int max, int step = 1) {
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(name);
    spin->setRange(min, max);
    spin->setSingleStep(step);
    return spin;
}

QCheckBox* Check(QWidget* parent, const char* name, const QString& text) {
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(name);
    return box;
}

QLabel* Label(QWidget* parent, const QString& text, QWidget* buddy = nullptr) {
    auto* label = new QLabel(text, parent);
    if (buddy) label->setBuddy(buddy);
    return label;
}

}  // namespace

// The pages must all exist before FillPorts and FillControls, which write into their widgets.
// Ports are listed before the saved port text is placed in the editable field.
TSetupDlg::TSetupDlg(SetupContext& context, QWidget* parent) : QDialog(parent), m_ctx(context) {
    setObjectName("SetupDlg");
    setWindowTitle(T(97, "Настройка программы"));
    auto* layout = new QVBoxLayout(this);
    auto* pages = m_pages = new QTabWidget(this);
    pages->setObjectName("pcSetup");
    pages->setUsesScrollButtons(false);  // every page's caption in sight, in either language
    BuildConnectionPage(pages);
    BuildCommonPage(pages);
    BuildWindowsPage(pages);
    BuildSmsPage(pages);
    BuildLocalizationPage(pages);
    BuildSearchPage(pages);
    BuildPrintPage(pages);
    {
        // The file is read here only to seed the DAV page. It is read again in accept, so changes
        // written to it meanwhile are kept.
        base::IniFile ini(m_ctx.settingsFile.toStdString());
        ini.Load();
        m_davPage = new TDavSettingsPage(m_ctx.texts, m_ctx.prompter, ini, pages);
        pages->addTab(m_davPage, ProgramText(m_ctx.texts, ProgramTextId::DavPage));
    }
    layout->addWidget(pages);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(T(95, "OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName("btnOk");
    ok->setDefault(true);
    QPushButton* cancel = buttons->addButton(T(96, "Отмена"), QDialogButtonBox::RejectRole);
    cancel->setObjectName("btnCancel");
    connect(buttons, &QDialogButtonBox::accepted, this, &TSetupDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TSetupDlg::reject);
    layout->addWidget(buttons);

    FillPorts();
    FillControls();
}

// Uses the loaded language file's text for res when a language is loaded, otherwise the built-in
// text passed in.
QString TSetupDlg::T(int res, const char* builtIn) const {
    return m_ctx.texts.LanguageLoaded() ? FromUtf8(m_ctx.texts.LangText(res)) : QString::fromUtf8(builtIn);
}

// A hint's fallback is the resource's own built-in text.
QString TSetupDlg::Hint(int res) const {
    return T(res, base::BuiltInText(res));
}

// ---- Pages ------------------------------------------------------------------------------------

void TSetupDlg::BuildConnectionPage(QTabWidget* pages) {
    // Connection page: the IrDA or COM choice, the port field with the port finder, the speed, the
    // log and delay options, and the read and write timeouts.
    auto* page = new QWidget(pages);
    page->setObjectName("tsConnection");
    auto* layout = new QVBoxLayout(page);

    auto* group = new QGroupBox(T(98, "Параметры подключения"), page);
    group->setObjectName("gbConnection");
    auto* grid = new QGridLayout(group);
    m_rbIrDA = new QRadioButton(T(451, "ИК-порт (Win200, WinXP, Win2003)"), group);
    m_rbIrDA->setObjectName("rbIrDA");
    m_rbComPort = new QRadioButton(T(99, "COM-порт:"), group);
    m_rbComPort->setObjectName("rbComPort");
    // COM is checked by default; FillControls then applies the stored choice.
    m_rbComPort->setChecked(true);
    m_cbPortName = new QComboBox(group);
    m_cbPortName->setObjectName("cbPortName");
    m_cbPortName->setEditable(true);
    // Typed text is never added to the list, so the list holds only the ports that were found.
    m_cbPortName->setInsertPolicy(QComboBox::NoInsert);
    m_cbPortName->setMinimumContentsLength(24);
    m_cbPortName->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // The list shows where each port leads; the field takes the path to open.
    connect(m_cbPortName, &QComboBox::activated, this, [this](int index) {
        // Item data holds the port path to open and the item text its description. Choosing an
        // item puts the path into the field; an item with no path leaves the field alone.
        const QString port = m_cbPortName->itemData(index).toString();
        if (!port.isEmpty()) m_cbPortName->setEditText(port);
    });
    m_btnFindPhone = IconButton(group, "btnFindPhone", "system-search",
                                ProgramText(m_ctx.texts, ProgramTextId::FindPhoneHint));
    m_btnFindPhone->setText(ProgramText(m_ctx.texts, ProgramTextId::FindPhone));
    m_btnFindPhone->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(m_btnFindPhone, &QToolButton::clicked, this, &TSetupDlg::FindPhone);
    m_lblPortName = Label(group, T(450, "Имя:"), m_cbPortName);
    m_lblPortName->setObjectName("lblPortName");
    m_cbSpeed = new QComboBox(group);
    m_cbSpeed->setObjectName("cbSpeed");
    // The combo's indices follow link::kSpeedList. Settings store the index (portSpeed), not the
    // speed.
    for (const int speed : link::kSpeedList) m_cbSpeed->addItem(QString::number(speed));
    m_lblSpeed = Label(group, T(100, "Скорость:"), m_cbSpeed);
    m_lblSpeed->setObjectName("lblSpeed");
    grid->addWidget(m_rbIrDA, 0, 0, 1, 4);
    grid->addWidget(m_rbComPort, 1, 0, 1, 4);
    grid->addWidget(m_lblPortName, 2, 0);
    grid->addWidget(m_cbPortName, 2, 1, 1, 2);
    grid->addWidget(m_btnFindPhone, 2, 3);
    grid->addWidget(m_lblSpeed, 3, 0);
    grid->addWidget(m_cbSpeed, 3, 1);
    grid->setColumnStretch(2, 1);
    // Both radios are connected because toggled fires for each of them. The rule reads only the
    // COM button, so either signal gives the same result.
    connect(m_rbIrDA, &QRadioButton::toggled, this, &TSetupDlg::ApplyConnectionRule);
    connect(m_rbComPort, &QRadioButton::toggled, this, &TSetupDlg::ApplyConnectionRule);
    layout->addWidget(group);

    auto* row = new QHBoxLayout;
    m_cbCOMDebug = Check(page, "cbCOMDebug", T(101, "Вести лог-файл"));
    row->addWidget(m_cbCOMDebug);
    row->addStretch(1);
    // Delay from 0 to 1000 ms in steps of 1.
    m_seCOMDelay = Spin(page, "seCOMDelay", 0, 1000);
    m_seCOMDelay->setToolTip(Hint(122));
    row->addWidget(Label(page, T(102, "Задержка:"), m_seCOMDelay));
    row->addWidget(m_seCOMDelay);
    row->addWidget(Label(page, T(103, "мс")));
    layout->addLayout(row);

    auto* timeouts = new QGroupBox(T(303, "Таймауты (мс)"), page);
    timeouts->setObjectName("gbTimeouts");
    auto* tgrid = new QHBoxLayout(timeouts);
    constexpr int kMaxTimeout = std::numeric_limits<int>::max();
    // Both timeouts run from 1000 ms up to int's maximum, 500 ms per arrow step and 1000 ms per
    // page key through TPageSpinBox.
    for (QSpinBox** spin : {&m_seReadTimeout, &m_seWriteTimeout}) {
        *spin = new TPageSpinBox(1000, timeouts);
        (*spin)->setRange(1000, kMaxTimeout);
        (*spin)->setSingleStep(500);
    }
    m_seReadTimeout->setObjectName("seReadTimeout");
    m_seWriteTimeout->setObjectName("seWriteTimeout");
    tgrid->addWidget(Label(timeouts, T(304, "Чтение:"), m_seReadTimeout));
    tgrid->addWidget(m_seReadTimeout, 1);
    tgrid->addWidget(Label(timeouts, T(305, "Запись:"), m_seWriteTimeout));
    tgrid->addWidget(m_seWriteTimeout, 1);
    layout->addWidget(timeouts);
    layout->addStretch(1);
    pages->addTab(page, T(104, "Подключение"));
}

// General page: connecting and loading at start-up, and what each view loads from phone memory
// and, for the phonebook and SMS, from the SIM.
void TSetupDlg::BuildCommonPage(QTabWidget* pages) {
    auto* page = new QWidget(pages);
    page->setObjectName("tsCommon");
    auto* layout = new QVBoxLayout(page);
    auto* group = new QGroupBox(T(107, "Просто настройки"), page);
    group->setObjectName("gbCommon");
    auto* inner = new QVBoxLayout(group);
    m_cbConnectAtStartup = Check(group, "cbConnectAtStartup", T(108, "Подключаться при старте программы"));
    m_cbLoadDataAtStartup = Check(group, "cbLoadDataAtStartup", T(109, "Считывать данные при старте"));
    inner->addWidget(m_cbConnectAtStartup);
    inner->addWidget(m_cbLoadDataAtStartup);

    m_pcLoad = new QTabWidget(group);
    m_pcLoad->setObjectName("pcLoad");
    // Takes the memory box by reference so the member is assigned. sim is optional: the notes and
    // call-history pages pass nullptr and get only a phone-memory box.
    auto addPage = [this](const char* name, const QString& caption, QCheckBox*& memory,
                          const char* memoryName, QCheckBox** sim, const char* simName) {
        auto* p = new QWidget(m_pcLoad);
        p->setObjectName(name);
        auto* l = new QVBoxLayout(p);
        memory = Check(p, memoryName, T(116, "Память телефона"));
        l->addWidget(memory);
        if (sim) {
            *sim = Check(p, simName, T(39, "SIM-карта"));
            l->addWidget(*sim);
        }
        l->addStretch(1);
        m_pcLoad->addTab(p, caption);
    };
    addPage("tsLoadPhonebook", T(32, "Телефонная книга"), m_cbLoadMemory, "cbLoadMemory", &m_cbLoadSIM,
            "cbLoadSIM");
    addPage("tsLoadSMS", T(33, "SMS"), m_cbSMSLoadMemory, "cbSMSLoadMemory", &m_cbSMSLoadSIM, "cbSMSLoadSIM");
    addPage("tsLoadSchedule", T(34, "Заметки"), m_cbScheduleLoadMemory, "cbScheduleLoadMemory", nullptr,
            nullptr);
    addPage("tsLoadCallHistory", T(35, "История звонков"), m_cbCallHistoryLoadMemory,
            "cbCallHistoryLoadMemory", nullptr, nullptr);
    inner->addWidget(m_pcLoad);
    // A click on either check box governs what depends on it.
    connect(m_cbConnectAtStartup, &QCheckBox::clicked, this,
            [this] { m_cbLoadDataAtStartup->setEnabled(m_cbConnectAtStartup->isChecked()); });
    // Turning loading off disables the whole tab set of load choices.
    connect(m_cbLoadDataAtStartup, &QCheckBox::clicked, this, &TSetupDlg::ApplyLoadRule);
    layout->addWidget(group);
    layout->addStretch(1);
    pages->addTab(page, T(106, "Общие"));
}

// Window behaviour: minimizing to the tray and non-modal dialogs.
void TSetupDlg::BuildWindowsPage(QTabWidget* pages) {
    auto* page = new QWidget(pages);
    page->setObjectName("tsWindows");
    auto* layout = new QVBoxLayout(page);
    m_cbMinimize2Tray = Check(page, "cbMinimize2Tray", T(384, "Минимизировать в трей"));
    m_cbNonModalDialog = Check(page, "cbNonModalDialog", T(389, "Не модальные диалоги"));
    layout->addWidget(m_cbMinimize2Tray);
    layout->addWidget(m_cbNonModalDialog);
    layout->addStretch(1);
    pages->addTab(page, T(395, "Окна"));
}

// SMS page: service-centre number with read and write buttons, send timeout, protocol identifier
// and maximum part lengths.
void TSetupDlg::BuildSmsPage(QTabWidget* pages) {
    auto* page = new QWidget(pages);
    page->setObjectName("tsSMS");
    auto* grid = new QGridLayout(page);

    m_edSMSSCNumber = new QLineEdit(page);
    m_edSMSSCNumber->setObjectName("edSMSSCNumber");
    // The number field is capped at 25 characters.
    m_edSMSSCNumber->setMaxLength(25);
    auto* read = IconButton(page, "btnReadSCNumber", "go-down", Hint(117));
    auto* write = IconButton(page, "btnWriteSCNumber", "go-up", Hint(118));
    connect(read, &QToolButton::clicked, this, &TSetupDlg::ReadServiceCentre);
    connect(write, &QToolButton::clicked, this, &TSetupDlg::WriteServiceCentre);
    auto* numberRow = new QHBoxLayout;
    numberRow->addWidget(m_edSMSSCNumber, 1);
    numberRow->addWidget(read);
    numberRow->addWidget(write);
    grid->addWidget(Label(page, T(110, "Номер SMS-центра:"), m_edSMSSCNumber), 0, 0);
    grid->addLayout(numberRow, 0, 1, 1, 2);

    // Send timeout from 0 to 300 seconds.
    m_seSMSTimeout = Spin(page, "seSMSTimeout", 0, 300);
    m_seSMSTimeout->setToolTip(Hint(119));
    grid->addWidget(Label(page, T(111, "Время ожидания отправки SMS:"), m_seSMSTimeout), 1, 0);
    grid->addWidget(m_seSMSTimeout, 1, 1);
    grid->addWidget(Label(page, T(113, "сек.")), 1, 2);

    m_cbEMSProtocolID = new QComboBox(page);
    m_cbEMSProtocolID->setObjectName("cbEMSProtocolID");
    // Index 0 means SMS and 1 means EMS; accept stores the index as emsProtocolId.
    m_cbEMSProtocolID->addItems({"SMS", "EMS"});
    m_cbEMSProtocolID->setToolTip(Hint(120) + "\n" + Hint(121));
    grid->addWidget(Label(page, T(112, "Идентификатор EMS сообщения:"), m_cbEMSProtocolID), 2, 0);
    grid->addWidget(m_cbEMSProtocolID, 2, 1);

    auto* lengths = new QGroupBox(T(437, "Максимальная длина одной SMS"), page);
    lengths->setObjectName("gbMaxSMSLen");
    auto* lgrid = new QGridLayout(lengths);
    // Each maximum equals its default, so neither length can be set above its default.
    m_seMaxSMSLenUCS2 = Spin(lengths, "seMaxSMSLenUCS2", 1, kUcs2Default);
    m_seMaxSMSLenAnsi = Spin(lengths, "seMaxSMSLenAnsi", 1, kAnsiDefault);
    auto* resetUcs2 = IconButton(lengths, "btnResetUCS2", "edit-undo", Hint(440));
    auto* resetAnsi = IconButton(lengths, "btnResetAnsi", "edit-undo", Hint(441));
    connect(resetUcs2, &QToolButton::clicked, this, [this] { m_seMaxSMSLenUCS2->setValue(kUcs2Default); });
    connect(resetAnsi, &QToolButton::clicked, this, [this] { m_seMaxSMSLenAnsi->setValue(kAnsiDefault); });
    lgrid->addWidget(m_seMaxSMSLenUCS2, 0, 0);
    lgrid->addWidget(Label(lengths, T(439, "русских символов"), m_seMaxSMSLenUCS2), 0, 1);
    lgrid->addWidget(resetUcs2, 0, 2);
    lgrid->addWidget(m_seMaxSMSLenAnsi, 1, 0);
    lgrid->addWidget(Label(lengths, T(438, "английских символов"), m_seMaxSMSLenAnsi), 1, 1);
    lgrid->addWidget(resetAnsi, 1, 2);
    lgrid->setColumnStretch(1, 1);
    // After either length is edited, the UCS2 length is pulled down to what the 7-bit length
    // allows.
    connect(m_seMaxSMSLenUCS2, &QSpinBox::editingFinished, this, &TSetupDlg::MessageLengthLeft);
    connect(m_seMaxSMSLenAnsi, &QSpinBox::editingFinished, this, &TSetupDlg::MessageLengthLeft);
    grid->addWidget(lengths, 3, 0, 1, 3);
    grid->setRowStretch(4, 1);
    grid->setColumnStretch(1, 1);
    pages->addTab(page, T(33, "SMS"));
}

// Localization page: the language file and the optional character translation table.
void TSetupDlg::BuildLocalizationPage(QTabWidget* pages) {
    auto* page = new QWidget(pages);
    page->setObjectName("tsLocalization");
    auto* grid = new QGridLayout(page);
    m_FilenameEdit1 = new QLineEdit(page);
    m_FilenameEdit1->setObjectName("FilenameEdit1");
    auto* chooseLanguage = IconButton(page, "btnFilenameEdit1", "document-open",
                                      ProgramText(m_ctx.texts, ProgramTextId::BrowseHint));
    connect(chooseLanguage, &QToolButton::clicked, this, &TSetupDlg::ChooseLanguageFile);
    // The hint always names the file the field holds.
    connect(m_FilenameEdit1, &QLineEdit::textChanged, m_FilenameEdit1, &QLineEdit::setToolTip);
    grid->addWidget(Label(page, T(114, "Язык программы:"), m_FilenameEdit1), 0, 0, 1, 2);
    grid->addWidget(m_FilenameEdit1, 1, 0);
    grid->addWidget(chooseLanguage, 1, 1);

    m_cbEnableTranslate =
        Check(page, "cbEnableTranslate", T(115, "Использовать таблицу перекодировки символов"));
    m_feTranslateFile = new QLineEdit(page);
    m_feTranslateFile->setObjectName("feTranslateFile");
    m_btnTranslateFile = IconButton(page, "btnTranslateFile", "document-open",
                                    ProgramText(m_ctx.texts, ProgramTextId::BrowseHint));
    connect(m_btnTranslateFile, &QToolButton::clicked, this, &TSetupDlg::ChooseTranslationFile);
    connect(m_feTranslateFile, &QLineEdit::textChanged, m_feTranslateFile, &QLineEdit::setToolTip);
    // Fires on user clicks only; FillControls applies the same rule when the dialog opens.
    connect(m_cbEnableTranslate, &QCheckBox::clicked, this, [this] {
        m_feTranslateFile->setEnabled(m_cbEnableTranslate->isChecked());
        m_btnTranslateFile->setEnabled(m_cbEnableTranslate->isChecked());
    });
    grid->addWidget(m_cbEnableTranslate, 2, 0, 1, 2);
    grid->addWidget(m_feTranslateFile, 3, 0);
    grid->addWidget(m_btnTranslateFile, 3, 1);
    grid->setRowStretch(4, 1);
    pages->addTab(page, T(105, "Локализация"));
}

// Search page: a prefix of a number and its replacement for finding a name by number.
void TSetupDlg::BuildSearchPage(QTabWidget* pages) {
    auto* page = new QWidget(pages);
    page->setObjectName("tsSearch");
    auto* layout = new QVBoxLayout(page);
    auto* group = new QGroupBox(T(326, "Поиск имени по номеру"), page);
    group->setObjectName("gbSearchPrefix");
    auto* row = new QHBoxLayout(group);
    m_edPrefiksWhat = new QLineEdit(group);
    m_edPrefiksWhat->setObjectName("edPrefiksWhat");
    m_edPrefiksWith = new QLineEdit(group);
    m_edPrefiksWith->setObjectName("edPrefiksWith");
    row->addWidget(Label(group, T(327, "заменять префикс"), m_edPrefiksWhat));
    row->addWidget(m_edPrefiksWhat);
    row->addWidget(Label(group, T(328, "на"), m_edPrefiksWith));
    row->addWidget(m_edPrefiksWith);
    layout->addWidget(group);
    layout->addStretch(1);
    pages->addTab(page, T(329, "Поиск"));
}

// Print page: the reports folder, which can only be changed through the chooser because the field
// is read-only.
void TSetupDlg::BuildPrintPage(QTabWidget* pages) {
    auto* page = new QWidget(pages);
    page->setObjectName("tsPrint");
    auto* grid = new QGridLayout(page);
    m_RzButtonEdit1 = new QLineEdit(page);
    m_RzButtonEdit1->setObjectName("RzButtonEdit1");
    m_RzButtonEdit1->setReadOnly(true);
    m_RzButtonEdit1->installEventFilter(this);  // F2 opens the folder chooser
    auto* chooseFolder = IconButton(page, "btnRzButtonEdit1", "folder", Hint(431));
    connect(chooseFolder, &QToolButton::clicked, this, &TSetupDlg::ChooseReportsFolder);
    grid->addWidget(Label(page, T(417, "Путь к файлам отчетов:"), m_RzButtonEdit1), 0, 0, 1, 2);
    grid->addWidget(m_RzButtonEdit1, 1, 0);
    grid->addWidget(chooseFolder, 1, 1);
    grid->setRowStretch(2, 1);
    pages->addTab(page, T(416, "Печать"));
}

// F2 in the reports field opens the folder chooser and the key is consumed. Every other event gets
// the default handling.
bool TSetupDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_RzButtonEdit1 && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_F2) {
        ChooseReportsFolder();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// ---- Opening -----------------------------------------------------------------------------------

void TSetupDlg::FillPorts() {
    // Uses the injected port lister when set, otherwise link::ListSerialPorts. Each entry's
    // description is shown and its port path is kept as item data.
    const auto ports = m_ctx.listPorts ? m_ctx.listPorts() : link::ListSerialPorts();
    for (const auto& entry : ports) m_cbPortName->addItem(FromUtf8(entry.description), FromUtf8(entry.port));
}

// Copies the settings into the controls, then applies the enabling rules by hand. setChecked does
// not emit clicked, so the click-driven rules would not otherwise run at opening.
void TSetupDlg::FillControls() {
    const AppSettings& s = m_ctx.settings;
    // The tray choice is read from the file itself.
    base::IniFile ini(m_ctx.settingsFile.toStdString());
    ini.Load();
    m_cbMinimize2Tray->setChecked(ini.ReadBool(kInitSection, "Minimize2Tray", false));

    m_cbPortName->setEditText(FromUtf8(s.link.portName));
    // A stored speed index outside the list falls back to the first speed.
    m_cbSpeed->setCurrentIndex(
        s.link.portSpeed >= 0 && s.link.portSpeed < m_cbSpeed->count() ? s.link.portSpeed : 0);
    m_cbConnectAtStartup->setChecked(s.connectAtStartup);
    m_cbLoadDataAtStartup->setChecked(s.loadDataAtStartup);
    m_cbLoadMemory->setChecked(s.loadMemory);
    m_cbLoadSIM->setChecked(s.loadSim);
    m_cbSMSLoadMemory->setChecked(s.smsLoadMemory);
    m_cbSMSLoadSIM->setChecked(s.smsLoadSim);
    m_cbScheduleLoadMemory->setChecked(s.scheduleLoadMemory);
    m_cbCallHistoryLoadMemory->setChecked(s.callHistoryLoadMemory);
    m_cbNonModalDialog->setChecked(s.nonModalDialogs);
    m_cbCOMDebug->setChecked(s.link.comDebug);
    m_seCOMDelay->setValue(s.link.comDelay);
    m_seSMSTimeout->setValue(s.link.smsTimeout);
    m_edSMSSCNumber->setText(FromUtf8(s.smscNumber));
    m_seMaxSMSLenUCS2->setValue(s.maxSmsLenUcs2);
    m_seMaxSMSLenAnsi->setValue(s.maxSmsLenAnsi);
    m_edPrefiksWhat->setText(FromUtf8(s.searchPrefixWhat));
    m_edPrefiksWith->setText(FromUtf8(s.searchPrefixWith));
    m_seReadTimeout->setValue(s.link.commonReadTimeout);
    m_seWriteTimeout->setValue(s.link.commonWriteTimeout);
    m_cbEnableTranslate->setChecked(s.enableTranslate);
    m_feTranslateFile->setText(FromUtf8(s.translateFileName));
    m_feTranslateFile->setToolTip(m_feTranslateFile->text());
    m_FilenameEdit1->setText(m_ctx.languagePath);
    m_FilenameEdit1->setToolTip(m_ctx.languagePath);
    m_RzButtonEdit1->setText(FromUtf8(s.reportsPath));
    // Only 1 selects EMS; any other stored value shows SMS.
    m_cbEMSProtocolID->setCurrentIndex(s.emsProtocolId == 1 ? 1 : 0);

    if (s.link.connectionType == link::kConnectionIrda) {
        m_rbIrDA->setChecked(true);
    } else {
        m_rbComPort->setChecked(true);
    }
    // The IrDA radio is disabled when the context does not allow IrDA.
    m_rbIrDA->setEnabled(m_ctx.irdaAllowed);
    // Called explicitly because toggled does not fire when COM was already checked by default.
    ApplyConnectionRule();
    // Loading at start-up follows a connection at start-up, as the click rule has it.
    m_cbLoadDataAtStartup->setEnabled(m_cbConnectAtStartup->isChecked());
    ApplyLoadRule();
    m_feTranslateFile->setEnabled(m_cbEnableTranslate->isChecked());
    m_btnTranslateFile->setEnabled(m_cbEnableTranslate->isChecked());
}

// The port name, speed, their labels and the port finder are usable only with the COM port chosen.
void TSetupDlg::ApplyConnectionRule() {
    const bool com = m_rbComPort->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(m_cbPortName), static_cast<QWidget*>(m_cbSpeed),
                       static_cast<QWidget*>(m_lblPortName), static_cast<QWidget*>(m_lblSpeed),
                       static_cast<QWidget*>(m_btnFindPhone)}) {
        w->setEnabled(com);
    }
}

void TSetupDlg::ApplyLoadRule() {
    m_pcLoad->setEnabled(m_cbLoadDataAtStartup->isChecked());
}

// accept does not copy the connection type into settings; callers read it here.
int TSetupDlg::ConnectionType() const {
    return m_rbIrDA->isChecked() ? link::kConnectionIrda : link::kConnectionCom;
}

// ---- Commands ------------------------------------------------------------------------------------

void TSetupDlg::MessageLengthLeft() {
    // A UCS2 part may not hold more characters than fit in the octets of a 7-bit part: 160
    // septets make 140 octets, 70 UCS2 characters; 100 make 84 octets, 42 characters.
    const int fitting = ((m_seMaxSMSLenAnsi->value() / 8) * 7) / 2;
    // Only lowers the UCS2 length. Integer division truncates: an ANSI length of 15 gives 15/8 =
    // 1, 1*7 = 7, 7/2 = 3. Below 8 the result is 0, which QSpinBox clamps to its minimum of 1.
    if (fitting < m_seMaxSMSLenUCS2->value()) m_seMaxSMSLenUCS2->setValue(fitting);
}

// Uses the injected sleep when set, otherwise blocks the GUI thread for ms milliseconds.
void TSetupDlg::Pause(int ms) {
    if (m_ctx.sleep) {
        m_ctx.sleep(ms);
    } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
}

// Shows text in an error box through the context's prompter.
void TSetupDlg::ShowError(const std::string& text) {
    base::Message message;
    message.caption = base::CaptionError(m_ctx.texts);
    message.text = text;
    message.icon = base::MessageIcon::Error;
    m_ctx.prompter.Show(message);
}

// Needs a connected callback that answers true. Up to kAttempts reads are made, with a pause after
// each failure, and the last failure's result code is shown. The field changes only on success.
void TSetupDlg::ReadServiceCentre() {
    if (!m_ctx.connected || !m_ctx.connected()) {
        ShowError(base::TextNotConnected(m_ctx.texts));
        return;
    }
    std::string number;
    int type = 0;
    base::ResultCode result = base::rc::kOk;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if ((result = phone::SMSGetSCNumber(m_ctx.session, number, type)) == base::rc::kOk) break;
        Pause(100);
    }
    if (result != base::rc::kOk) {
        base::ShowResult(result, base::Buttons::Ok, {}, m_ctx.prompter, m_ctx.texts);
        return;
    }
    m_edSMSSCNumber->setText(FromUtf8(number));
}

// The field must pass media::IsPhoneNumber before anything is sent. The address type is derived
// from the number itself.
void TSetupDlg::WriteServiceCentre() {
    const std::string number = m_edSMSSCNumber->text().toStdString();
    if (!media::IsPhoneNumber(number)) {
        ShowError(base::TextBadSMSCNumber(m_ctx.texts));
        return;
    }
    const int type = phone::ServiceCentreAddressType(number);
    base::ResultCode result = base::rc::kOk;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if ((result = phone::SMSSetSCNumber(m_ctx.session, number, type)) == base::rc::kOk) break;
        Pause(100);
    }
    if (result != base::rc::kOk) {
        base::ShowResult(result, base::Buttons::Ok, {}, m_ctx.prompter, m_ctx.texts);
        return;
    }
    // Reports success in an information box.
    base::Message done;
    done.caption = m_ctx.texts.Text(132);
    done.text = m_ctx.texts.Text(123);
    done.icon = base::MessageIcon::Information;
    m_ctx.prompter.Show(done);
}

void TSetupDlg::FindPhone() {
    // The connected handset holds its port: that is where the phone is.
    if (m_ctx.connected && m_ctx.connected()) {
        m_cbPortName->setEditText(FromUtf8(m_ctx.settings.link.portName));
        return;
    }
    // Probing uses the timeouts and delay currently in the dialog, even unsaved ones; the other
    // link fields come from the stored settings.
    link::LinkSettings probe = m_ctx.settings.link;
    probe.commonReadTimeout = m_seReadTimeout->value();
    probe.commonWriteTimeout = m_seWriteTimeout->value();
    probe.comDelay = m_seCOMDelay->value();
    // The speed is looked up by the combo's index in link::kSpeedList, the same table that filled
    // the combo.
    const int speed = link::kSpeedList[static_cast<std::size_t>(m_cbSpeed->currentIndex())];
    // Uses the injected probe when set, otherwise the phone module's port probe.
    auto probePort = m_ctx.probePort ? m_ctx.probePort : phone::ProbeSamsungPort;

    // Over this dialog, so that its abort button takes clicks while the dialog is modal.
    TProgressForm progress(this);
    progress.SetAbortHint(T(433, base::BuiltInText(433)));
    // One bar step per listed port.
    progress.SetBar(m_cbPortName->count(), 0);
    progress.ShowCentered();
    // Set after showing, because showEvent clears the abort flag too.
    progress.SetAbortable(true);
    int found = -1;
    // Stops at the first port that answers, or when abort is requested. The step text is set first
    // because SetStep processes events, which lets a pending abort click land before the check.
    // Only listed ports (item data) are probed, never the typed text.
    for (int i = 0; i < m_cbPortName->count() && found < 0; ++i) {
        const QString port = m_cbPortName->itemData(i).toString();
        progress.SetStep(ProgramText(m_ctx.texts, ProgramTextId::ProbingPort).arg(m_cbPortName->itemText(i)));
        if (progress.AbortRequested()) break;
        if (probePort(port.toStdString(), speed, probe)) found = i;
        progress.SetBar(m_cbPortName->count(), i + 1);
    }
    // A final check, so an abort during the last probe still suppresses the not-found message.
    const bool aborted = progress.AbortRequested();
    progress.hide();
    // On a hit the item is selected and its path, not its description, is put into the field.
    if (found >= 0) {
        m_cbPortName->setCurrentIndex(found);
        m_cbPortName->setEditText(m_cbPortName->itemData(found).toString());
    } else if (!aborted) {
        base::Message message;
        message.caption = m_ctx.texts.Text(132);
        message.text = ProgramText(m_ctx.texts, ProgramTextId::PhoneNotFound).toStdString();
        message.icon = base::MessageIcon::Information;
        m_ctx.prompter.Show(message);
    }
}

// Uses the injected chooser when set. Otherwise a file dialog opens in the folder of the current
// language file, with the filter text converted by QtFileFilter, which also reports which name
// filter to preselect. A cancelled choice is empty and leaves the field unchanged. A chosen file
// is stored as an absolute path with native separators.
void TSetupDlg::ChooseLanguageFile() {
    const QString title = T(429, base::BuiltInText(429));
    const QString filter = T(261, "Все файлы (*.*)|*.*|Языковые файлы (*.lng)|*.lng");
    const QString start = m_FilenameEdit1->text();
    QString chosen;
    if (m_ctx.chooseFile) {
        chosen = m_ctx.chooseFile(title, filter, start);
    } else {
        QString selected;
        QFileDialog dialog(this, title, QFileInfo(start).absolutePath(), QtFileFilter(filter, 2, &selected));
        dialog.selectNameFilter(selected);
        dialog.setDefaultSuffix("lng");
        dialog.setFileMode(QFileDialog::ExistingFile);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            chosen = dialog.selectedFiles().first();
    }
    if (!chosen.isEmpty())
        m_FilenameEdit1->setText(QDir::toNativeSeparators(QFileInfo(chosen).absoluteFilePath()));
}

void TSetupDlg::ChooseTranslationFile() {
    const QString title = T(428, base::BuiltInText(428));
    const QString filter = T(190, "Все файлы (*.*)|*.*|Таблица перекодировки (*.tra)|*.tra");
    const QString current = m_feTranslateFile->text();
    // Starts in the translation tables folder when the field is empty, otherwise in the folder of
    // the current file. The result is stored as returned, without the path conversion the language
    // file gets.
    const QString start = current.isEmpty() ? m_ctx.transTablesDir : QFileInfo(current).absolutePath();
    QString chosen;
    if (m_ctx.chooseFile) {
        chosen = m_ctx.chooseFile(title, filter, start);
    } else {
        QString selected;
        QFileDialog dialog(this, title, start, QtFileFilter(filter, 2, &selected));
        dialog.selectNameFilter(selected);
        dialog.setDefaultSuffix("tra");
        dialog.setFileMode(QFileDialog::ExistingFile);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            chosen = dialog.selectedFiles().first();
    }
    if (!chosen.isEmpty()) m_feTranslateFile->setText(chosen);
}

// Uses the injected folder chooser when set, otherwise the standard directory dialog. A cancel
// returns empty, which keeps the current path.
void TSetupDlg::ChooseReportsFolder() {
    const QString title = T(418, "Выбор каталога с отчетами");
    const QString start = m_RzButtonEdit1->text();
    const QString chosen = m_ctx.chooseFolder ? m_ctx.chooseFolder(title, start)
                                              : QFileDialog::getExistingDirectory(this, title, start);
    if (!chosen.isEmpty()) m_RzButtonEdit1->setText(chosen);
}

// ---- Closing -------------------------------------------------------------------------------------

void TSetupDlg::accept() {
    // The SMS-centre number is validated first, then the translation file. On a failure the dialog
    // switches to the page concerned, focuses the field and stays open without storing anything.
    if (!media::IsPhoneNumber(m_edSMSSCNumber->text().toStdString())) {
        ShowError(base::TextBadSMSCNumber(m_ctx.texts));
        m_pages->setCurrentWidget(findChild<QWidget*>("tsSMS"));
        m_edSMSSCNumber->setFocus();
        return;
    }
    // Translation turned on with no table file named is refused.
    if (m_cbEnableTranslate->isChecked() && m_feTranslateFile->text().isEmpty()) {
        ShowError(m_ctx.texts.Text(262));
        m_pages->setCurrentWidget(findChild<QWidget*>("tsLocalization"));
        m_feTranslateFile->setFocus();
        return;
    }

    AppSettings& s = m_ctx.settings;
    // The port name is the field's text, so a typed path is kept as typed.
    s.link.portName = m_cbPortName->currentText().toStdString();
    s.link.portSpeed = m_cbSpeed->currentIndex();
    s.loadMemory = m_cbLoadMemory->isChecked();
    s.loadSim = m_cbLoadSIM->isChecked();
    s.smsLoadMemory = m_cbSMSLoadMemory->isChecked();
    s.smsLoadSim = m_cbSMSLoadSIM->isChecked();
    s.scheduleLoadMemory = m_cbScheduleLoadMemory->isChecked();
    s.callHistoryLoadMemory = m_cbCallHistoryLoadMemory->isChecked();
    s.connectAtStartup = m_cbConnectAtStartup->isChecked();
    s.loadDataAtStartup = m_cbLoadDataAtStartup->isChecked();
    s.enableTranslate = m_cbEnableTranslate->isChecked();
    s.translateFileName = m_feTranslateFile->text().toStdString();
    s.langFileName = m_FilenameEdit1->text().toStdString();
    // Prefixes are stored trimmed of surrounding spaces.
    s.searchPrefixWhat = m_edPrefiksWhat->text().trimmed().toStdString();
    s.searchPrefixWith = m_edPrefiksWith->text().trimmed().toStdString();
    s.emsProtocolId = m_cbEMSProtocolID->currentIndex();
    s.link.comDebug = m_cbCOMDebug->isChecked();
    s.nonModalDialogs = m_cbNonModalDialog->isChecked();
    s.link.commonReadTimeout = m_seReadTimeout->value();
    s.link.commonWriteTimeout = m_seWriteTimeout->value();
    s.maxSmsLenUcs2 = m_seMaxSMSLenUCS2->value();
    s.maxSmsLenAnsi = m_seMaxSMSLenAnsi->value();
    s.reportsPath = m_RzButtonEdit1->text().toStdString();
    s.link.comDelay = m_seCOMDelay->value();
    s.link.smsTimeout = m_seSMSTimeout->value();
    s.smscNumber = m_edSMSSCNumber->text().toStdString();
    s.minimize2Tray = m_cbMinimize2Tray->isChecked();

    // Keys written by others since start-up stay as they are on disk.
    base::IniFile ini(m_ctx.settingsFile.toStdString());
    // If the file cannot be loaded, saved stays false and the && skips Save, so nothing is written
    // to disk. The in-memory settings are still updated and the error below is shown.
    bool saved = ini.Load();
    s.WriteDialogKeys(ini);
    m_davPage->Apply(ini);
    saved = saved && ini.Save();
    if (!saved)
        ShowError(ProgramText(m_ctx.texts, ProgramTextId::SettingsWriteError)
                      .arg(m_ctx.settingsFile)
                      .toStdString());
    // The tray setting is applied at once through the context's callback, when one is set.
    if (m_ctx.enableTray) m_ctx.enableTray(m_cbMinimize2Tray->isChecked());
    // The dialog closes even when saving failed.
    QDialog::accept();
}

}  // namespace hd::app
