/*
 * Exercises the main window's start-up, connecting, view switching, closing and small windows.
 * Each test uses a settings file written into a temporary folder and, where a phone is needed, a
 * simulated phone process whose path serves as the port name. Each fixture test builds the window
 * through Start: it writes the [init] section, points the window's options at the temporary
 * folder, lets the caller register hooks, then waits for StartupFinished. Messages go to a
 * scripted prompter that records each one and gives a fixed answer. View hooks and callbacks
 * record their calls in local variables, which the assertions compare, often in order.
 */
#include "app/LanguageTable.h"
#include "app/TGroupBar.h"
#include "app/THandsetDeskForm.h"
#include "app/TProgressForm.h"
#include "app/TSupportedPhonesForm.h"
#include "base/IniFile.h"
#include "support/SimProcess.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace hd::app {
namespace {

using View = hd::app::View;

// Declaring m_window last makes it destroyed before the prompter and the folder, because the
// window holds the prompter's address and files in the folder. TearDown resets it explicitly
// anyway.
class MainWindowTest : public ::testing::Test {
protected:
    // The English language file is copied into the test's own Languages folder so the window finds
    // it there. The copy's result is not checked, so a missing source only shows up later as
    // failed caption checks.
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        QDir().mkpath(LanguagesDir());
        QFile::copy(HD_LANGUAGES_DIR "/English.lng", LanguagesDir() + "/English.lng");
    }
    // Resetting here closes the window while the fixture's folder and prompter still exist.
    void TearDown() override { m_window.reset(); }

    QString LanguagesDir() const { return m_dir.path() + "/Languages"; }
    QString IniPath() const { return m_dir.path() + "/handsetdesk.ini"; }

    // Truncate replaces any earlier content. A failed open ends only this helper through
    // ASSERT_TRUE, not the calling test.
    void WriteFile(const QString& path, const std::string& text) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.data(), static_cast<qint64>(text.size()));
    }

    // Creates the window over the given section "init" and lets its start-up tick run.
    // `beforeStart` registers views before the tick, as the program's views do.
    THandsetDeskForm& Start(const std::string& init, const std::function<void(THandsetDeskForm&)>& beforeStart = {}) {
        // Lines use CRLF endings, so each caller's `init` must end its own lines with "\r\n". An
        // empty `init` gives a section with no keys.
        WriteFile(IniPath(), "[init]\r\n" + init);
        MainWindowOptions options;
        options.settingsFile = IniPath();
        options.languagesDir = LanguagesDir();
        options.exchangeLog = m_dir.path() + "/qtx_debug.dat";
        // The options keep the address of the fixture's prompter, so tests change the answers by
        // assigning a new prompter to that member rather than by passing another object.
        options.prompter = &prompter;
        // The language dialog is only counted. Its empty answer means no language is chosen.
        options.chooseLanguage = [this](const std::string&) {
            ++languageDialogs;
            return std::string();
        };
        m_window = std::make_unique<THandsetDeskForm>(options);
        // The spy is created before hooks are registered and before show(), so the StartupFinished
        // signal of the start-up tick cannot be missed.
        QSignalSpy finished(m_window.get(), &THandsetDeskForm::StartupFinished);
        if (beforeStart) beforeStart(*m_window);
        m_window->show();
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // reference. After a timeout the test goes on and fails on its own checks.
        EXPECT_TRUE(finished.wait(20000));
        return *m_window;
    }

    // PortSpeed=6 is the index the settings table maps to 115200. Text in `more` comes after these
    // keys, so a repeated key such as a second PortName follows them in the file.
    static std::string SimInit(const test::SimProcess& sim, const std::string& more = {}) {
        return "PortName=" + sim.Path() + "\r\nPortSpeed=6\r\nConnectAtStartup=1\r\n" + more;
    }

    // A menu counts as enabled only if both the menu widget and its action in the menu bar are
    // enabled, since either can be switched off alone.
    static bool MenuEnabled(THandsetDeskForm& w, const char* name) {
        return w.Menu(name)->isEnabled() && w.Menu(name)->menuAction()->isEnabled();
    }

    QTemporaryDir m_dir;
    // Constructed with false, it answers every question negatively unless a test replaces it.
    base::ScriptedPrompter prompter{false};
    int languageDialogs = 0;
    std::unique_ptr<THandsetDeskForm> m_window;
};

