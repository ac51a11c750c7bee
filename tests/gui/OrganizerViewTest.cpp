/*
 * Tests the organizer's Qt views: the schedule editor, the call-history and schedule table models,
 * the call-history window's column layout and CSV export, and both views hosted in the main window
 * over a simulated handset. The early tests build an OrganizerContext on a ClientSession and
 * in-memory tables, often with a pinned today callback, and read widget state through findChild by
 * object name. The host fixture writes the phone's data to JSON and starts SimProcess with it plus
 * any fault switches a subclass adds. It then writes a connecting INI, builds the window and the
 * hosts, and destroys them in reverse order. Renaming any widget's object name breaks these
 * lookups.
 */
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QTimer>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>

#include "app/CallHistoryHost.h"
#include "app/ExchangeHost.h"
#include "app/PhonebookHost.h"
#include "app/ReportHost.h"
#include "app/ScheduleHost.h"
#include "app/TGroupBar.h"
#include "app/THandsetDeskForm.h"
#include "base/IniFile.h"
#include "exchange/ui/TExportDlg.h"
#include "gui/TestWindow.h"
#include "organizer/CallHistory.h"
#include "organizer/ui/CallHistoryTableModel.h"
#include "organizer/ui/OrganizerImages.h"
#include "organizer/ui/ScheduleTableModel.h"
#include "organizer/ui/TCallHistory.h"
#include "organizer/ui/TScheduleEditor.h"
#include "organizer/ui/TScheduleFrm.h"
#include "phone/IdentifyCommands.h"
#include "base/qt/TableProxyModel.h"
#include "report/ReportDocument.h"
#include "support/ClientSession.h"
#include "support/FakeTexts.h"
#include "support/SimProcess.h"
#include "text/GridLayout.h"

