// The phonebook file: its byte layout, the version-1 reader, damaged files and the round trip
// through the tables.
#include "base/ResultCode.h"
#include "phone/Session.h"
#include "phonebook/PhonebookFile.h"
#include "phonebook/PhonebookLoading.h"
#include "phonebook/SafetyCopy.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace hd::test {
namespace {

using phonebook::QtxFile;
using phonebook::QtxRecord;

// Turns a hex string into raw bytes so expected file contents can be written out digit by digit.
QByteArray Hex(const char* hex) { return QByteArray::fromHex(hex); }

TEST(QtxLayout, WritesHeaderAndRecordByteForByte) {
    QtxFile file;
    file.model = 4;
    file.records.push_back({0x0102, 7, "+7916", 145, "Иван", 6, 1});
    const QByteArray data = phonebook::SerializeQtx(file);
    // Exactly one 24-byte header and one 208-byte record.
    ASSERT_EQ(data.size(), 24 + 208);
    // Little-endian fields: 24 at offset 4 and 208 at offset 6 are the header and record sizes, 2
    // at offset 8 where the version-1 fixture has 1, the record count 1 at offset 12, model 4 at
    // offset 16, then zero padding up to 24 bytes.
    EXPECT_EQ(data.left(24).toHex(), Hex("4e524f56" "1800" "d000" "0200" "0000" "01000000" "0400" "000000000000").toHex());
    const QByteArray record = data.mid(24);
    // Index 0x0102 and id 7, each as two little-endian bytes.
    EXPECT_EQ(record.left(4).toHex(), "02010700");
    EXPECT_EQ(record.mid(4, 6), QByteArray("+7916\0", 6));
    // The number field spans offsets 4 to 103, 100 bytes: the text, its terminator, then zeros to
    // the end.
    EXPECT_EQ(record.mid(10, 94), QByteArray(94, '\0'));
    // Type 145 is 0x91, stored little-endian.
    EXPECT_EQ(record.mid(104, 2).toHex(), "9100");
    EXPECT_EQ(record.mid(106, 5).toHex(), "c8e2e0ed00");  // Windows-1251
    // The name field spans offsets 106 to 205 in the same way, zero-filled after the terminator.
    EXPECT_EQ(record.mid(111, 95), QByteArray(95, '\0'));
    // Kind 6 and memory 1, one byte each, close the 208-byte record.
    EXPECT_EQ(record.mid(206, 2).toHex(), "0601");
}

// Each 100-byte text field keeps at most 99 bytes so its last byte can stay a terminator.
TEST(QtxLayout, LongTextsKeep99BytesAndTheTerminator) {
    QtxFile file;
    file.records.push_back({1, 1, QString(150, '5'), 129, QString(120, QChar(0x0416)), 0, 0});
    const QByteArray data = phonebook::SerializeQtx(file);
    // Offset 24 + 4 starts the number field, so byte 98 is the 99th digit and byte 99 is the
    // terminator where the 100th of 150 digits would have gone.
    EXPECT_EQ(data.at(24 + 4 + 98), '5');
    EXPECT_EQ(data.at(24 + 4 + 99), '\0');
    QtxFile back;
    ASSERT_EQ(phonebook::ParseQtx(data, back), 0);
    // Both texts come back at 99 characters: the 150 digits and the 120 Cyrillic letters are cut
    // alike, so each letter takes one byte in the file.
    EXPECT_EQ(back.records[0].number.size(), 99);
    EXPECT_EQ(back.records[0].name, QString(99, QChar(0x0416)));
}

// What the file would change ('?' for a character outside the code page, a cut text) is named
// before writing.
TEST(QtxLayout, TextsTheFileCannotKeepAreNamed) {
    QtxFile file;
    file.records.push_back({1, 1, "+7916", 129, QString::fromUtf8("Пётр №1"), 0, 0});
    // A null string means every text fits; neither "ё" nor "№" is reported, so both are accepted.
    EXPECT_TRUE(phonebook::QtxUnwritableText(file).isNull());
    file.records.push_back({2, 2, QString::fromUtf8("jürgen@x.ru"), 255, "J", 3, 1});
    // The first text that cannot be kept is returned as it stands, here the number with a letter
    // outside the code page.
    EXPECT_EQ(phonebook::QtxUnwritableText(file), QString::fromUtf8("jürgen@x.ru"));
    file.records[1].number = "j@x.ru";
    file.records[1].name = QString(100, 'a');
    // Once the number fits, the 100-letter name is reported, since only 99 bytes of it would be
    // written.
    EXPECT_EQ(phonebook::QtxUnwritableText(file), QString(100, 'a'));
}

// A version-1 file as older versions wrote it: 20-byte header, 158-byte records.
QByteArray VersionOneFixture() {
    // Same field order as the version-2 header but 20 bytes long: header size 20, record size 158,
    // version 1, record count 2, then four zero bytes.
    QByteArray data = Hex("4e524f56" "1400" "9e00" "0100" "0000" "02000000" "00000000");
    // Builds one 158-byte record: index and id in the low byte of their two-byte fields, the
    // number from offset 4 up to the type at 54, the name from 56 up to kind at 156, and memory at
    // 157.
    auto record = [&](int index, int id, const QByteArray& number, int type, const QByteArray& name, int kind,
                      int memory) {
        QByteArray r(158, '\0');
        r[0] = static_cast<char>(index);
        r[2] = static_cast<char>(id);
        r.replace(4, number.size(), number);
        r[54] = static_cast<char>(type);
        r.replace(56, name.size(), name);
        r[156] = static_cast<char>(kind);
        r[157] = static_cast<char>(memory);
        data += r;
    };
    record(3, 1, "+79161234567", 145, Hex("cfe5f2f0"), 0, 0);  // "Петр" in Windows-1251
    record(9, 1, "84951234567", 129, Hex("cfe5f2f0"), 9, 0);
    return data;
}

TEST(QtxReader, ReadsVersionOneRecords) {
    QtxFile file;
    ASSERT_EQ(phonebook::ParseQtx(VersionOneFixture(), file), 0);
    // The reader reports model 0 for this header.
    EXPECT_EQ(file.model, 0);
    ASSERT_EQ(file.records.size(), 2u);
    EXPECT_EQ(file.records[0].index, 3);
    EXPECT_EQ(file.records[0].number, "+79161234567");
    EXPECT_EQ(file.records[0].numberType, 145);
    EXPECT_EQ(file.records[0].name, "Петр");
    EXPECT_EQ(file.records[1].kind, 0);  // kind 9 reads as mobile
    EXPECT_EQ(file.records[1].memory, 0);
}

// Every input here must be refused whole: empty, a three-byte stub, a wrong signature, a version-2
// file cut to 20 bytes, a file one byte short of its last record, and a version-1 file cut inside
// its second record (20 + 158 = 178 < 200 < 336).
TEST(QtxReader, RejectsWhatIsNotACompletePhonebookFile) {
    QtxFile good;
    good.records.push_back({1, 1, "1", 129, "A", 0, 0});
    good.records.push_back({2, 2, "2", 129, "B", 0, 0});
    const QByteArray data = phonebook::SerializeQtx(good);
    for (const QByteArray& bad : {QByteArray(), QByteArray("NRO"), QByteArray("XROV").append(data.mid(4)),
                                  data.left(20), data.left(data.size() - 1), VersionOneFixture().left(200)}) {
        QtxFile file;
        file.model = 77;
        EXPECT_EQ(phonebook::ParseQtx(bad, file), base::rc::kFileFormat) << bad.size();
        // model still being 77 shows that a failed parse writes nothing into the output.
        EXPECT_EQ(file.model, 77);
    }
    QByteArray shortRecords = data;
    // Offset 6 is the record-size field; 100 is below the 208 bytes the layout needs, so the
    // reader refuses the file instead of reading short records.
    shortRecords[6] = 100;  // records shorter than their layout
    QtxFile file;
    EXPECT_EQ(phonebook::ParseQtx(shortRecords, file), base::rc::kFileFormat);
}

// A store built from cells as if read from a handset, with a link that is never opened and a
// session for the loads.
class QtxRoundTrip : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        phone::PhonebookEntry e;
        auto add = [&](int memory, int index, const char* number, const char* name, int kind) {
            e.index = index;
            e.number = number;
            e.name = name;
            e.kind = static_cast<std::int8_t>(kind);
            // The type follows the number: 145 for a leading '+', 129 otherwise.
            e.numberType = number[0] == '+' ? 145 : 129;
            phonebook::AddReadEntries(store, memory, {e});
        };
        // The three entries named "Иван Петров" in memory 1 merge into one contact with cells 1 to
        // 3; the entry with an empty name becomes a contact of its own.
        add(1, 1, "+79161234567", "Иван Петров", 0);
        add(1, 2, "84951112233", "Иван Петров", 2);
        add(1, 3, "ivan@example.ru", "Иван Петров", 3);
        add(1, 4, "www.example.ru", "", 6);
        add(0, 1, "111", "Мама", 0);
        add(0, 2, "222", "Мама", 0);
        // Same name, different contact (as a file edit can leave it).
        phonebook::Contact twin = store.contacts.At(2);
        twin.id = store.TakeContactId();
        twin.mobile = "333";
        store.contacts.Append(twin);
        store.numbers.Append({twin.id, "333", 0, 5, 0, 129});
    }
    QString Path(const char* name) const { return QDir(dir.path()).filePath(name); }

    QTemporaryDir dir;
    phonebook::PhonebookStore store;
    base::ScriptedPrompter prompter;
    base::BuiltInTexts texts;
    base::NullProgress progress;
    link::ExchangeLog log{"", "1.0"};
    link::Link link{log};
    phone::Session session{link, prompter, texts};
};

