// The phonebook report printed to PDF by the command line, from the simulated phone and from a
// phonebook file, read back with poppler's tools.
#include "support/SimProcess.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace hd::test {
namespace {

namespace fs = std::filesystem;

// Each test gets its own TestFolder with the prefix "hd-report-". Every simulator below is started
// with --data pointing at that folder's phone.json.
class ReportE2ETest : public ::testing::Test {
protected:
    // Copies the demo data into the test's folder before any simulator is started on it.
    void SetUp() override { fs::copy_file(HD_DEMO_DATA, dir / "phone.json"); }

    // Runs pdftotext with -layout and "-" as the output, so the text comes back on stdout. If the
    // tool fails, the failure is recorded but the text is still returned, so the later substring
    // checks fail as well.
    static std::string PdfText(const fs::path& pdf) {
        const RunResult r = RunProgram({"/usr/bin/pdftotext", "-layout", pdf.string(), "-"});
        EXPECT_EQ(r.status, 0) << "pdftotext (poppler-utils) is needed";
        return r.out;
    }
    // Checks that each string appears somewhere in the text. "Page 1 / 1" also shows the report
    // took exactly one page. Each missing string is reported together with the whole text.
    static void ExpectDemoContacts(const std::string& text) {
        for (const char* expected : {"Phonebook", "Иванов Иван", "+79031112233", "84951112233", "Мама",
                                     "+79161234501", "84957654321", "Такси", "84951002030", "Page 1 / 1"}) {
            EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
        }
    }

