/*
 * Drives the phonebook view TPhoneBook, its table models, search, sorting, saved grid layout,
 * commands, picker tree and number dialog against an in-memory PhonebookStore, with no phone
 * attached. The fixture builds a log, Link, Session and PhonebookContext in member order. A
 * ScriptedPrompter answers "Yes" and records every message it shows. Most tests fill the store
 * from kPeople, make a view, and then act through its public methods or its named child widgets.
 * The search option and the auto-expand flag are plain fixture fields that the context points at,
 * so a test can read what the view writes back.
 */
#include "base/IniFile.h"
#include "link/ExchangeLog.h"
#include "link/Link.h"
#include "phone/Session.h"
#include "phonebook/PhonebookFile.h"
#include "phonebook/PhonebookStore.h"
#include "phonebook/SafetyCopy.h"
#include "phonebook/ui/ContactTableModel.h"
#include "phonebook/ui/NumberTableModel.h"
#include "phonebook/ui/PhonebookContext.h"
#include "phonebook/ui/TNumberSelectDlg.h"
#include "phonebook/ui/TPhoneBook.h"
#include "phonebook/ui/TPhoneSelectTree.h"
#include "base/qt/TableProxyModel.h"
#include "support/FakeTexts.h"
#include "text/GridLayout.h"
#include "translation/TransTable.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace hd::phonebook::ui {
namespace {

// A phonebook of both memories: phone contacts first, then the SIM, as loading leaves them.
struct Person {
    // 1 for the phone's memory and 0 for the SIM, matching the contact's mediaType; the memory
    // filter SetPhonebookFilter(true, 0) shows only the 0 rows.
    int memory;
    // Cell index within its memory; it is copied into the contact and into each of its NumberRows
    // and is shown in the index column.
    int index;
    const char* name;
    std::vector<std::pair<int, const char*>> numbers;  // kind, number
};

// The order is relied on throughout: rows 0 to 2 are phone memory and rows 3 and 4 are the SIM.
// The contacts get ids 1 to 5 and there are eight numbers in all. "анатолий" is lower case to test
// case-blind search and sort, and "+7123" is the only number that contains "123" without starting
// with "8" or "+79".
const std::vector<Person> kPeople = {
    {1, 1, "Иван", {{0, "+79031112233"}, {2, "84951112233"}}},
    {1, 2, "Анна", {{0, "+7123"}, {3, "anna@example.ru"}}},
    {1, 3, "Борис", {{1, "84952223344"}}},
    {0, 1, "анатолий", {{0, "89161234567"}}},
    {0, 2, "Мама", {{0, "+79161234501"}, {2, "84957654321"}}},
};

// Appends each person as one contact plus one NumberRow per number. The rows share the contact's
// fresh id from TakeContactId, so ids keep counting up when a store that already holds rows is
// filled again. Each number is also written into the contact's column for its kind through
// KindColumn.
void Fill(PhonebookStore& store, const std::vector<Person>& people) {
    for (const Person& p : people) {
        Contact c;
        c.id = store.TakeContactId();
        c.index = p.index;
        c.name = QString::fromUtf8(p.name);
        c.mediaType = p.memory;
        c.numFormat = 129;
        for (const auto& [kind, num] : p.numbers) {
            NumberRow n;
            n.id = c.id;
            n.num = QString::fromUtf8(num);
            n.type = kind;
            n.index = p.index;
            n.mediaType = p.memory;
            store.numbers.Append(n);
            *c.KindColumn(kind) = n.num;
        }
        // The contact is appended only after all its number columns are set, so the table receives
        // the complete row at once.
        store.contacts.Append(c);
    }
}

class PhonebookViewTest : public ::testing::Test {
protected:
    // The initializer list depends on declaration order: session is built from link, prompter and
    // texts, and context is built from store, session and progress.
    PhonebookViewTest()
        : log("", "test"), link(log), session(link, prompter, texts), context(store, session, progress) {
        // The context keeps pointers, so the view reads and writes these two fixture fields
        // directly. Tests check searchOptions and autoExpand after the view has changed them.
        context.phoneBookSearchOptions = &searchOptions;
        context.nameSearchAutoExpand = &autoExpand;
        // Generation 2 shows the fax, other and WWW columns. Model 0 is the one the 8-bit search
        // test treats as keeping 8-bit text.
        session.handsetGeneration = 2;
        session.handsetModel = 0;
    }

    // Tests that call Fill before this see the rows when the view is built; later changes reach
    // the view through the models' signals.
    TPhoneBook& MakeView() {
        view = std::make_unique<TPhoneBook>(context);
        view->resize(900, 400);
        return *view;
    }

    // Reads through the proxy, so proxyRow counts rows as currently filtered and sorted, not store
    // rows; MakeView must have been called.
    QString GridText(int proxyRow, int column) const {
        return view->Proxy()->index(proxyRow, column).data().toString();
    }
    // Empty when the table has no current row (Current() below 0).
    QString CurrentName() const {
        const int row = store.contacts.Current();
        return row >= 0 ? store.contacts.At(row).name : QString();
    }
    QStringList Names() const {
        QStringList names;
        for (int r = 0; r < view->Proxy()->rowCount(); ++r) names << GridText(r, ContactTableModel::kColName);
        return names;
    }