// ---- Start-up ------------------------------------------------------------------------------

TEST_F(MainWindowTest, StartUpReadsTheSettingsWithTheirCorrections) {
    // Each case holds one settings line, a reader that turns the loaded value into text, and the
    // text that reader must return.
    struct Case {
        std::string line;
        std::function<std::string(THandsetDeskForm&)> read;
        std::string expected;
    };
    // Wraps an accessor so that it reads from the window's settings and prints the result. A
    // boolean conjunction prints as "1" or "0".
    auto num = [](auto member) {
        return [member](THandsetDeskForm& w) { return std::to_string(member(w.Settings())); };
    };
    const Case cases[] = {
        {"PortSpeed=7", num([](AppSettings& s) { return s.link.portSpeed; }), "0"},
        {"PortSpeed=-1", num([](AppSettings& s) { return s.link.portSpeed; }), "0"},
        {"PortSpeed=6", num([](AppSettings& s) { return s.link.Speed(); }), "115200"},
        {"ConnectionType=1", num([](AppSettings& s) { return s.link.connectionType; }), "0"},
        {"ConnectionType=-1", num([](AppSettings& s) { return s.link.connectionType; }), "0"},
        {"CommonReadTimeout=500", num([](AppSettings& s) { return s.link.commonReadTimeout; }), "1000"},
        {"CommonWriteTimeout=2500", num([](AppSettings& s) { return s.link.commonWriteTimeout; }), "2500"},
        {"COMDelay=1001", num([](AppSettings& s) { return s.link.comDelay; }), "20"},
        {"COMDelay=-5", num([](AppSettings& s) { return s.link.comDelay; }), "-5"},
        {"SMSTimeout=301", num([](AppSettings& s) { return s.link.smsTimeout; }), "300"},
        {"MaxSMSLen_UCS2=80", num([](AppSettings& s) { return s.maxSmsLenUcs2; }), "70"},
        {"MaxSMSLen_Ansi=161", num([](AppSettings& s) { return s.maxSmsLenAnsi; }), "160"},
        {"EMSProtocolID=2", num([](AppSettings& s) { return s.emsProtocolId; }), "0"},
        {"SMSCNumber=12a", [](THandsetDeskForm& w) { return w.Settings().smscNumber; }, ""},
        {"SMSCNumber=+79161234567", [](THandsetDeskForm& w) { return w.Settings().smscNumber; }, "+79161234567"},
        {"SearchPrefixWhat=  +7  ", [](THandsetDeskForm& w) { return w.Settings().searchPrefixWhat; }, "+7"},
        {"LangFileName=C:\\Program Files\\Lang\\German.lng",
         [](THandsetDeskForm& w) { return QFileInfo(w.LanguagePath()).fileName().toStdString(); }, "German.lng"},
        // Defaults of an empty section.
        {"", num([](AppSettings& s) { return s.phoneBookSearchOptions; }), "1"},
        {"", num([](AppSettings& s) { return s.loadMemory && s.loadSim && s.smsLoadMemory && s.autoDetectMelodyBlock; }),
         "1"},
        {"", [](THandsetDeskForm& w) { return w.Settings().link.portName + "|" + w.Settings().reportsPath; },
         "COM1|Reports"},
    };
    // Each case gets a fresh window over a one-line section, reset before the next. For example,
    // "CommonReadTimeout=500" must read back as 1000 and "COMDelay=1001" as 20.
    for (const Case& c : cases) {
        THandsetDeskForm& w = Start(c.line + "\r\n");
        EXPECT_EQ(c.read(w), c.expected) << c.line;
        m_window.reset();
    }
}

