/*
 * Tests TPhoneEntryDlg, the dialog that edits one phonebook contact, on a ContactEditor begun with
 * BeginNew or BeginEdit over an in-memory PhonebookStore. Most tests set phonebookFromFile and
 * handsetGeneration directly and need no phone. The last opens the link to a simulated
 * generation-1 handset and identifies it first. The fixture owns the log, link, session, store and
 * context, and Open builds the editor before the dialog that uses it.
 */
#include "link/ExchangeLog.h"
#include "link/Link.h"
#include "phone/IdentifyCommands.h"
#include "phone/Session.h"
#include "phonebook/ContactEditor.h"
#include "phonebook/PhonebookLoading.h"
#include "phonebook/PhonebookStore.h"
#include "phonebook/ui/PhonebookContext.h"
#include "phonebook/ui/TPhoneEntryDlg.h"
#include "support/SimProcess.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <memory>

namespace hd::phonebook::ui {
namespace {

class EntryDialogTest : public ::testing::Test {
protected:
    // Session and context take references to members declared above them, which keeps the
    // construction order valid; the no-op sleep makes any waits on the link return at once.
    EntryDialogTest() : session(link, prompter, texts), context(store, session, progress) {
        link.SetSleep([](int) {});
    }

    // The dialog on a begun editor, shown without its own event loop.
    TPhoneEntryDlg& Open(const std::function<base::ResultCode(ContactEditor&)>& begin) {
        editor = std::make_unique<ContactEditor>(store, session);
        // The begin step must return 0; if it does not, the test records the failure but still
        // builds the dialog.
        EXPECT_EQ(begin(*editor), 0);
        dialog = std::make_unique<TPhoneEntryDlg>(context, *editor);
        // The dialog is shown without exec, so the test drives it directly and isVisible reflects
        // its own show and hide.
        dialog->show();
        return *dialog;
    }
    // A missing widget is reported with its name through EXPECT_TRUE, and null is returned to the
    // caller.
    template <typename T>
    T* Find(const char* name) const {
        T* widget = dialog->findChild<T*>(name);
        EXPECT_TRUE(widget) << name;
        return widget;
    }
    bool Enabled(const char* name) const { return Find<QWidget>(name)->isEnabled(); }
    // Selecting column 1 of the row makes it the grid's current row, which the buttons follow.
    void SelectGridRow(int row) {
        auto* grid = Find<QTableView>("DBGridPro1");
        grid->setCurrentIndex(grid->model()->index(row, 1));
    }
    int GridRows() const { return dialog->findChild<QTableView*>("DBGridPro1")->model()->rowCount(); }

