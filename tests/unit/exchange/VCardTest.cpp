/*
 * Tests check the vCard writer, the vCard reader and the dial-string splitter, both against exact
 * expected bytes and against vobject, a third-party Python reader. Writer tests build VCardContact
 * values and call VCard21, VCard30 or WriteVCardFiles, writing into a temporary folder. They then
 * either compare bytes or run a Python script over the written paths and compare the JSON it
 * prints. Reader tests feed ParseVCards hand-made byte strings, sometimes with a DroppedValues
 * list, and check names, numbers and what was reported as left out. ScriptedPrompter keeps each
 * message shown, so tests can count the messages an export produced.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include "PythonReader.h"
#include "base/Prompter.h"
#include "base/TextSource.h"
#include "exchange/VCardReader.h"
#include "exchange/VCardWriter.h"
#include "text/CodePage.h"

namespace hd::exchange {
namespace {

// Turns a UTF-8 literal into QString, so Cyrillic and other non-ASCII text in the source reaches
// the code under test as the same characters.
QString U(const char* s) {
    return QString::fromUtf8(s);
}

// Each number kind maps to at most one property line of a 2.1 card: kinds 0 to 5 give the TEL or
// EMAIL lines listed, while kinds 6 and 9 give no line, leaving only the header, FN and END.
TEST(VCardWriter, LinesPerNumberKind) {
    struct Case {
        int kind;
        const char* line;
    };
    // The expected card is the header, a UTF-8 FN with its CHARSET parameter, the kind's line,
    // then END:VCARD, with every line ending in CRLF.
    const Case cases[] = {{0, "TEL;CELL:+7916\r\n"},
                          {1, "TEL;WORK:+7916\r\n"},
                          {2, "TEL;HOME:+7916\r\n"},
                          {3, "EMAIL;INTERNET;PREF:+7916\r\n"},
                          {4, "TEL;FAX:+7916\r\n"},
                          {5, "TEL:+7916\r\n"},
                          {6, ""},
                          {9, ""}};
    for (const Case& c : cases) {
        const QByteArray card = VCard21({U("Анна"), {{c.kind, QStringLiteral("+7916")}}}, VCardCharset::Utf8);
        EXPECT_EQ(card, QByteArray("BEGIN:VCARD\r\nVERSION:2.1\r\nFN;CHARSET=UTF-8:") + U("Анна").toUtf8() +
                            "\r\n" + c.line + "END:VCARD\r\n")
            << c.kind;
    }
}

// With the Native charset the name goes out as code-page bytes instead of UTF-8, and no CHARSET
// parameter is written at all.
TEST(VCardWriter, NativeCharsetWritesCodePageBytes) {
    const QByteArray card = VCard21({U("Ёж"), {}}, VCardCharset::Native);
    EXPECT_TRUE(card.contains(QByteArray("\r\nFN:\xA8\xE6\r\n")));
    EXPECT_FALSE(card.contains("CHARSET"));
}

// Names become file names that stay in the folder: path separators, reserved characters, tabs and
// a leading dot become underscores, and a space becomes a hyphen. A trailing dot is dropped, and
// an empty name or ".." becomes "_".
TEST(VCardWriter, FileNamesStayInTheFolderAndAreUnique) {
    struct Case {
        const char* name;
        const char* file;
    };
    const Case cases[] = {{"Анна Мария", "Анна-Мария.vcf"},
                          {"../../etc/passwd", "_.._.._etc_passwd.vcf"},
                          {"..", "_.vcf"},
                          {"a\\b:c*d?\"e<f>g|", "a_b_c_d__e_f_g_.vcf"},
                          {".hidden", "_.hidden.vcf"},
                          {"", "_.vcf"},
                          {"Tab\tname.", "Tab_name.vcf"}};
    for (const Case& c : cases) EXPECT_EQ(VCardFileName(U(c.name)), U(c.file)) << c.name;
    // A 300-character Cyrillic name is 600 bytes in UTF-8; the file name made from it must be cut
    // to at most 255 bytes.
    EXPECT_LE(VCardFileName(QString(300, QChar(0x0416))).toUtf8().size(), 255);

    // UniqueFileName records each name it returns in taken and compares without regard to case. So
    // "анна.vcf" clashes with "Анна.vcf" and gets _2. A third "Анна.vcf" tries "Анна_2.vcf", which
    // clashes with "анна_2.vcf", and so gets _3.
    QStringList taken;
    EXPECT_EQ(UniqueFileName(U("Анна.vcf"), taken), U("Анна.vcf"));
    EXPECT_EQ(UniqueFileName(U("анна.vcf"), taken), U("анна_2.vcf"));
    EXPECT_EQ(UniqueFileName(U("Анна.vcf"), taken), U("Анна_3.vcf"));
}

// The per-contact files and the combined file, read back by vobject.
const char* const kReadCards = R"(
import json, sys, vobject
out = []
for path in sys.argv[1:]:
    text = open(path, encoding='utf-8').read()
    for card in vobject.readComponents(text):
        numbers = []
        for child in card.getChildren():
            if child.name in ('TEL', 'EMAIL', 'URL'):
                types = sorted(t.upper() for t in child.params.get('TYPE', []) + [k for k in child.singletonparams])
                numbers.append('|'.join([child.name, ','.join(types), child.value]))
        out.append({'file': path.split('/')[-1], 'fn': card.fn.value, 'numbers': sorted(numbers)})
print(json.dumps(out))
)";

using Lines = std::vector<std::string>;
// Copies a JSON array of strings into a vector, so it can be compared with a literal list in
// EXPECT_EQ.
Lines Strings(const QJsonArray& array) {
    Lines out;
    for (const auto& v : array) out.push_back(v.toString().toStdString());
    return out;
}

// Three contacts go to separate files: the second "Анна Мария" gets the _2 suffix, and "../Пётр"
// yields a name that stays inside the folder.
TEST(VCardWriter, FilesReadBackByVobject) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::vector<VCardContact> contacts = {{U("Анна Мария"),
                                                 {{0, "+79161234567"},
                                                  {1, "84951112233"},
                                                  {2, "84953334455"},
                                                  {3, "anna@example.ru"},
                                                  {4, "84955556677"},
                                                  {5, "112"}}},
                                                {U("Анна Мария"), {{0, "+79160000000"}}},
                                                {U("../Пётр"), {{0, "+79031112233"}}}};
    base::ScriptedPrompter prompter;
    base::BuiltInTexts texts;
    base::NullProgress progress;
    QStringList written;
    // On success WriteVCardFiles fills written with the paths it created; they are handed to the
    // script in that order, so card 0 is the first contact.
    ASSERT_TRUE(
        WriteVCardFiles(dir.path(), contacts, VCardCharset::Utf8, prompter, texts, progress, written));
    ASSERT_EQ(written.size(), 3);
    EXPECT_TRUE(prompter.shown.empty());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 3);
    EXPECT_TRUE(QFile::exists(dir.filePath(U("Анна-Мария.vcf"))));
    EXPECT_TRUE(QFile::exists(dir.filePath(U("Анна-Мария_2.vcf"))));
    EXPECT_TRUE(QFile::exists(dir.filePath(U("_.._Пётр.vcf"))));

    QString errors;
    // The script's arguments are the written paths; errors collects its error output so a failed
    // parse shows why.
    const QJsonDocument doc = test::RunPythonJson(QString::fromUtf8(kReadCards), written, &errors);
    ASSERT_TRUE(doc.isArray()) << errors.toStdString();
    const QJsonArray cards = doc.array();
    ASSERT_EQ(cards.size(), 3);
    const QJsonObject first = cards.at(0).toObject();
    EXPECT_EQ(first.value("fn").toString(), U("Анна Мария"));
    // The script sorts the type parameters and the lines, so the expected list is in sorted order,
    // not contact order. Here kind 3 comes back as EMAIL with INTERNET and PREF, and kind 5 as TEL
    // with no type.
    EXPECT_EQ(Strings(first.value("numbers").toArray()),
              (Lines{"EMAIL|INTERNET,PREF|anna@example.ru", "TEL|CELL|+79161234567", "TEL|FAX|84955556677",
                     "TEL|HOME|84953334455", "TEL|WORK|84951112233", "TEL||112"}));
    EXPECT_EQ(Strings(cards.at(1).toObject().value("numbers").toArray()), (Lines{"TEL|CELL|+79160000000"}));
    EXPECT_EQ(cards.at(2).toObject().value("fn").toString(), U("../Пётр"));
}

// An empty folder path fails at once with exactly one message, text 212. A folder that cannot be
// written shows one message per contact, still returns true and lists no file.
TEST(VCardWriter, EmptyFolderAndUnwritableFileAreReported) {
    base::ScriptedPrompter prompter;
    base::BuiltInTexts texts;
    base::NullProgress progress;
    QStringList written;
    EXPECT_FALSE(
        WriteVCardFiles(QString(), {{U("A"), {}}}, VCardCharset::Utf8, prompter, texts, progress, written));
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].text, texts.Text(212));
    prompter.shown.clear();
    EXPECT_TRUE(WriteVCardFiles(QStringLiteral("/nonexistent/folder"), {{U("A"), {}}, {U("B"), {}}},
                                VCardCharset::Utf8, prompter, texts, progress, written));
    EXPECT_EQ(prompter.shown.size(), 2u);  // one per contact, the export goes on
    EXPECT_TRUE(written.isEmpty());
}

// VCard30 writes all contacts into one buffer. The first name holds ';', ',' and quotes, and kind
// 6 gives a URL whose comma must come back unchanged. The 60-character name is long enough to be
// folded.
TEST(VCardWriter, CombinedFileReadBackByVobject) {
    QTemporaryDir dir;
    const std::vector<VCardContact> contacts = {{U("Иванов; Иван, \"Ваня\""),
                                                 {{0, "+79161234567"},
                                                  {4, "84955556677"},
                                                  {5, "112"},
                                                  {3, "i@example.ru"},
                                                  {6, "http://example.ru/a,b"}}},
                                                {QString(60, QChar(0x0416)), {{2, "84953334455"}}}};
    const QString path = dir.filePath("all.vcf");
    ASSERT_TRUE(WriteFileSafely(path, VCard30(contacts)));
    const QJsonDocument doc = test::RunPythonJson(QString::fromUtf8(kReadCards), {path});
    ASSERT_TRUE(doc.isArray());
    const QJsonArray cards = doc.array();
    ASSERT_EQ(cards.size(), 2);
    EXPECT_EQ(cards.at(0).toObject().value("fn").toString(), contacts[0].name);
    // Unlike the 2.1 files, in 3.0 kind 5 comes back as TEL with VOICE, and the EMAIL line carries
    // INTERNET only.
    EXPECT_EQ(Strings(cards.at(0).toObject().value("numbers").toArray()),
              (Lines{"EMAIL|INTERNET|i@example.ru", "TEL|CELL|+79161234567", "TEL|FAX|84955556677",
                     "TEL|VOICE|112", "URL||http://example.ru/a,b"}));
    // A folded long name comes back whole.
    EXPECT_EQ(cards.at(1).toObject().value("fn").toString(), contacts[1].name);
    // And our own reader takes back what we wrote.
    const auto back = ParseVCards(VCard30(contacts));
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].name, contacts[0].name);
    // The numbers must match in the contact's own order, the URL kind included.
    EXPECT_EQ(back[0].numbers, contacts[0].numbers);
    EXPECT_EQ(back[1].name, contacts[1].name);
}

// Four cards in styles of other writers. The first is a 2.1 card with a quoted-printable N broken
// by a soft line break, plus a folded BASE64 photo. The second uses LF-only line ends and a name
// in Windows-1251. The third is a 3.0 card with escapes, a grouped item and TYPE lists. The fourth
// has neither name nor number and is not returned.
TEST(VCardReader, ReadsCardsOfOtherPrograms) {
    std::string cp1251;
    // Utf8ToCodePage fills cp1251 with the name in code page 1251, so the second card carries
    // 8-bit bytes under a declared CHARSET.
    media::Utf8ToCodePage("Пётр", cp1251, 1251);
    const QByteArray data =
        "BEGIN:VCARD\r\nVERSION:2.1\r\n"
        "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=D0=98=D0=B2=D0=B0=D0=BD=D0=BE=D0=B2;=D0=98=D0=B2=D0=B0="
        "\r\n"
        "=D0=BD;;;\r\n"
        "TEL;CELL;PREF:+7 (916) 123-45-67\r\n"
        "TEL;WORK;FAX:8-495-111-22-33\r\n"
        "PHOTO;ENCODING=BASE64;TYPE=JPEG:AAAA\r\n"
        " BBBB\r\n"
        "END:VCARD\r\n"
        "BEGIN:VCARD\nVERSION:2.1\nFN;CHARSET=WINDOWS-1251:" +
        QByteArray::fromStdString(cp1251) +
        "\nTEL;HOME;VOICE:123\nEND:VCARD\n"
        "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Doe\\, John\r\nitem1.TEL;type=CELL;type=pref:+1 555 0100\r\n"
        "EMAIL;TYPE=INTERNET,HOME:john@example.com\r\nURL:http\\://example.com\r\n"
        "TEL;TYPE=WORK,VOICE:+1-555-0199\r\nTEL:+1 555 0111\r\nEND:VCARD\r\n"
        "BEGIN:VCARD\r\nVERSION:3.0\r\nNOTE:nothing\r\nEND:VCARD\r\n";
    const auto cards = ParseVCards(data);
    ASSERT_EQ(cards.size(), 3u);
    // With no FN the name comes from N, as the family name then the given name joined by one
    // space; the empty trailing fields add nothing.
    EXPECT_EQ(cards[0].name, U("Иванов Иван"));
    // Spaces, brackets and hyphens are removed from numbers. CELL;PREF maps to kind 0, and
    // WORK;FAX maps to kind 4, so FAX wins over WORK.
    EXPECT_EQ(cards[0].numbers, (std::vector<VCardNumber>{{0, "+79161234567"}, {4, "84951112233"}}));
    EXPECT_EQ(cards[1].name, U("Пётр"));
    EXPECT_EQ(cards[1].numbers, (std::vector<VCardNumber>{{2, "123"}}));
    EXPECT_EQ(cards[2].name, U("Doe, John"));
    // Numbers stay in card order. The grouped item1.TEL keeps its CELL type, "http\://" is
    // unescaped, TYPE=WORK,VOICE gives kind 1, and a TEL with no type gives kind 5.
    EXPECT_EQ(cards[2].numbers, (std::vector<VCardNumber>{{0, "+15550100"},
                                                          {3, "john@example.com"},
                                                          {6, "http://example.com"},
                                                          {1, "+15550199"},
                                                          {5, "+15550111"}}));
}

}  // namespace
}  // namespace hd::exchange

namespace hd::exchange {
namespace {

// SplitDialString drops a tel: prefix and formatting, and sets apart an extension introduced by
// "ext.", "x", ";ext=", "доб." or a comma. Letters, an e-mail address, a lone '+', an empty text
// or a '+' after dialled digits make the result invalid. For invalid cases, number and extension
// are not checked.
TEST(DialString, KeepsWhatIsDialledAndSetsTheExtensionApart) {
    struct Case {
        const char* text;
        const char* number;
        const char* extension;
        bool valid;
    };
    const Case cases[] = {{"tel:+49-170-1234567", "+491701234567", "", true},
                          {"+1 555 0100 ext. 23", "+15550100", "23", true},
                          {"+1 555 0100 x23", "+15550100", "23", true},
                          {"tel:+1-555-0100;ext=7", "+15550100", "7", true},
                          {"8 (495) 123-45-67 доб. 123", "84951234567", "123", true},
                          {"+7 916 555,12", "+7916555", "12", true},
                          {"*100#", "*100#", "", true},
                          {"#31#+7 916", "", "", false},  // the phone takes '+' in first place only
                          {"+7 (916) 555-12-34", "+79165551234", "", true},
                          {"(+49) 30 1234", "+49301234", "", true},
                          {"1-800-FLOWERS", "1800", "", false},
                          {"anna@example.ru", "", "", false},
                          {"+", "+", "", false},
                          {"", "", "", false}};
    for (const Case& c : cases) {
        const DialString dial = SplitDialString(U(c.text));
        EXPECT_EQ(dial.valid, c.valid) << c.text;
        if (!c.valid) continue;
        EXPECT_EQ(dial.number, U(c.number)) << c.text;
        EXPECT_EQ(dial.extension, U(c.extension)) << c.text;
    }
}

// A byte-order mark before the first card, as Windows programs write one, hides nothing.
TEST(VCardReader, ByteOrderMarkHidesNoCard) {
    // Both variants carry the same two cards: one behind a UTF-8 byte-order mark, the other as
    // UTF-16 code units behind the FF FE mark.
    const QByteArray body =
        U("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Анна\r\nTEL;TYPE=CELL:+79161234567\r\nEND:VCARD\r\n"
          "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Борис\r\nTEL:222\r\nEND:VCARD\r\n")
            .toUtf8();
    QByteArray utf16le("\xFF\xFE");
    const QString text = QString::fromUtf8(body);
    // Each UTF-16 code unit takes two bytes, so the byte count is twice the character count.
    utf16le.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    for (const QByteArray& data : {QByteArray("\xEF\xBB\xBF") + body, utf16le}) {
        DroppedValues dropped;
        const auto cards = ParseVCards(data, &dropped);
        ASSERT_EQ(cards.size(), 2u);
        EXPECT_EQ(cards[0].name, U("Анна"));
        EXPECT_EQ(cards[0].numbers, (std::vector<VCardNumber>{{0, "+79161234567"}}));
        // Neither mark may itself be reported as a dropped value.
        EXPECT_TRUE(dropped.empty());
    }
}

// A card with no END:VCARD is left out and reported once, with its name, the field "END" and
// kReasonUnterminated. This holds whether the cut card comes last or a whole card follows it.
TEST(VCardReader, CutOffCardIsReportedAndTheWholeOnesRead) {
    const QByteArray whole = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Anna\r\nTEL:111\r\nEND:VCARD\r\n";
    const QByteArray cut = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Boris\r\nTEL:222\r\n";
    const DroppedValue report{"Boris", "END", "", kReasonUnterminated};
    // At the end of the file, and followed by a further card.
    for (const QByteArray& data : {whole + cut, cut + whole}) {
        DroppedValues dropped;
        const auto cards = ParseVCards(data, &dropped);
        ASSERT_EQ(cards.size(), 1u);
        EXPECT_EQ(cards[0].name, "Anna");
        EXPECT_EQ(dropped, DroppedValues{report});
    }
    // An AGENT's embedded card is no cut.
    DroppedValues dropped;
    // The nested BEGIN:VCARD after AGENT: is closed by its own END:VCARD. The outer card then goes
    // on, and its later TEL is read as kind 5; the nested card is not returned on its own.
    const auto cards = ParseVCards(
        "BEGIN:VCARD\r\nVERSION:2.1\r\nFN:Boss\r\nAGENT:\r\nBEGIN:VCARD\r\nFN:Helper\r\n"
        "END:VCARD\r\nTEL:333\r\nEND:VCARD\r\n",
        &dropped);
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(cards[0].numbers, (std::vector<VCardNumber>{{5, "333"}}));
}

// What the phonebook has no place for is named, not lost without a word.
TEST(VCardReader, ValuesLeftOutAreNamed) {
    DroppedValues dropped;
    // A 4.0 card in which PRODID, UID, FN and N raise no report. A number with an extension, a
    // text that is no number, an address, a photo and a birthday are each reported with a reason.
    const auto cards = ParseVCards(
        "BEGIN:VCARD\r\nVERSION:4.0\r\nPRODID:-//x//y\r\nUID:urn:uuid:1\r\nFN:Jan "
        "Kowalski\r\nN:Kowalski;Jan;;;\r\n"
        "TEL;VALUE=uri;TYPE=\"cell,voice\":tel:+48-601-234-567\r\n"
        "TEL;TYPE=work:+48 22 123 45 67 ext. 89\r\nTEL;TYPE=home:call me\r\n"
        "ADR;TYPE=home:;;ul. Długa 1;Warszawa;;00-001;Polska\r\nPHOTO:data:image/jpeg;base64,/9j/4AAQ\r\n"
        "BDAY:--0517\r\nEND:VCARD\r\n",
        &dropped);
    ASSERT_EQ(cards.size(), 1u);
    // The tel: URI with a quoted type list yields kind 0. The work number is kept without its
    // extension and is also reported, with kReasonExtension.
    EXPECT_EQ(cards[0].numbers, (std::vector<VCardNumber>{{0, "+48601234567"}, {1, "+48221234567"}}));
    // The address is reported as its non-empty parts joined by ", ", and the photo with an empty
    // value.
    const DroppedValues expected = {
        {"Jan Kowalski", "TEL", "+48 22 123 45 67 ext. 89", kReasonExtension},
        {"Jan Kowalski", "TEL", "call me", kReasonNotDialling},
        {"Jan Kowalski", "ADR", U("ul. Długa 1, Warszawa, 00-001, Polska"), kReasonNotKept},
        {"Jan Kowalski", "PHOTO", "", kReasonNotKept},
        {"Jan Kowalski", "BDAY", "--0517", kReasonNotKept}};
    EXPECT_EQ(dropped, expected);
}

// One name comes in a card that declares KOI8-R and in two cards with no CHARSET, one in KOI8-R
// and one in Windows-1251; ParseVCards has to find the code page for the last two itself.
TEST(VCardReader, EightBitCharsetsDeclaredOrDetected) {
    const QByteArray koi =
        QByteArray("\xE9\xD7\xC1\xCE\xCF\xD7 \xF0\xC5\xD4\xD2");  // "Иванов Петр" in KOI8-R
    std::string cp1251;
    media::Utf8ToCodePage("Иванов Петр", cp1251, 1251);
    const QByteArray declared =
        "BEGIN:VCARD\r\nVERSION:2.1\r\nFN;CHARSET=KOI8-R:" + koi + "\r\nEND:VCARD\r\n";
    const QByteArray detectedKoi = "BEGIN:VCARD\r\nVERSION:2.1\r\nFN:" + koi + "\r\nEND:VCARD\r\n";
    const QByteArray detected1251 =
        "BEGIN:VCARD\r\nVERSION:2.1\r\nFN:" + QByteArray::fromStdString(cp1251) + "\r\nEND:VCARD\r\n";
    for (const QByteArray& data : {declared, detectedKoi, detected1251}) {
        const auto cards = ParseVCards(data);
        ASSERT_EQ(cards.size(), 1u);
        EXPECT_EQ(cards[0].name, U("Иванов Петр"));
    }
}

// A 2.1 FN with ';' or ',' reaches readers whole; the 3.0 N holds family and given names.
TEST(VCardWriter, NamesWithSeparatorsSurviveReaders) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The name holds ';', ',' and a backslash; both vobject and ParseVCards must read it back
    // unchanged from the 2.1 file.
    const VCardContact contact{U("Иванов; Иван, \\ Ваня"), {{0, "+79161234567"}}};
    const QString path21 = dir.filePath("one.vcf");
    ASSERT_TRUE(WriteFileSafely(path21, VCard21(contact, VCardCharset::Utf8)));
    const QString path30 = dir.filePath("all.vcf");
    // The expected family and given values show the 3.0 writer splitting the name at its first
    // space into N's family name and given names.
    ASSERT_TRUE(WriteFileSafely(path30, VCard30({{U("Смирнова Анна Петровна"), {}}})));
    const char* code = R"(
import json, sys, vobject
a = vobject.readOne(open(sys.argv[1], encoding='utf-8').read())
b = vobject.readOne(open(sys.argv[2], encoding='utf-8').read())
print(json.dumps({'fn': a.fn.value, 'family': b.n.value.family, 'given': b.n.value.given}))
)";
    QString errors;
    // path21 and path30 become sys.argv[1] and sys.argv[2] in the script.
    const QJsonDocument doc = test::RunPythonJson(QString::fromUtf8(code), {path21, path30}, &errors);
    ASSERT_TRUE(doc.isObject()) << errors.toStdString();
    EXPECT_EQ(doc.object().value("fn").toString(), contact.name);
    EXPECT_EQ(doc.object().value("family").toString(), U("Смирнова"));
    EXPECT_EQ(doc.object().value("given").toString(), U("Анна Петровна"));
    const auto back = ParseVCards(VCard21(contact, VCardCharset::Utf8));
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].name, contact.name);
}

TEST(VCardWriter, NativeCharsetNamesTheContactsItChanged) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    base::ScriptedPrompter prompter;
    base::BuiltInTexts texts;
    base::NullProgress progress;
    QStringList written;
    DroppedValues changed;
    // Native writing reports each contact whose name the code page cannot hold: "Анна" passes
    // without a report, while "Zoë 李" is still written and is reported under FN with
    // kReasonCodePage.
    ASSERT_TRUE(WriteVCardFiles(dir.path(), {{U("Анна"), {}}, {U("Zoë 李"), {}}}, VCardCharset::Native,
                                prompter, texts, progress, written, &changed));
    EXPECT_EQ(written.size(), 2);
    EXPECT_EQ(changed, (DroppedValues{{U("Zoë 李"), "FN", U("Zoë 李"), kReasonCodePage}}));
}

}  // namespace
}  // namespace hd::exchange