// Only the file name of a configured path is used, looked up in the test's Languages folder where
// English.lng was copied. The language dialog is therefore not shown.
TEST_F(MainWindowTest, LanguageFileNameIsLookedForInTheLanguagesFolder) {
    // A full path: only its file name counts, in the Languages folder (missing there: the dialog).
    THandsetDeskForm& w = Start("LangFileName=/elsewhere/English.lng\r\n");
    EXPECT_EQ(w.LanguagePath(), LanguagesDir() + "/English.lng");
    EXPECT_TRUE(w.Texts().LanguageLoaded());
    EXPECT_EQ(languageDialogs, 0);
    m_window.reset();

    // German.lng is absent from the folder, so the dialog runs once. It returns no choice, nothing
    // is loaded, and the menu keeps its built-in caption.
    Start("LangFileName=German.lng\r\n");
    EXPECT_EQ(languageDialogs, 1);
    EXPECT_FALSE(m_window->Texts().LanguageLoaded());
    EXPECT_EQ(m_window->Menu("mnuPhone")->title(), "Телефон");
}

// The custom file defines only a few ids, so this checks both replaced captions and the
// placeholder text for ids it lacks.
TEST_F(MainWindowTest, LanguageFileReplacesCaptionsAndMissingKeysSaySo) {
    WriteFile(LanguagesDir() + "/Custom.lng",
              "[Items]\r\n0=Fone\r\n7=Again\r\n31=Steering\r\n45=Type\r\n56=My Desk\r\n63=Really?\r\n");
    // Traced on the ids: the phone menu takes id 0 ("Fone"), and the phonebook menu asks for id 1,
    // which is absent, so its title is the placeholder naming 1. Likewise the reconnect tooltip
    // names 47 and the first control item names 32.
    THandsetDeskForm& w = Start("LangFileName=Custom.lng\r\n");
    EXPECT_EQ(w.windowTitle(), "My Desk");
    EXPECT_EQ(w.Menu("mnuPhone")->title(), "Fone");
    EXPECT_EQ(w.Action("miReconnect")->text(), "Again");
    EXPECT_EQ(w.Menu("mnuPhonebook")->title(), "Unknown LangResourceID = 1");
    EXPECT_EQ(w.Action("miReconnect")->toolTip(), "Unknown LangResourceID = 47");
    EXPECT_EQ(w.StatusPanel(0)->text(), "Type");
    EXPECT_EQ(w.GroupBar()->findChild<QLabel*>("grpControlCaption")->text(), "Steering");
    EXPECT_EQ(w.GroupBar()->ItemCaption(THandsetDeskForm::kGroupControl, 0), "Unknown LangResourceID = 32");
    // Messages take their texts when shown: the exit question.
    w.ExitCommand();
    ASSERT_FALSE(prompter.shown.empty());
    EXPECT_EQ(prompter.shown.back().caption, "Really?");
    EXPECT_EQ(prompter.shown.back().text, "Unknown LangResourceID = 64");
    m_window.reset();

    // A section with no language key is expected to give the English captions.
    THandsetDeskForm& english = Start("");
    EXPECT_EQ(english.Menu("mnuPhone")->title(), "Phone");
    EXPECT_EQ(english.Menu("mnuPhonebook")->title(), "Phonebook");
    EXPECT_EQ(english.Action("miExit")->toolTip(), "Exit");
}

// ---- Connecting -----------------------------------------------------------------------------