    link::ExchangeLog log{"", "1.0.0.0"};
    link::Link link{log};
    base::ScriptedPrompter prompter{true};
    base::BuiltInTexts texts;
    phone::Session session;
    base::NullProgress progress;
    PhonebookStore store;
    PhonebookContext context;
    std::unique_ptr<ContactEditor> editor;
    std::unique_ptr<TPhoneEntryDlg> dialog;
};

// Editing a phonebook file needs no phone: the rules of the buttons and a new contact end to end.
TEST_F(EntryDialogTest, ButtonsFollowTheFieldsAndTheGrid) {
    // phonebookFromFile lets the dialog edit without a phone, and generation 2 picks that
    // generation's number kinds.
    store.phonebookFromFile = true;
    session.handsetGeneration = 2;
    Open([](ContactEditor& e) { return e.BeginNew(); });
    EXPECT_TRUE(Find<QGroupBox>("gbWhere")->isVisible());
    // With no phone to ask, the used count is shown as a question mark.
    EXPECT_EQ(Find<QLineEdit>("edUsed")->text(), "?");
    // Generation 2 phone memory offers all seven kinds.
    EXPECT_EQ(Find<QComboBox>("cbNumberType")->count(), 7);

    // Add is enabled only when name, number and kind are all set; index -1 clears the kind's
    // selection.
    struct Case {
        const char* name;
        const char* number;
        int kindIndex;
        bool add;
    } cases[] = {
        {"", "", -1, false},
        {"Анна", "", 0, false},
        {"Анна", "+7916", -1, false},
        {"", "+7916", 0, false},
        {"Анна", "+7916", 0, true},
    };
    for (const Case& c : cases) {
        Find<QLineEdit>("edName")->setText(QString::fromUtf8(c.name));
        Find<QLineEdit>("edNumber")->setText(c.number);
        Find<QComboBox>("cbNumberType")->setCurrentIndex(c.kindIndex);
        EXPECT_EQ(Enabled("btnAdd"), c.add) << c.name << "/" << c.number << "/" << c.kindIndex;
        // Update, Delete and OK stay disabled in every case because the grid has no number
        // selected yet.
        EXPECT_FALSE(Enabled("btnUpdate"));
        EXPECT_FALSE(Enabled("btnDelete"));
        EXPECT_FALSE(Enabled("btnOk"));
    }

    // The last case left all three fields filled, so Add stores the first number.
    Find<QToolButton>("btnAdd")->click();
    ASSERT_EQ(GridRows(), 1);
    // A number with letters is refused.
    Find<QLineEdit>("edNumber")->setText("84951x");
    Find<QComboBox>("cbNumberType")->setCurrentIndex(1);
    // The second Add fails on the letters in the number: the grid keeps one row and an error
    // message is shown.
    Find<QToolButton>("btnAdd")->click();
    EXPECT_EQ(GridRows(), 1);
    EXPECT_EQ(prompter.shown.back().icon, base::MessageIcon::Error);

    // A current grid row enables Update, Delete and OK; an empty number field disables only
    // Update.
    SelectGridRow(0);
    EXPECT_TRUE(Enabled("btnUpdate"));
    EXPECT_TRUE(Enabled("btnDelete"));
    EXPECT_TRUE(Enabled("btnOk"));
    Find<QLineEdit>("edNumber")->clear();
    EXPECT_FALSE(Enabled("btnUpdate"));
    EXPECT_TRUE(Enabled("btnDelete"));

    // Double click takes the number back into the fields; update changes it in place.
    dialog->TakeNumberFromGrid();
    EXPECT_EQ(Find<QLineEdit>("edNumber")->text(), "+7916");
    Find<QLineEdit>("edNumber")->setText("+79161112233");
    Find<QToolButton>("btnUpdate")->click();
    ASSERT_EQ(GridRows(), 1);
    // RowsOf lists the store rows of this contact's numbers; the only one now holds the updated
    // number.
    EXPECT_EQ(store.numbers.At(store.numbers.RowsOf(editor->contactId).front()).num, "+79161112233");

    // OK writes the contact to the store and closes the dialog; the contact's mobile takes the
    // remaining number.
    Find<QPushButton>("btnOk")->click();
    EXPECT_FALSE(dialog->isVisible());
    const int row = store.contacts.FindById(editor->contactId);
    ASSERT_GE(row, 0);
    EXPECT_EQ(store.contacts.At(row).name, "Анна");
    EXPECT_EQ(store.contacts.At(row).mobile, "+79161112233");
}

TEST_F(EntryDialogTest, DeletingTheLastNumberMakesTheContactNewAgain) {
    store.phonebookFromFile = true;
    session.handsetGeneration = 1;
    Open([](ContactEditor& e) { return e.BeginNew(); });
    // Choosing the SIM narrows the kinds from generation 1's phone list to three.
    Find<QRadioButton>("rbSIM")->click();
    EXPECT_EQ(Find<QComboBox>("cbNumberType")->count(), 3);
    Find<QLineEdit>("edName")->setText("Ольга");
    Find<QLineEdit>("edNumber")->setText("333");
    Find<QComboBox>("cbNumberType")->setCurrentIndex(0);
    Find<QToolButton>("btnAdd")->click();
    ASSERT_EQ(GridRows(), 1);
    // The stored number records the SIM choice as mediaType 0.
    EXPECT_EQ(store.numbers.At(store.numbers.RowsOf(editor->contactId).front()).mediaType, 0);
    SelectGridRow(0);
    Find<QToolButton>("btnDelete")->click();
    // With no number left, the contact is treated as new again: the location group and name are
    // editable and OK is disabled.
    EXPECT_EQ(GridRows(), 0);
    EXPECT_TRUE(Find<QGroupBox>("gbWhere")->isVisible());
    EXPECT_TRUE(Enabled("gbWhere"));
    EXPECT_TRUE(Enabled("edName"));
    EXPECT_FALSE(Enabled("btnOk"));
}

TEST_F(EntryDialogTest, EditingOpensOnTheContactWithItsFirstNumberCurrent) {
    store.phonebookFromFile = true;
    session.handsetGeneration = 2;
    Contact c;
    c.id = store.TakeContactId();
    c.index = 7;
    c.name = "Борис";
    c.mediaType = 0;
    store.contacts.Append(c);
    // The third number belongs to id 99, so the grid must list only this contact's two numbers.
    for (const char* num : {"111", "222"}) store.numbers.Append({c.id, num, 0, 7, 0, 129});
    store.numbers.Append({99, "333", 0, 8, 0, 129});  // another contact's
    Open([&](ContactEditor& e) { return e.BeginEdit(c.id); });
    EXPECT_FALSE(Find<QGroupBox>("gbWhere")->isVisible());
    EXPECT_EQ(Find<QLineEdit>("edIndex")->text(), "7");
    EXPECT_EQ(Find<QLineEdit>("edName")->text(), "Борис");
    ASSERT_EQ(GridRows(), 2);
    // CurrentNumberRow returns a row of store.numbers; 0 is the contact's first number.
    EXPECT_EQ(dialog->CurrentNumberRow(), 0);
    EXPECT_TRUE(Enabled("btnOk"));
    EXPECT_TRUE(Enabled("btnDelete"));
    // Deleting the current number leaves the other one current.
    Find<QToolButton>("btnDelete")->click();
    ASSERT_EQ(GridRows(), 1);
    // After the delete, the current row points at the contact's remaining number.
    EXPECT_EQ(store.numbers.At(dialog->CurrentNumberRow()).num, "222");
    Find<QLineEdit>("edName")->setText("Борис Петрович");
    Find<QPushButton>("btnOk")->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(store.contacts.At(store.contacts.FindById(c.id)).name, "Борис Петрович");
    // The mobile follows the number left after the delete.
    EXPECT_EQ(store.contacts.At(store.contacts.FindById(c.id)).mobile, "222");
}

TEST_F(EntryDialogTest, LetterCaseMenuAndRevert) {
    store.phonebookFromFile = true;
    Open([](ContactEditor& e) { return e.BeginNew(); });
    auto* name = Find<QLineEdit>("edName");
    // Revert is enabled only after a case change and undoes only the last one, here upper case
    // back to first letters.
    auto* revert = Find<QAction>("miRevert");
    name->setText("иванов иван");
    EXPECT_FALSE(revert->isEnabled());
    Find<QAction>("miFirstLetters")->trigger();
    EXPECT_EQ(name->text(), "Иванов Иван");
    Find<QAction>("miUpperCase")->trigger();
    EXPECT_EQ(name->text(), "ИВАНОВ ИВАН");
    EXPECT_TRUE(revert->isEnabled());
    revert->trigger();
    EXPECT_EQ(name->text(), "Иванов Иван");
    EXPECT_FALSE(revert->isEnabled());
}

// With a generation-1 phone every number is written as it is added: once one is in the phone,
// "Отмена" cannot take it back, until it is deleted again.
TEST_F(EntryDialogTest, Generation1NewContactCancelFollowsTheWrittenNumber) {
    QTemporaryDir dir;
    const std::string data = dir.filePath("phone.json").toStdString();
    std::ofstream(data) << nlohmann::json{{"phonebook", {{"SM", {{"cells", nlohmann::json::array()}}},
                                                         {"ME", {{"cells", nlohmann::json::array()}}}}}}
                               .dump();
    test::SimProcess sim({"--model", "SGH-C100", "--data", data});
    ASSERT_TRUE(sim.Started());
    ASSERT_EQ(link.OpenLink(sim.Path(), 115200), 0);
    ASSERT_EQ(phone::IdentifyHandset(session), 0);
    // IdentifyHandset must report generation 1 for the write-as-added path to apply.
    ASSERT_EQ(session.handsetGeneration, 1);
    // connected makes the dialog use the phone, so the totals come from it instead of showing a
    // question mark.
    store.connected = true;

    Open([](ContactEditor& e) { return e.BeginNew(); });
    EXPECT_NE(Find<QLineEdit>("edTotal")->text(), "?");
    const QString usedBefore = Find<QLineEdit>("edUsed")->text();
    EXPECT_TRUE(Enabled("btnCancel"));
    Find<QLineEdit>("edName")->setText("Пётр");
    Find<QLineEdit>("edNumber")->setText("+79160001122");
    Find<QComboBox>("cbNumberType")->setCurrentIndex(0);
    Find<QToolButton>("btnAdd")->click();
    ASSERT_EQ(GridRows(), 1);
    // Add wrote the number to the phone at once, raising the used count by one.
    EXPECT_EQ(Find<QLineEdit>("edUsed")->text().toInt(), usedBefore.toInt() + 1);
    // Once a number is in the phone, Cancel, the name and the location group are locked.
    EXPECT_FALSE(Enabled("btnCancel"));
    EXPECT_FALSE(Enabled("edName"));
    EXPECT_FALSE(Enabled("gbWhere"));

    SelectGridRow(0);
    Find<QToolButton>("btnDelete")->click();
    // Deleting the number frees the slot, restores the used count and unlocks Cancel.
    EXPECT_EQ(GridRows(), 0);
    EXPECT_TRUE(Enabled("btnCancel"));
    EXPECT_EQ(Find<QLineEdit>("edUsed")->text(), usedBefore);
    // Every message shown during the add and delete was a question, never an error.
    for (const auto& m : prompter.shown) EXPECT_EQ(m.icon, base::MessageIcon::Question) << m.text;
    // The link is closed before the simulator stops at the end of scope.
    link.CloseLink();
}

}  // namespace
}  // namespace hd::phonebook::ui
