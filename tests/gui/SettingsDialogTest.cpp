// The settings dialog in the main window: opening, its enabling rules, validation, what OK and
// Cancel write, the service centre number on the simulated phone and the search for the phone.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>

#include "gui/TestWindow.h"
#include "app/QtPrompter.h"
#include "app/SetupHost.h"
#include "app/THandsetDeskForm.h"
#include "app/TProgressForm.h"
#include "app/TSetupDlg.h"
#include "base/IniFile.h"
#include "support/SimProcess.h"

namespace hd::app {
namespace {

// A main window over an ini file and a Languages folder in a temporary directory, with a SetupHost
// whose port list, file and folder choosers and sleep are test hooks.
class SettingsDialogTest : public ::testing::Test {
  protected:
    // English.lng is copied so the dialog's texts come from it (its title reads "Settings").
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        QDir().mkpath(LanguagesDir());
        QFile::copy(HD_LANGUAGES_DIR "/English.lng", LanguagesDir() + "/English.lng");
    }
    // SetupHost takes the window by reference, so it goes first.
    void TearDown() override {
        m_host.reset();
        m_window.reset();
    }

    QString LanguagesDir() const { return m_dir.path() + "/Languages"; }
    QString IniPath() const { return m_dir.path() + "/handsetdesk.ini"; }

    // Truncates, so each Start replaces the whole ini file.
    void WriteIni(const std::string& text) {
        QFile file(IniPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.data(), static_cast<qint64>(text.size()));
    }
    // An empty array when the file cannot be opened.
    QByteArray IniBytes() const {
        QFile file(IniPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Prefixes the [init] section; callers pass its keys with CRLF line ends. The language choice
    // returns nothing and sleeps do nothing, so the tests never block. Port listing and the
    // choosers read the fixture's fields, so a test sets `ports`, `chosenFile` or `chosenFolder`
    // before the dialog asks. IrDA is allowed only when `irda` is true.
    THandsetDeskForm& Start(const std::string& init, bool irda = false) {
        WriteIni("[init]\r\n" + init);
        MainWindowOptions options;
        options.settingsFile = IniPath();
        options.languagesDir = LanguagesDir();
        options.exchangeLog = m_dir.path() + "/qtx_debug.dat";
        options.prompter = &prompter;
        options.chooseLanguage = [](const std::string&) { return std::string(); };
        options.sleep = [](int) {};
        if (irda) options.irdaAllowed = [] { return true; };
        m_window = std::make_unique<THandsetDeskForm>(options);
        SetupHost::Hooks hooks;
        hooks.listPorts = [this] { return ports; };
        hooks.chooseFile = [this](const QString&, const QString&, const QString&) { return chosenFile; };
        hooks.chooseFolder = [this](const QString&, const QString&) { return chosenFolder; };
        hooks.sleep = [](int) {};
        m_host = std::make_unique<SetupHost>(*m_window, hooks);
        EXPECT_TRUE(test::ShowAndAwaitStartup(*m_window));
        return *m_window;
    }

    // Opens the dialog with the settings command and runs `body` on it while it is shown; the
    // body ends it (OK, Cancel). A dialog the body left open is cancelled.
    void WithDialog(const std::function<void(TSetupDlg&)>& body) {
        // The timer fires inside the modal loop that the settings command starts, so the active
        // modal widget is the dialog. `ran` shows the body really ran; a failed ASSERT only leaves
        // the lambda.
        bool ran = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<TSetupDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            ran = true;
            body(*dialog);
            if (dialog->isVisible()) dialog->reject();
        });
        m_window->Action("miSettings")->trigger();
        EXPECT_TRUE(ran);
    }