namespace hd::test {
namespace {

using organizer::EditorMode;
using organizer::ui::CallHistoryTableModel;
using organizer::ui::TScheduleEditor;

// QIcon has no value equality, so icons are compared by their 16x16 rendered images; two icons
// count as equal when they render the same pixels at that size.
QImage ImageOf(const QIcon& icon) {
    return icon.pixmap(16, 16).toImage();
}

// --- The schedule editor on a model row, without a phone ----------------------------------------

struct EditorCase {
    // Printed by PrintTo as the case's name in gtest output.
    const char* label;
    // Copied into session.handsetModel by SetUp; it is the only input that differs between the
    // cases.
    int row;
    bool kindChooser;  // enabled in create mode
    // True when a note offers its own time field (edTime) and hides the alarm time (edAlarm);
    // false for the reverse.
    bool noteShowsTime;
};
// gtest finds this overload by argument-dependent lookup, so a failing case is reported by its
// label instead of a byte dump.
void PrintTo(const EditorCase& c, std::ostream* os) {
    *os << c.label;
}

// Members are constructed in declaration order, so ctx can bind client.session and progress, which
// are declared above it; moving ctx above them would bind it to objects not yet constructed.
class ScheduleEditorFields : public ::testing::TestWithParam<EditorCase> {
  protected:
    // SetUp runs after the members are built but before the test body, so the editor created in
    // the test already sees the handset model.
    void SetUp() override { client.session.handsetModel = GetParam().row; }
    ClientSession client;
    base::NullProgress progress;
    organizer::ui::OrganizerContext ctx{client.session, progress};
    organizer::ScheduleTable table;
};

TEST_P(ScheduleEditorFields, FollowKindAndVariant) {
    // Pinning today makes the default date of a new note predictable: the editor fills edDate from
    // this callback.
    ctx.today = [] { return QDate(2026, 12, 13); };
    TScheduleEditor editor(ctx, table, EditorMode::Create);
    auto* kind = editor.findChild<QComboBox*>("cbScheduleType");
    auto* time = editor.findChild<QTimeEdit*>("edTime");
    auto* memo = editor.findChild<QPlainTextEdit*>("edMemo");
    auto* date = editor.findChild<QDateEdit*>("edDate");
    auto* save = editor.findChild<QPushButton*>("btnOk");
    auto* header = editor.findChild<QLabel*>("lblHeader");
    // Guards the later dereferences, so a renamed widget fails here instead of crashing the run.
    ASSERT_TRUE(kind && time && memo && date && save && header);
    EXPECT_EQ(editor.windowTitle(), "Создание");
    EXPECT_EQ(kind->isEnabled(), GetParam().kindChooser);
    EXPECT_EQ(header->text(), "Заметка");
    // Each kind keeps one time: a newer organizer's note its own (the alarm rings then), the
    // older organizer's note the alarm's; only that one is offered.
    auto* alarm = editor.findChild<QTimeEdit*>("edAlarm");
    // isHidden is used because the editor is never shown; isVisible would be false for every child
    // of an unshown window.
    EXPECT_EQ(!time->isHidden(), GetParam().noteShowsTime);
    EXPECT_EQ(!alarm->isHidden(), !GetParam().noteShowsTime);
    EXPECT_TRUE(editor.findChild<QRadioButton*>("rbAlarmOff")->isChecked());

    // A birthday never has a time; its alarm has one.
    kind->setCurrentIndex(1);
    // setCurrentIndex works on the chooser even where it is disabled, so the birthday layout is
    // checked for every handset; the header and time fields follow the combo's change at once.
    EXPECT_EQ(header->text(), "День Рождения");
    EXPECT_TRUE(time->isHidden());
    EXPECT_FALSE(alarm->isHidden());
    // Switching back restores the note's layout, so the visibility rule follows the current kind,
    // not the first one shown.
    kind->setCurrentIndex(0);
    EXPECT_EQ(!time->isHidden(), GetParam().noteShowsTime);

    // Save needs a date and a text.
    EXPECT_EQ(date->date(), QDate(2026, 12, 13));
    // The date is filled from today but the memo is empty, so Save starts disabled.
    EXPECT_FALSE(save->isEnabled());
    memo->setPlainText("Текст");
    EXPECT_TRUE(save->isEnabled());
    // Clearing the date disables Save even while the memo has text; btnDateToday brings back
    // today's date and with it Save.
    editor.findChild<QPushButton*>("btnDateClear")->click();
    EXPECT_FALSE(save->isEnabled());
    editor.findChild<QPushButton*>("btnDateToday")->click();
    EXPECT_TRUE(save->isEnabled());
    // "Установить" offers a calendar; a day clicked there is the date.
    editor.findChild<QPushButton*>("btnDateSet")->click();
    // The calendar is looked up only after the click; it opens on the date already in edDate.
    auto* calendar = editor.findChild<QCalendarWidget*>("calDateSet");
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(calendar->selectedDate(), QDate(2026, 12, 13));
    // Emitting the signal runs the same slot a mouse click on the day would.
    emit calendar->clicked(QDate(2027, 1, 7));
    EXPECT_EQ(date->date(), QDate(2027, 1, 7));
    // 300 characters are cut to organizer::kBodyLimit; the check counts QString units, and each of
    // these letters is one unit.
    memo->setPlainText(QString(300, QChar(0x0416)));
    EXPECT_EQ(memo->toPlainText().size(), organizer::kBodyLimit);
    EXPECT_EQ(editor.findChild<QLabel*>("lblCounter")->text(), "255");
    // Clearing the memo disables Save again although the date is still set.
    memo->clear();
    EXPECT_FALSE(save->isEnabled());
}

// Each case's row value becomes the handset model; the older handsets lock the kind chooser in
// create mode and show the alarm time instead of the note's time.
INSTANTIATE_TEST_SUITE_P(Models, ScheduleEditorFields,
                         ::testing::Values(EditorCase{"newer organizer", 4, true, true},
                                           EditorCase{"older organizer, call-log variant 1", 8, false, false},
                                           // The organizer decides, not the call log: this one keeps
                                           // notes only.
                                           EditorCase{"older organizer, call-log variant 4", 22, false,
                                                      false}));

// Edit and Copy differ here only in the window title: both load the row through FillFromRow and
// lock the kind chooser.
TEST(ScheduleEditorModes, EditAndCopyStartFromTheRowWithTheChooserLocked) {
    ClientSession client;
    client.session.handsetModel = 4;
    base::NullProgress progress;
    organizer::ui::OrganizerContext ctx{client.session, progress};
    organizer::ScheduleTable table;
    organizer::ScheduleRow row;
    row.index = 3;
    row.type = 2;
    row.schedDate = QDate(1980, 6, 17);
    row.alarm = true;
    row.alarmTime = QTime(8, 0);
    row.body = "Олег";
    table.Append(row);
    for (const EditorMode mode : {EditorMode::Edit, EditorMode::Copy}) {
        TScheduleEditor editor(ctx, table, mode);
        // FillFromRow takes a position in table; 0 is the only row appended above.
        editor.FillFromRow(0);
        EXPECT_EQ(editor.windowTitle(), mode == EditorMode::Edit ? "Редактирование заметки" : "Копирование");
        EXPECT_FALSE(editor.findChild<QComboBox*>("cbScheduleType")->isEnabled());
        EXPECT_EQ(editor.Kind(), 2);
        EXPECT_EQ(editor.findChild<QDateEdit*>("edDate")->date(), QDate(1980, 6, 17));
        EXPECT_EQ(editor.findChild<QTimeEdit*>("edAlarm")->time(), QTime(8, 0));
        // row.alarm set to true selects rbAlarmOn, and the alarm time fills edAlarm.
        EXPECT_TRUE(editor.findChild<QRadioButton*>("rbAlarmOn")->isChecked());
        EXPECT_EQ(editor.findChild<QPlainTextEdit*>("edMemo")->toPlainText(), "Олег");
        // The row already has a date and a body, so Save is enabled without any edit.
        EXPECT_TRUE(editor.findChild<QPushButton*>("btnOk")->isEnabled());
    }
}

// --- Table models --------------------------------------------------------------------------------

TEST(OrganizerModels, CallListsShowTheirNameAndPictureAndTheModelsPassTheTester) {
    // The model names call lists and services through this text source; only the ids listed here
    // resolve, and any other id gives an empty name.
    FakeTexts texts;
    texts.texts = {{73, "Missed"}, {74, "Received"}, {75, "Dialled"}, {70, "Call"}};
    organizer::CallHistoryTable calls;
    CallHistoryTableModel model(calls, texts);
    // The tester is attached before any row exists, so every Append, Remove and Close below is
    // checked through the model's change signals; Fatal mode aborts on the first broken rule.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    for (int list = 1; list <= 4; ++list) {
        organizer::CallRow row;
        row.index = 1;
        row.realCallType = list;
        // Rows 0 to 3 get lists 1 to 4; list 4 also gets service code 4 and the others code 1,
        // which makes row 0's service read "Call" and row 3's empty.
        row.callService = organizer::CallServiceText(list == 4 ? 4 : 1, texts);
        calls.Append(row);
    }
    // List 4 has no name, but row 3 is still expected to carry CallListImage(4) as its picture.
    const char* names[] = {"Missed", "Received", "Dialled", ""};
    for (int r = 0; r < 4; ++r) {
        const QModelIndex type = model.index(r, CallHistoryTableModel::kColType);
        EXPECT_EQ(model.data(type).toString(), names[r]);
        // Row r holds list r + 1, so its decoration must equal CallListImage(r + 1).
        EXPECT_EQ(ImageOf(model.data(type, Qt::DecorationRole).value<QIcon>()),
                  ImageOf(organizer::ui::CallListImage(r + 1)));
    }
    EXPECT_EQ(model.data(model.index(0, CallHistoryTableModel::kColService)).toString(), "Call");
    EXPECT_EQ(model.data(model.index(3, CallHistoryTableModel::kColService)).toString(), "");
    // The three pictures differ from each other.
    EXPECT_NE(ImageOf(organizer::ui::CallListImage(1)), ImageOf(organizer::ui::CallListImage(2)));
    EXPECT_NE(ImageOf(organizer::ui::CallListImage(2)), ImageOf(organizer::ui::CallListImage(3)));
    // Removal and closing are included so the tester also checks the model's remove and reset
    // notifications.
    calls.Remove(1);
    calls.Close();

