#include "app/LanguageTable.h"
#include "base/Resources.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

namespace hd::app {
namespace {

namespace fs = std::filesystem;

class LanguageTableTest : public ::testing::Test {
protected:

    std::string Write(const std::string& name, const std::string& bytes) {
        const fs::path path = m_dir / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }

    // A chooser that must not be asked.
    static LanguageTable::FileChooser NoDialog() {
        return [](const std::string&) -> std::string {
            ADD_FAILURE() << "the file dialog was shown";
            return {};
        };
    }

    test::TestFolder m_dir{"hd-lang-"};
};

TEST_F(LanguageTableTest, RussianInAnyCaseMeansBuiltInTextsWithoutReadingOrAsking) {
    for (const char* name : {"russian.lng", "Russian.LNG", "RUSSIAN.lng"}) {
        LanguageTable table;
        // Even an existing file of that name is not read.
        const std::string path = Write(name, "[Items]\n63=Frage\n");
        EXPECT_EQ(table.LoadLanguage(path, NoDialog()), 0);
        EXPECT_FALSE(table.LanguageLoaded()) << name;
        EXPECT_FALSE(table.IsOpen());
        EXPECT_EQ(table.Text(63), "Вопрос");
        EXPECT_EQ(table.LangText(63), "Error: Language Resource NOT Loaded");
        // A missing russian.lng needs no dialog either.
        fs::remove(path);
        table.LoadLanguage(path, NoDialog());
        EXPECT_FALSE(table.LanguageLoaded());
    }
}

TEST_F(LanguageTableTest, MissingKeysAndOutOfRangeLookups) {
    LanguageTable table;
    table.LoadLanguage(Write("Only63.lng", "[Items]\r\n63=Question?\r\n461=ignored\r\n-1=ignored\r\n"), NoDialog());
    ASSERT_TRUE(table.LanguageLoaded());
    EXPECT_EQ(table.RowCount(), base::kResourceCount);
    EXPECT_EQ(base::CaptionQuestion(table), "Question?");
    EXPECT_EQ(base::TextNotConnected(table), "Unknown LangResourceID = 257");
    EXPECT_EQ(table.LangText(0), "Unknown LangResourceID = 0");
    EXPECT_EQ(table.LangText(459), "Unknown LangResourceID = 459");
    EXPECT_EQ(table.LangText(461), "Error: LangResource not found. ResID = 461");
    EXPECT_EQ(table.LangText(-1), "Error: LangResource not found. ResID = -1");
    table.Close();
    EXPECT_FALSE(table.LanguageLoaded());
    EXPECT_EQ(table.LangText(63), "Error: Language Resource NOT Loaded");
}

TEST_F(LanguageTableTest, TextsAreCutTo200Characters) {
    std::string longRussian;
    for (int i = 0; i < 250; ++i) longRussian += "Ж";  // two bytes each: the cut counts characters
    LanguageTable table;
    table.LoadLanguage(Write("Long.lng", "[Items]\n1=" + longRussian + "\n2=" + std::string(200, 'x') + "\n"), NoDialog());
    EXPECT_EQ(table.LangText(1), longRussian.substr(0, 400));
    EXPECT_EQ(table.LangText(2), std::string(200, 'x'));
}

TEST_F(LanguageTableTest, ReadsUtf8AndCodePageFiles) {
    LanguageTable utf8;
    utf8.LoadLanguage(Write("Utf8.lng", "\xEF\xBB\xBF[Items]\n0=Телефон\n"), NoDialog());
    EXPECT_EQ(utf8.LangText(0), "Телефон");

    LanguageTable ansi;  // "Телефон" in Windows-1251
    ansi.LoadLanguage(Write("Ansi.lng", "[Items]\r\n0=\xD2\xE5\xEB\xE5\xF4\xEE\xED\r\n"), NoDialog());
    EXPECT_EQ(ansi.LangText(0), "Телефон");
}

TEST_F(LanguageTableTest, MissingFileLetsTheUserChooseForThisRun) {
    const std::string chosen = Write("Chosen.lng", "[Items]\n0=Chosen phone\n");
    std::string askedIn;
    LanguageTable table;
    table.LoadLanguage((m_dir / "German.lng").string(), [&](const std::string& folder) {
        askedIn = folder;
        return chosen;
    });
    EXPECT_EQ(askedIn, m_dir.string());
    EXPECT_TRUE(table.LanguageLoaded());
    EXPECT_EQ(table.LangText(0), "Chosen phone");

    // Cancelled, or a chosen file that does not exist: the built-in texts.
    for (const std::string& answer : {std::string(), (m_dir / "nothere.lng").string()}) {
        LanguageTable other;
        other.LoadLanguage((m_dir / "German.lng").string(), [&](const std::string&) { return answer; });
        EXPECT_FALSE(other.LanguageLoaded());
        EXPECT_EQ(other.Text(258), "Ошибка");
    }
}

// The shipped English file translates every text and keeps the placeholders of each built-in one.
TEST(EnglishLanguageFile, CoversEveryResourceWithTheSamePlaceholders) {
    LanguageTable table;
    table.LoadLanguage(HD_LANGUAGES_DIR "/English.lng", [](const std::string&) { return std::string(); });
    ASSERT_TRUE(table.LanguageLoaded());
    const std::regex placeholder("%[sd%]");
    auto placeholders = [&](const std::string& text) {
        std::string found;
        for (auto it = std::sregex_iterator(text.begin(), text.end(), placeholder); it != std::sregex_iterator(); ++it) {
            found += it->str();
        }
        return found;
    };
    for (int n = 0; n < base::kResourceCount; ++n) {
        const std::string text = table.LangText(n);
        EXPECT_EQ(text.rfind("Unknown LangResourceID", 0), std::string::npos) << n;
        EXPECT_FALSE(text.empty()) << n;
        EXPECT_EQ(placeholders(text), placeholders(base::BuiltInText(n))) << n << ": " << text;
    }
    // Leading and trailing spaces survive the file (they are quoted there).
    EXPECT_EQ(table.LangText(211), "Transfer data from the phone to: ");
}

}  // namespace
}  // namespace hd::app