TEST_F(QtxRoundTrip, SaveAndLoadGiveTheSameContacts) {
    store.phonebookModified = true;
    // "book" has no extension, so the save writes book.qtx; the argument 4 is the model put into
    // the header.
    ASSERT_EQ(phonebook::SavePhonebookFile(store, Path("book"), false, 4, prompter, texts, progress), 0);
    EXPECT_FALSE(store.phonebookModified);
    QFile saved(Path("book.qtx"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    QtxFile file;
    ASSERT_EQ(phonebook::ParseQtx(saved.readAll(), file), 0);
    // One record per number row.
    ASSERT_EQ(file.records.size(), 7u);
    // Record 3 is the www entry, whose contact has no name; the file gets the default name from
    // texts instead of an empty one.
    EXPECT_EQ(file.records[3].name, "Нет имени");
    // Records 0 and 2 are two cells of the same contact and carry its id.
    EXPECT_EQ(file.records[0].id, file.records[2].id);

    phonebook::PhonebookStore loaded;
    ASSERT_EQ(phonebook::LoadPhonebookFile(loaded, session, Path("book.qtx"), progress), 0);
    EXPECT_TRUE(loaded.phonebookFromFile);
    EXPECT_FALSE(loaded.phonebookModified);
    // Without a connection the loader takes the model from the file, and the test expects
    // generation 2 and a text length of 99 to be set alongside it.
    EXPECT_EQ(session.handsetModel, 4);  // not connected: the file's model
    EXPECT_EQ(session.handsetGeneration, 2);
    EXPECT_EQ(session.phonebookInfo[0].maxTextLength, 99);
    ASSERT_EQ(loaded.contacts.Count(), store.contacts.Count());
    for (int i = 0; i < store.contacts.Count(); ++i) {
        const auto& a = store.contacts.At(i);
        const auto& b = loaded.contacts.At(i);
        EXPECT_EQ(b.id, a.id);
        // Names round-trip except the empty one, which comes back as the default; every loaded
        // contact is marked local with numFormat 0.
        EXPECT_EQ(b.name, a.name.isEmpty() ? QString("Нет имени") : a.name);
        EXPECT_EQ(b.mobile, a.mobile);
        EXPECT_EQ(b.home, a.home);
        EXPECT_EQ(b.email, a.email);
        EXPECT_EQ(b.www, a.www);
        EXPECT_EQ(b.mediaType, a.mediaType);
        EXPECT_EQ(b.local, 1);
        EXPECT_EQ(b.numFormat, 0);
        EXPECT_EQ(loaded.numbers.RowsOf(b.id).size(), store.numbers.RowsOf(a.id).size());
    }
    // The next id follows the twin's, which is the largest id in the file.
    EXPECT_EQ(loaded.nextContactId, store.contacts.At(3).id + 1);

    // Connected: the handset's identity stays.
    loaded.connected = true;
    // Values that differ from the file's, to show a connected load leaves them in place.
    session.handsetModel = 1;
    session.handsetGeneration = 1;
    ASSERT_EQ(phonebook::LoadPhonebookFile(loaded, session, Path("book.qtx"), progress), 0);
    EXPECT_EQ(session.handsetModel, 1);
    EXPECT_EQ(session.handsetGeneration, 1);
}

TEST_F(QtxRoundTrip, FailuresLeaveTablesAndOldFileAlone) {
    // A name that already has an extension keeps it, and the loader still reads it as a phonebook
    // file.
    ASSERT_EQ(phonebook::SavePhonebookFile(store, Path("book.dat"), false, 0, prompter, texts, progress), 0);
    ASSERT_TRUE(QFile::exists(Path("book.dat")));  // another extension is kept
    QFile truncated(Path("cut.qtx"));
    ASSERT_TRUE(QFile::copy(Path("book.dat"), Path("cut.qtx")));
    // 24 + 208 * 3 + 10 keeps three whole records and 10 bytes of the fourth of seven.
    ASSERT_TRUE(truncated.resize(24 + 208 * 3 + 10));

    phonebook::PhonebookStore target;
    ASSERT_EQ(phonebook::LoadPhonebookFile(target, session, Path("book.dat"), progress), 0);
    const int contacts = target.contacts.Count();
    target.phonebookModified = true;
    // Neither the damaged file nor the missing one changes the contacts or clears the modified
    // flag.
    EXPECT_EQ(phonebook::LoadPhonebookFile(target, session, Path("cut.qtx"), progress), base::rc::kFileFormat);
    EXPECT_EQ(phonebook::LoadPhonebookFile(target, session, Path("missing.qtx"), progress), base::rc::kFileOpen);
    EXPECT_EQ(target.contacts.Count(), contacts);
    EXPECT_TRUE(target.phonebookModified);

    // The command shows the failure with the file name and keeps the current file.
    target.currentFileName = Path("book.dat");
    target.phonebookModified = false;
    // Through the command the same failure is shown to the user with the file's name, and
    // currentFileName does not move to the bad file.
    EXPECT_EQ(phonebook::LoadPhonebookFileCommand(target, session, Path("cut.qtx"), progress), base::rc::kFileFormat);
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_NE(prompter.shown[0].text.find("cut.qtx"), std::string::npos);
    EXPECT_EQ(target.currentFileName, Path("book.dat"));

    // The save does not create missing folders; the open fails with kFileOpen.
    EXPECT_EQ(phonebook::SavePhonebookFile(store, Path("no/such/folder/book"), false, 0, prompter, texts, progress),
              base::rc::kFileOpen);
}

TEST_F(QtxRoundTrip, SaveOfferAskingFirst) {
    store.phonebookFromFile = true;
    store.phonebookModified = true;
    store.currentFileName = Path("offer.qtx");
    // The default prompter answers No: the question is shown once and no file is written.
    EXPECT_EQ(phonebook::OfferSavePhonebook(store, 0, prompter, texts, progress), 0);  // says No
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].text, "Сохранить внесенные изменения?");
    EXPECT_FALSE(QFile::exists(Path("offer.qtx")));
    // A prompter answering Yes saves to currentFileName and clears the modified flag; it keeps its
    // own list of prompts, so prompter.shown stays at one.
    base::ScriptedPrompter yes(true);
    EXPECT_EQ(phonebook::OfferSavePhonebook(store, 0, yes, texts, progress), 0);
    EXPECT_TRUE(QFile::exists(Path("offer.qtx")));
    EXPECT_FALSE(store.phonebookModified);
}

