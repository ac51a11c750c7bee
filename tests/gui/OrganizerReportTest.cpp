// The schedule's and the call history's reports from the main window: the visible view chooses
// them, the call history's follows the list the user chose to see.
#include <gtest/gtest.h>

#include <QAction>
#include <QTemporaryDir>
#include <QToolButton>

#include "app/CallHistoryHost.h"
#include "app/PhonebookHost.h"
#include "app/ReportHost.h"
#include "app/ScheduleHost.h"
#include "app/TGroupBar.h"
#include "app/THandsetDeskForm.h"
#include "gui/TestWindow.h"
#include "report/ReportDocument.h"
#include "report/ui/TReportPreview.h"

namespace hd::app {
namespace {

organizer::ScheduleRow Item(int index, int type, const QDate& date, const QTime& time, bool alarm,
                            const QString& body) {
    // Builds a schedule row whose alarm time equals its own time, with a fixed creation date.
    organizer::ScheduleRow row;
    row.index = index;
    row.type = type;
    row.schedDate = date;
    row.schedTime = time;
    row.alarm = alarm;
    row.alarmTime = time;
    row.body = body;
    row.crDate = QDateTime(QDate(2026, 12, 1), QTime(0, 0));
    return row;
}

organizer::CallRow Call(int list, int index, const QString& num, const QString& name) {
    // Builds a call row: `list` becomes realCallType, which is what the "Что смотрим" filter
    // separates; service and date are the same for all.
    organizer::CallRow row;
    row.realCallType = list;
    row.index = index;
    row.num = num;
    row.name = name;
    row.service = 1;
    row.callService = "Звонок";
    row.callDate = "13.12 09:15";
    return row;
}

class OrganizerReportTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // The hosts are built on the window in this order and reset in the reverse order in
        // TearDown, before the window they refer to.
        window = std::make_unique<THandsetDeskForm>(test::TestWindowOptions(dir.path(), prompter));
        phonebook = std::make_unique<PhonebookHost>(*window);
        reports = std::make_unique<ReportHost>(*window, *phonebook, QString(HD_RESOURCES_DIR));
        schedule = std::make_unique<ScheduleHost>(*window);
        calls = std::make_unique<CallHistoryHost>(*window, phonebook.get());
        // Both hosts offer their reports to the report host, which picks the one for the visible
        // view.
        schedule->OfferReport(*reports);
        calls->OfferReport(*reports);
        // The phonebook holds data too: the visible view decides all the same.
        phonebook::Contact contact;
        contact.id = 1;
        contact.name = "Контакт из книги";
        // A phonebook holding data lets the tests show that a report follows the visible view, not
        // whichever table has rows.
        phonebook->Store().contacts.Append(contact);

        reports->onPreviewShown = [this](report::ui::TReportPreview& p) {
            previewTitle = p.windowTitle();
            previewPages = p.PageCount();
            // Accepting closes the modal preview, so the triggered action returns to the test.
            p.accept();
        };
        // Printing is replaced by capturing the document's plain text, which the tests search.
        reports->printOverride = [this](report::ReportDocument& d) { printed = d.PlainText(); };
    }
    void TearDown() override {
        calls.reset();
        schedule.reset();
        reports.reset();
        phonebook.reset();
        window.reset();
    }
    // Preview and print of the visible view; false when neither did anything.
    bool Report() {
        // The results of the previous call are cleared first, so a report that does nothing leaves
        // no old output behind.
        previewTitle.clear();
        previewPages = 0;
        printed.clear();
        window->Action("miPreview")->trigger();
        window->Action("miPrint")->trigger();
        return previewPages > 0 || !printed.isEmpty();
    }

    QTemporaryDir dir;
    base::ScriptedPrompter prompter{true};
    std::unique_ptr<THandsetDeskForm> window;
    std::unique_ptr<PhonebookHost> phonebook;
    std::unique_ptr<ReportHost> reports;
    std::unique_ptr<ScheduleHost> schedule;
    std::unique_ptr<CallHistoryHost> calls;
    QString previewTitle;
    int previewPages = 0;
    QString printed;
};