    base::BuiltInTexts builtIn;
    organizer::ScheduleTable schedule;
    organizer::ui::ScheduleTableModel scheduleModel(schedule, builtIn);
    QAbstractItemModelTester scheduleTester(&scheduleModel,
                                            QAbstractItemModelTester::FailureReportingMode::Fatal);
    organizer::ScheduleRow note;
    // alarmTime is set while alarm is false, so the time column stays empty; the time shows only
    // once alarm becomes true.
    note.alarmTime = QTime(7, 30);
    schedule.Append(note);
    EXPECT_EQ(
        scheduleModel.data(scheduleModel.index(0, organizer::ui::ScheduleTableModel::kColTime)).toString(),
        "");
    note.alarm = true;
    // Update replaces row 0 in place, and the model must refresh the cell without a reset.
    schedule.Update(0, note);
    EXPECT_EQ(
        scheduleModel.data(scheduleModel.index(0, organizer::ui::ScheduleTableModel::kColTime)).toString(),
        "07:30");
    EXPECT_EQ(
        scheduleModel.headerData(organizer::ui::ScheduleTableModel::kColBody, Qt::Horizontal).toString(),
        "Текст");
}

// Each saved width is checked on its own: 500 and 9 fall back to the designed width of their
// column, while 120 and 299 are applied.
TEST(CallHistoryLayout, SavedWidthsOutOfRangeKeepTheDesignedWidth) {
    QTemporaryDir dir;
    ClientSession client;
    base::NullProgress progress;
    organizer::ui::OrganizerContext ctx{client.session, progress};
    organizer::CallHistoryTable calls;
    media::GridLayoutRecord record{};
    const int widths[6] = {500, 120, 9, 200, 150, 299};
    for (int c = 0; c < 6; ++c) {
        // A width is stored low byte first at offset 2c: 299 = 0x012B gives record[10] = 0x2B and
        // record[11] = 0x01.
        record[2 * c] = static_cast<std::uint8_t>(widths[c] & 0xFF);
        record[2 * c + 1] = static_cast<std::uint8_t>(widths[c] >> 8);
    }
    base::IniFile ini(dir.filePath("t.ini").toStdString());
    ini.WriteString("CallHistory", "GridData", media::EncodeGridLayout(record));
    // A second view that never restores a layout supplies the designed widths, so the test does
    // not hard-code them.
    organizer::ui::TCallHistory designed(ctx, calls);
    organizer::ui::TCallHistory view(ctx, calls);
    view.RestoreLayout(ini);
    EXPECT_EQ(view.Grid()->columnWidth(0), designed.Grid()->columnWidth(0));
    EXPECT_EQ(view.Grid()->columnWidth(1), 120);
    EXPECT_EQ(view.Grid()->columnWidth(2), designed.Grid()->columnWidth(2));
    EXPECT_EQ(view.Grid()->columnWidth(5), 299);
    base::IniFile out(dir.filePath("u.ini").toStdString());
    view.StoreLayout(out);
    // StoreLayout writes the widths in the same record form: byte 2 is the low byte of column 1,
    // 120, whose high byte is 0.
    const auto stored = media::DecodeGridLayout(out.ReadString("CallHistory", "GridData", ""));
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ((*stored)[2], 120);
}

// Newer handsets date calls without a year: the window shows the year the call must have had
// (none after today), orders by it, and exports the calls as the grid shows them (list filter,
// order) to CSV. A list read in part is asked about before the export.
TEST(CallHistoryWindow, DatesShowTheirYearAndTheListExportsAsShown) {
    QTemporaryDir dir;
    ClientSession client;
    base::NullProgress progress;
    organizer::ui::OrganizerContext ctx{client.session, progress};
    // Today is 2 January 2027: "31.12" would lie after today in 2027, so it gets 2026, while
    // "02.01" is not after today and keeps 2027.
    ctx.today = [] { return QDate(2027, 1, 2); };
    const QString path = dir.filePath("calls.csv");
    // Replaces the file dialog; it checks the requested suffix and returns a path in the temporary
    // directory.
    ctx.chooseExportFile = [&path](const QString& suffix) {
        EXPECT_EQ(suffix, "csv");
        return path;
    };
    organizer::CallHistoryTable calls;
    organizer::CallRow call;
    call.realCallType = 1;
    call.position = 1;
    call.num = "+79161234501";
    // The call date carries day, month and time but no year.
    call.callDate = "31.12 23:50";
    calls.Append(call);
    call.realCallType = 3;
    call.num = "112";
    call.callDate = "02.01 08:00";
    calls.Append(call);
    organizer::ui::TCallHistory view(ctx, calls);
    QTableView* grid = view.Grid();
    auto cell = [grid](int row, int column) { return grid->model()->index(row, column).data().toString(); };
    EXPECT_EQ(cell(0, CallHistoryTableModel::kColDate), "31.12.2026 23:50");
    EXPECT_EQ(cell(1, CallHistoryTableModel::kColDate), "02.01.2027 08:00");
    // Sorting uses the inferred year: ordered by the day-month text, "31.12" would come before
    // "02.01" in descending order, yet the 2027 call to 112 comes first.
    grid->horizontalHeader()->setSortIndicator(CallHistoryTableModel::kColDate, Qt::DescendingOrder);
    EXPECT_EQ(cell(0, CallHistoryTableModel::kColNum), "112");

    // Reads the file as UTF-8 and splits it on CRLF without empty lines; a missing file gives an
    // empty list, which the size checks then catch.
    auto exported = [&path] {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) return QStringList();
        return QString::fromUtf8(file.readAll()).split("\r\n", Qt::SkipEmptyParts);
    };
    view.findChild<QAction*>("miExportCsv")->trigger();
    QStringList lines = exported();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[1].startsWith("3,")) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].contains(",2027-01-02 08:00,")) << lines[1].toStdString();
    // The number with a plus is written quoted with a leading apostrophe and is followed by an
    // empty field before the date.
    EXPECT_TRUE(lines[2].contains("\"'+79161234501\",,2026-12-31 23:50,")) << lines[2].toStdString();

    // With the filter on list 1 the grid shows only the first call, so the export holds the header
    // and one line beginning with that call's type.
    calls.SetCallListFilter(true, 1);
    view.findChild<QAction*>("miExportCsv")->trigger();
    lines = exported();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[1].startsWith("1,")) << lines[1].toStdString();

    // Read in part: the question comes first, and No leaves the file as it was.
    QFile::remove(path);
    view.SetComplete(false);
    view.findChild<QAction*>("miExportCsv")->trigger();
    // The prompter records each message; exactly one Yes/No question precedes the export, and no
    // exception is recorded.
    ASSERT_EQ(client.prompter.shown.size(), 1u);
    EXPECT_EQ(client.prompter.shown[0].buttons, base::Buttons::YesNo);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(client.prompter.exceptions.empty());
}

