#include <gtest/gtest.h>

#include "exchange/ImportTables.h"
#include "support/ClientSession.h"

namespace hd::exchange {
namespace {

QString U(const char* s) {
    return QString::fromUtf8(s);
}

TEST(ImportTables, PhonebookFileRecordsByGeneration) {
    phonebook::QtxFile file;
    file.records = {{1, 5, "+7916", 145, U("Константин Петрович"), 0, 1},
                    {2, 5, "www.x.ru", 129, U("Константин Петрович"), 6, 1},
                    {3, 5, "84951", 129, U("Константин Петрович"), 1, 1},
                    {4, 5, "84952", 129, U("Константин Петрович"), 1, 1},
                    {9, 6, "111", 129, U("Мама"), 0, 0}};
    for (const int generation : {1, 2}) {
        test::ClientSession client;
        client.session.handsetGeneration = generation;
        client.session.handsetModel = 0;
        client.session.phonebookInfo[1].maxTextLength = 20;  // bytes of UTF-8 on this model row
        client.session.phonebookInfo[0].maxTextLength = 0;
        ImportTables tables;
        tables.ReadPhonebookFile(file, client.session);
        ASSERT_EQ(tables.contacts.size(), 2u);
        EXPECT_EQ(tables.contacts[0].mediaType, 1);
        EXPECT_EQ(tables.contacts[1].name, U("Мама"));
        // Both work numbers stay for the writer; a web address only where the handset has the kind.
        EXPECT_EQ(tables.NumbersOf(5).size(), generation == 2 ? 4u : 3u) << generation;
        // Cut to the memory's limit: 20 characters on 8-bit handsets, 20 bytes of UTF-8 otherwise.
        const bool eightBit = client.session.Model().textEncoding == phone::kEncoding8Bit;
        EXPECT_EQ(tables.contacts[0].name, eightBit ? U("Константин Петрович") : U("Константин"));
    }
}

TEST(ImportTables, CutNameKeepsWholeCharactersWithinTheByteLimit) {
    test::ClientSession client;
    const bool eightBit = client.session.Model().textEncoding == phone::kEncoding8Bit;
    const QString cut = CutName(client.session, U("Александр"), 7);
    EXPECT_EQ(cut, eightBit ? U("Алексан") : U("Але"));
    EXPECT_EQ(CutName(client.session, U("Анна"), 0), U("Анна"));
}

}  // namespace
}  // namespace hd::exchange