TEST_F(MainWindowTest, ConnectAtStartUpShowsThePhoneAndEnablesItsCommands) {
    // A simulated E700 phone. The test needs it to start before asserting on the connection.
    test::SimProcess sim({"--model", "SGH-E700"});
    ASSERT_TRUE(sim.Started());
    std::vector<View> loaded;
    THandsetDeskForm& w = Start(SimInit(sim, "LoadDataAtStartup=1\r\nLangFileName=russian.lng\r\n"),
                                [&](THandsetDeskForm& form) {
                                    for (View v : {View::Phonebook, View::Messages, View::Schedule, View::CallHistory}) {
                                        ViewHooks hooks;
                                        // Each load hook checks that the connection exists when it
                                        // runs and records its view, so the vector shows the order
                                        // of the start-up load.
                                        hooks.load = [&loaded, &form, v] {
                                            EXPECT_TRUE(form.Connected());
                                            loaded.push_back(v);
                                            return base::ResultCode{0};
                                        };
                                        form.SetView(v, hooks);
                                    }
                                });
    // On failure, the last message shown is printed to explain why no connection was made.
    ASSERT_TRUE(w.Connected()) << (prompter.shown.empty() ? "" : prompter.shown.back().text);
    EXPECT_TRUE(prompter.shown.empty());
    EXPECT_EQ(w.StatusPanel(1)->text(), "SGH-E700");
    const auto& info = w.PhoneSession().phoneInfo;
    // Panels 3, 5 and 7 must show the firmware, IMEI and IMSI as formatted by PhoneInfo::Text.
    // Panel 8 must carry a picture while connected.
    EXPECT_EQ(w.StatusPanel(3)->text().toStdString(), phone::PhoneInfo::Text(info.firmware));
    EXPECT_EQ(w.StatusPanel(5)->text().toStdString(), phone::PhoneInfo::Text(info.imei));
    EXPECT_EQ(w.StatusPanel(7)->text().toStdString(), phone::PhoneInfo::Text(info.imsi));
    EXPECT_FALSE(w.StatusPanel(5)->text().isEmpty());
    EXPECT_FALSE(w.StatusPanel(8)->pixmap().isNull());
    EXPECT_STREQ(phone::ModelRow(w.PhoneSession().handsetModel).code, "E70");
    EXPECT_TRUE(MenuEnabled(w, "mnuPhonebook"));
    EXPECT_TRUE(MenuEnabled(w, "mnuUpload"));
    EXPECT_TRUE(w.Action("miReloadAll")->isEnabled());
    EXPECT_TRUE(w.GroupBar()->isEnabled());
    // After start-up finishes, the start-up load flag is off and the progress window is hidden.
    EXPECT_FALSE(w.StartupLoad());
    EXPECT_FALSE(w.ProgressForm()->isVisible());
    EXPECT_EQ(loaded, (std::vector<View>{View::Phonebook, View::Messages, View::Schedule, View::CallHistory}));

    // Disconnecting clears the model panel and the picture and closes the link.
    w.DisconnectPhone();
    EXPECT_FALSE(w.Connected());
    EXPECT_TRUE(w.StatusPanel(1)->text().isEmpty());
    EXPECT_TRUE(w.StatusPanel(8)->pixmap().isNull());
    EXPECT_FALSE(w.PhoneLink().IsLinkOpen());
}

// Messages returns a nonzero result, so the start-up load stops after it and never reaches
// Schedule. ReloadAll, by contrast, goes through every view that has a loader.
TEST_F(MainWindowTest, StartUpLoadStopsAtNotConnectedButReloadAllGoesOn) {
    test::SimProcess sim({"--model", "SGH-E700"});
    std::vector<View> loaded;
    auto hooksFor = [&loaded](View v, base::ResultCode result) {
        ViewHooks hooks;
        hooks.load = [&loaded, v, result] {
            loaded.push_back(v);
            return result;
        };
        return hooks;
    };
    THandsetDeskForm& w = Start(SimInit(sim, "LoadDataAtStartup=1\r\n"), [&](THandsetDeskForm& form) {
        form.SetView(View::Phonebook, hooksFor(View::Phonebook, 0));
        form.SetView(View::Messages, hooksFor(View::Messages, 9));
        form.SetView(View::Schedule, hooksFor(View::Schedule, 0));
    });
    ASSERT_TRUE(w.Connected());
    EXPECT_EQ(loaded, (std::vector<View>{View::Phonebook, View::Messages}));
    loaded.clear();
    w.ReloadAll();  // the call history has no loader yet: skipped
    EXPECT_EQ(loaded, (std::vector<View>{View::Phonebook, View::Messages, View::Schedule}));
    // The menu bar is expected to be usable again after the reload.
    EXPECT_TRUE(w.menuBar()->isEnabled());
}