// The copy taken before a delete or move of several contacts: one file a day that loads back as
// the phonebook, copies older than 30 days removed, the tables' state untouched.
TEST_F(QtxRoundTrip, SafetyCopyOneADayKeptThirtyDays) {
    const QDate today(2026, 12, 13);
    const QString folder = Path("settings");
    ASSERT_TRUE(QDir().mkpath(folder));
    // Empty copies 31, 30 and 1 days old: only the 31-day one is past the limit and is removed,
    // while the 30-day one is kept.
    for (const QDate day : {today.addDays(-31), today.addDays(-30), today.addDays(-1)}) {
        QFile old(QDir(folder).filePath(phonebook::SafetyCopyName(day)));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    }
    // A file that does not follow the dated name pattern survives the clean-up.
    QFile other(QDir(folder).filePath("phonebook-mine.qtx"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();
    store.phonebookModified = true;
    store.contacts.SetCurrent(2);
    // The argument 4 is the model written into the copy; the store's modified flag and current row
    // are left as they were.
    ASSERT_EQ(phonebook::WriteSafetyCopy(store, folder, today, 4, texts), 0);
    EXPECT_TRUE(store.phonebookModified);
    EXPECT_EQ(store.contacts.Current(), 2);
    // Today's copy joins the list, which is sorted by name.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files),
              (QStringList{"phonebook-2026-11-13.qtx", "phonebook-2026-12-12.qtx", "phonebook-2026-12-13.qtx",
                           "phonebook-mine.qtx"}));
    phonebook::PhonebookStore loaded;
    // The copy loads as an ordinary phonebook file with all of its number rows.
    ASSERT_EQ(phonebook::LoadPhonebookFile(loaded, session, QDir(folder).filePath("phonebook-2026-12-13.qtx"), progress),
              0);
    EXPECT_EQ(loaded.numbers.Count(), store.numbers.Count());
    // A folder that cannot be made: the error, and no file.
    EXPECT_NE(phonebook::WriteSafetyCopy(store, QDir(folder).filePath("phonebook-mine.qtx/sub"), today, 4, texts), 0);
}

}  // namespace
}  // namespace hd::test