    // Members are listed in dependency order, because C++ initializes them in declaration order
    // and each one needs those above it.
    link::ExchangeLog log;
    link::Link link;
    base::ScriptedPrompter prompter{true};
    base::BuiltInTexts texts;
    base::NullProgress progress;
    phone::Session session;
    PhonebookStore store;
    // 1 is "starts with" and 2 is "contains", as the search-mode panel test shows by label and
    // radio button.
    int searchOptions = 1;
    bool autoExpand = false;
    PhonebookContext context;
    std::unique_ptr<TPhoneBook> view;
};

// Every model the phonebook windows use stays consistent through the changes the tables make.
TEST_F(PhonebookViewTest, ModelsStayConsistentThroughTableChanges) {
    // Models are bound straight to the store tables, without a view. With Fatal reporting, each
    // tester aborts on the first inconsistent signal or index.
    ContactTableModel contacts(store.contacts, texts);
    NumberTableModel numbers(store.numbers, texts);
    TableProxyModel proxy;
    proxy.setSourceModel(&contacts);
    // The proxy asks the store whether a row is visible, and Refilter re-runs that check whenever
    // the contacts table switches its filter.
    proxy.SetAccept([this](int row) { return store.contacts.IsVisible(row); });
    QObject::connect(&contacts, &ContactTableModel::FilterSwitched, &proxy, &TableProxyModel::Refilter);
    QAbstractItemModelTester t1(&contacts, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QAbstractItemModelTester t2(&numbers, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QAbstractItemModelTester t3(&proxy, QAbstractItemModelTester::FailureReportingMode::Fatal);

    Fill(store, kPeople);
    EXPECT_EQ(contacts.rowCount(), 5);
    // 2 + 2 + 1 + 1 + 2 = 8 number rows from kPeople.
    EXPECT_EQ(numbers.rowCount(), 8);
    store.contacts.SetPhonebookFilter(true, 0);
    EXPECT_EQ(proxy.rowCount(), 2);
    // Row 3 is the first SIM contact, so under the SIM filter its new name is proxy row 0.
    Contact c = store.contacts.At(3);
    c.name = "Анатолий";
    store.contacts.Update(3, c);
    EXPECT_EQ(proxy.index(0, ContactTableModel::kColName).data().toString(), "Анатолий");
    // After the insert at 0, the old rows 0 to 4 sit at 1 to 5. Removing row 4 drops the renamed
    // original, which leaves five contacts with the copy at row 0.
    store.contacts.Insert(0, c);
    store.contacts.Remove(4);
    store.numbers.Remove(0);
    store.contacts.SetPhonebookFilter(false, 0);
    EXPECT_EQ(proxy.rowCount(), 5);
    // A bulk reload while frozen; the testers check that the reset the models report on Unfreeze
    // stays consistent.
    store.contacts.Freeze();
    store.ClearTables();
    Fill(store, kPeople);
    store.contacts.Unfreeze();
    EXPECT_EQ(proxy.rowCount(), 5);
    store.contacts.Close();
    EXPECT_EQ(contacts.rowCount(), 0);
}

TEST_F(PhonebookViewTest, GridShowsContactsWithMemoryIconsAndColumnsByGeneration) {
    Fill(store, kPeople);
    TPhoneBook& v = MakeView();
    ASSERT_EQ(v.Proxy()->rowCount(), 5);
    EXPECT_EQ(GridText(0, ContactTableModel::kColName), "Иван");
    EXPECT_EQ(GridText(0, ContactTableModel::kColMobile), "+79031112233");
    EXPECT_EQ(GridText(0, ContactTableModel::kColHome), "84951112233");
    EXPECT_EQ(GridText(1, ContactTableModel::kColEMail), "anna@example.ru");
    // Proxy row 3 is "анатолий", SIM cell 1.
    EXPECT_EQ(GridText(3, ContactTableModel::kColIndex), "1");
    // Phone memory and SIM have different pictures.
    const QIcon phone = v.Proxy()->index(0, 0).data(Qt::DecorationRole).value<QIcon>();
    const QIcon sim = v.Proxy()->index(3, 0).data(Qt::DecorationRole).value<QIcon>();
    ASSERT_FALSE(phone.isNull());
    ASSERT_FALSE(sim.isNull());
    // The two decorations are compared as 16-pixel images, because distinct QIcon objects could
    // still draw the same picture.
    EXPECT_NE(phone.pixmap(16).toImage(), sim.pixmap(16).toImage());
    EXPECT_EQ(v.Proxy()->headerData(ContactTableModel::kColName, Qt::Horizontal).toString(), "Имя");

    // Columns that only generation-2 phones have: hidden for generation 1 and shown again for 2,
    // while e-mail stays shown for both.
    const int extra[] = {ContactTableModel::kColFax, ContactTableModel::kColOther, ContactTableModel::kColWWW};
    v.SetGeneration(1);
    for (int column : extra) EXPECT_TRUE(v.Grid()->isColumnHidden(column)) << column;
    EXPECT_FALSE(v.Grid()->isColumnHidden(ContactTableModel::kColEMail));
    v.SetGeneration(2);
    for (int column : extra) EXPECT_FALSE(v.Grid()->isColumnHidden(column)) << column;

    // A bulk load ends on its first contact: the grid shows it as current.
    store.contacts.Freeze();
    // SetCurrent during the freeze must still reach the grid once Unfreeze runs.
    store.ClearTables();
    Fill(store, kPeople);
    store.contacts.SetCurrent(1);
    store.contacts.Unfreeze();
    EXPECT_EQ(v.CurrentTableRow(), 1);

    // The memory filter of the group bar reaches the grid.
    store.contacts.SetPhonebookFilter(true, 0);
    // Only the two SIM contacts, in store order.
    EXPECT_EQ(Names(), (QStringList{"анатолий", "Мама"}));
    // Status panes carry the pop-up's shortcuts.
    const auto panes = v.findChild<QStatusBar*>("StatusBar1")->findChildren<QLabel*>();
    // Three panes whose texts come from the pop-up menu's shortcuts.
    ASSERT_EQ(panes.size(), 3);
    EXPECT_TRUE(panes[0]->text().endsWith(" - добавить"));
    EXPECT_TRUE(panes[2]->text().contains("Del"));
}

TEST_F(PhonebookViewTest, NameSearchMovesToFirstShownContactStartingWithTextIgnoringCase) {
    Fill(store, kPeople);
    TPhoneBook& v = MakeView();
    auto* field = v.findChild<QLineEdit*>("edSearchName");
    ASSERT_TRUE(field);
    struct Case {
        bool simOnly;
        const char* typed;
        const char* expected;
    } cases[] = {
        {false, "ан", "Анна"},    // prefix, case ignored; Иван contains it but does not start with it
        {false, "БОР", "Борис"},
        {true, "ан", "анатолий"}, // only what the memory filter shows
        {false, "мам", "Мама"},
    };
    // Each case starts from the first contact with the field emptied, so a match cannot be left
    // over from the case before it.
    for (const Case& c : cases) {
        store.contacts.SetPhonebookFilter(c.simOnly, 0);
        store.contacts.SetCurrent(store.contacts.First());
        field->clear();
        field->setText(QString::fromUtf8(c.typed));  // typing: every change searches
        EXPECT_EQ(CurrentName(), QString::fromUtf8(c.expected)) << c.typed;
        // The grid's current index must follow the store's current row, mapped through the proxy.
        EXPECT_EQ(v.Grid()->currentIndex().row(), v.Proxy()->ProxyRow(store.contacts.Current()));
    }
    // Nothing matches: the current contact stays (with the field empty, nothing is filtered).
    field->clear();
    store.contacts.SetPhonebookFilter(false, 0);
    // "Ива" moves to Иван; "Щ" matches nothing, so Иван stays current.
    v.SearchName("Ива");
    v.SearchName("Щ");
    EXPECT_EQ(CurrentName(), "Иван");
}

// Typing into the search fields filters the list (name prefix, number by the search mode, both
// fields together); emptying them shows everything again.
TEST_F(PhonebookViewTest, SearchFieldsFilterTheListAsYouType) {
    // Worked cases: "ан" as a name prefix keeps Анна and анатолий, not Иван. "123" in contains
    // mode (2) matches +7123, 89161234567 and +79161234501. Adding the name "А" drops Мама.
    // "+7916" in starts-with mode (1) matches only Мама.
    Fill(store, kPeople);
    TPhoneBook& v = MakeView();
    auto* name = v.findChild<QLineEdit*>("edSearchName");
    auto* number = v.findChild<QLineEdit*>("edSearchNumber");
    name->setText("ан");
    EXPECT_EQ(Names(), (QStringList{"Анна", "анатолий"}));
    // Filtering also moves the current contact to the first row left.
    EXPECT_EQ(CurrentName(), "Анна");
    name->clear();
    v.SetSearchMode(2);
    number->setText("123");
    EXPECT_EQ(Names(), (QStringList{"Анна", "анатолий", "Мама"}));
    name->setText("А");
    EXPECT_EQ(Names(), (QStringList{"Анна", "анатолий"}));
    v.SetSearchMode(1);
    name->clear();
    number->setText("+7916");
    EXPECT_EQ(Names(), (QStringList{"Мама"}));
    number->clear();
    EXPECT_EQ(Names().size(), 5);
}

// 8-bit handsets keep names through the code page and the translation table: the name search
// looks for what such a phone would hold, and shows it.
TEST_F(PhonebookViewTest, NameSearchOnAn8BitHandsetSearchesWhatThePhoneWouldKeep) {
    Fill(store, kPeople);
    translation::TransTable table;
    table.entries.push_back({0x41, 0xC0, translation::kToPhoneOnly});  // "А" goes out as a Latin "A"
    session.transTable = &table;
    TPhoneBook& v = MakeView();
    auto* searched = v.findChild<QLabel*>("pnlSearchedText");
    struct Case {
        int model;
        const char* typed;
        const char* shown;
    } cases[] = {
        {0, "Ан", "Aн"},  // row 0: 8-bit text (a Latin A)
        {3, "Ан", "Ан"},  // row 3: UTF-8, no translation
        {0, "Ан中", "Aн?"},  // no code-page byte for 中
    };
    // The model changes between calls on the same view, so the encoding is chosen at each search;
    // pnlSearchedText shows the text after conversion.
    for (const Case& c : cases) {
        session.handsetModel = c.model;
        v.SearchName(QString::fromUtf8(c.typed));
        EXPECT_EQ(searched->text(), QString::fromUtf8(c.shown)) << c.model << " " << c.typed;
    }
}

TEST_F(PhonebookViewTest, NumberSearchFollowsTheSearchMode) {
    Fill(store, kPeople);
    TPhoneBook& v = MakeView();
    // The numbers filter is switched on first to check that a number search switches it off (see
    // the FilterOn check after the loop).
    store.numbers.SetNumbersFilter(true, 3);
    struct Case {
        int mode;
        const char* typed;
        const char* expected;  // "" when the current contact must not move
    } cases[] = {
        {2, "123", "Анна"},         // contains: +7123
        {1, "123", ""},             // starts with: nothing
        {1, "+7916", "Мама"},       // in another memory, numbers filter switched off
        {2, "example", "Анна"},     // texts too
        {1, "8495", "Иван"},
    };
    for (const Case& c : cases) {
        v.SetSearchMode(c.mode);
        // Reset to Борис before each case, so a case with no match is visible as an unchanged
        // current contact.
        store.contacts.SetCurrent(2);  // Борис
        v.SearchNumber(QString::fromUtf8(c.typed));
        // For "8495" in starts-with mode Иван, Борис and Мама all match; Иван is the first in row
        // order.
        EXPECT_EQ(CurrentName(), *c.expected ? QString::fromUtf8(c.expected) : QString("Борис")) << c.typed;
    }
    EXPECT_FALSE(store.numbers.FilterOn());
    EXPECT_EQ(searchOptions, 1);
    // Searches on closed tables do nothing.
    store.numbers.Close();
    store.contacts.SetCurrent(2);
    v.SearchNumber("+7");
    v.SearchName("Ан");
    EXPECT_EQ(CurrentName(), "Борис");
}

TEST_F(PhonebookViewTest, SearchModePanelStoresChoiceAndFoldsAfterTwoSeconds) {
    // Set before construction, so the label shows the contains text from the start.
    searchOptions = 2;
    TPhoneBook& v = MakeView();
    auto* label = v.findChild<QLabel*>("lblSearchMode");
    EXPECT_EQ(label->text(), "содержит строку...");
    v.show();
    // The mode button is clicked only after btnSearch, and the panel is expected to be visible
    // only then.
    v.findChild<QToolButton*>("btnSearch")->click();
    auto* panel = v.findChild<QWidget*>("pnlSearchMode");
    v.findChild<QToolButton*>("btnSearchMode")->click();
    EXPECT_TRUE(panel->isVisible());
    auto* timer = v.findChild<QTimer*>("tmSearchMode");
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 2000);
    v.findChild<QWidget*>("rbStartsWith")->setFocus();
    // Choosing "starts with" stores option 1, folds the panel at once and changes the label.
    QTest::mouseClick(v.findChild<QWidget*>("rbStartsWith"), Qt::LeftButton);
    EXPECT_EQ(searchOptions, 1);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(label->text(), "начинается с...");
    v.findChild<QToolButton*>("btnSearchMode")->click();
    EXPECT_TRUE(panel->isVisible());
    // Left alone, the panel folds by the 2-second timer; the wait allows up to 5 seconds.
    EXPECT_TRUE(QTest::qWaitFor([panel] { return !panel->isVisible(); }, 5000));
}

// Clicking the name header cycles 0 (load order), 1 (descending) and 2 (ascending, ignoring case,
// so "анатолий" comes before "Анна"), then back to 0. Clicks on other headers leave the state as
// it is.
TEST_F(PhonebookViewTest, NameHeaderCyclesSortStates) {
    Fill(store, kPeople);
    TPhoneBook& v = MakeView();
    const QStringList loading = Names();
    QHeaderView* header = v.Grid()->horizontalHeader();
    emit header->sectionClicked(ContactTableModel::kColName);
    EXPECT_EQ(v.GetSortState(), 1);
    EXPECT_EQ(Names(), (QStringList{"Мама", "Иван", "Борис", "Анна", "анатолий"}));
    emit header->sectionClicked(ContactTableModel::kColName);
    EXPECT_EQ(Names(), (QStringList{"анатолий", "Анна", "Борис", "Иван", "Мама"}));
    emit header->sectionClicked(ContactTableModel::kColMobile);  // other columns do not sort
    EXPECT_EQ(v.GetSortState(), 2);
    emit header->sectionClicked(ContactTableModel::kColName);
    EXPECT_EQ(v.GetSortState(), 0);
    EXPECT_EQ(Names(), loading);
    // A contact added while sorted lands in its place.
    v.SetSortState(2);
    Fill(store, {{1, 9, "Вера", {{0, "1"}}}});
    EXPECT_EQ(Names().indexOf("Вера"), 3);
}

// The saved layout: 64 hex digits, widths applied only strictly between 10 and 300.
TEST_F(PhonebookViewTest, GridLayoutIsRestoredOnlyFromAValidRecord) {
    // Builds a layout record with each width stored as two bytes, low byte first, at offset 2 ×
    // column; unlisted columns stay zero. The record is then hex-encoded as the view stores it.
    auto record = [](std::initializer_list<int> widths) {
        media::GridLayoutRecord r{};
        int column = 0;
        for (int w : widths) {
            r[2 * column] = static_cast<std::uint8_t>(w & 0xFF);
            r[2 * column + 1] = static_cast<std::uint8_t>(w >> 8);
            ++column;
        }
        return media::EncodeGridLayout(r);
    };
    TPhoneBook& v = MakeView();
    const int before = v.Grid()->columnWidth(ContactTableModel::kColName);
    const int memory = v.Grid()->columnWidth(ContactTableModel::kColMemory);

    base::IniFile ini;
    // Widths by column, from the memory column on: the memory column's 200 is ignored (fixed
    // width); 11, 299 and 120 lie inside the range and are applied; 10 and 300 sit on its bounds
    // and are refused.
    ini.WriteString("PhoneBook", "GridData", record({200, 11, 299, 10, 300, 120, 0, 0, 0, 0}));
    ini.WriteInteger("PhoneBook", "SortState", 2);
    v.RestoreLayout(ini);
    EXPECT_EQ(v.Grid()->columnWidth(ContactTableModel::kColMemory), memory);  // fixed width
    EXPECT_EQ(v.Grid()->columnWidth(ContactTableModel::kColIndex), 11);
    EXPECT_EQ(v.Grid()->columnWidth(ContactTableModel::kColName), 299);
    EXPECT_NE(v.Grid()->columnWidth(ContactTableModel::kColMobile), 10);
    EXPECT_NE(v.Grid()->columnWidth(ContactTableModel::kColHome), 300);
    EXPECT_EQ(v.Grid()->columnWidth(ContactTableModel::kColWork), 120);
    EXPECT_EQ(v.GetSortState(), 2);

    // What the view writes, it reads back.
    base::IniFile saved;
    // StoreLayout must produce a record that decodes and that a new view restores to the same
    // widths.
    v.StoreLayout(saved);
    const std::string text = saved.ReadString("PhoneBook", "GridData", "");
    EXPECT_EQ(text.size(), 64u);
    EXPECT_TRUE(media::DecodeGridLayout(text).has_value());
    EXPECT_EQ(saved.ReadInteger("PhoneBook", "SortState", -1), 2);
    TPhoneBook other(context);
    other.RestoreLayout(saved);
    EXPECT_EQ(other.Grid()->columnWidth(ContactTableModel::kColName), 299);
    // A column hidden for a generation-1 phone keeps its width in the saved layout.
    other.Grid()->setColumnWidth(ContactTableModel::kColFax, 77);
    other.SetGeneration(1);
    base::IniFile hidden;
    other.StoreLayout(hidden);
    TPhoneBook third(context);
    third.RestoreLayout(hidden);
    third.SetGeneration(2);
    EXPECT_EQ(third.Grid()->columnWidth(ContactTableModel::kColFax), 77);

    // A damaged or short record and an unknown sort state change nothing.
    TPhoneBook fresh(context);
    base::IniFile damaged;
    std::string bad = record({200, 50, 250});
    // Changing the first hex digit gives a record that must be refused: the name column keeps its
    // default width. The unknown sort state 3 leaves the state at 0.
    bad[0] = bad[0] == '0' ? '1' : '0';
    damaged.WriteString("PhoneBook", "GridData", bad);
    damaged.WriteInteger("PhoneBook", "SortState", 3);
    fresh.RestoreLayout(damaged);
    EXPECT_EQ(fresh.Grid()->columnWidth(ContactTableModel::kColName), before);
    EXPECT_EQ(fresh.GetSortState(), 0);
    // One digit short (63 hex digits) is refused as well.
    damaged.WriteString("PhoneBook", "GridData", record({200, 50, 250}).substr(1));
    fresh.RestoreLayout(damaged);
    EXPECT_EQ(fresh.Grid()->columnWidth(ContactTableModel::kColName), before);
}

// Ids 1 to 5 are the Fill order, so SelectedIds reports contact ids, not rows.
TEST_F(PhonebookViewTest, SelectAllMarksEveryShownRowAndKeepsTheCurrentOne) {
    Fill(store, kPeople);
    TPhoneBook& v = MakeView();
    store.contacts.SetCurrent(2);
    v.SelectAll();
    EXPECT_EQ(v.SelectedIds(), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(v.CurrentTableRow(), 2);
    // Under a memory filter only the shown rows.
    v.Grid()->clearSelection();
    store.contacts.SetPhonebookFilter(true, 0);
    v.SelectAll();
    // Under the SIM filter only ids 4 and 5 can be selected.
    EXPECT_EQ(v.SelectedIds(), (std::vector<int>{4, 5}));
    // Nothing marked: the current contact.
    v.Grid()->clearSelection();
    store.contacts.SetCurrent(4);
    // With nothing selected, SelectedIds falls back to the current contact: row 4 has id 5.
    EXPECT_EQ(v.SelectedIds(), (std::vector<int>{5}));
    // One row: nothing to do.
    store.ClearTables();
    Fill(store, {kPeople[0]});
    v.Grid()->clearSelection();
    v.SelectAll();
    // With a single contact, SelectAll selects nothing.
    EXPECT_TRUE(v.Grid()->selectionModel()->selectedRows().empty());
}

TEST_F(PhonebookViewTest, PopupOffersCopyAndMoveOnlyAwayFromTheContactsMemory) {
    Fill(store, kPeople);
    TPhoneBook& v = MakeView();
    auto enabled = [&](const char* name) { return v.findChild<QAction*>(name)->isEnabled(); };
    store.contacts.SetCurrent(0);  // phone memory
    // Enabled states are worked out when the menu is about to show, so the signal is emitted by
    // hand after each change.
    emit v.PopupMenu()->aboutToShow();
    EXPECT_TRUE(enabled("miPopupCopyToSIM"));
    EXPECT_TRUE(enabled("miPopupMoveToSIM"));
    EXPECT_FALSE(enabled("miPopupCopyToPhone"));
    EXPECT_FALSE(enabled("miPopupSendMessage"));  // nothing sends messages yet
    int sent = 0;
    v.SetSendMessage([&sent] { ++sent; });
    emit v.PopupMenu()->aboutToShow();
    ASSERT_TRUE(enabled("miPopupSendMessage"));
    v.findChild<QAction*>("miPopupSendMessage")->trigger();
    EXPECT_EQ(sent, 1);
    store.contacts.SetCurrent(4);  // SIM
    emit v.PopupMenu()->aboutToShow();
    EXPECT_TRUE(enabled("miPopupMoveToPhone"));
    EXPECT_FALSE(enabled("miPopupMoveToSIM"));
    // For a phonebook loaded from a file, moving to the phone and the whole copy-to submenu are
    // disabled.
    store.phonebookFromFile = true;
    emit v.PopupMenu()->aboutToShow();
    EXPECT_FALSE(enabled("miPopupMoveToPhone"));
    EXPECT_FALSE(v.PopupMenu()->findChild<QMenu*>("mnuPopupCopyTo")->menuAction()->isEnabled());
}

TEST_F(PhonebookViewTest, CommandsRefuseWithoutPhoneOrFile) {
    Fill(store, kPeople);
    TPhoneBook& v = MakeView();
    store.contacts.SetCurrent(0);
    // No link is open, so each of the four commands shows the not-connected text once and the
    // store keeps all five contacts.
    v.SelectAll();
    v.AddCommand();
    v.EditCommand();
    v.DeleteCommand();
    v.CopyMoveCommand(0, false);
    ASSERT_EQ(prompter.shown.size(), 4u);
    for (const auto& m : prompter.shown) EXPECT_EQ(m.text, base::TextNotConnected(texts));
    EXPECT_EQ(store.contacts.Count(), 5);
}

// With a language loaded every caption comes from it, once, when the window is made.
TEST(PhonebookLanguageTest, WindowsTakeTheLanguagesTexts) {
    test::FakeTexts lang;
    link::ExchangeLog log("", "test");
    link::Link link(log);
    base::ScriptedPrompter prompter;
    phone::Session session(link, prompter, lang);
    base::NullProgress progress;
    PhonebookStore store;
    PhonebookContext context(store, session, progress);
    TPhoneBook view(context);
    EXPECT_EQ(view.findChild<QLabel*>("lblTitle")->text(), "R32");
    EXPECT_EQ(view.Proxy()->headerData(ContactTableModel::kColName, Qt::Horizontal).toString(), "R78");
    EXPECT_EQ(view.Proxy()->headerData(ContactTableModel::kColOther, Qt::Horizontal).toString(), "R272");
    EXPECT_EQ(view.Proxy()->headerData(ContactTableModel::kColWWW, Qt::Horizontal).toString(), "WWW");
    EXPECT_EQ(view.findChild<QToolButton*>("btnSearch")->text(), "R294");
    EXPECT_EQ(view.findChild<QLabel*>("pnlSearchedText")->toolTip(), "R325");
    const auto panes = view.findChild<QStatusBar*>("StatusBar1")->findChildren<QLabel*>();
    ASSERT_EQ(panes.size(), 3);
    EXPECT_TRUE(panes[1]->text().endsWith(" - R307"));
    TPhoneSelectTree* tree = view.Picker();
    EXPECT_EQ(tree->windowTitle(), "R138");
    EXPECT_EQ(tree->findChild<QPushButton*>("btnSelect")->text(), "R139");
    EXPECT_EQ(tree->findChild<QCheckBox*>("cbAutoExpand")->text(), "R317");
}

// Deleting in a phonebook file: the question comes before the progress window, and "No" shows
// none.
TEST_F(PhonebookViewTest, DeleteAsksBeforeShowingProgress) {
    // Records each question in the shared event list before returning the scripted answer, so the
    // order of questions and progress calls can be compared.
    struct Recorder final : base::Prompter {
        std::vector<std::string>* events = nullptr;
        base::Answer answer = base::Answer::Yes;
        base::Answer Show(const base::Message&) override {
            events->push_back("question");
            return answer;
        }
        void ShowException(const std::string&) override {}
    };
    std::vector<std::string> events;
    Recorder recorder;
    recorder.events = &events;
    phone::Session fileSession(link, recorder, texts);
    PhonebookContext fileContext(store, fileSession, progress);
    // The progress callback adds "show" and "hide" to the same list as the questions.
    fileContext.showProgress = [&events](bool show) { events.push_back(show ? "show" : "hide"); };
    store.phonebookFromFile = true;
    Fill(store, kPeople);
    TPhoneBook v(fileContext);
    v.Grid()->selectRow(0);
    v.Grid()->selectRow(1);
    recorder.answer = base::Answer::No;
    v.DeleteCommand();
    // On "No" only the question is recorded, with no progress window, and nothing is deleted.
    EXPECT_EQ(events, (std::vector<std::string>{"question"}));
    EXPECT_EQ(store.contacts.Count(), 5);
    events.clear();
    recorder.answer = base::Answer::Yes;
    v.SelectAll();
    // Everything except proxy row 4 (Мама) is selected. Deleting the four removes their numbers
    // too, leaving Мама's two.
    v.Grid()->selectionModel()->select(v.Proxy()->index(4, 0),
                                       QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    v.DeleteCommand();
    EXPECT_EQ(events, (std::vector<std::string>{"question", "show", "hide"}));
    ASSERT_EQ(store.contacts.Count(), 1);
    EXPECT_EQ(store.contacts.At(0).name, "Мама");
    EXPECT_EQ(store.numbers.Count(), 2);
}

// Deleting several contacts first leaves today's copy of the whole phonebook beside the
// settings file; one contact does not.
TEST_F(PhonebookViewTest, DeletingSeveralContactsLeavesACopyBesideTheSettings) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The copy is written next to this settings file, in the temporary folder.
    base::IniFile ini(QDir(dir.path()).filePath("handsetdesk.ini").toStdString());
    context.settingsFile = &ini;
    store.phonebookFromFile = true;
    Fill(store, kPeople);
    TPhoneBook& v = MakeView();
    const QString copy = QDir(dir.path()).filePath(phonebook::SafetyCopyName(QDate::currentDate()));
    v.Grid()->selectRow(0);
    // Deleting a single contact writes no copy.
    v.DeleteCommand();
    EXPECT_FALSE(QFile::exists(copy));
    v.SelectAll();
    // The second delete removes the four remaining contacts, and the copy, named for today's date,
    // holds them as they were.
    v.DeleteCommand();
    ASSERT_TRUE(QFile::exists(copy));
    EXPECT_EQ(store.contacts.Count(), 0);
    PhonebookStore restored;
    // LoadPhonebookFile returns 0 when the copy loads.
    ASSERT_EQ(phonebook::LoadPhonebookFile(restored, session, copy, progress), 0);
    EXPECT_EQ(restored.contacts.Count(), 4);  // as it was before the second delete
}

// ---- Picker tree and number dialog ------------------------------------------------------

TEST_F(PhonebookViewTest, PickerTreeListsBothMemoriesWhateverTheViewShows) {
    Fill(store, kPeople);
    TPhoneBook& v = MakeView();
    store.contacts.SetPhonebookFilter(true, 0);
    TPhoneSelectTree* tree = v.Picker();
    // The tree is built from the store, not from the proxy, so the view's SIM filter neither hides
    // anything here nor is cleared.
    tree->RebuildPickerTree();
    QTreeWidget* t = tree->Tree();
    ASSERT_EQ(t->topLevelItemCount(), 5);
    // Sorted by text whatever the letter case, numbers under their contact.
    EXPECT_EQ(t->topLevelItem(0)->text(0), "анатолий");
    EXPECT_EQ(t->topLevelItem(1)->text(0), "Анна");
    EXPECT_EQ(t->topLevelItem(4)->text(0), "Мама");
    // Анна has two numbers as children.
    EXPECT_EQ(t->topLevelItem(1)->childCount(), 2);
    EXPECT_FALSE(t->topLevelItem(0)->icon(0).isNull());
    EXPECT_TRUE(store.contacts.FilterOn());
    EXPECT_EQ(v.Proxy()->rowCount(), 2);

    tree->SetNamesOnly(true);
    tree->RebuildPickerTree();
    EXPECT_EQ(t->topLevelItem(0)->childCount(), 0);
}

TEST_F(PhonebookViewTest, PickerSelectsOnlyNumbersUnlessNamesOnly) {
    Fill(store, kPeople);
    TPhoneBook& v = MakeView();
    TPhoneSelectTree* tree = v.Picker();
    auto* select = tree->findChild<QPushButton*>("btnSelect");
    tree->RebuildPickerTree();
    QTreeWidget* t = tree->Tree();
    t->setCurrentItem(t->topLevelItem(0));
    EXPECT_FALSE(select->isEnabled());
    // Select is enabled only on a number row unless names-only mode is on.
    t->setCurrentItem(t->topLevelItem(0)->child(0));
    EXPECT_TRUE(select->isEnabled());
    tree->SetNamesOnly(true);
    tree->RebuildPickerTree();
    EXPECT_FALSE(select->isEnabled());  // nothing selected after a rebuild
    t->setCurrentItem(t->topLevelItem(0));
    EXPECT_TRUE(select->isEnabled());

    // An empty phonebook offers nothing.
    store.ClearTables();
    tree->RebuildPickerTree();
    EXPECT_EQ(t->topLevelItemCount(), 0);
    EXPECT_FALSE(select->isEnabled());
}

TEST_F(PhonebookViewTest, PickerPreselectsTheNumberOrItsPrefixReplacement) {
    Fill(store, kPeople);
    TPhoneBook& v = MakeView();
    TPhoneSelectTree* tree = v.Picker();
    tree->RebuildPickerTree();
    // The leading and trailing spaces are trimmed before lookup, and the matching number row
    // becomes current under its contact.
    tree->Preselect("  84951112233 ");
    ASSERT_TRUE(tree->Tree()->currentItem());
    EXPECT_EQ(tree->Tree()->currentItem()->parent()->text(0), "Иван");
    // +7 becomes 8 (the lookup's replacement).
    tree->Preselect("+74957654321");
    ASSERT_TRUE(tree->Tree()->currentItem());
    EXPECT_EQ(tree->Tree()->currentItem()->text(0), "84957654321");
    // The tree shows the stored "8…" number, while PickedText still returns the text that was
    // given.
    EXPECT_EQ(tree->PickedText(), "+74957654321");
}

TEST_F(PhonebookViewTest, PickerIncrementalSearchSelectsAndExpands) {
    Fill(store, kPeople);
    TPhoneBook& v = MakeView();
    TPhoneSelectTree* tree = v.Picker();
    tree->RebuildPickerTree();
    tree->findChild<QCheckBox*>("cbAutoExpand")->setChecked(true);
    // "МА" matches Мама ignoring case. With auto-expand on, the matched contact is expanded, and
    // the panel echoes the typed text.
    tree->findChild<QLineEdit*>("edSearch")->setText("МА");
    ASSERT_TRUE(tree->Tree()->currentItem());
    EXPECT_EQ(tree->Tree()->currentItem()->text(0), "Мама");
    EXPECT_TRUE(tree->Tree()->currentItem()->isExpanded());
    EXPECT_EQ(tree->findChild<QLabel*>("pnlSearchedText")->text(), "МА");
}

// PickName leaves the tree in names-only mode; the next PickNumber lists numbers again, and the
// auto-expand choice goes back into the setting when the tree closes.
TEST_F(PhonebookViewTest, PickNameThenPickNumber) {
    Fill(store, kPeople);
    TPhoneBook& v = MakeView();
    TPhoneSelectTree* tree = v.Picker();
    // PickName runs a modal loop, so the timer fires inside it and picks top-level row 4, which is
    // Мама in the sorted tree.
    QTimer::singleShot(0, [tree] {
        QTreeWidget* t = tree->Tree();
        t->setCurrentItem(t->topLevelItem(4));  // Мама
        tree->findChild<QCheckBox*>("cbAutoExpand")->setChecked(true);
        tree->findChild<QPushButton*>("btnSelect")->click();
    });
    EXPECT_EQ(tree->PickName().value_or("-"), "Мама");
    // Closing the tree wrote the checkbox state back into the context's auto-expand field.
    EXPECT_TRUE(autoExpand);

    QTimer::singleShot(0, [tree] {
        QTreeWidget* t = tree->Tree();
        EXPECT_GT(t->topLevelItem(0)->childCount(), 0);
        EXPECT_TRUE(tree->findChild<QCheckBox*>("cbAutoExpand")->isChecked());
        // Top-level row 1 is Анна, and child 1 is her second number, the e-mail address; a
        // double-click picks it just as the Select button does.
        emit t->itemDoubleClicked(t->topLevelItem(1)->child(1), 0);
    });
    EXPECT_EQ(tree->PickNumber("").value_or("-"), "anna@example.ru");

    QTimer::singleShot(0, [tree] { tree->findChild<QPushButton*>("btnClose")->click(); });
    // Closing without a choice gives an empty optional.
    EXPECT_FALSE(tree->PickNumber("").has_value());
}

TEST_F(PhonebookViewTest, AskNumberTakesTheFieldOrThePickedNumber) {
    Fill(store, kPeople);
    TPhoneBook& v = MakeView();
    TPhoneSelectTree* tree = v.Picker();
    QString number = "+7916";
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<TNumberSelectDlg*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->findChild<QLabel*>("lblPrompt")->text(), "Кому");
        // The field's button opens the picker on the field's text.
        QTimer::singleShot(0, [] {
            auto* picker = qobject_cast<TPhoneSelectTree*>(QApplication::activeModalWidget());
            ASSERT_TRUE(picker);
            QTreeWidget* t = picker->Tree();
            t->setCurrentItem(t->topLevelItem(4)->child(0));
            picker->findChild<QPushButton*>("btnSelect")->click();
        });
        dialog->findChild<QToolButton*>("btnPick")->click();
        EXPECT_EQ(dialog->findChild<QLineEdit*>("edNumber")->text(), "+79161234501");
        dialog->findChild<QPushButton*>("btnOk")->click();
    });
    // On OK, AskNumber returns true and writes the field's text into number.
    EXPECT_TRUE(AskNumber(*tree, texts, nullptr, "EMS", "Кому", number));
    EXPECT_EQ(number, "+79161234501");

    QTimer::singleShot(0, [] {
        auto* dialog = QApplication::activeModalWidget();
        ASSERT_TRUE(dialog);
        dialog->findChild<QLineEdit*>("edNumber")->setText("123");
        dialog->findChild<QPushButton*>("btnCancel")->click();
    });
    // On Cancel it returns false, and number keeps its previous value even though the field was
    // edited.
    EXPECT_FALSE(AskNumber(*tree, texts, nullptr, "EMS", "Кому", number));
    EXPECT_EQ(number, "+79161234501");
}

}  // namespace
}  // namespace hd::phonebook::ui