TEST_F(MainWindowTest, FailedOpenShowsThePortMessage) {
    // A device path inside the temporary folder that was never created, so opening the port fails.
    const std::string port = m_dir.path().toStdString() + "/no-such-tty";
    // The same failure is checked once per language. The recorded messages are cleared before each
    // run, so exactly one message belongs to each run.
    for (const auto& [language, text, caption] :
         {std::tuple<std::string, std::string, std::string>{"russian.lng", "Ошибка при открытии порта '", "Ошибка"},
          {"English.lng", "Error opening port '", "Error"}}) {
        prompter.shown.clear();
        THandsetDeskForm& w = Start("PortName=" + port + "\r\nConnectAtStartup=1\r\nLangFileName=" + language + "\r\n");
        EXPECT_FALSE(w.Connected());
        ASSERT_EQ(prompter.shown.size(), 1u);
        // The message text is the language's prefix, then the port path, then a closing quote.
        EXPECT_EQ(prompter.shown[0].text, text + port + "'");
        EXPECT_EQ(prompter.shown[0].caption, caption);
        EXPECT_EQ(prompter.shown[0].icon, base::MessageIcon::Error);
        EXPECT_FALSE(MenuEnabled(w, "mnuPhonebook"));
        EXPECT_FALSE(w.Action("miReloadAll")->isEnabled());
        // An empty model panel has size 0, which the check reads as false.
        EXPECT_FALSE(w.StatusPanel(1)->text().size());
        m_window.reset();
    }
}

TEST_F(MainWindowTest, ForeignManufacturerIsAskedAndNoDisconnects) {
    // One run answers no and one answers yes, each with its own simulated phone reporting a
    // different manufacturer.
    for (const bool yes : {false, true}) {
        test::SimProcess sim({"--model", "SGH-E700", "--manufacturer", "Nokia"});
        base::ScriptedPrompter answers(yes);
        // Assignment keeps the prompter at the address the window's options hold, while giving it
        // the answer for this run.
        prompter = answers;
        THandsetDeskForm& w = Start(SimInit(sim, "LangFileName=russian.lng\r\n"));
        ASSERT_EQ(prompter.shown.size(), 1u) << yes;
        EXPECT_EQ(prompter.shown[0].text, "Что-то не сознается телефон, что он произведен Samsung'ом. Продолжаем?");
        EXPECT_EQ(prompter.shown[0].caption, "Вопрос");
        EXPECT_EQ(prompter.shown[0].buttons, base::Buttons::YesNo);
        // A no leaves the phone disconnected with the link closed, an empty model panel and the
        // phonebook menu disabled. A yes gives all four the other way.
        EXPECT_EQ(w.Connected(), yes);
        EXPECT_EQ(w.PhoneLink().IsLinkOpen(), yes);
        EXPECT_EQ(w.StatusPanel(1)->text().isEmpty(), !yes);
        EXPECT_EQ(MenuEnabled(w, "mnuPhonebook"), yes);
        m_window.reset();
    }
}

