// The schedule through files and back into the simulated handset: the schedule file, iCalendar,
// and a file whose bad fields must arrive as the zero date rather than stop the import.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "exchange/ScheduleFile.h"
#include "support/SimFixtures.h"
#include "unit/exchange/PythonReader.h"

namespace hd::test {
namespace {

class ScheduleExchangeE2E : public SimCliTest<> {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        Start(HD_SOURCE_DIR "/resources/demo/phone.json");
    }
    void Start(const std::string& data, const char* model = "SGH-E700",
               const std::vector<std::string>& faults = {}) {
        std::vector<std::string> args{"--model", model, "--data", data};
        args.insert(args.end(), faults.begin(), faults.end());
        ASSERT_NO_FATAL_FAILURE(StartSim(args));
    }
    // A phone whose organizer holds these items.
    void StartWith(const nlohmann::json& items, const char* model = "SGH-E700",
                   const std::vector<std::string>& faults = {}) {
        const std::string data = Path("organizer.json");
        QFile file(QString::fromStdString(data));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(nlohmann::json{{"organizer", {{"items", items}}}}.dump()));
        file.close();
        sim.reset();
        Start(data, model, faults);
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

// Two notes of one text a week apart, exported and imported back: both stay, each replaced by
// itself.
TEST_F(ScheduleExchangeE2E, NotesOfOneTextOnTwoDaysBothSurviveTheRoundTrip) {
    for (const char* model : {"SGH-E700", "SGH-C100"}) {
        SCOPED_TRACE(model);
        StartWith(nlohmann::json::parse(R"([
            {"kind": 1, "date": "2026-12-20", "time": "10:00", "alarm": false, "text": "Позвонить", "created": "2026-12-01"},
            {"kind": 1, "date": "2026-12-27", "time": "10:00", "alarm": false, "text": "Позвонить", "created": "2026-12-01"}])"),
                  model);
        std::vector<std::string> before = Items();
        ASSERT_EQ(before.size(), 2u);
        ASSERT_EQ(Cli({"export", "sch", "--out", Path("calls.sch")}).status, 0);
        const RunResult run = Cli({"import", "sch", Path("calls.sch"), "--mode", "1"});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(nlohmann::json::parse(run.out).at("replaced"), 2);
        std::vector<std::string> after = Items();
        std::sort(before.begin(), before.end());
        std::sort(after.begin(), after.end());
        EXPECT_EQ(after, before);
    }
}

// An organizer read in part is never exported as the whole schedule: the second item cannot be
// read ("+SCXR?" is the first "+SCXR", the second slot is asked for 3rd to 5th), so each export
// ends with the read's failure and leaves no file behind.
TEST_F(ScheduleExchangeE2E, AScheduleReadInPartIsNotExported) {
    const auto items = nlohmann::json::parse(R"([
        {"kind": 1, "date": "2026-12-20", "time": "10:00", "text": "Первая", "created": "2026-12-01"},
        {"kind": 1, "date": "2026-12-27", "time": "10:00", "text": "Вторая", "created": "2026-12-01"}])");
    for (const char* format : {"ics", "sch"}) {
        SCOPED_TRACE(format);
        StartWith(items, "SGH-E700", {"--garbage-on", "+SCXR@3-5"});
        const std::string out = Path(format == std::string("ics") ? "partial.ics" : "partial.sch");
        const RunResult run = Cli({"export", format, "--out", out});
        EXPECT_NE(run.status, 0) << run.out;
        EXPECT_TRUE(run.out.empty()) << run.out;
        EXPECT_NE(run.err.find("\"error\""), std::string::npos) << run.err;
        EXPECT_FALSE(QFile::exists(QString::fromStdString(out)));
    }
    // The same read whole exports both.
    StartWith(items);
    const RunResult run = Cli({"export", "ics", "--out", Path("whole.ics")});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(nlohmann::json::parse(run.out).at("items"), 2);
}