TEST_F(OrganizerReportTest, SchedulePreviewOpensForTheVisibleView) {
    organizer::ScheduleTable& table = schedule->Table();
    window->ShowView(View::Schedule);
    // Closed, then open and empty: nothing happens, without a word.
    table.Close();
    EXPECT_FALSE(Report());
    table.Open();
    EXPECT_FALSE(Report());

    QString longText;
    // Twenty-four words from "слово0" to "слово23"; finding the first and the last shows the long
    // text is printed whole.
    for (int i = 0; i < 24; ++i) longText += QString("слово%1 ").arg(i);
    table.Append(
        Item(1, phone::kKindNote, QDate(2026, 12, 15), QTime(10, 30), true, "Стоматолог & <каб. 12>"));
    table.Append(Item(2, phone::kKindBirthday, QDate(1975, 3, 8), QTime(0, 0), false, "Мама"));
    table.Append(Item(3, phone::kKindNote, QDate(2026, 12, 18), QTime(19, 0), false, longText.trimmed()));
    table.SetCurrent(2);
    ASSERT_TRUE(Report());
    EXPECT_TRUE(prompter.shown.empty());
    EXPECT_TRUE(previewTitle.contains("Заметки")) << previewTitle.toStdString();
    EXPECT_EQ(previewPages, 1);
    for (const char* expected : {"15.12.2026", "10:30", "Стоматолог & <каб. 12>", "08.03.1975",
                                 "День рождения", "Заметка", "слово0", "слово23", "Всего записей: 3"}) {
        EXPECT_TRUE(printed.contains(QString::fromUtf8(expected))) << expected << "\n"
                                                                   << printed.toStdString();
    }
    EXPECT_FALSE(printed.contains("Контакт из книги"));
    // A birthday shows no time, and an alarm that is off no alarm time.
    const QString birthday = printed.section("08.03.1975", 1, 1).section('\n', 0, 0);
    EXPECT_FALSE(birthday.contains("00:00")) << birthday.toStdString();
    // The table is as it was.
    EXPECT_EQ(table.Count(), 3);
    EXPECT_EQ(table.Current(), 2);
}

TEST_F(OrganizerReportTest, CallHistoryReportFollowsTheViewsFilter) {
    organizer::CallHistoryTable& table = calls->Table();
    table.Open();
    table.Append(Call(1, 1, "+79161234501", "Мама"));
    table.Append(Call(1, 2, "+79990001122", ""));
    table.Append(Call(2, 1, "+79031112233", "Иванов Иван"));
    table.Append(Call(3, 1, "112", ""));
    window->ShowView(View::CallHistory);

    struct Case {
        int item;  // of "Что смотрим": 0 all, 1 missed, 2 received, 3 dialled
        std::vector<const char*> listed, left;
    };
    const std::vector<Case> cases = {
        {0, {"+79161234501", "+79990001122", "+79031112233", "112", "Всего записей: 4"}, {}},
        {1, {"+79161234501", "Мама", "+79990001122", "Всего записей: 2"}, {"+79031112233", "Иванов"}},
        {2, {"+79031112233", "Иванов Иван", "Всего записей: 1"}, {"+79161234501", "+79990001122"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        // The signal is emitted directly, as a click on that item of the group would emit it.
        emit window->GroupBar()->ItemClicked(THandsetDeskForm::kGroupWhat, c.item);
        ASSERT_TRUE(Report());
        for (const char* text : c.listed) EXPECT_TRUE(printed.contains(QString::fromUtf8(text))) << text;
        for (const char* text : c.left) EXPECT_FALSE(printed.contains(QString::fromUtf8(text))) << text;
    }
    // The title is the caption of the view's item in the group bar.
    const QToolButton* item = window->GroupBar()->ItemButton(THandsetDeskForm::kGroupControl, 3);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(previewTitle.contains(item->text())) << previewTitle.toStdString();
    EXPECT_TRUE(prompter.shown.empty());

    // A list with no calls reports nothing, though other lists have some.
    table.Remove(3);
    emit window->GroupBar()->ItemClicked(THandsetDeskForm::kGroupWhat, 3);
    EXPECT_FALSE(Report());
    EXPECT_EQ(table.Count(), 3);
}

}  // namespace
}  // namespace hd::app