TEST_F(MainWindowTest, ReconnectOffersToSaveAChangedFilePhonebookAndConnectsAgain) {
    test::SimProcess sim({"--model", "SGH-E700"});
    int closed = 0, offers = 0;
    // The close-tables hook and the save offer only count calls, so the test can see that
    // Reconnect uses each exactly once.
    THandsetDeskForm& w = Start(SimInit(sim), [&](THandsetDeskForm& form) {
        ViewHooks hooks;
        hooks.closeTables = [&closed] { ++closed; };
        form.SetView(View::Phonebook, hooks);
        form.SetPhonebookSaveOffer([&offers] { ++offers; });
    });
    ASSERT_TRUE(w.Connected());
    // Marking the phonebook as loaded from a file and modified is what makes Reconnect offer to
    // save. Afterwards both flags are expected to be cleared.
    w.SetPhonebookFromFile(true);
    w.SetPhonebookModified(true);
    w.Reconnect();
    EXPECT_EQ(offers, 1);
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(w.Connected());
    EXPECT_FALSE(w.PhonebookFromFile());
    EXPECT_FALSE(w.PhonebookModified());
    EXPECT_EQ(w.StatusPanel(1)->text(), "SGH-E700");
    EXPECT_FALSE(w.ProgressForm()->isVisible());
}

// ---- Views ----------------------------------------------------------------------------------

TEST_F(MainWindowTest, ViewSwitchingShowsTheRightGroupsAndMenus) {
    std::vector<std::string> calls;
    // Every hook appends a tag with the view's number, so the single list records the order of
    // table opens and filter changes across all views.
    THandsetDeskForm& w = Start("LangFileName=russian.lng\r\n", [&](THandsetDeskForm& form) {
        for (View v : {View::Phonebook, View::Messages, View::Schedule, View::CallHistory}) {
            ViewHooks hooks;
            hooks.openTable = [&calls, v] { calls.push_back("open" + std::to_string(static_cast<int>(v))); };
            hooks.setMemoryFilter = [&calls, v](int m) {
                calls.push_back("memory" + std::to_string(static_cast<int>(v)) + ":" + std::to_string(m));
            };
            hooks.setCallFilter = [&calls](int list) { calls.push_back("calls:" + std::to_string(list)); };
            form.SetView(v, hooks);
        }
    });
    TGroupBar* bar = w.GroupBar();
    // SetBusy(false) alone is enough to enable the group bar without a phone.
    EXPECT_FALSE(bar->isEnabled());  // until a connection (or the end of busy mode)
    EXPECT_FALSE(MenuEnabled(w, "mnuPhonebook"));
    w.SetBusy(false);
    ASSERT_TRUE(bar->isEnabled());
    const int control = THandsetDeskForm::kGroupControl, where = THandsetDeskForm::kGroupWhere,
              what = THandsetDeskForm::kGroupWhat;

    struct Case {
        View view;
        bool whereShown, whatShown, phonebookMenu, smsMenu, scheduleMenu;
    };
    // The order runs Messages, Schedule, CallHistory, then Phonebook, so the phonebook switch
    // comes last and its filter calls end the list.
    for (const Case& c : {Case{View::Messages, true, false, false, true, false},
                          Case{View::Schedule, false, false, false, false, true},
                          Case{View::CallHistory, false, true, false, false, false},
                          Case{View::Phonebook, true, false, true, false, false}}) {
        // A control item's index is the view's numeric value, so item 1 switches to view 1.
        const int item = static_cast<int>(c.view);
        QTest::mouseClick(bar->ItemButton(control, item), Qt::LeftButton);
        EXPECT_EQ(w.CurrentView(), c.view);
        EXPECT_EQ(bar->IsGroupVisible(where), c.whereShown) << item;
        EXPECT_EQ(bar->IsGroupVisible(what), c.whatShown) << item;
        EXPECT_EQ(w.Menu("mnuPhonebook")->menuAction()->isEnabled(), c.phonebookMenu) << item;
        EXPECT_EQ(w.Menu("mnuSMS")->menuAction()->isEnabled(), c.smsMenu) << item;
        EXPECT_EQ(w.Menu("mnuSchedule")->menuAction()->isEnabled(), c.scheduleMenu) << item;
        // Exactly one of the four control buttons, the current view's, must be bold.
        for (int other = 0; other < 4; ++other) {
            EXPECT_EQ(bar->ItemButton(control, other)->font().bold(), other == item) << item << other;
        }
        // Clicking item 2 of the "what" group sends 2 to the call filter, which is recorded as
        // "calls:2".
        if (c.view == View::CallHistory) QTest::mouseClick(bar->ItemButton(what, 2), Qt::LeftButton);
        if (c.view == View::Messages || c.view == View::Phonebook) {
            // Traced on the expected list: in view 1, clicking "where" item 2 records "memory1:0"
            // and item 1 records "memory1:1". Ending on item 1 leaves that item bold.
            QTest::mouseClick(bar->ItemButton(where, 2), Qt::LeftButton);
            QTest::mouseClick(bar->ItemButton(where, 1), Qt::LeftButton);
            EXPECT_TRUE(bar->ItemButton(where, 1)->font().bold());
            EXPECT_FALSE(bar->ItemButton(where, 2)->font().bold());
        }
    }
    // The phonebook view does not open its table on a switch; the others do. Filters go to the
    // visible view only: SIM is memory 0, phone memory 1.
    EXPECT_EQ(calls, (std::vector<std::string>{"open1", "memory1:0", "memory1:1", "open2", "open3", "calls:2",
                                               "memory0:0", "memory0:1"}));
}