// --- Both views in the main window, on the simulated phone --------------------------------------

class OrganizerHostsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // One SM phonebook entry with an 8-prefixed number, two organizer items (a note with an
        // alarm and a birthday), and four calls in three lists; two of the calls match the entry's
        // number.
        nlohmann::json data = {
            {"phonebook",
             {{"SM",
               {{"cells", {{{"index", 1}, {"name", "Мама"}, {"number", "89161234501"}, {"type", 129}}}}}}}},
            {"organizer",
             {{"items",
               {{{"kind", 1},
                 {"date", "2026-12-15"},
                 {"time", "10:30"},
                 {"alarm", true},
                 {"alarmTime", "10:30"},
                 {"text", "Стоматолог"}},
                {{"kind", 2}, {"date", "1975-03-08"}, {"alarm", false}, {"text", "Мама"}}}}}},
            {"calls",
             {{"missed", {{{"number", "+79161234501"}, {"date", "2026-12-13 09:15:00"}}}},
              {"received", {{{"number", "+79990001122"}, {"date", "2026-12-12 10:00:00"}}}},
              {"dialled",
               {{{"number", "89161234501"}, {"date", "2026-12-11 11:00:00"}},
                {{"number", "112"}, {"date", "2026-12-10 12:00:00"}}}}}}};
        const std::string path = dir.filePath("phone.json").toStdString();
        // The temporary stream is flushed and closed at the end of this statement, before
        // SimProcess reads the file.
        std::ofstream(path) << data.dump();
        std::vector<std::string> options{"--model", "SGH-E700", "--data", path};
        // Fault switches go after the data options; the base fixture adds none.
        for (const std::string& fault : Faults()) options.push_back(fault);
        sim = std::make_unique<SimProcess>(options);
        ASSERT_TRUE(sim->Started());
        // The INI points the window at the simulator and loads the phone's data at startup, which
        // ShowAndAwaitStartup waits for.
        ASSERT_TRUE(WriteConnectingIni(dir.path(), sim->Path(), "LoadDataAtStartup=1\r\n"));
        window = std::make_unique<app::THandsetDeskForm>(TestWindowOptions(dir.path(), prompter));
        // The hosts are built before the window is shown, so their views are in place when startup
        // loading fills them; the call host takes the phonebook host for name lookup.
        phonebook = std::make_unique<app::PhonebookHost>(*window);
        schedule = std::make_unique<app::ScheduleHost>(*window);
        calls = std::make_unique<app::CallHistoryHost>(*window, phonebook.get());
        ASSERT_TRUE(ShowAndAwaitStartup(*window));
    }
    // Switches of the simulator for a test's own handset.
    virtual std::vector<std::string> Faults() const { return {}; }
    // Teardown runs in reverse order of construction because each host holds a reference to the
    // window; sim and dir are destroyed afterwards, with the fixture itself.
    void TearDown() override {
        calls.reset();
        schedule.reset();
        phonebook.reset();
        window.reset();
    }

    QTemporaryDir dir;
    // Records every message shown, which the partial-read test searches for the name of the
    // missing call list.
    base::ScriptedPrompter prompter{true};
    std::unique_ptr<SimProcess> sim;
    std::unique_ptr<app::THandsetDeskForm> window;
    std::unique_ptr<app::PhonebookHost> phonebook;
    std::unique_ptr<app::ScheduleHost> schedule;
    std::unique_ptr<app::CallHistoryHost> calls;
};

