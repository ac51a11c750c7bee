#include <gtest/gtest.h>

#include "exchange/LookAlike.h"

namespace hd::exchange {
namespace {

struct Case {
    const char* in;
    bool capitalise;
    const char* out;
};

TEST(LookAlike, ConvertsOnlyWordsWithRussianLetters) {
    const Case cases[] = {
        // Latin word stays, the Russian one (already Cyrillic) too.
        {"Ivanov Пётр", false, "Ivanov Пётр"},
        // One word with a Russian letter: every look-alike becomes Cyrillic (І, v, а stay
        // where no Cyrillic twin exists).
        {"Ивaнoв", false, "Иванов"},
        {"ABEKMHOPCTYXaekmnopcyxЖ", false, "АВЕКМНОРСТУХаекмнорсухЖ"},
        {"Cepгей-Mopoзoв", false, "Сергей-Морозов"},
        {"Ivanov Пётр", true, "Ivanov Пётр"},
        {"ИВAНOВ пётр", true, "Иванов Пётр"},
        // Double spaces: the word after them still gets its capital.
        {"aнна  мАРИЯ", true, "Анна  Мария"},
        {"", true, ""},
        {"..Ж", false, "..Ж"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LookAlikeToCyrillic(QString::fromUtf8(c.in), c.capitalise), QString::fromUtf8(c.out))
            << c.in;
}

TEST(LookAlike, UpperCasesRussianWordsOnly) {
    EXPECT_EQ(UpperCaseRussianWords(QString::fromUtf8("Иванов john, пётр")),
              QString::fromUtf8("ИВАНОВ john, ПЁТР"));
}

}  // namespace
}  // namespace hd::exchange