// ---- Leaving --------------------------------------------------------------------------------

TEST_F(MainWindowTest, ExitAsksAndOnlyYesCloses) {
    // The first exit question gets the fixture's negative answer, so the window must stay visible.
    THandsetDeskForm& w = Start("LangFileName=russian.lng\r\n");
    w.ExitCommand();
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].text, "Вы уверены, что хотите выйти из программы?");
    EXPECT_EQ(prompter.shown[0].defaultAnswer, base::Answer::No);
    EXPECT_TRUE(w.isVisible());
    // Replacing the prompter with one that answers yes lets the second ExitCommand hide the
    // window.
    prompter = base::ScriptedPrompter(true);
    w.ExitCommand();
    EXPECT_FALSE(w.isVisible());
}

TEST_F(MainWindowTest, ClosingWritesTheKeysTheWindowOwnsAndKeepsTheOthers) {
    test::SimProcess sim({"--model", "SGH-E700"});
    // SimInit already writes the sim's PortName, and a second PortName line follows it. The saved
    // file must still hold the sim path after closing.
    THandsetDeskForm& w = Start(SimInit(sim, "PortName=" + sim.Path() + "\r\nMediaBlockSize=1\r\n"));
    ASSERT_TRUE(w.Connected());
    AppSettings& s = w.Settings();
    // These keys belong to the window, so the values set in memory must be written to the file at
    // close.
    s.mediaBlockSize = 2;
    s.lastMediaDir = "/home/user/media";
    s.reportsPath = "MyReports";
    s.phoneBookSearchOptions = 0;
    s.autoDetectMelodyBlock = false;
    s.nameSearchAutoExpand = true;
    s.maxSmsLenUcs2 = 50;
    s.maxSmsLenAnsi = 100;
    s.link.portName = "changed-in-memory";  // not the window's key: not written at close
    // Meanwhile the settings dialog wrote its keys to the file.
    {
        base::IniFile disk(IniPath().toStdString());
        ASSERT_TRUE(disk.Load());
        disk.WriteString("init", "SMSCNumber", "+4912345");
        ASSERT_TRUE(disk.Save());
    }
    EXPECT_TRUE(w.close());
    EXPECT_FALSE(w.PhoneLink().IsLinkOpen());

    base::IniFile ini(IniPath().toStdString());
    ASSERT_TRUE(ini.Load());
    // ConnectionType is expected as 0 in the file. The MainForm section must gain a Width key at
    // close.
    const std::pair<const char*, std::string> expected[] = {
        {"MediaBlockSize", "2"},       {"LastMediaDir", "/home/user/media"}, {"ReportsPath", "MyReports"},
        {"PhoneBookSearchOptions", "0"}, {"AutoDetectMelodyBlock", "0"},      {"NameSearchAutoExpand", "1"},
        {"MaxSMSLen_UCS2", "50"},      {"MaxSMSLen_Ansi", "100"},           {"ConnectionType", "0"},
        {"SMSCNumber", "+4912345"},    {"PortName", sim.Path()},
    };
    for (const auto& [key, value] : expected) EXPECT_EQ(ini.ReadString("init", key, "<missing>"), value) << key;
    EXPECT_TRUE(ini.HasKey("MainForm", "Width"));
}