    // A missing widget is reported by its name and null comes back, so the failure shows which
    // name was not found.
    template <class T>
    static T* Find(TSetupDlg& d, const char* name) {
        T* w = d.findChild<T*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    static void Ok(TSetupDlg& d) { Find<QPushButton>(d, "btnOk")->click(); }

    QTemporaryDir m_dir;
    base::ScriptedPrompter prompter{false};
    std::vector<link::SerialPortEntry> ports;
    QString chosenFile;
    QString chosenFolder;
    std::unique_ptr<THandsetDeskForm> m_window;
    std::unique_ptr<SetupHost> m_host;
};

TEST_F(SettingsDialogTest, OpeningShowsTheSettings) {
    // Each entry has a path and a display text; the combo lists the display texts.
    ports = {{"/dev/serial/by-id/usb-Prolific-port0", "usb-Prolific-port0 → /dev/ttyUSB0"},
             {"/dev/ttyS0", "/dev/ttyS0"}};
    Start(
        "PortName=/dev/ttyUSB7\r\nPortSpeed=3\r\nCOMDebug=1\r\nCOMDelay=55\r\nCommonReadTimeout=3000\r\n"
        "CommonWriteTimeout=2500\r\nSMSTimeout=45\r\nSMSCNumber=+79168999100\r\nMaxSMSLen_UCS2=60\r\n"
        "MaxSMSLen_Ansi=150\r\nSearchPrefixWhat=+38\r\nSearchPrefixWith=0\r\nEnableTranslate=1\r\n"
        "TranslateFileName=/t/mine.tra\r\nReportsPath=/r\r\nEMSProtocolID=1\r\nMinimize2Tray=1\r\n"
        "NonModalDialogs=1\r\nLoadSIM=0\r\nCallHistoryLoadMemory=0\r\nConnectionType=1\r\n");
    WithDialog([&](TSetupDlg& d) {
        auto* port = Find<QComboBox>(d, "cbPortName");
        EXPECT_EQ(port->currentText(), "/dev/ttyUSB7");
        ASSERT_EQ(port->count(), 2);
        EXPECT_EQ(port->itemText(0), "usb-Prolific-port0 → /dev/ttyUSB0");
        // Choosing a listed port puts its path in the field.
        port->setCurrentIndex(0);
        // Activating an entry replaces its display text with its path.
        emit port->activated(0);
        EXPECT_EQ(port->currentText(), "/dev/serial/by-id/usb-Prolific-port0");
        EXPECT_EQ(Find<QComboBox>(d, "cbSpeed")->currentText(), "28800");
        EXPECT_TRUE(Find<QCheckBox>(d, "cbCOMDebug")->isChecked());
        EXPECT_EQ(Find<QSpinBox>(d, "seCOMDelay")->value(), 55);
        EXPECT_EQ(Find<QSpinBox>(d, "seReadTimeout")->value(), 3000);
        EXPECT_EQ(Find<QSpinBox>(d, "seWriteTimeout")->value(), 2500);
        // The time-outs step by 500 and page by 1000.
        auto* read = Find<QSpinBox>(d, "seReadTimeout");
        // One step adds 500 and PageUp adds 1000; near the top PageUp stops at the maximum, and
        // PageDown then drops it by exactly 1000.
        read->stepBy(1);
        EXPECT_EQ(read->value(), 3500);
        QTest::keyClick(read, Qt::Key_PageUp);
        EXPECT_EQ(read->value(), 4500);
        read->setValue(read->maximum() - 10);
        QTest::keyClick(read, Qt::Key_PageUp);
        EXPECT_EQ(read->value(), read->maximum());
        QTest::keyClick(read, Qt::Key_PageDown);
        EXPECT_EQ(read->value(), read->maximum() - 1000);
        // Restores the loaded value after the stepping checks.
        read->setValue(3000);
        EXPECT_EQ(Find<QSpinBox>(d, "seSMSTimeout")->value(), 45);
        EXPECT_EQ(Find<QLineEdit>(d, "edSMSSCNumber")->text(), "+79168999100");
        EXPECT_EQ(Find<QSpinBox>(d, "seMaxSMSLenUCS2")->value(), 60);
        EXPECT_EQ(Find<QSpinBox>(d, "seMaxSMSLenAnsi")->value(), 150);
        EXPECT_EQ(Find<QLineEdit>(d, "edPrefiksWhat")->text(), "+38");
        EXPECT_EQ(Find<QLineEdit>(d, "edPrefiksWith")->text(), "0");
        EXPECT_TRUE(Find<QCheckBox>(d, "cbEnableTranslate")->isChecked());
        EXPECT_EQ(Find<QLineEdit>(d, "feTranslateFile")->text(), "/t/mine.tra");
        // The full path is also the tooltip.
        EXPECT_EQ(Find<QLineEdit>(d, "feTranslateFile")->toolTip(), "/t/mine.tra");
        EXPECT_TRUE(Find<QLineEdit>(d, "feTranslateFile")->isEnabled());
        // No LangFileName is stored, so the field shows the English file in the Languages folder.
        EXPECT_EQ(Find<QLineEdit>(d, "FilenameEdit1")->text(), LanguagesDir() + "/English.lng");
        EXPECT_EQ(Find<QLineEdit>(d, "RzButtonEdit1")->text(), "/r");
        EXPECT_EQ(Find<QComboBox>(d, "cbEMSProtocolID")->currentText(), "EMS");
        EXPECT_TRUE(Find<QCheckBox>(d, "cbMinimize2Tray")->isChecked());
        EXPECT_TRUE(Find<QCheckBox>(d, "cbNonModalDialog")->isChecked());
        // LoadMemory is absent from the ini and shows checked, while LoadSIM=0 and
        // CallHistoryLoadMemory=0 show unchecked.
        EXPECT_TRUE(Find<QCheckBox>(d, "cbLoadMemory")->isChecked());
        EXPECT_FALSE(Find<QCheckBox>(d, "cbLoadSIM")->isChecked());
        EXPECT_FALSE(Find<QCheckBox>(d, "cbCallHistoryLoadMemory")->isChecked());
        // No IrDA on this system: a stored type 1 reads as the COM port, and IrDA cannot be chosen.
        EXPECT_FALSE(Find<QRadioButton>(d, "rbIrDA")->isEnabled());
        EXPECT_TRUE(Find<QRadioButton>(d, "rbComPort")->isChecked());
        EXPECT_EQ(d.windowTitle(), "Settings");  // from the English language file
    });
}

TEST_F(SettingsDialogTest, IrdaWhereAllowedAndThePortFieldsFollowTheRadioButtons) {
    // IrDA allowed and stored as connection type 1.
    Start("ConnectionType=1\r\n", true);
    WithDialog([&](TSetupDlg& d) {
        auto* irda = Find<QRadioButton>(d, "rbIrDA");
        auto* com = Find<QRadioButton>(d, "rbComPort");
        EXPECT_TRUE(irda->isEnabled());
        EXPECT_TRUE(irda->isChecked());
        // With IrDA chosen, the port and speed fields are disabled; choosing the COM port enables
        // them.
        EXPECT_FALSE(Find<QComboBox>(d, "cbPortName")->isEnabled());
        EXPECT_FALSE(Find<QComboBox>(d, "cbSpeed")->isEnabled());
        com->click();
        EXPECT_TRUE(Find<QComboBox>(d, "cbPortName")->isEnabled());
        EXPECT_TRUE(Find<QComboBox>(d, "cbSpeed")->isEnabled());
        // ConnectionType follows the radio buttons: 0 for the COM port, 1 for IrDA; OK stores the
        // last choice.
        EXPECT_EQ(d.ConnectionType(), 0);
        irda->click();
        EXPECT_EQ(d.ConnectionType(), 1);
        Ok(d);
    });
    EXPECT_EQ(m_window->Settings().link.connectionType, 1);
}

TEST_F(SettingsDialogTest, StartUpChecksEnableWhatDependsOnThem) {
    // Both start-up checks begin unchecked, so everything below them starts disabled.
    Start("ConnectAtStartup=0\r\nLoadDataAtStartup=0\r\n");
    WithDialog([&](TSetupDlg& d) {
        auto* connect = Find<QCheckBox>(d, "cbConnectAtStartup");
        auto* load = Find<QCheckBox>(d, "cbLoadDataAtStartup");
        auto* pageSet = Find<QTabWidget>(d, "pcLoad");
        EXPECT_FALSE(load->isEnabled());
        EXPECT_FALSE(pageSet->isEnabled());
        // Connect enables the load check, and the load check enables the page set.
        connect->click();
        EXPECT_TRUE(load->isEnabled());
        load->click();
        EXPECT_TRUE(pageSet->isEnabled());
        load->click();
        EXPECT_FALSE(pageSet->isEnabled());
        // Unchecking connect disables the load check but keeps it checked, so the page set stays
        // enabled.
        load->click();
        connect->click();
        EXPECT_FALSE(load->isEnabled());
        EXPECT_TRUE(pageSet->isEnabled());  // the page set follows only the load check
    });
}

TEST_F(SettingsDialogTest, LeavingAMessageLengthKeepsUcs2WithinTheSevenBitLength) {
    Start("");
    WithDialog([&](TSetupDlg& d) {
        auto* ucs2 = Find<QSpinBox>(d, "seMaxSMSLenUCS2");
        auto* ansi = Find<QSpinBox>(d, "seMaxSMSLenAnsi");
        struct Case {
            int ansi, ucs2, expected;
        };
        for (const Case& c :
             {Case{100, 70, 42}, Case{80, 30, 30}, Case{160, 70, 70}, Case{20, 70, 7}, Case{5, 70, 1}}) {
            ucs2->setValue(c.ucs2);
            ansi->setValue(c.ansi);
            // The lowering happens on editingFinished, not while the value changes.
            emit ansi->editingFinished();
            EXPECT_EQ(ucs2->value(), c.expected) << c.ansi << "/" << c.ucs2;
        }
        // The reset buttons restore the defaults.
        Find<QToolButton>(d, "btnResetUCS2")->click();
        Find<QToolButton>(d, "btnResetAnsi")->click();
        EXPECT_EQ(ucs2->value(), 70);
        EXPECT_EQ(ansi->value(), 160);
    });
}

TEST_F(SettingsDialogTest, OkRefusesWhatCannotBeUsedAndFocusesTheField) {
    Start("EnableTranslate=0\r\n");
    WithDialog([&](TSetupDlg& d) {
        auto* number = Find<QLineEdit>(d, "edSMSSCNumber");
        // Spaces only, an inner space, a letter and a trailing space: each must be refused.
        const char* bad[] = {"   ", "+7 916", "12a", "+7916 "};
        for (const char* text : bad) {
            const std::size_t shown = prompter.shown.size();
            number->setText(text);
            Ok(d);
            // Each refusal keeps the dialog open, adds exactly one error message, focuses the
            // number field and switches to the SMS tab.
            EXPECT_TRUE(d.isVisible()) << text;
            ASSERT_EQ(prompter.shown.size(), shown + 1);
            EXPECT_EQ(prompter.shown.back().text,
                      "The SMS service centre number contains invalid characters.");
            EXPECT_EQ(prompter.shown.back().icon, base::MessageIcon::Error);
            EXPECT_EQ(d.focusWidget(), number) << text;
            EXPECT_EQ(Find<QTabWidget>(d, "pcSetup")->currentWidget()->objectName(), "tsSMS");
        }
        // "*" and "#" are accepted.
        number->setText("*100#");
        auto* translate = Find<QCheckBox>(d, "cbEnableTranslate");
        auto* file = Find<QLineEdit>(d, "feTranslateFile");
        // Translation starts off; turning it on with an empty file name must block OK and focus
        // the file field.
        translate->click();
        EXPECT_TRUE(file->isEnabled());
        Ok(d);
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(prompter.shown.back().text, "No translation table file given");
        EXPECT_EQ(d.focusWidget(), file);
        // With translation off again, the empty name no longer blocks OK and the dialog closes.
        translate->click();  // off again: an empty name is fine
        Ok(d);
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_EQ(m_window->Settings().smscNumber, "*100#");
}

TEST_F(SettingsDialogTest, OkWritesExactlyItsKeysAndLeavesTheRestToTheWindow) {
    Start("");
    WithDialog([&](TSetupDlg& d) {
        // Port path, speed index 6, SMSC number, a padded prefix and a 7-bit length are changed
        // before OK.
        Find<QComboBox>(d, "cbPortName")->setEditText("/dev/ttyACM0");
        Find<QComboBox>(d, "cbSpeed")->setCurrentIndex(6);
        Find<QLineEdit>(d, "edSMSSCNumber")->setText("+79160000000");
        Find<QLineEdit>(d, "edPrefiksWhat")->setText("  +380 ");
        Find<QSpinBox>(d, "seMaxSMSLenAnsi")->setValue(150);
        Find<QCheckBox>(d, "cbNonModalDialog")->click();
        chosenFolder = "/reports";
        // F2 in the reports field opens the folder chooser, which returns `chosenFolder`.
        QTest::keyClick(Find<QLineEdit>(d, "RzButtonEdit1"), Qt::Key_F2);
        EXPECT_EQ(Find<QLineEdit>(d, "RzButtonEdit1")->text(), "/reports");
        Ok(d);
    });
    base::IniFile ini(IniPath().toStdString());
    ASSERT_TRUE(ini.Load());
    const auto keys = ini.Keys("init");
    const std::set<std::string> written(keys.begin(), keys.end());
    const std::set<std::string> expected = {"PortName",
                                            "PortSpeed",
                                            "EMSProtocolID",
                                            "CommonReadTimeout",
                                            "CommonWriteTimeout",
                                            "ReadMode",
                                            "ConnectAtStartup",
                                            "LoadDataAtStartup",
                                            "LoadMemory",
                                            "LoadSIM",
                                            "SMSLoadMemory",
                                            "SMSLoadSIM",
                                            "ScheduleLoadMemory",
                                            "CallHistoryLoadMemory",
                                            "COMDebug",
                                            "EnableTranslate",
                                            "Minimize2Tray",
                                            "NonModalDialogs",
                                            "TranslateFileName",
                                            "LangFileName",
                                            "SearchPrefixWhat",
                                            "SearchPrefixWith",
                                            "COMDelay",
                                            "SMSTimeout",
                                            "SMSCNumber"};
    // The set comparison checks which keys OK wrote, and the size check adds that none is written
    // twice. ReportsPath and MaxSMSLen_Ansi are not among them.
    EXPECT_EQ(written, expected);
    EXPECT_EQ(keys.size(), expected.size());
    EXPECT_EQ(ini.ReadString("init", "PortName", ""), "/dev/ttyACM0");
    EXPECT_EQ(ini.ReadInteger("init", "PortSpeed", 0), 6);
    // The prefix is stored trimmed.
    EXPECT_EQ(ini.ReadString("init", "SearchPrefixWhat", ""), "+380");
    EXPECT_EQ(ini.ReadString("init", "LangFileName", ""), "English.lng");  // the file name only
    EXPECT_TRUE(ini.ReadBool("init", "NonModalDialogs", false));
    // The reports folder and the lengths wait for the window's close; they are in effect now.
    EXPECT_EQ(m_window->Settings().reportsPath, "/reports");
    EXPECT_EQ(m_window->Settings().maxSmsLenAnsi, 150);
    EXPECT_TRUE(m_window->HasDialogList());
    m_window->close();
    ASSERT_TRUE(ini.Load());
    EXPECT_EQ(ini.ReadString("init", "ReportsPath", ""), "/reports");
    EXPECT_EQ(ini.ReadInteger("init", "MaxSMSLen_Ansi", 0), 150);
}

// Cancel must leave the ini byte for byte as it was and every setting at its starting value.
TEST_F(SettingsDialogTest, CancelChangesNothing) {
    Start("PortName=/dev/ttyUSB1\r\nSMSCNumber=+7916\r\n");
    const QByteArray before = IniBytes();
    WithDialog([&](TSetupDlg& d) {
        Find<QComboBox>(d, "cbPortName")->setEditText("/dev/ttyACM0");
        Find<QLineEdit>(d, "edSMSSCNumber")->setText("+7000");
        Find<QSpinBox>(d, "seMaxSMSLenAnsi")->setValue(100);
        Find<QCheckBox>(d, "cbMinimize2Tray")->click();
        Find<QPushButton>(d, "btnCancel")->click();
    });
    EXPECT_EQ(IniBytes(), before);
    EXPECT_EQ(m_window->Settings().link.portName, "/dev/ttyUSB1");
    EXPECT_EQ(m_window->Settings().smscNumber, "+7916");
    // 160 is the default 7-bit length and minimize2Tray is off by default; both changes are
    // dropped.
    EXPECT_EQ(m_window->Settings().maxSmsLenAnsi, 160);
    EXPECT_FALSE(m_window->Settings().minimize2Tray);
}

TEST_F(SettingsDialogTest, ChangedLanguageFileRestartsTheProgram) {
    Start("");
    // The same file chosen again is no change.
    chosenFile = LanguagesDir() + "/English.lng";
    WithDialog([&](TSetupDlg& d) {
        Find<QToolButton>(d, "btnFilenameEdit1")->click();
        Ok(d);
    });
    EXPECT_FALSE(m_window->RestartRequested());
    EXPECT_TRUE(m_window->isVisible());

    // A different file requests a restart and hides the window; only the file name goes into the
    // ini.
    chosenFile = m_dir.path() + "/elsewhere/russian.lng";
    WithDialog([&](TSetupDlg& d) {
        Find<QToolButton>(d, "btnFilenameEdit1")->click();
        EXPECT_EQ(Find<QLineEdit>(d, "FilenameEdit1")->text(), chosenFile);
        EXPECT_EQ(Find<QLineEdit>(d, "FilenameEdit1")->toolTip(), chosenFile);
        Ok(d);
    });
    EXPECT_TRUE(m_window->RestartRequested());
    EXPECT_FALSE(m_window->isVisible());
    base::IniFile ini(IniPath().toStdString());
    ASSERT_TRUE(ini.Load());
    EXPECT_EQ(ini.ReadString("init", "LangFileName", ""), "russian.lng");
}

// ---- The phone --------------------------------------------------------------------------------

class SettingsOnThePhoneTest : public SettingsDialogTest {
  protected:
    // The phone's data file holds an SMSC number of type 145. One simulated phone reads that file;
    // the other is started with "--silent" and is the port where the search finds no phone.
    void SetUp() override {
        SettingsDialogTest::SetUp();
        const std::string data = m_dir.filePath("phone.json").toStdString();
        std::ofstream(data) << nlohmann::json{{"smsc", {{"number", "+79168999100"}, {"type", 145}}}}.dump();
        sim = std::make_unique<test::SimProcess>(
            std::vector<std::string>{"--model", "SGH-E700", "--data", data});
        silent =
            std::make_unique<test::SimProcess>(std::vector<std::string>{"--model", "SGH-E700", "--silent"});
        ASSERT_TRUE(sim->Started());
        ASSERT_TRUE(silent->Started());
    }
    std::unique_ptr<test::SimProcess> sim;
    std::unique_ptr<test::SimProcess> silent;
};

TEST_F(SettingsOnThePhoneTest, ServiceCentreNumberIsReadFromAndWrittenToThePhone) {
    // Connects at start-up, so reading and writing the SMSC number work in the dialog.
    Start("PortName=" + sim->Path() + "\r\nPortSpeed=6\r\nConnectAtStartup=1\r\n");
    ASSERT_TRUE(m_window->Connected());
    WithDialog([&](TSetupDlg& d) {
        auto* number = Find<QLineEdit>(d, "edSMSSCNumber");
        Find<QToolButton>(d, "btnReadSCNumber")->click();
        EXPECT_EQ(number->text(), "+79168999100");
        // A bad number is refused before anything is sent.
        number->setText("8916 000");
        // The number is refused before anything is sent, with the same error text as on OK.
        Find<QToolButton>(d, "btnWriteSCNumber")->click();
        EXPECT_EQ(prompter.shown.back().text, "The SMS service centre number contains invalid characters.");
        number->setText("89160001122");
        Find<QToolButton>(d, "btnWriteSCNumber")->click();
        EXPECT_EQ(prompter.shown.back().icon, base::MessageIcon::Information);
        // Clearing the field and reading again shows the number reached the phone.
        number->clear();
        Find<QToolButton>(d, "btnReadSCNumber")->click();
        EXPECT_EQ(number->text(), "89160001122");
    });
    // Without a phone, reading says so and the field keeps its text.
    m_window->DisconnectPhone();
    WithDialog([&](TSetupDlg& d) {
        auto* number = Find<QLineEdit>(d, "edSMSSCNumber");
        number->setText("+7");
        Find<QToolButton>(d, "btnReadSCNumber")->click();
        EXPECT_EQ(prompter.shown.back().text, "Connect to the phone first");
        EXPECT_EQ(number->text(), "+7");
    });
}

TEST_F(SettingsOnThePhoneTest, FindMyPhoneChoosesThePortWhereTheHandsetAnswers) {
    // The silent port comes first, so the search must move past it to the answering one.
    ports = {{silent->Path(), "silent"}, {sim->Path(), "phone"}};
    Start("PortName=/dev/nothing\r\nPortSpeed=6\r\n");
    WithDialog([&](TSetupDlg& d) {
        Find<QToolButton>(d, "btnFindPhone")->click();
        EXPECT_EQ(Find<QComboBox>(d, "cbPortName")->currentText(), QString::fromStdString(sim->Path()));
        Ok(d);
    });
    EXPECT_EQ(m_window->Settings().link.portName, sim->Path());
    // No port stays open: the window connects to the one found.
    EXPECT_EQ(m_window->ConnectPhone(), 0);
}

TEST_F(SettingsOnThePhoneTest, FindMyPhoneStopsWhenAborted) {
    ports = {{silent->Path(), "silent"}, {sim->Path(), "phone"}};
    Start("PortName=/dev/nothing\r\n");
    int probed = 0;
    // The old host is dropped before the new one is built over the same window.
    m_host.reset();
    // Hooks in order: the port list, the probe of one port, empty choosers and a no-op sleep. The
    // probe counts calls, presses the progress form's abort button and reports no phone.
    m_host = std::make_unique<SetupHost>(
        *m_window, SetupHost::Hooks{
                       [this] { return ports; },
                       [&](const std::string&, int, const link::LinkSettings&) -> std::optional<std::string> {
                           ++probed;
                           // The user presses the abort button while the first port is asked.
                           auto* progress = QApplication::activeModalWidget()->findChild<TProgressForm*>();
                           if (progress)
                               QTest::mouseClick(progress->findChild<QToolButton*>("btnAbort"),
                                                 Qt::LeftButton);
                           return std::nullopt;
                       },
                       {},
                       {},
                       [](int) {}});
    const std::size_t shown = prompter.shown.size();
    WithDialog([&](TSetupDlg& d) {
        Find<QToolButton>(d, "btnFindPhone")->click();
        EXPECT_EQ(Find<QComboBox>(d, "cbPortName")->currentText(), "/dev/nothing");
    });
    // Aborting during the first port stops the search: one probe, the port unchanged, no "not
    // found" message.
    EXPECT_EQ(probed, 1);
    EXPECT_EQ(prompter.shown.size(), shown);  // no "not found" after an abort
}

// ---- Qt's own texts ---------------------------------------------------------------------------

TEST_F(SettingsDialogTest, QuestionButtonsSpeakTheInterfaceLanguage) {
    struct Case {
        const char* language;
        const char* yes;
        const char* no;
    };
    for (const Case& c : {Case{"russian.lng", "Да", "Нет"}, Case{"English.lng", "Yes", "No"}}) {
        // The window and host are rebuilt for each language, since it is read from the ini at
        // start.
        m_host.reset();
        m_window.reset();
        Start(std::string("LangFileName=") + c.language + "\r\n");
        QtPrompter boxes(m_window.get());
        QString yes, no;
        // Reads the Yes and No texts with their "&" mnemonics removed, then answers No.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            yes = box->button(QMessageBox::Yes)->text().remove('&');
            no = box->button(QMessageBox::No)->text().remove('&');
            box->button(QMessageBox::No)->click();
        });
        base::Message question;
        question.text = "?";
        question.buttons = base::Buttons::YesNo;
        EXPECT_EQ(boxes.Show(question), base::Answer::No);
        EXPECT_EQ(yes, QString::fromUtf8(c.yes)) << c.language;
        EXPECT_EQ(no, QString::fromUtf8(c.no)) << c.language;
    }
}

TEST_F(SettingsDialogTest, SecondStartKeepsAMaximisedWindowMaximised) {
    Start("");
    // Maximised then minimised: activation from a second start must bring it back maximised.
    m_window->showMaximized();
    m_window->showMinimized();
    m_window->ActivateFromOtherInstance();
    EXPECT_TRUE(m_window->isMaximized());
    EXPECT_FALSE(m_window->isMinimized());
    // Normal then minimised: activation must bring it back neither maximised nor minimised.
    m_window->showNormal();
    m_window->showMinimized();
    m_window->ActivateFromOtherInstance();
    EXPECT_FALSE(m_window->isMaximized());
    EXPECT_FALSE(m_window->isMinimized());
}

}  // namespace
}  // namespace hd::app