TEST_F(OrganizerHostsTest, CallHistoryShowsPhonebookNamesFiltersByListAndSendsThroughTheHook) {
    auto& view = calls->CallHistoryView();
    window->ShowView(app::View::CallHistory);
    EXPECT_EQ(window->ViewWidget(app::View::CallHistory), &view);
    QTableView* grid = view.Grid();
    ASSERT_EQ(grid->model()->rowCount(), 4);
    auto cell = [grid](int row, int column) { return grid->model()->index(row, column).data().toString(); };
    // Row 0 is the missed call; its number starting with +7 still finds the phonebook entry stored
    // with 8.
    EXPECT_EQ(cell(0, CallHistoryTableModel::kColName), "Мама");  // "+7..." found as "8..."
    // The received number matches no entry, so its name cell is empty.
    EXPECT_EQ(cell(1, CallHistoryTableModel::kColName), "");
    EXPECT_EQ(cell(2, CallHistoryTableModel::kColName), "Мама");
    // Row 3 is the dialled call to 112, named by its list.
    EXPECT_EQ(cell(3, CallHistoryTableModel::kColType), "Набран");

    // "Что смотрим": received only, then all again.
    emit window->GroupBar()->ItemClicked(app::THandsetDeskForm::kGroupWhat, 2);
    // Group bar item 2 shows only the received list; item 0 restores all four calls.
    ASSERT_EQ(grid->model()->rowCount(), 1);
    EXPECT_EQ(cell(0, CallHistoryTableModel::kColNum), "+79990001122");
    emit window->GroupBar()->ItemClicked(app::THandsetDeskForm::kGroupWhat, 0);
    EXPECT_EQ(grid->model()->rowCount(), 4);

    // Sending waits for a composer.
    auto* send = view.findChild<QAction*>("miSendMessage");
    ASSERT_NE(send, nullptr);
    // Send stays disabled until SetSendMessage installs a handler.
    EXPECT_FALSE(send->isEnabled());
    QString sentTo;
    QString sentName;
    calls->SetSendMessage([&](const QString& number, const QString& name) {
        sentTo = number;
        sentName = name;
    });
    EXPECT_TRUE(send->isEnabled());
    // With row 0 current, the handler gets the call's number as stored and the phonebook name
    // found for it.
    grid->setCurrentIndex(grid->model()->index(0, 0));
    send->trigger();
    EXPECT_EQ(sentTo, "+79161234501");
    EXPECT_EQ(sentName, "Мама");

    // "Добавить в телефонную книгу" opens the phonebook's entry dialog with the number.
    grid->setCurrentIndex(grid->model()->index(1, 0));
    QString shownNumber;
    // trigger blocks in the dialog's own event loop, so this zero-time timer runs inside it: it
    // reads the number field and closes the dialog, letting trigger return; with no modal widget
    // it does nothing and the check below fails.
    QTimer::singleShot(0, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (dialog == nullptr) return;
        if (auto* number = dialog->findChild<QLineEdit*>("edNumber")) shownNumber = number->text();
        dialog->close();
    });
    view.findChild<QAction*>("miAddToPhonebook")->trigger();
    EXPECT_EQ(shownNumber, "+79990001122");

    // Delete all on the dialled list only, answering Yes.
    emit window->GroupBar()->ItemClicked(app::THandsetDeskForm::kGroupWhat, 3);
    // With item 3 selected, delete-all removes only the two dialled calls.
    view.DeleteAllCommand();
    EXPECT_EQ(grid->model()->rowCount(), 0);
    emit window->GroupBar()->ItemClicked(app::THandsetDeskForm::kGroupWhat, 0);
    // The missed and received calls remain once all lists are shown again.
    EXPECT_EQ(grid->model()->rowCount(), 2);

    // A click on the date's header orders the calls by time, a second one the other way round.
    grid->horizontalHeader()->setSortIndicator(CallHistoryTableModel::kColDate, Qt::AscendingOrder);
    // Ascending by time puts the received call of 12 December before the missed one of 13
    // December.
    EXPECT_EQ(cell(0, CallHistoryTableModel::kColNum), "+79990001122");
    grid->horizontalHeader()->setSortIndicator(CallHistoryTableModel::kColDate, Qt::DescendingOrder);
    EXPECT_EQ(cell(0, CallHistoryTableModel::kColNum), "+79161234501");
}

