#include "base/ResultText.h"
#include "support/FakeTexts.h"

#include <gtest/gtest.h>

namespace hd::test {
namespace {

struct TextCase {
    int code;
    bool loaded;
    const char* expected;
};
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.code << (c.loaded ? " loaded" : " built-in"); }

class ResultTexts : public ::testing::TestWithParam<TextCase> {};

TEST_P(ResultTexts, FollowTheTwoColumnRule) {
    FakeTexts loaded;
    loaded.texts[383] = "Max %d bytes, not %d.";
    base::BuiltInTexts builtIn;
    const base::TextSource& texts = GetParam().loaded ? static_cast<const base::TextSource&>(loaded) : builtIn;
    base::ResultData data{"a.qtx", 140, 200};
    EXPECT_EQ(base::ResultText(GetParam().code, data, texts), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ResultTexts,
    ::testing::Values(TextCase{10, false, "Возникла непредвиденная ошибка"}, TextCase{10, true, "R250"},
                      TextCase{41, true, "Cell not found"}, TextCase{41, false, "Ячейка не найдена"},
                      TextCase{27, false, "Какая-то странная ошибка. Код - 27"}, TextCase{27, true, "R25627"},
                      TextCase{-3, false, "Какая-то странная ошибка. Код - -3"},
                      TextCase{12, false, "Ошибка открытия файла 'a.qtx'"},
                      TextCase{15, false, "Ошибка записи в файл 'a.qtx'"},
                      TextCase{123, false, "Нельзя отправить более 140 байт. Вы пытаетесь отправить 200 байт."},
                      TextCase{123, true, "Max 140 bytes, not 200."}, TextCase{16, true, "SMS not found"},
                      TextCase{59, false, "Network personalization PIN required"},
                      TextCase{130, true, "Not connected to IrDA"}, TextCase{0, false, "Все прошло гладко"}));

TEST(ResultTexts, PlaceholdersInLanguageTextsAreNotFormatDirectives) {
    FakeTexts loaded;
    loaded.texts[253] = "Cannot open '%s' %n %x";
    EXPECT_EQ(base::ResultText(12, {"%s.qtx", 0, 0}, loaded), "Cannot open '%s.qtx' %n %x");
}

TEST(ErrorCodes, ComeFromTheNumberAfterErrorColon) {
    EXPECT_EQ(base::ErrorCodeFromAnswer("AT+CPBR=1\r\r\n+CME ERROR: 22\r"), 41);
    EXPECT_EQ(base::ErrorCodeFromAnswer("\r\n+CMS ERROR: 321\r\n"), 340);
    EXPECT_EQ(base::ErrorCodeFromAnswer("\r\nERROR\r\n"), -1);
    EXPECT_EQ(base::ErrorCodeFromAnswer("ERROR:"), 19);
    EXPECT_EQ(base::ErrorCodeFromAnswer("+CME ERROR: 999\r"), 1018);
    // The words inside a listed value or the echo are data: only a result line counts.
    EXPECT_EQ(base::ErrorCodeFromAnswer("AT+CPBR=1\r\r\n+CPBR: 1,\"\",255,\"0\",\"+CMS ERROR: 321\",\"\"\r\n\r\nOK\r"),
              -1);
    EXPECT_EQ(base::ErrorCodeFromAnswer("AT+SCHW=0,\"ERROR: 5\"\r\r\n+CME ERROR: 20\r"), 39);
}

// Numbers no handset sends must not wrap around into other codes (4294967277 read into 32 bits
// plus 19 is 0: a refusal reported as success) nor overflow while being read.
TEST(ErrorCodes, OutlandishNumbersAreTheUnknownError) {
    for (const char* answer : {"+CME ERROR: 4294967277\r", "+CME ERROR: 99999999999999999999999999\r",
                               "+CME ERROR: 1000\r", "+CME ERROR: -5\r", "+CME ERROR: +3\r"}) {
        EXPECT_EQ(base::ErrorCodeFromAnswer(answer), base::kHandsetUnknownError) << answer;
    }
    EXPECT_EQ(base::kHandsetUnknownError, 119);
}

TEST(ShowResult, UsesTheErrorCaptionAndIcon) {
    base::ScriptedPrompter prompter;
    FakeTexts texts;
    texts.texts[258] = "Error";
    base::ShowResult(4, base::Buttons::Ok, {}, prompter, texts);
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].caption, "Error");
    EXPECT_EQ(prompter.shown[0].text, "R244");
    EXPECT_EQ(prompter.shown[0].icon, base::MessageIcon::Error);
}

}  // namespace
}  // namespace hd::test
