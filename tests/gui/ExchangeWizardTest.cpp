// The export and import wizards as the user drives them: pages, the rules of Next and the
// buttons, the conversion grid and its commands, the lists, the writers and the settings.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>
#include <nlohmann/json.hpp>

#include "support/MemoryAddressBook.h"
#include "exchange/ui/TExportDlg.h"
#include "exchange/ui/TImportDlg.h"
#include "exchange/ui/TruncatedNameDelegate.h"
#include "phone/IdentifyCommands.h"
#include "phonebook/PhonebookFile.h"
#include "phonebook/PhonebookLoading.h"
#include "support/ClientSession.h"
#include "support/SimProcess.h"

namespace hd::exchange::ui {
namespace {

// Turns a UTF-8 literal into a QString.
QString U(const char* s) {
    return QString::fromUtf8(s);
}

// Same lookup as in the other tests; the default QWidget type is enough for enabled and hidden
// checks.
template <typename T = QWidget>
T* Find(QWidget* dialog, const char* name) {
    T* w = dialog->findChild<T*>(QLatin1String(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// QTest::mouseClick sends a real press and release, so a disabled button ignores it and the page
// stays. The refusal checks rely on this.
void Click(QWidget* dialog, const char* name) {
    QTest::mouseClick(Find<QPushButton>(dialog, name), Qt::LeftButton);
}

// Sets up an INI file in the temporary folder and three contacts. Иванов has two numbers in memory
// 1, one Анна is in memory 1 and another Анна is in memory 0. The context points at both the store
// and the INI file.
class ExportWizard : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ini.SetPath(dir.filePath("handsetdesk.ini").toStdString());
        // The name differs from the "Иванов Пётр" expected after conversion: Latin look-alike
        // letters stand among the Cyrillic ones.
        Add(1, U("Ивaнoв Пётр"), {{0, "+79161112233"}, {1, "84951112233"}});
        Add(1, U("Анна"), {{0, "111"}});
        Add(0, U("Анна"), {{2, "222"}});
        context.store = &store;
        context.settingsFile = &ini;
    }
    // Gives the contact a fresh id from the store and then appends one number row per (kind,
    // number) pair, each with address type 129.
    void Add(int memory, const QString& name, const std::vector<std::pair<int, QString>>& numbers) {
        phonebook::Contact c;
        c.id = store.TakeContactId();
        c.name = name;
        c.mediaType = memory;
        store.contacts.Append(c);
        for (const auto& [kind, num] : numbers) store.numbers.Append({c.id, num, kind, c.id, memory, 129});
    }
    bool Enabled(QWidget* dialog, const char* name) { return Find<QPushButton>(dialog, name)->isEnabled(); }

    QTemporaryDir dir;
    base::IniFile ini;
    test::ClientSession client;
    base::NullProgress progress;
    phonebook::PhonebookStore store;
    // client and progress are declared above, so they are built before the context takes their
    // references.
    ExchangeContext context{client.session, progress};
};

TEST_F(ExportWizard, VCardFilesThroughEveryPage) {
    // 0 is the address book. This test gives none, so the wizard falls back to its own format.
    ini.WriteInteger("Export", "LastDest", 0);  // the address book, which this desktop lacks
    TExportDlg dialog(context);
    EXPECT_FALSE(Find(&dialog, "rbOutlook")->isEnabled());
    EXPECT_TRUE(Find<QRadioButton>(&dialog, "rbInternal")->isChecked());
    EXPECT_FALSE(Enabled(&dialog, "btnBack"));
    EXPECT_FALSE(Enabled(&dialog, "btnExport"));
    Find<QRadioButton>(&dialog, "rbVCard")->setChecked(true);
    Click(&dialog, "btnNext");
    ASSERT_EQ(dialog.CurrentPage(), TExportDlg::kPageSource);
    // No schedule table: only the phonebook can be chosen.
    EXPECT_FALSE(Find(&dialog, "rbSchedule")->isEnabled());
    EXPECT_TRUE(Find<QRadioButton>(&dialog, "rbPhonebook")->isChecked());
    Click(&dialog, "btnNext");
    ASSERT_EQ(dialog.CurrentPage(), TExportDlg::kPageOptions);
    // Capitalising alone changes nothing.
    Find<QCheckBox>(&dialog, "cbCapitalise")->setChecked(true);
    // Capitalising alone leaves the name as it was.
    Click(&dialog, "btnNext");
    ASSERT_EQ(dialog.CurrentPage(), TExportDlg::kPageConvert);
    auto* grid = Find<QTableWidget>(&dialog, "DBGridPro1");
    // One row for each of the three contacts; column 2 holds the name.
    ASSERT_EQ(grid->rowCount(), 3);
    EXPECT_EQ(grid->item(0, 2)->text(), U("Ивaнoв Пётр"));
    // Back, convert on: the conversion runs again.
    Click(&dialog, "btnBack");
    Find<QCheckBox>(&dialog, "cbCapitalise")->setChecked(false);
    Find<QCheckBox>(&dialog, "cbConvert")->setChecked(true);
    Click(&dialog, "btnNext");
    // Coming back with convert on runs the conversion again on every row.
    EXPECT_EQ(grid->item(0, 2)->text(), U("Иванов Пётр"));
    // The grid's commands and a typed name.
    grid->setCurrentCell(0, 2);
    Find<QAction>(grid, "actRevertRecord")->trigger();
    EXPECT_EQ(grid->item(0, 2)->text(), U("Ивaнoв Пётр"));
    Find<QAction>(grid, "actConvertRecord")->trigger();
    EXPECT_EQ(grid->item(0, 2)->text(), U("Иванов Пётр"));
    // A name typed into the grid is what the record list and the file name use.
    grid->item(2, 2)->setText(U("Анна SIM"));
    Click(&dialog, "btnNext");
    ASSERT_EQ(dialog.CurrentPage(), TExportDlg::kPageRecords);
    auto* available = Find<QListWidget>(&dialog, "lbAvailable");
    auto* chosen = Find<QListWidget>(&dialog, "lbExport");
    ASSERT_EQ(available->count(), 3);
    EXPECT_EQ(available->item(2)->text(), U("Анна SIM"));
    // Add moves only the selected entry; Add All then moves the other two.
    available->item(1)->setSelected(true);
    Click(&dialog, "btnAdd");
    EXPECT_EQ(chosen->count(), 1);
    Click(&dialog, "btnAddAll");
    EXPECT_EQ(chosen->count(), 3);
    EXPECT_EQ(available->count(), 0);
    // Back and forth keeps the lists (only the texts are refreshed).
    Click(&dialog, "btnBack");
    Click(&dialog, "btnNext");
    EXPECT_EQ(chosen->count(), 3);
    Click(&dialog, "btnNext");
    ASSERT_EQ(dialog.CurrentPage(), TExportDlg::kPageFile);
    // The file page is the last page: Next is off and Export is on.
    EXPECT_FALSE(Enabled(&dialog, "btnNext"));
    EXPECT_TRUE(Enabled(&dialog, "btnExport"));
    Find<QLineEdit>(&dialog, "edFolder")->setText(dir.path());
    Click(&dialog, "btnExport");
    // Exactly one message, the language table's text 216.
    ASSERT_EQ(client.prompter.shown.size(), 1u);
    EXPECT_EQ(client.prompter.shown[0].text, client.texts.Text(216));
    QStringList files = QDir(dir.path()).entryList({"*.vcf"}, QDir::Files, QDir::Name);
    // One file per record, named after the converted or typed name with spaces turned into '-'.
    EXPECT_EQ(files, (QStringList{U("Анна-SIM.vcf"), U("Анна.vcf"), U("Иванов-Пётр.vcf")}));
    QFile card(dir.filePath(U("Иванов-Пётр.vcf")));
    ASSERT_TRUE(card.open(QIODevice::ReadOnly));
    // Kind 0 is written as TEL;CELL and kind 1 as TEL;WORK.
    EXPECT_EQ(card.readAll(), QByteArray("BEGIN:VCARD\r\nVERSION:2.1\r\nFN;CHARSET=UTF-8:") +
                                  U("Иванов Пётр").toUtf8() +
                                  "\r\nTEL;CELL:+79161112233\r\nTEL;WORK:84951112233\r\nEND:VCARD\r\n");
    // Closing writes the settings, which are read back from disk.
    Click(&dialog, "btnClose");
    base::IniFile saved(ini.Path());
    ASSERT_TRUE(saved.Load());
    // The vCard choice is stored as 2, and the options as 1 with convert on and capitalise off.
    EXPECT_EQ(saved.ReadInteger("Export", "LastDest", -1), 2);
    EXPECT_EQ(saved.ReadInteger("Export", "LastOptions", -1), 1);
    EXPECT_EQ(saved.ReadString("Export", "LastDirName", ""), dir.path().toStdString());
}

TEST_F(ExportWizard, OwnFormatSkipsTheConversionAndAsksBeforeReplacing) {
    TExportDlg dialog(context);
    Find<QRadioButton>(&dialog, "rbInternal")->setChecked(true);
    Find<QCheckBox>(&dialog, "cbConvert")->setChecked(true);
    // Two Next clicks reach the records: the own format skips the options and convert pages and
    // unchecks convert.
    Click(&dialog, "btnNext");
    Click(&dialog, "btnNext");
    ASSERT_EQ(dialog.CurrentPage(), TExportDlg::kPageRecords);
    EXPECT_FALSE(Find<QCheckBox>(&dialog, "cbConvert")->isChecked());
    // The name is exported without conversion.
    EXPECT_EQ(Find<QListWidget>(&dialog, "lbAvailable")->item(0)->text(), U("Ивaнoв Пётр"));
    Click(&dialog, "btnAddAll");
    Click(&dialog, "btnNext");
    const QString name = dir.filePath("book");
    // Removes any earlier file so that the first export does not ask.
    QFile::remove(name + ".qtx");
    Find<QLineEdit>(&dialog, "edFileName")->setText(name);
    // ".qtx" is added to the typed name.
    Click(&dialog, "btnExport");
    QFile file(name + ".qtx");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    phonebook::QtxFile parsed;
    ASSERT_EQ(phonebook::ParseQtx(file.readAll(), parsed), 0);
    // One record per number: two for Иванов and one for each Анна, with the memory-0 Анна last.
    ASSERT_EQ(parsed.records.size(), 4u);
    EXPECT_EQ(parsed.records[0].name, U("Ивaнoв Пётр"));
    EXPECT_EQ(parsed.records[3].memory, 0);
    // A second export asks before replacing the file; No keeps it.
    client.prompter.shown.clear();
    // The same export again must ask, with text 337; the default prompter answers No.
    Click(&dialog, "btnExport");
    ASSERT_EQ(client.prompter.shown.size(), 1u);
    EXPECT_EQ(client.prompter.shown[0].text, client.texts.Text(337));
}

// The single vCard 3.0 file gets its ".vcf" before the question, so an existing file is asked
// about, and No leaves it as it was.
TEST_F(ExportWizard, SingleFileAsksBeforeReplacingTheFileWithItsExtension) {
    TExportDlg dialog(context);
    Find<QRadioButton>(&dialog, "rbModern")->setChecked(true);
    while (dialog.CurrentPage() != TExportDlg::kPageRecords) Click(&dialog, "btnNext");
    Click(&dialog, "btnAddAll");
    Click(&dialog, "btnNext");
    ASSERT_EQ(dialog.CurrentPage(), TExportDlg::kPageFile);
    const QString name = dir.filePath("cards");
    // A file already exists under the name that the export will reach once ".vcf" is added.
    QFile old(name + ".vcf");
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("keep me");
    old.close();
    Find<QLineEdit>(&dialog, "edFileName")->setText(name);
    Click(&dialog, "btnExport");
    ASSERT_FALSE(client.prompter.shown.empty());
    EXPECT_EQ(client.prompter.shown[0].text, client.texts.Text(337));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    // The prompter answered No, so the old content remains.
    EXPECT_EQ(old.readAll(), QByteArray("keep me"));
}

// A schedule or phonebook read from the phone in part is said to be so on the record page and
// asked about before the export: No writes nothing, Yes writes what was read and names the gap.
TEST_F(ExportWizard, APartialSourceIsSaidAndAskedAboutBeforeTheExport) {
    ScheduleItem item;
    item.date = QDate(2026, 12, 20);
    item.time = QTime(10, 30);
    item.body = U("Позвонить");
    context.schedule = {item};
    context.scheduleOpen = true;
    // Marks the schedule as read only in part.
    context.scheduleComplete = false;
    // This prompter answers Yes; yesSession shares the client's link and texts.
    base::ScriptedPrompter yes(true);
    phone::Session yesSession{client.link, yes, client.texts};
    // Runs twice, first answering No and then Yes.
    for (const bool answerYes : {false, true}) {
        // Each run builds a context whose session carries the prompter giving that answer, over
        // the same store and schedule.
        ExchangeContext run{answerYes ? yesSession : client.session, progress};
        run.store = &store;
        run.schedule = context.schedule;
        run.scheduleOpen = true;
        run.scheduleComplete = false;
        TExportDlg dialog(run);
        Find<QRadioButton>(&dialog, "rbModern")->setChecked(true);
        Click(&dialog, "btnNext");
        Find<QRadioButton>(&dialog, "rbSchedule")->setChecked(true);
        while (dialog.CurrentPage() != TExportDlg::kPageRecords) Click(&dialog, "btnNext");
        // The record page states that the source was read in part.
        EXPECT_TRUE(Find<QLabel>(&dialog, "lblRecords")->text().contains(U("прочитано не полностью")));
        Click(&dialog, "btnAddAll");
        Click(&dialog, "btnNext");
        const QString name = dir.filePath("plan.ics");
        Find<QLineEdit>(&dialog, "edFileName")->setText(name);
        // The prompter of this run is the one that sees the question.
        base::ScriptedPrompter& asked = answerYes ? yes : client.prompter;
        asked.shown.clear();
        Click(&dialog, "btnExport");
        ASSERT_FALSE(asked.shown.empty());
        EXPECT_EQ(asked.shown[0].buttons, base::Buttons::YesNo);
        EXPECT_NE(asked.shown[0].text.find("не полностью"), std::string::npos) << asked.shown[0].text;
        // The file exists only after Yes.
        EXPECT_EQ(QFile::exists(name), answerYes);
        if (answerYes) {
            ASSERT_EQ(asked.shown.size(), 2u);
            // rfind(..., 0) == 0 checks that the second message starts with text 216; it must also
            // name the missing notes.
            EXPECT_EQ(asked.shown[1].text.rfind(client.texts.Text(216), 0), 0u);
            EXPECT_NE(asked.shown[1].text.find("не все заметки"), std::string::npos) << asked.shown[1].text;
        }
    }
    // A complete phonebook beside it exports without the question.
    TExportDlg dialog(context);
    Find<QRadioButton>(&dialog, "rbModern")->setChecked(true);
    while (dialog.CurrentPage() != TExportDlg::kPageRecords) Click(&dialog, "btnNext");
    EXPECT_FALSE(Find<QLabel>(&dialog, "lblRecords")->text().contains(U("не полностью")));
}

TEST_F(ExportWizard, AddressBookEndsAtTheRecordPage) {
    // With an address book in the context the rbOutlook choice is enabled.
    MemoryAddressBook book;
    context.addressBook = &book;
    TExportDlg dialog(context);
    Find<QRadioButton>(&dialog, "rbOutlook")->setChecked(true);
    Click(&dialog, "btnNext");
    Click(&dialog, "btnNext");
    Click(&dialog, "btnNext");
    Click(&dialog, "btnNext");
    // For the address book the record page is the last page.
    ASSERT_EQ(dialog.CurrentPage(), TExportDlg::kPageRecords);
    EXPECT_FALSE(Enabled(&dialog, "btnNext"));
    EXPECT_TRUE(Enabled(&dialog, "btnExport"));
    Click(&dialog, "btnAddAll");
    Click(&dialog, "btnExport");
    ASSERT_EQ(book.Contacts().Count(), 2);  // the two Анна are one address-book contact
    // The memory-1 Анна's kind 0 became the mobile number, and the memory-0 Анна's kind 2 became
    // the home number.
    EXPECT_EQ(book.Contacts().ItemsList()[1]->properties.value("MobileTelephoneNumber"), "111");
    EXPECT_EQ(book.Contacts().ItemsList()[1]->properties.value("HomeTelephoneNumber"), "222");
}

TEST(TruncatedName, KeptPartCountsUtf8Bytes) {
    // Limits count UTF-8 bytes: each Cyrillic letter takes 2, so 10 bytes keep 5 letters. The 9
    // ASCII letters fit whole, and a limit of 0 keeps the whole name.
    EXPECT_EQ(TruncatedNameDelegate::KeptLength(U("Александр Петров"), 10), 5);
    EXPECT_EQ(TruncatedNameDelegate::KeptLength(U("Alexander"), 10), 9);
    EXPECT_EQ(TruncatedNameDelegate::KeptLength(U("Alexander"), 0), 9);
}

// Start writes the simulator's data (a SIM of 10 cells with one contact) and launches the given
// model. It opens the link with sleeps made instant, identifies the handset and loads the
// phonebook into the store, which the context then uses.
class ImportWizard : public ::testing::Test {
  protected:
    void Start(const char* model) {
        ASSERT_TRUE(dir.isValid());
        nlohmann::json sm = {
            {"size", 10},
            {"kindField", true},
            {"cells", {{{"index", 1}, {"name", "Мама"}, {"number", "111"}, {"type", 129}, {"kind", 0}}}}};
        const std::string data = dir.filePath("phone.json").toStdString();
        std::ofstream(data) << nlohmann::json{{"phonebook",
                                               {{"SM", sm}, {"ME", {{"cells", nlohmann::json::array()}}}}}}
                                   .dump();
        sim = std::make_unique<test::SimProcess>(std::vector<std::string>{"--model", model, "--data", data});
        ASSERT_TRUE(sim->Started());
        // Waits become no-ops so that the link does not slow the test.
        client.link.SetSleep([](int) {});
        ASSERT_EQ(client.link.OpenLink(sim->Path(), 115200), 0);
        ASSERT_EQ(phone::IdentifyHandset(client.session), 0);
        // The store is marked connected before the phonebook is loaded.
        store.connected = true;
        ASSERT_EQ(phonebook::LoadPhonebookFromPhone(store, client.session, progress), 0);
        context.store = &store;
    }
    void TearDown() override { client.link.CloseLink(); }

    QTemporaryDir dir;
    std::unique_ptr<test::SimProcess> sim;
    test::ClientSession client;
    base::NullProgress progress;
    phonebook::PhonebookStore store;
    ExchangeContext context{client.session, progress};
};

TEST_F(ImportWizard, PhonebookFileIntoTheSim) {
    Start("SGH-C100");
    phonebook::QtxFile file;
    file.records = {
        {1, 1, "111", 129, "Мама", 0, 0}, {2, 1, "333", 129, "Мама", 2, 0}, {3, 2, "444", 129, "Петя", 0, 1}};
    const QString good = dir.filePath("in.qtx");
    const QString bad = dir.filePath("bad.qtx");
    QFile out(good);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(phonebook::SerializeQtx(file));
    out.close();
    QFile junk(bad);
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // The junk file is written to be refused by the import.
    junk.write("XXXX and more");
    junk.close();

    TImportDlg dialog(context);
    // The context has no address book, so rbOutlook is off.
    EXPECT_FALSE(Find(&dialog, "rbOutlook")->isEnabled());
    Click(&dialog, "btnNext");
    ASSERT_EQ(dialog.CurrentPage(), TImportDlg::kPageKind);
    // No organizer writer: schedule items cannot be imported yet.
    EXPECT_FALSE(Find(&dialog, "rbSchedule")->isEnabled());
    Click(&dialog, "btnNext");
    ASSERT_EQ(dialog.CurrentPage(), TImportDlg::kPageOptionsInt);
    // The own format shows the native option and hides capitalising.
    EXPECT_FALSE(Find(&dialog, "rbNative")->isHidden());
    EXPECT_TRUE(Find(&dialog, "cbUpCase")->isHidden());
    Find<QRadioButton>(&dialog, "rbSim")->setChecked(true);
    Click(&dialog, "btnNext");
    ASSERT_EQ(dialog.CurrentPage(), TImportDlg::kPageFile);
    Find<QLineEdit>(&dialog, "edFileName")->setText(bad);
    // Next refuses the bad file and keeps the file page, with text 237.
    Click(&dialog, "btnNext");
    EXPECT_EQ(dialog.CurrentPage(), TImportDlg::kPageFile);
    ASSERT_EQ(client.prompter.shown.size(), 1u);
    EXPECT_EQ(client.prompter.shown[0].text, client.texts.Text(237));
    client.prompter.shown.clear();
    Find<QLineEdit>(&dialog, "edFileName")->setText(good);
    Click(&dialog, "btnNext");
    ASSERT_EQ(dialog.CurrentPage(), TImportDlg::kPageRecords);
    auto* read = Find<QListWidget>(&dialog, "lbImport");
    // The three records show as two entries.
    ASSERT_EQ(read->count(), 2);
    // The list of everything read stands under its own title, the phonebook's list on the right.
    dialog.show();
    auto* readTitle = Find<QLabel>(&dialog, "lblRead");
    auto* phoneTitle = Find<QLabel>(&dialog, "lblPhone");
    EXPECT_EQ(readTitle->text(), U("Импортируемые записи"));
    EXPECT_EQ(phoneTitle->text(), QString::fromStdString(client.texts.Text(32)));
    // Both the read list and its title lie to the left of the phone's list.
    EXPECT_LT(readTitle->mapTo(&dialog, QPoint(0, 0)).x(), phoneTitle->mapTo(&dialog, QPoint(0, 0)).x());
    EXPECT_LT(read->mapTo(&dialog, QPoint(0, 0)).x(),
              Find<QListWidget>(&dialog, "lbPhone")->mapTo(&dialog, QPoint(0, 0)).x());
    Click(&dialog, "btnAddAll");
    Click(&dialog, "btnNext");
    ASSERT_EQ(dialog.CurrentPage(), TImportDlg::kPageOptions2);
    // Generation 1 from a file: update is offered, "as new" is not.
    EXPECT_FALSE(Find(&dialog, "rbMode2")->isHidden());
    EXPECT_TRUE(Find(&dialog, "rbMode2")->isEnabled());
    EXPECT_TRUE(Find(&dialog, "rbMode3")->isHidden());
    EXPECT_TRUE(Find<QPushButton>(&dialog, "btnImport")->isEnabled());
    Click(&dialog, "btnImport");
    ASSERT_EQ(client.prompter.shown.size(), 1u);
    // Text 269 reports the import; the report counts 2 written and 1 skipped.
    EXPECT_EQ(client.prompter.shown[0].text, client.texts.Text(269));
    EXPECT_EQ(dialog.Report().written, 2);
    EXPECT_EQ(dialog.Report().skipped, 1);
    // The summary page follows the import.
    EXPECT_EQ(dialog.CurrentPage(), TImportDlg::kPageSummary);
    EXPECT_TRUE(Find<QLabel>(&dialog, "lblSummary")->text().contains(QStringLiteral("Записано номеров: 2")));
    const int mama = store.contacts.FindByName(0, U("Мама"));
    ASSERT_GE(mama, 0);
    // Мама now has two numbers, and Петя is on the SIM too.
    EXPECT_EQ(store.numbers.RowsOf(store.contacts.At(mama).id).size(), 2u);
    EXPECT_GE(store.contacts.FindByName(0, U("Петя")), 0);
}

TEST_F(ImportWizard, GenerationTwoOffersAddAsNew) {
    Start("SGH-E700");
    // Giving the context a schedule writer is what enables rbSchedule below.
    context.writeSchedule = [](const std::vector<ScheduleItem>&, int, ScheduleImportReport&) {
        return base::rc::kOk;
    };
    const QString path = dir.filePath("cards.vcf");
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // A single minimal vCard 3.0 contact.
    out.write("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:A\r\nTEL:1\r\nEND:VCARD\r\n");
    out.close();
    TImportDlg dialog(context);
    Find<QRadioButton>(&dialog, "rbVCard")->setChecked(true);
    Click(&dialog, "btnNext");
    // Files of other programs bring contacts (vCard) or schedule items (iCalendar).
    EXPECT_TRUE(Find(&dialog, "rbSchedule")->isEnabled());
    EXPECT_TRUE(Find<QRadioButton>(&dialog, "rbPhonebook")->isChecked());
    Click(&dialog, "btnNext");
    // A file from another program hides the native option.
    EXPECT_TRUE(Find(&dialog, "rbNative")->isHidden());
    Click(&dialog, "btnNext");
    Find<QLineEdit>(&dialog, "edFileName")->setText(path);
    Click(&dialog, "btnNext");
    ASSERT_EQ(dialog.CurrentPage(), TImportDlg::kPageRecords);
    Click(&dialog, "btnAddAll");
    Click(&dialog, "btnNext");
    // With the SGH-E700, rbMode2 is hidden and rbMode3 is shown, the reverse of the SGH-C100 run.
    EXPECT_TRUE(Find(&dialog, "rbMode2")->isHidden());
    EXPECT_FALSE(Find(&dialog, "rbMode3")->isHidden());
}

// An iCalendar file through the wizard: its items reach the organizer's writer, and what the
// organizer has no place for is named on the summary page.
TEST_F(ImportWizard, ICalendarFileIntoTheOrganizer) {
    Start("SGH-E700");
    std::vector<ScheduleItem> written;
    // The stub records the items it is given, expects mode 1 and reports all of them as added.
    context.writeSchedule = [&](const std::vector<ScheduleItem>& items, int mode,
                                ScheduleImportReport& report) {
        EXPECT_EQ(mode, 1);
        written = items;
        report.added = static_cast<int>(items.size());
        return base::rc::kOk;
    };
    const QString path = dir.filePath("plan.ics");
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // Two events: a timed one with a LOCATION, and a yearly all-day one.
    out.write(
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nDTSTART:20261220T100000\r\nSUMMARY:Позвонить\r\n"
        "LOCATION:Офис\r\nEND:VEVENT\r\nBEGIN:VEVENT\r\nDTSTART;VALUE=DATE:19800517\r\nRRULE:FREQ=YEARLY\r\n"
        "SUMMARY:ДР\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
    out.close();
    TImportDlg dialog(context);
    Find<QRadioButton>(&dialog, "rbVCard")->setChecked(true);
    Click(&dialog, "btnNext");
    Find<QRadioButton>(&dialog, "rbSchedule")->setChecked(true);
    Click(&dialog, "btnNext");
    Click(&dialog, "btnNext");
    Find<QLineEdit>(&dialog, "edFileName")->setText(path);
    Click(&dialog, "btnNext");
    ASSERT_EQ(dialog.CurrentPage(), TImportDlg::kPageRecords);
    EXPECT_EQ(Find<QListWidget>(&dialog, "lbImport")->count(), 2);
    Click(&dialog, "btnAddAll");
    Click(&dialog, "btnNext");
    Click(&dialog, "btnImport");
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[0].body, U("Позвонить"));
    // The yearly all-day event becomes a birthday.
    EXPECT_EQ(written[1].type, kScheduleBirthday);
    ASSERT_EQ(dialog.CurrentPage(), TImportDlg::kPageSummary);
    auto* dropped = Find<QListWidget>(&dialog, "lbDropped");
    // LOCATION is the one property listed as dropped.
    ASSERT_EQ(dropped->count(), 1);
    EXPECT_TRUE(dropped->item(0)->text().contains(QStringLiteral("LOCATION")));
}

}  // namespace
}  // namespace hd::exchange::ui