TEST_F(MainWindowTest, ChangingTheLanguageInTheSettingsRestarts) {
    THandsetDeskForm& w = Start("");
    // The settings action is only enabled once a settings dialog callback exists.
    EXPECT_FALSE(w.Action("miSettings")->isEnabled());  // no settings dialog registered
    int dialogs = 0;
    // The callback receives the connection type by reference and returns true. Only its second
    // call changes the language file name.
    w.SetSettingsDialog([&](int& connectionType) {
        ++dialogs;
        connectionType = 0;
        if (dialogs == 2) w.Settings().langFileName = "russian.lng";
        return true;
    });
    ASSERT_TRUE(w.Action("miSettings")->isEnabled());
    w.Action("miSettings")->trigger();
    // The first call keeps the language, so there is no restart and the window stays.
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(w.RestartRequested());
    w.Action("miSettings")->trigger();
    // A changed language requests a restart and hides the window.
    EXPECT_TRUE(w.RestartRequested());
    EXPECT_FALSE(w.isVisible());
}

// ---- Small windows --------------------------------------------------------------------------

TEST_F(MainWindowTest, ProgressWindowAbortButton) {
    THandsetDeskForm& w = Start("");
    TProgressForm* progress = w.ProgressForm();
    // ShowCentered shows the window with the abort button hidden, since nothing has made it
    // abortable yet.
    progress->ShowCentered();
    auto* abort = progress->findChild<QToolButton*>("btnAbort");
    ASSERT_NE(abort, nullptr);
    EXPECT_FALSE(abort->isVisible());
    progress->SetAbortable(true);
    EXPECT_TRUE(abort->isVisible());
    EXPECT_FALSE(progress->AbortRequested());
    w.SetBusy(true);  // busy mode leaves the abort button usable
    QTest::mouseClick(abort, Qt::LeftButton);
    EXPECT_TRUE(progress->AbortRequested());
    progress->hide();
    // hide() alone does not clear a pending request; showing the window again does.
    progress->ShowCentered();  // showing again clears the request
    EXPECT_FALSE(progress->AbortRequested());
    QTest::mouseClick(abort, Qt::LeftButton);
    // SetAbortable(false) hides the button and drops the request made by the click before it.
    progress->SetAbortable(false);
    EXPECT_FALSE(progress->AbortRequested());
    EXPECT_FALSE(abort->isVisible());
    w.SetBusy(false);
}

// The list holds one entry per model row, in row order. The first two entries are "Generic" and
// "C10x", and the last is the last row's code followed by "x".
TEST(SupportedPhonesForm, ListsEveryModelRowInTableOrder) {
    const QStringList entries = TSupportedPhonesForm::Entries();
    ASSERT_EQ(entries.size(), phone::kModelCount);
    EXPECT_EQ(entries[0], "Generic");
    EXPECT_EQ(entries[1], "C10x");
    EXPECT_EQ(entries.last(), QString(phone::ModelRow(phone::kModelCount - 1).code) + "x");
}

}  // namespace
}  // namespace hd::app