TEST_F(OrganizerHostsTest, ScheduleViewCreatesThroughTheEditorAndShowsKinds) {
    auto& view = schedule->ScheduleView();
    window->ShowView(app::View::Schedule);
    QTableView* grid = view.Grid();
    ASSERT_EQ(grid->model()->rowCount(), 2);
    const auto icon = [grid](int row) {
        return ImageOf(grid->model()->index(row, 0).data(Qt::DecorationRole).value<QIcon>());
    };
    const auto cell = [grid](int row, int column) { return grid->model()->index(row, column).data().toString(); };
    // In date order: the birthday of 1975 before the note of 2026, each with its weekday.
    EXPECT_EQ(icon(0), ImageOf(organizer::ui::ScheduleKindImage(2)));
    EXPECT_EQ(icon(1), ImageOf(organizer::ui::ScheduleKindImage(1)));
    // The date reads dd.MM.yyyy, then a comma and the short weekday name.
    EXPECT_EQ(cell(0, organizer::ui::ScheduleTableModel::kColDate), "08.03.1975, сб");
    EXPECT_EQ(cell(1, organizer::ui::ScheduleTableModel::kColTime), "10:30");

    // EditorOpened delivers the editor before it runs modally; the zero-time timer, owned by the
    // editor, fills it once its loop runs, and clicking OK closes it so trigger returns.
    QObject::connect(&view, &organizer::ui::TScheduleFrm::EditorOpened, [](QWidget* editor) {
        QTimer::singleShot(0, editor, [editor] {
            editor->findChild<QComboBox*>("cbScheduleType")->setCurrentIndex(1);
            editor->findChild<QDateEdit*>("edDate")->setDate(QDate(1990, 5, 4));
            editor->findChild<QPlainTextEdit*>("edMemo")->setPlainText("Сергей");
            editor->findChild<QPushButton*>("btnOk")->click();
        });
    });
    window->Action("miScheduleNew")->trigger();
    ASSERT_EQ(grid->model()->rowCount(), 3);
    // Sorted into its place by date.
    EXPECT_EQ(cell(1, organizer::ui::ScheduleTableModel::kColBody), "Сергей");
    EXPECT_EQ(cell(1, organizer::ui::ScheduleTableModel::kColDate), "04.05.1990, пт");
    EXPECT_EQ(icon(1), ImageOf(organizer::ui::ScheduleKindImage(2)));

    // A click on the text's header orders by text.
    grid->horizontalHeader()->setSortIndicator(organizer::ui::ScheduleTableModel::kColBody, Qt::AscendingOrder);
    EXPECT_EQ(cell(0, organizer::ui::ScheduleTableModel::kColBody), "Мама");
    EXPECT_EQ(cell(2, organizer::ui::ScheduleTableModel::kColBody), "Стоматолог");
    grid->horizontalHeader()->setSortIndicator(organizer::ui::ScheduleTableModel::kColBody, Qt::DescendingOrder);
    EXPECT_EQ(cell(0, organizer::ui::ScheduleTableModel::kColBody), "Стоматолог");
    // The selection still names the rows of the table.
    grid->setCurrentIndex(grid->model()->index(0, 0));
    ASSERT_EQ(view.SelectedRows().size(), 1u);
    EXPECT_EQ(schedule->Table().At(view.SelectedRows()[0]).body, "Стоматолог");

    // The menu reload reads it back from the phone.
    window->Action("miReloadSchedule")->trigger();
    EXPECT_EQ(grid->model()->rowCount(), 3);
    EXPECT_EQ(window->CurrentView(), app::View::Schedule);
}