    TestFolder dir{"hd-report-"};
};

// On success the command line prints JSON on stdout, with the written file's path under "file" and
// the page count under "pages".
TEST_F(ReportE2ETest, FromThePhoneToPdfAndPng) {
    SimProcess sim({"--model", "SGH-E700", "--data", (dir / "phone.json").string()});
    ASSERT_TRUE(sim.Started());
    const fs::path pdf = dir / "book.pdf";
    const RunResult r = RunCli(sim, {"report", "phonebook", "--pdf", pdf.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto out = nlohmann::json::parse(r.out);
    EXPECT_EQ(out["file"], pdf.string());
    EXPECT_EQ(out["pages"], 1);
    ExpectDemoContacts(PdfText(pdf));
    // Its page turns into a picture.
    const RunResult png = RunProgram({"/usr/bin/pdftoppm", "-png", "-r", "50", pdf.string(), (dir / "page").string()});
    ASSERT_EQ(png.status, 0) << png.err;
    // pdftoppm names page 1 from the prefix as page-1.png. Anything over 1000 bytes counts as a
    // rendered page rather than an empty file.
    EXPECT_GT(fs::file_size(dir / "page-1.png"), 1000u);
}

// The backup runs inside an inner scope, so its simulator ends before the report is made. The
// report then gets only --qtx and no --port.
TEST_F(ReportE2ETest, FromAPhonebookFileWithoutAPhone) {
    const fs::path qtx = dir / "book.qtx";
    {
        SimProcess sim({"--model", "SGH-E700", "--data", (dir / "phone.json").string()});
        ASSERT_TRUE(sim.Started());
        ASSERT_EQ(RunCli(sim, {"phonebook", "backup", qtx.string()}).status, 0);
    }
    const fs::path pdf = dir / "offline.pdf";
    const RunResult r = RunProgram({HD_CLI_PATH, "report", "phonebook", "--qtx", qtx.string(), "--pdf", pdf.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    ExpectDemoContacts(PdfText(pdf));
}

// Both failures end with status 12. The message on stderr names the file that could not be used.
TEST_F(ReportE2ETest, MissingTemplateGives12AndNoFile) {
    const fs::path qtx = dir / "none.qtx";
    const fs::path pdf = dir / "never.pdf";
    // A phonebook file that cannot be read: 12 naming it.
    RunResult r = RunProgram({HD_CLI_PATH, "report", "phonebook", "--qtx", qtx.string(), "--pdf", pdf.string()});
    EXPECT_EQ(r.status, 12);
    EXPECT_NE(r.err.find("none.qtx"), std::string::npos) << r.err;
    // A templates folder without Phonebook.frf: 12 naming the template.
    {
        SimProcess sim({"--model", "SGH-E700", "--data", (dir / "phone.json").string()});
        ASSERT_TRUE(sim.Started());
        // A good backup is made first, so the second failure can only come from the missing
        // template.
        ASSERT_EQ(RunCli(sim, {"phonebook", "backup", (dir / "book.qtx").string()}).status, 0);
    }
    fs::create_directories(dir / "empty");
    r = RunProgram({HD_CLI_PATH, "report", "phonebook", "--qtx", (dir / "book.qtx").string(), "--reports",
                    (dir / "empty").string(), "--pdf", pdf.string()});
    EXPECT_EQ(r.status, 12);
    EXPECT_NE(r.err.find("Phonebook.frf"), std::string::npos) << r.err;
    // When the template is missing, the command leaves no PDF behind.
    EXPECT_FALSE(fs::exists(pdf));
}


// The schedule and the call lists of the simulated phone, each as a one-page PDF.
TEST_F(ReportE2ETest, ScheduleAndCallsFromThePhone) {
    SimProcess sim({"--model", "SGH-E700", "--data", (dir / "phone.json").string()});
    ASSERT_TRUE(sim.Started());
    // "counted" is the JSON key that holds the record count. A count of -1 only requires more than
    // five. "listed" must appear in the text and "left" must not, which checks that the Russian
    // labels did not leak into the English texts.
    struct Case {
        std::vector<std::string> args;
        const char* counted;
        int count;
        std::vector<const char*> listed, left;
    };
    const std::vector<Case> cases = {
        {{"schedule"}, "items", 5,
         {"Organizer", "15.12.2026", "10:30", "Стоматолог, каб. 12", "Мастера", "Позвонить маме", "31.12.2026",
          "23:00", "08.03.1975", "Мама", "Иванов Иван", "Birthday", "Note", "Total records: 5", "Page 1 / 1",
          "Date", "Kind", "Alarm", "Text"},
         {"День рождения", "Заметка", "Дата", "Будильник"}},
        {{"calls"}, "calls", 10,
         {"Call history", "Missed", "Received", "Dialled", "+79990001122", "+74954445566", "84957001020", "112",
          "Мама", "Иванов Иван", "Такси", "13.12 09:15", "Total records: 10", "Page 1 / 1", "Service", "Number"},
         {"Услуга", "Номер"}},
        {{"sms"}, "messages", -1, {"Мама"}, {}},
        // One list, as the window's list filter shows it.
        {{"calls", "--list", "1"}, "calls", 3, {"+79161234501", "+79990001122", "84951002030", "Total records: 3"},
         {"+79031112233", "84957001020"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        // The file name joins the first argument with the number of arguments, for example
        // "calls1.pdf" and "calls3.pdf". This keeps the two calls cases from writing the same
        // file.
        const fs::path pdf = dir / (c.args.front() + std::to_string(c.args.size()) + ".pdf");
        // The arguments are built by hand, with --port given explicitly, so each case's arguments
        // go between "report" and "--pdf".
        std::vector<std::string> args{HD_CLI_PATH, "--port", sim.Path(), "report"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.insert(args.end(), {"--pdf", pdf.string()});
        const RunResult r = RunProgram(args);
        ASSERT_EQ(r.status, 0) << r.err;
        const auto out = nlohmann::json::parse(r.out);
        EXPECT_EQ(out["file"], pdf.string());
        EXPECT_GE(out["pages"], 1);
        if (c.count >= 0) {
            EXPECT_EQ(out[c.counted], c.count);
        } else {
            EXPECT_GT(out[c.counted], 5);
        }
        const std::string text = PdfText(pdf);
        for (const char* expected : c.listed) EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
        for (const char* absent : c.left) EXPECT_EQ(text.find(absent), std::string::npos) << absent << "\n" << text;
        // Every case renders to the same page-1.png, which is written again each time round the
        // loop.
        const RunResult png = RunProgram({"/usr/bin/pdftoppm", "-png", "-r", "50", pdf.string(), (dir / "page").string()});
        ASSERT_EQ(png.status, 0) << png.err;
        EXPECT_GT(fs::file_size(dir / "page-1.png"), 1000u);
    }
}

// The templates follow the interface language: the built-in (Russian) texts print the Russian
// templates, and a language without templates of its own falls back to them.
TEST_F(ReportE2ETest, TemplatesFollowTheLanguage) {
    SimProcess sim({"--model", "SGH-E700", "--data", (dir / "phone.json").string()});
    ASSERT_TRUE(sim.Started());
    // An ini naming russian.lng switches the interface to Russian, so the Russian schedule
    // template is used.
    std::ofstream(dir / "russian.ini") << "[init]\nLangFileName=russian.lng\n";
    const fs::path pdf = dir / "schedule.pdf";
    RunResult r = RunCli(sim, {"--ini", (dir / "russian.ini").string(), "report",
                              "schedule", "--pdf", pdf.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    std::string text = PdfText(pdf);
    for (const char* expected : {"Заметки", "Дата", "Будильник", "День рождения"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;

    // A reports folder with the Russian templates only serves the English interface too.
    fs::create_directories(dir / "ru");
    // Only Schedule.frf is copied, so this folder has the Russian template and nothing else.
    fs::copy_file(fs::path(HD_RESOURCES_DIR) / "Reports" / "Schedule.frf", dir / "ru" / "Schedule.frf");
    r = RunCli(sim, {"report", "schedule", "--reports", (dir / "ru").string(), "--pdf",
                    pdf.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    text = PdfText(pdf);
    EXPECT_NE(text.find("Будильник"), std::string::npos) << text;
    EXPECT_NE(text.find("Organizer"), std::string::npos) << text;  // the variables still follow the language
}

// A read that breaks off part-way writes no report and ends with the failure's code.
TEST_F(ReportE2ETest, PartialReadWritesNoPdf) {
    // Each view gets a fresh simulator started with --drop-after 10, so every read starts
    // connected and then loses the handset's answers part-way.
    for (const char* view : {"schedule", "calls", "sms"}) {
        SCOPED_TRACE(view);
        SimProcess sim({"--model", "SGH-E700", "--data", (dir / "phone.json").string(), "--drop-after", "10"});
        ASSERT_TRUE(sim.Started());
        const fs::path pdf = dir / (std::string(view) + ".pdf");
        const RunResult r = RunCli(sim, {"report", view, "--pdf", pdf.string()});
        // Connected, then the handset's answers stop: an invalid answer, not a port failure.
        EXPECT_EQ(r.status, 7) << r.err;
        // The error JSON is taken from the last "{\"error\"" in stderr, so any text printed before
        // it is skipped. Its "error" field must equal the exit status.
        const auto error = nlohmann::json::parse(r.err.substr(r.err.rfind("{\"error\"")));
        EXPECT_EQ(error["error"], r.status);
        EXPECT_FALSE(fs::exists(pdf));
    }
}

}  // namespace
}  // namespace hd::test
