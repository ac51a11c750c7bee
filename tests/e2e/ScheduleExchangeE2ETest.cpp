// The schedule through files and back into the simulated handset: the schedule file, iCalendar,
// and a file whose bad fields must arrive as the zero date rather than stop the import.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <nlohmann/json.hpp>

#include <map>
#include <string>
#include <vector>

#include "exchange/ScheduleFile.h"
#include "support/SimProcess.h"
#include "unit/exchange/PythonReader.h"

namespace hd::test {
namespace {

class ScheduleExchangeE2E : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        sim = std::make_unique<SimProcess>(
            std::vector<std::string>{"--model", "SGH-E700", "--data", HD_SOURCE_DIR "/resources/demo/phone.json"});
        ASSERT_TRUE(sim->Started());
    }
    RunResult Cli(std::vector<std::string> args) {
        args.insert(args.begin(), {HD_CLI_PATH, "--port", sim->Path()});
        return RunProgram(args);
    }
    // "kind|date|time|text" of every item the phone holds, in the order it lists them.
    std::vector<std::string> Items() {
        const RunResult run = Cli({"organizer", "read"});
        EXPECT_EQ(run.status, 0) << run.err;
        std::vector<std::string> out;
        for (const auto& item : nlohmann::json::parse(run.out))
            out.push_back(std::to_string(item.at("kind").get<int>()) + "|" + item.at("date").get<std::string>() + "|" +
                          item.at("time").get<std::string>() + "|" + item.at("text").get<std::string>());
        return out;
    }
    std::string Path(const char* name) const { return dir.filePath(name).toStdString(); }

    QTemporaryDir dir;
    std::unique_ptr<SimProcess> sim;
};

TEST_F(ScheduleExchangeE2E, ScheduleFileRoundTripReplacesItemsOfTheSameText) {
    const std::vector<std::string> before = Items();
    ASSERT_GE(before.size(), 4u);

    RunResult run = Cli({"export", "sch", "--out", Path("plan")});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto exported = nlohmann::json::parse(run.out);
    EXPECT_EQ(exported.at("file"), Path("plan.sch"));
    EXPECT_EQ(exported.at("items"), before.size());
    QFile file(QString::fromStdString(Path("plan.sch")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.size(), 24 + 272 * static_cast<qint64>(before.size()));

    // Mode 1: every item of the file has its text on the phone, so each replaces its namesake.
    run = Cli({"import", "sch", Path("plan.sch"), "--mode", "1"});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto report = nlohmann::json::parse(run.out);
    EXPECT_EQ(report.at("replaced"), before.size());
    EXPECT_EQ(report.at("added"), 0);
    std::vector<std::string> after = Items();
    std::sort(after.begin(), after.end());
    std::vector<std::string> sorted = before;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(after, sorted);
}

TEST_F(ScheduleExchangeE2E, BadMonthArrivesAsTheZeroDate) {
    exchange::ScheduleItem good{0, QDate(2027, 2, 3), QTime(8, 15), true, QString::fromUtf8("Сдать отчёт"),
                                exchange::kScheduleNote, QDate(2026, 12, 1), QTime(8, 0)};
    exchange::ScheduleItem bad = good;
    bad.body = QString::fromUtf8("Месяц тринадцатый");
    QByteArray data = exchange::SerializeSchedule(
        {exchange::MakeScheduleRecord(bad, bad.body), exchange::MakeScheduleRecord(good, good.body)});
    data[24 + 3] = 13;  // the first record's month
    QFile file(QString::fromStdString(Path("bad.sch")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
    file.close();

    const std::size_t count = Items().size();
    const RunResult run = Cli({"import", "sch", Path("bad.sch"), "--mode", "3"});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto report = nlohmann::json::parse(run.out);
    EXPECT_EQ(report.at("added"), 2);
    EXPECT_EQ(report.at("repaired"), nlohmann::json::parse(R"([{"record": 1, "field": "Date"}])"));
    const std::vector<std::string> items = Items();
    ASSERT_EQ(items.size(), count + 2);
    EXPECT_NE(std::find(items.begin(), items.end(), "1|1899-12-30|08:15|Месяц тринадцатый"), items.end());
    EXPECT_NE(std::find(items.begin(), items.end(), "1|2027-02-03|08:15|Сдать отчёт"), items.end());

    // A file that is not a schedule file changes nothing.
    QFile junk(QString::fromStdString(Path("junk.sch")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("VORX and then some");
    junk.close();
    const RunResult refused = Cli({"import", "sch", Path("junk.sch")});
    EXPECT_NE(refused.status, 0);
    EXPECT_TRUE(refused.out.empty());
    EXPECT_EQ(Items().size(), count + 2);
}

TEST_F(ScheduleExchangeE2E, ICalendarHoldsWhatThePhoneHolds) {
    const RunResult read = Cli({"organizer", "read"});
    ASSERT_EQ(read.status, 0);
    const auto phone = nlohmann::json::parse(read.out);
    const RunResult run = Cli({"export", "ics", "--out", Path("plan.ics")});
    ASSERT_EQ(run.status, 0) << run.err;

    const char* code = R"(
import json, sys, icalendar
cal = icalendar.Calendar.from_ical(open(sys.argv[1], 'rb').read())
out = {}
for ev in cal.walk('VEVENT'):
    start = ev.decoded('DTSTART')
    out[str(ev.get('SUMMARY'))] = {'start': start.isoformat(), 'yearly': bool(ev.get('RRULE')),
                                   'alarm': len(ev.walk('VALARM')) > 0}
print(json.dumps(out))
)";
    QString errors;
    const QJsonDocument doc = RunPythonJson(QString::fromUtf8(code), {dir.filePath("plan.ics")}, &errors);
    ASSERT_TRUE(doc.isObject()) << errors.toStdString();
    const QJsonObject events = doc.object();
    ASSERT_EQ(events.size(), static_cast<int>(phone.size()));
    for (const auto& item : phone) {
        const QJsonObject ev = events.value(QString::fromStdString(item.at("text").get<std::string>())).toObject();
        ASSERT_FALSE(ev.isEmpty()) << item.at("text");
        const bool birthday = item.at("kind") == 2;
        EXPECT_EQ(ev.value("yearly").toBool(), birthday);
        EXPECT_EQ(ev.value("alarm").toBool(), item.at("alarm").get<bool>());
        const std::string start = ev.value("start").toString().toStdString();
        EXPECT_EQ(start.substr(0, 10), item.at("date").get<std::string>());
        if (!birthday) {
            EXPECT_EQ(start.substr(11, 5), item.at("time").get<std::string>());
        }
    }
}

}  // namespace
}  // namespace hd::test