// An export of a current calendar program: events and to-dos arrive as notes, the yearly all-day
// event as a birthday, the alarm at its time; what the organizer has no place for is named.
// Importing the file again replaces each item by itself.
TEST_F(ScheduleExchangeE2E, ICalendarOfACalendarProgramComesIn) {
    StartWith(nlohmann::json::array());
    const std::string file = HD_SOURCE_DIR "/tests/e2e/fixtures/google-calendar.ics";
    RunResult run = Cli({"import", "ics", file});
    ASSERT_EQ(run.status, 0) << run.err;
    auto report = nlohmann::json::parse(run.out);
    EXPECT_EQ(report.at("added"), 4);
    std::set<std::string> dropped;
    for (const auto& d : report.at("dropped"))
        dropped.insert(d.at("contact").get<std::string>() + "|" + d.at("field").get<std::string>());
    // This organizer rings a task at its own time: the ten minutes before are named too.
    EXPECT_EQ(dropped,
              (std::set<std::string>{"Позвонить|DESCRIPTION", "Позвонить|DTEND", "Позвонить|alarm time",
                                     "Планёрка|DTEND", "Планёрка|RRULE", "Планёрка|LOCATION"}));
    std::vector<std::string> items = Items();
    std::sort(items.begin(), items.end());
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0], "1|2026-12-14|09:30|Планёрка");
    EXPECT_EQ(items[1], "1|2026-12-20|10:00|Позвонить");
    EXPECT_EQ(items[2], "1|2026-12-30|00:00|Купить подарки");
    EXPECT_EQ(items[3].substr(0, 13), "2|1980-05-17|");
    const RunResult read = Cli({"organizer", "read"});
    for (const auto& item : nlohmann::json::parse(read.out))
        if (item.at("text") == "Позвонить") {
            EXPECT_TRUE(item.at("alarm").get<bool>());
        }

    run = Cli({"import", "ics", file});
    ASSERT_EQ(run.status, 0) << run.err;
    report = nlohmann::json::parse(run.out);
    EXPECT_EQ(report.at("replaced"), 4);
    std::vector<std::string> again = Items();
    std::sort(again.begin(), again.end());
    EXPECT_EQ(again, items);
}

// The schedule file keeps code-page text: an item it cannot keep is named, --strict refuses.
TEST_F(ScheduleExchangeE2E, ScheduleFileNamesTheTextsItChanges) {
    StartWith(nlohmann::json::parse(R"([
        {"kind": 1, "date": "2026-12-20", "time": "10:00", "alarm": false, "text": "Позвонить", "created": "2026-12-01"},
        {"kind": 1, "date": "2026-12-21", "time": "10:00", "alarm": false, "text": "Café 北京", "created": "2026-12-01"}])"));
    RunResult run = Cli({"export", "sch", "--out", Path("strict.sch"), "--strict"});
    EXPECT_NE(run.status, 0);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(Path("strict.sch"))));
    run = Cli({"export", "sch", "--out", Path("plan.sch")});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto changed = nlohmann::json::parse(run.out).at("changed");
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0].at("contact"), "Café 北京");
}

// The schedule file of a newer phone into an older one: its organizer keeps notes only, so the
// birthday is refused and named (not stored as a note that still says birthday), the note comes
// in. A calendar text with a character the 8-bit handset lacks arrives as the phone keeps it
// ('?'), and the change is named.
TEST_F(ScheduleExchangeE2E, AnOlderOrganizerTakesNoBirthdayAndNamesChangedTexts) {
    StartWith(nlohmann::json::parse(R"([
        {"kind": 1, "date": "2026-12-20", "time": "10:00", "alarm": false, "text": "Позвонить", "created": "2026-12-01"},
        {"kind": 2, "date": "1975-03-08", "alarm": false, "text": "Мама", "created": "2026-12-01"}])"));
    ASSERT_EQ(Cli({"export", "sch", "--out", Path("newer.sch")}).status, 0);
    StartWith(nlohmann::json::array(), "SGH-C100");
    RunResult run = Cli({"import", "sch", Path("newer.sch"), "--mode", "3"});
    EXPECT_NE(run.status, 0) << run.out;
    auto report = nlohmann::json::parse(run.out);
    EXPECT_EQ(report.at("added"), 1);
    EXPECT_EQ(report.at("failed"), 1);
    ASSERT_EQ(report.at("dropped").size(), 1u);
    EXPECT_EQ(report.at("dropped")[0].at("contact"), "Мама");
    EXPECT_EQ(report.at("dropped")[0].at("field"), "kind");
    EXPECT_EQ(Items(), (std::vector<std::string>{"1|2026-12-20|10:00|Позвонить"}));

    QFile ics(QString::fromStdString(Path("cake.ics")));
    ASSERT_TRUE(ics.open(QIODevice::WriteOnly));
    ics.write(
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:1\r\nDTSTART:20261224T180000\r\n"
        "SUMMARY:Торт 🎂\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
    ics.close();
    run = Cli({"import", "ics", Path("cake.ics")});
    ASSERT_EQ(run.status, 0) << run.err;
    report = nlohmann::json::parse(run.out);
    EXPECT_EQ(report.at("added"), 1);
    bool named = false;
    for (const auto& d : report.at("dropped"))
        named =
            named || (d.at("contact") == "Торт 🎂" && d.at("field") == "text" && d.at("value") == "Торт ?");
    EXPECT_TRUE(named) << run.out;
    const std::vector<std::string> items = Items();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(std::count_if(items.begin(), items.end(),
                            [](const std::string& i) {
                                return i.rfind("1|2026-12-24|", 0) == 0 && i.ends_with("|Торт ?");
                            }),
              1);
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
