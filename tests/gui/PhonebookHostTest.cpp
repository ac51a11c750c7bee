#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>

#include "app/PhonebookHost.h"
#include "app/TGroupBar.h"
#include "app/THandsetDeskForm.h"
#include "base/IniFile.h"
#include "gui/TestWindow.h"
#include "phonebook/ui/ContactTableModel.h"
#include "phonebook/ui/TPhoneBook.h"
#include "phonebook/ui/TPhoneEntryDlg.h"
#include "base/qt/TableProxyModel.h"
#include "support/SimProcess.h"

namespace hd::app {
namespace {

using phonebook::ui::ContactTableModel;

// The phonebook in the main window, connected to the simulated phone at start-up.
class PhonebookHostTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        nlohmann::json me = nlohmann::json::array(
            {{{"index", 1},
              {"name", "Иванов Иван"},
              {"numbers",
               {{{"kind", 0}, {"number", "+79031112233"}, {"type", 145}},
                {{"kind", 4}, {"number", "84951112234"}}}}},
             {{"index", 2},
              {"name", "Петрова Анна"},
              {"numbers", {{{"kind", 0}, {"number", "+79262223344"}, {"type", 145}}}}}});
        nlohmann::json sm = nlohmann::json::array(
            {{{"index", 1}, {"name", "Мама"}, {"number", "+79161234501"}, {"type", 145}}});
        const std::string data = dir.filePath("phone.json").toStdString();
        std::ofstream(data)
            << nlohmann::json{{"phonebook", {{"SM", {{"cells", sm}}}, {"ME", {{"cells", me}}}}}}.dump();
        sim = std::make_unique<test::SimProcess>(
            std::vector<std::string>{"--model", "SGH-E700", "--data", data});
        ASSERT_TRUE(sim->Started());
    }
    void TearDown() override {
        host.reset();
        window.reset();
    }

    // The settings file is written before the first start; later starts keep what the window wrote.
    THandsetDeskForm& Start(const std::string& more = {}) {
        if (!QFile::exists(IniPath())) {
            EXPECT_TRUE(test::WriteConnectingIni(dir.path(), sim->Path(), "LoadDataAtStartup=1\r\n" + more));
        }
        window = std::make_unique<THandsetDeskForm>(test::TestWindowOptions(dir.path(), prompter));
        host = std::make_unique<PhonebookHost>(
            *window, [this](bool save, const QString&) { return save ? saveName : loadName; });
        EXPECT_TRUE(test::ShowAndAwaitStartup(*window));
        return *window;
    }
    QString IniPath() const { return dir.path() + "/handsetdesk.ini"; }
    phonebook::ui::TPhoneBook& View() const { return host->PhonebookView(); }
    QStringList Names() const {
        QStringList names;
        auto* proxy = View().Proxy();
        for (int r = 0; r < proxy->rowCount(); ++r)
            names << proxy->index(r, ContactTableModel::kColName).data().toString();
        return names;
    }

    QTemporaryDir dir;
    std::unique_ptr<test::SimProcess> sim;
    base::ScriptedPrompter prompter{true};
    std::unique_ptr<THandsetDeskForm> window;
    std::unique_ptr<PhonebookHost> host;
    QString saveName, loadName;
};

TEST_F(PhonebookHostTest, StartUpLoadShowsBothMemoriesInTheView) {
    THandsetDeskForm& w = Start();
    ASSERT_TRUE(w.Connected());
    EXPECT_EQ(w.ViewWidget(View::Phonebook), &View());
    EXPECT_TRUE(w.Action("miPBSendMessage")->isEnabled());
    EXPECT_EQ(Names(), (QStringList{"Иванов Иван", "Петрова Анна", "Мама"}));
    EXPECT_EQ(View().CurrentTableRow(), 0);  // the load ends on the first contact
    EXPECT_EQ(View().findChild<QLabel*>("lblTitle")->text(), "Телефонная книга");
    // A generation-2 phone: the fax column is shown and filled.
    EXPECT_FALSE(View().Grid()->isColumnHidden(ContactTableModel::kColFax));
    EXPECT_EQ(View().Proxy()->index(0, ContactTableModel::kColFax).data().toString(), "84951112234");
    // "Где смотрим": SIM only, then everywhere.
    w.GroupBar()->ItemButton(THandsetDeskForm::kGroupWhere, 2)->click();
    EXPECT_EQ(Names(), (QStringList{"Мама"}));
    w.GroupBar()->ItemButton(THandsetDeskForm::kGroupWhere, 0)->click();
    EXPECT_EQ(Names().size(), 3);
    // Disconnecting empties the view.
    w.DisconnectPhone();
    EXPECT_EQ(View().Proxy()->rowCount(), 0);
}

TEST_F(PhonebookHostTest, PhonebookFileSavedAndLoadedThroughTheMenu) {
    THandsetDeskForm& w = Start();
    ASSERT_EQ(Names().size(), 3);
    EXPECT_FALSE(w.Action("miSaveAs")->isEnabled());
    // Save as works from the tables loaded from the phone (the command is reached by its menu item).
    saveName = dir.path() + "/book";
    host->SaveAsCommand();
    ASSERT_TRUE(QFile::exists(dir.path() + "/book.qtx"));

    loadName = dir.path() + "/book.qtx";
    w.Action("miLoadFromFile")->trigger();
    EXPECT_EQ(Names(), (QStringList{"Иванов Иван", "Петрова Анна", "Мама"}));
    EXPECT_EQ(View().findChild<QLabel*>("lblTitle")->text(), "Телефонная книга: Редактирование файла");
    EXPECT_TRUE(w.PhonebookFromFile());
    EXPECT_FALSE(w.PhonebookModified());
    EXPECT_TRUE(w.Action("miSaveChanges")->isEnabled());
    EXPECT_TRUE(w.Action("miSaveAs")->isEnabled());
    EXPECT_EQ(w.Settings().lastPbPath, dir.path().toStdString());

    // Deleting a contact of the file marks it changed for the window's save offer.
    host->Store().contacts.SetCurrent(2);
    View().Grid()->selectRow(View().Proxy()->ProxyRow(2));
    w.Action("miPBDelete")->trigger();
    EXPECT_EQ(Names().size(), 2);
    EXPECT_TRUE(w.PhonebookModified());
    w.Action("miSaveChanges")->trigger();
    EXPECT_FALSE(w.PhonebookModified());
    // A file that is not a phonebook leaves the tables as they are.
    QFile junk(dir.path() + "/junk.qtx");
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(64, 'x'));
    junk.close();
    loadName = junk.fileName();
    const std::size_t shown = prompter.shown.size();
    w.Action("miLoadFromFile")->trigger();
    EXPECT_EQ(Names().size(), 2);
    EXPECT_GT(prompter.shown.size(), shown);
}