// A handset whose first note and first missed call never come back whole: both views show what
// was read, say which part is missing, and their titles say the lists are not whole.
class PartialOrganizerHostsTest : public OrganizerHostsTest {
  protected:
    std::vector<std::string> Faults() const override {
        return {"--garbage-on", "+SCXR@2-4", "--refuse", "+LOXR@2-4=ERROR"};
    }
};

TEST_F(PartialOrganizerHostsTest, TitlesSayTheListsAreNotWhole) {
    window->ShowView(app::View::Schedule);
    // Of the two items only the birthday is read.
    EXPECT_EQ(schedule->ScheduleView().Grid()->model()->rowCount(), 1);  // the birthday
    EXPECT_EQ(schedule->ScheduleView().findChild<QLabel*>("lblTitle")->text(), "Заметки (прочитано не полностью)");
    window->ShowView(app::View::CallHistory);
    // Three of the four calls are read.
    EXPECT_EQ(calls->CallHistoryView().Grid()->model()->rowCount(), 3);
    EXPECT_EQ(calls->CallHistoryView().findChild<QLabel*>("lblTitle")->text(),
              "История звонков (прочитано не полностью)");
    bool namedTheCall = false;
    // Some message must name the missed-call list by its quoted title.
    for (const auto& message : prompter.shown)
        namedTheCall = namedTheCall || message.text.find("«Пропущен»") != std::string::npos;
    EXPECT_TRUE(namedTheCall);

    // The export wizard says the schedule is not whole before it writes anything.
    app::ExchangeHost exchange(*window, *phonebook);
    schedule->OfferExchange(exchange);
    QString recordsTitle;
    // The export dialog runs modally, so it is driven from a zero-time timer inside its loop: pick
    // the modern format, choose the schedule, step to the records page, read its title and reject
    // so nothing is written.
    QTimer::singleShot(0, [&] {
        auto* dialog = window->findChild<exchange::ui::TExportDlg*>();
        ASSERT_NE(dialog, nullptr);
        dialog->findChild<QRadioButton*>("rbModern")->setChecked(true);
        dialog->NextClick();
        dialog->findChild<QRadioButton*>("rbSchedule")->setChecked(true);
        while (dialog->CurrentPage() != exchange::ui::TExportDlg::kPageRecords) dialog->NextClick();
        recordsTitle = dialog->findChild<QLabel*>("lblRecords")->text();
        dialog->reject();
    });
    window->Action("miExport")->trigger();
    EXPECT_EQ(recordsTitle, "Заметки (прочитано не полностью)");

    // A report printed from the partial view says so in its heading.
    app::ReportHost reports(*window, *phonebook, QString(HD_RESOURCES_DIR));
    schedule->OfferReport(reports);
    calls->OfferReport(reports);
    QString printed;
    // Captures the report's plain text instead of sending it to a printer.
    reports.printOverride = [&printed](report::ReportDocument& d) { printed = d.PlainText(); };
    // miPrint prints the current view, so each view is shown before its report is taken.
    for (const auto view : {app::View::Schedule, app::View::CallHistory}) {
        printed.clear();
        window->ShowView(view);
        window->Action("miPrint")->trigger();
        EXPECT_TRUE(printed.contains("(прочитано не полностью)")) << printed.toStdString();
    }
}

}  // namespace
}  // namespace hd::test
