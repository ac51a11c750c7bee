// The phonebook report printed to PDF by the command line, from the simulated phone and from a
// phonebook file, read back with poppler's tools.
#include "support/SimProcess.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace hd::test {
namespace {

namespace fs = std::filesystem;

class ReportE2ETest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("hd-report-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        fs::copy_file(HD_DEMO_DATA, dir / "phone.json");
    }
    void TearDown() override { fs::remove_all(dir); }

    static std::string PdfText(const fs::path& pdf) {
        const RunResult r = RunProgram({"/usr/bin/pdftotext", "-layout", pdf.string(), "-"});
        EXPECT_EQ(r.status, 0) << "pdftotext (poppler-utils) is needed";
        return r.out;
    }
    static void ExpectDemoContacts(const std::string& text) {
        for (const char* expected : {"Phonebook", "Иванов Иван", "+79031112233", "84951112233", "Мама",
                                     "+79161234501", "84957654321", "Такси", "84951002030", "Page 1 / 1"}) {
            EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
        }
    }

    fs::path dir;
};

TEST_F(ReportE2ETest, FromThePhoneToPdfAndPng) {
    SimProcess sim({"--model", "SGH-E700", "--data", (dir / "phone.json").string()});
    ASSERT_TRUE(sim.Started());
    const fs::path pdf = dir / "book.pdf";
    const RunResult r = RunProgram({HD_CLI_PATH, "--port", sim.Path(), "report", "phonebook", "--pdf", pdf.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto out = nlohmann::json::parse(r.out);
    EXPECT_EQ(out["file"], pdf.string());
    EXPECT_EQ(out["pages"], 1);
    ExpectDemoContacts(PdfText(pdf));
    // Its page turns into a picture.
    const RunResult png = RunProgram({"/usr/bin/pdftoppm", "-png", "-r", "50", pdf.string(), (dir / "page").string()});
    ASSERT_EQ(png.status, 0) << png.err;
    EXPECT_GT(fs::file_size(dir / "page-1.png"), 1000u);
}

TEST_F(ReportE2ETest, FromAPhonebookFileWithoutAPhone) {
    const fs::path qtx = dir / "book.qtx";
    {
        SimProcess sim({"--model", "SGH-E700", "--data", (dir / "phone.json").string()});
        ASSERT_TRUE(sim.Started());
        ASSERT_EQ(RunProgram({HD_CLI_PATH, "--port", sim.Path(), "phonebook", "backup", qtx.string()}).status, 0);
    }
    const fs::path pdf = dir / "offline.pdf";
    const RunResult r = RunProgram({HD_CLI_PATH, "report", "phonebook", "--qtx", qtx.string(), "--pdf", pdf.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    ExpectDemoContacts(PdfText(pdf));
}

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
        ASSERT_EQ(RunProgram({HD_CLI_PATH, "--port", sim.Path(), "phonebook", "backup", (dir / "book.qtx").string()}).status, 0);
    }
    fs::create_directories(dir / "empty");
    r = RunProgram({HD_CLI_PATH, "report", "phonebook", "--qtx", (dir / "book.qtx").string(), "--reports",
                    (dir / "empty").string(), "--pdf", pdf.string()});
    EXPECT_EQ(r.status, 12);
    EXPECT_NE(r.err.find("Phonebook.frf"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(pdf));
}

}  // namespace
}  // namespace hd::test