// The menu commands reach the phone: a contact added in the editor, copied to the SIM, deleted.
TEST_F(PhonebookHostTest, MenuCommandsEditThePhonebookOnThePhone) {
    THandsetDeskForm& w = Start();
    ASSERT_EQ(Names().size(), 3);
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<phonebook::ui::TPhoneEntryDlg*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        dialog->findChild<QLineEdit*>("edName")->setText("Новый");
        dialog->findChild<QLineEdit*>("edNumber")->setText("+79990001122");
        dialog->findChild<QComboBox*>("cbNumberType")->setCurrentIndex(0);
        dialog->findChild<QToolButton*>("btnAdd")->click();
        dialog->findChild<QPushButton*>("btnOk")->click();
    });
    w.Action("miPBAdd")->trigger();
    EXPECT_EQ(Names(), (QStringList{"Иванов Иван", "Петрова Анна", "Новый", "Мама"}));

    const int row = host->Store().contacts.FindByName(1, "Новый");
    ASSERT_GE(row, 0);
    View().Grid()->selectRow(View().Proxy()->ProxyRow(row));
    w.Action("miPBCopyToSIM")->trigger();
    EXPECT_EQ(Names().count("Новый"), 2);

    // What the phone holds now, read again from it.
    w.Action("miReloadPhonebook")->trigger();
    EXPECT_EQ(Names().count("Новый"), 2);
    EXPECT_EQ(host->Store().contacts.At(host->Store().contacts.FindByName(0, "Новый")).mobile,
              "+79990001122");

    View().Grid()->clearSelection();
    View().Grid()->selectRow(View().Proxy()->ProxyRow(host->Store().contacts.FindByName(0, "Новый")));
    w.Action("miPBDelete")->trigger();
    w.Action("miReloadPhonebook")->trigger();
    EXPECT_EQ(Names().count("Новый"), 1);
    for (const auto& m : prompter.shown) EXPECT_EQ(m.icon, base::MessageIcon::Question) << m.text;
}

TEST_F(PhonebookHostTest, GridLayoutIsWrittenWhenTheWindowCloses) {
    THandsetDeskForm& w = Start();
    View().Grid()->setColumnWidth(ContactTableModel::kColName, 222);
    View().SetSortState(2);
    w.close();
    base::IniFile ini(IniPath().toStdString());
    ASSERT_TRUE(ini.Load());
    EXPECT_EQ(ini.ReadString("PhoneBook", "GridData", "").size(), 64u);
    EXPECT_EQ(ini.ReadInteger("PhoneBook", "SortState", 0), 2);
    // The next start shows the same layout.
    host.reset();
    window.reset();
    Start();
    EXPECT_EQ(View().Grid()->columnWidth(ContactTableModel::kColName), 222);
    EXPECT_EQ(Names(), (QStringList{"Иванов Иван", "Мама", "Петрова Анна"}));
}

// The folder of the last phonebook file is in the settings file as soon as it changes, so a
// window that never closes normally still hands it to the next start.
TEST_F(PhonebookHostTest, LastPhonebookFolderSurvivesARestart) {
    Start();
    saveName = dir.path() + "/books/book";
    QDir().mkpath(dir.path() + "/books");
    host->SaveAsCommand();
    loadName = dir.path() + "/books/book.qtx";
    window->Action("miLoadFromFile")->trigger();
    ASSERT_EQ(window->Settings().lastPbPath, (dir.path() + "/books").toStdString());
    host.reset();
    window.reset();  // gone without its close
    Start();
    EXPECT_EQ(window->Settings().lastPbPath, (dir.path() + "/books").toStdString());
}

// Closing the window while the loader works asks to stop it; the tables are never torn down
// under the loader, and the window closes once the load has stopped.
TEST_F(PhonebookHostTest, ClosingDuringALoadWaitsForIt) {
    THandsetDeskForm& w = Start();
    ASSERT_EQ(Names().size(), 3);

    prompter = base::ScriptedPrompter(false);  // "No": the load goes on
    QTimer::singleShot(0, &w, [&w] { w.close(); });
    w.Reload(View::Phonebook);
    ASSERT_FALSE(prompter.shown.empty());
    EXPECT_EQ(prompter.shown.back().text, "Прервать выполнение операции?");
    QTest::qWait(50);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(Names().size(), 3);

    prompter = base::ScriptedPrompter(true);  // "Yes": the load stops, then the window closes
    QTimer::singleShot(0, &w, [&w] { w.close(); });
    w.Reload(View::Phonebook);
    EXPECT_TRUE(w.isVisible());  // not while the loader was still on the stack
    QTest::qWait(100);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.PhoneLink().IsLinkOpen(), false);
}

}  // namespace
}  // namespace hd::app
