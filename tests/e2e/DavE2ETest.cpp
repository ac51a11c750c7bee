// The CardDAV/CalDAV client and the address book over it, against a Radicale server on the
// loopback address; what the server holds is checked with curl, independently of the client.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "exchange/AddressBookExchange.h"
#include "exchange/dav/DavAddressBook.h"
#include "support/ClientSession.h"
#include "support/RadicaleProcess.h"
#include "support/PhonebookData.h"

namespace hd::test {
namespace {

using exchange::dav::DavAccount;
using exchange::dav::DavAddressBook;
using exchange::dav::DavClient;
using exchange::dav::DavError;
using exchange::dav::DavFailure;
using exchange::dav::DavWrite;

// QCoreApplication keeps a reference to argc and to the argv pointers, so both live at namespace
// scope beside it. The one application object then exists for the whole run of the test binary.
int argc = 1;
char arg0[] = "dav_e2e";
char* argv[] = {arg0, nullptr};
QCoreApplication app(argc, argv);

const std::string kUser = "alice";
// The space means that any splitting or unquoted passing of the password, by the client or by the
// curl helper, shows up as a refused login.
const std::string kPassword = "wonder land";

// fromStdString reads the bytes as UTF-8.
QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// Each test gets its own Radicale process with one user, an address book and a calendar, so no
// test sees another test's cards or events.
class Dav : public ::testing::Test {
  protected:
    void SetUp() override {
        server = std::make_unique<RadicaleProcess>(std::map<std::string, std::string>{{kUser, kPassword}});
        ASSERT_TRUE(server->Started());
        // Url() is joined to the collection paths directly, so it ends with '/'. These two strings
        // are the absolute URLs that discovery is expected to return.
        books = server->Url() + "alice/friends/";
        diary = server->Url() + "alice/diary/";
        // The principal's collection comes with the first request of the user.
        Http("PROPFIND", server->Url() + "alice/", kUser, kPassword, {}, {"Depth: 0"});
        // Both collections are made with curl, not through the client under test, so discovery
        // starts from collections the client did not create.
        ASSERT_TRUE(MakeAddressBook(books, kUser, kPassword));
        ASSERT_TRUE(MakeCalendar(diary, kUser, kPassword));
    }
    // The account points at the server root, not at a collection, so every use of the client
    // starts with discovery. The argument lets a test log in with a wrong password.
    DavAccount Account(const std::string& password = kPassword) const {
        DavAccount a;
        a.url = QUrl(Q(server->Url()));
        a.user = Q(kUser);
        a.password = Q(password);
        return a;
    }
    // The hrefs and texts the server holds in a collection, read with curl.
    std::vector<std::string> Stored(const std::string& collection) const {
        // Depth 1 returns the collection itself and each resource in it, each with its own href.
        const HttpAnswer a = Http("PROPFIND", collection, kUser, kPassword, {}, {"Depth: 1"});
        std::vector<std::string> texts;
        // The reply is scanned as plain text for the literal tag, so only unprefixed href elements
        // are found. `at` moves past each match, so the loop ends when no further tag is left.
        for (std::size_t at = 0; (at = a.body.find("<href>", at)) != std::string::npos;) {
            // Six is the length of "<href>", so `at` now points at the first character of the
            // path.
            at += 6;
            const std::string href = a.body.substr(at, a.body.find('<', at) - at);
            // Collection hrefs end in '/'. Skipping them leaves only stored resources:
            // "/alice/friends/" is skipped, while "/alice/friends/x.vcf" is fetched.
            if (href.back() == '/') continue;
            // Hrefs are absolute paths with a leading '/', and Url() already ends with one, so
            // that character is dropped before joining. What gets collected is the body of each
            // GET, not the href.
            texts.push_back(Http("GET", server->Url() + href.substr(1), kUser, kPassword).body);
        }
        return texts;
    }
    // Writes a vCard 3.0 straight to the server with curl, as a second client would, using the
    // name as UID, FN, N and file name; `lines` must end with CRLF. The call passes no condition
    // header, which is how tests change a card behind the client's back. The returned ETag is the
    // server's tag for the new version.
    std::string PutCard(const std::string& name, const std::string& lines) const {
        const std::string card = "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:" + name + "\r\nFN:" + name +
                                 "\r\nN:" + name + ";;;;\r\n" + lines + "END:VCARD\r\n";
        return Http("PUT", books + name + ".vcf", kUser, kPassword, card, {"Content-Type: text/vcard"}).etag;
    }

    std::unique_ptr<RadicaleProcess> server;
    std::string books;
    std::string diary;
};

// Discovery starts from the server root and must reach both collections made in SetUp. They are
// matched by display name rather than by position.
TEST_F(Dav, DiscoveryFromTheServerAddressFindsEveryCollection) {
    DavClient client(Account());
    const auto found = client.Discover();
    ASSERT_EQ(found.size(), 2u);
    std::map<std::string, std::string> byName;
    for (const auto& c : found) byName[c.displayName.toStdString()] = c.url.toString().toStdString();
    EXPECT_EQ(byName["Friends"], books);
    EXPECT_EQ(byName["Diary"], diary);
    // The calendar collection must announce that it takes VTODO components.
    for (const auto& c : found)
        if (c.kind == exchange::dav::DavKind::Calendar) {
            EXPECT_TRUE(c.Holds("VTODO"));
        }
}

// Put's etag argument works both ways. Empty means create only if nothing is stored yet; a tag
// means replace only that version. On success the new tag is written back into the argument.
TEST_F(Dav, WritesAreConditionalOnWhatIsStored) {
    DavClient client(Account());
    const QUrl url(Q(books + "x.vcf"));
    const QByteArray card =
        "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:x\r\nFN:X\r\nN:X;;;;\r\nTEL:1\r\nEND:VCARD\r\n";
    QByteArray etag;
    ASSERT_EQ(client.Put(url, card, "text/vcard", etag), DavWrite::Done);
    ASSERT_FALSE(etag.isEmpty());
    // Creating where something is already stored is a conflict, not an overwrite.
    QByteArray none;
    EXPECT_EQ(client.Put(url, card, "text/vcard", none), DavWrite::Conflict);

    // Someone else changes it: the old tag no longer writes or deletes.
    PutCard("x", "TEL:2\r\n");
    // Put may replace its etag argument, so a copy is passed and the original tag stays for the
    // Delete check below.
    QByteArray stale = etag;
    EXPECT_EQ(client.Put(url, card, "text/vcard", stale), DavWrite::Conflict);
    EXPECT_EQ(client.Delete(url, etag), DavWrite::Conflict);
    // Both refused writes left the other client's version in place: there is still one card, and
    // it holds the second number.
    ASSERT_EQ(Stored(books).size(), 1u);
    EXPECT_NE(Stored(books)[0].find("TEL:2"), std::string::npos);

    // The delete uses the tag that List reports now, which matches what the server holds, so the
    // delete goes through.
    const auto listed = client.List(client.Discover().front());
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(client.Delete(url, listed[0].etag), DavWrite::Done);
    EXPECT_TRUE(Stored(books).empty());
}

// The client throws DavError with the Auth failure and a readable message. The address book over
// it instead reports the failure through its return value and LastFailure; a throw there would
// fail the EXPECT_FALSE.
TEST_F(Dav, WrongPasswordIsAClearErrorAndWritesNothing) {
    DavClient client(Account("wrong"));
    try {
        client.Discover();
        FAIL() << "no error";
    } catch (const DavError& e) {
        EXPECT_EQ(e.failure, DavFailure::Auth);
        EXPECT_NE(std::string(e.what()).find("refused the user name or the password"), std::string::npos);
    }

    // One contact with one number is enough for the export to attempt a write that the server must
    // refuse.
    phonebook::PhonebookStore store;
    phonebook::Contact c;
    c.id = store.TakeContactId();
    c.name = "Anna";
    c.mediaType = 1;
    store.contacts.Append(c);
    store.numbers.Append({c.id, "123", 0, 1, 1, 129});
    exchange::ExportTables tables;
    // The tables are filled from the store and then converted, in the same order DavExport::Export
    // uses.
    tables.CopyPhonebook(store);
    tables.ConvertAll(false, false);
    DavAddressBook book(Account("wrong"));
    base::ScriptedPrompter prompter;
    base::NullProgress progress;
    EXPECT_FALSE(exchange::ExportContactsToAddressBook(book, tables, store, {c.id}, 2, prompter, progress));
    EXPECT_EQ(book.LastFailure(), DavFailure::Auth);
    // Checked with curl and the right password: the refused login wrote no card.
    EXPECT_TRUE(Stored(books).empty());
}

// Export refills the tables from the store on each call, so contacts added after the fixture is
// built are included.
class DavExport : public Dav {
  protected:
    int AddContact(const QString& name, const std::vector<std::pair<int, QString>>& numbers) {
        return test::AddPhoneContact(store, name, numbers);
    }
    bool Export(DavAddressBook& book, const std::vector<int>& ids) {
        tables.CopyPhonebook(store);
        tables.ConvertAll(false, false);
        return exchange::ExportContactsToAddressBook(book, tables, store, ids, 2, prompter, progress);
    }
    phonebook::PhonebookStore store;
    exchange::ExportTables tables;
    base::ScriptedPrompter prompter;
    base::NullProgress progress;
};

// The server already holds a card whose UID, FN and N equal the contact's name. Exporting that
// contact must update this card, not add a second one: one write and one stored card.
TEST_F(DavExport, UpdateKeepsWhatTheProgramDoesNotManage) {
    PutCard("Anna",
            "TEL;TYPE=CELL:111\r\nTEL;TYPE=CELL:222\r\nTEL;TYPE=CELL:333\r\nNOTE:met in Riga\\, 2004\r\n"
            "ADR;TYPE=HOME:;;Main St 1;Riga;;;LV\r\nitem1.X-ABLabel:school\r\n");
    // Each pair is a kind and a text. Per the expectations below, kind 0 lands as TEL;TYPE=CELL
    // and kind 3 as EMAIL;TYPE=INTERNET.
    const int id = AddContact("Anna", {{0, "+371555"}, {3, "anna@example.org"}});
    DavAddressBook book(Account());
    ASSERT_TRUE(Export(book, {id}));
    EXPECT_EQ(book.Tally().written, 1);
    const auto stored = Stored(books);
    ASSERT_EQ(stored.size(), 1u);
    const std::string& card = stored[0];
    EXPECT_NE(card.find("TEL;TYPE=CELL:+371555"), std::string::npos) << card;
    EXPECT_NE(card.find("EMAIL;TYPE=INTERNET:anna@example.org"), std::string::npos) << card;
    // The two numbers that filled properties were replaced; the third one, the note, the
    // address and the label are as they were.
    EXPECT_EQ(card.find(":111"), std::string::npos) << card;
    EXPECT_EQ(card.find(":222"), std::string::npos) << card;
    // Property names are case-insensitive; the server may store them in capitals.
    const QString upper = QString::fromStdString(card).toUpper();
    for (const char* kept : {"TEL;TYPE=CELL:333", "NOTE:met in Riga\\, 2004",
                             "ADR;TYPE=HOME:;;Main St 1;Riga;;;LV", "item1.X-ABLabel:school", "UID:Anna"})
        EXPECT_TRUE(upper.contains(QString(kept).toUpper())) << kept << "\n" << card;
}

TEST_F(DavExport, AChangeMadeMeanwhileIsNotOverwritten) {
    PutCard("Boris", "TEL;TYPE=CELL:111\r\n");
    // The item is reached through the namespace, default folder and items chain, so the save is
    // conditional on the version seen when Find listed it.
    DavAddressBook book(Account());
    QStringList told;
    // The notice receives the label of each card left unwritten because of a conflict; here it
    // must fire exactly once.
    book.SetConflictNotice([&told](const QString& label) { told << label; });
    auto& items = book.GetNamespace("MAPI").GetDefaultFolder(exchange::kDefaultFolderContacts).Items();
    exchange::AddressBookItem* item = items.Find(exchange::FilterText("FullName", "Boris"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Property("MobileTelephoneNumber").toString(), "111");
    // Between listing and writing, another client changes the card.
    PutCard("Boris", "TEL;TYPE=CELL:999\r\n");
    item->SetProperty("MobileTelephoneNumber", "222");
    // The server's card changed after the listing, so the conditional save writes nothing. The
    // card is reported both in Tally().conflicts and through the notice.
    item->Save();
    EXPECT_EQ(book.Tally().written, 0);
    EXPECT_EQ(book.Tally().conflicts, QStringList{"Boris"});
    EXPECT_EQ(told, QStringList{"Boris"});
    const auto stored = Stored(books);
    ASSERT_EQ(stored.size(), 1u);
    // The other client's number is still what the server holds.
    EXPECT_NE(stored[0].find("TEL;TYPE=CELL:999"), std::string::npos);
}

// The name has a quote, a semicolon and Cyrillic letters, and the web address has a comma. These
// are characters that vCard escapes or encodes, and the round trip must restore them exactly.
TEST_F(DavExport, NewContactsAreCreatedAndReadBackEqual) {
    const int a = AddContact("Вера \"Ника\"; Щ", {{0, "+79161234567"},
                                                  {0, "89160000000"},
                                                  {1, "4951112233"},
                                                  {4, "4951112234"},
                                                  {6, "http://example.org/a,b"}});
    const int b = AddContact("Lee", {{2, "12"}});
    DavAddressBook book(Account());
    ASSERT_TRUE(Export(book, {a, b}));
    EXPECT_EQ(book.Tally().written, 2);
    EXPECT_EQ(Stored(books).size(), 2u);

    // The reading side is set up as a generation 2 handset with a text length of 100 in
    // phonebookInfo[1].
    ClientSession client;
    client.session.handsetGeneration = 2;
    client.session.phonebookInfo[1].maxTextLength = 100;
    exchange::ImportTables read;
    DavAddressBook again(Account());
    exchange::ReadAddressBookContacts(again, read, exchange::ImportDestination::Phone, false, client.session);
    // No prompt of any kind was shown: the read neither asked a question nor reported a problem.
    ASSERT_TRUE(client.prompter.shown.empty());
    // Results are collected as name to a set of (kind, number), so neither the order of the cards
    // nor the order of the numbers matters.
    std::map<QString, std::set<std::pair<int, QString>>> got;
    for (const auto& c : read.contacts)
        for (const int row : read.NumbersOf(c.id))
            got[c.name].insert({read.numbers[row].type, read.numbers[row].num});
    using Set = std::set<std::pair<int, QString>>;
    // The second mobile number travels as the other number, as the property table says.
    EXPECT_EQ(got[QString::fromUtf8("Вера \"Ника\"; Щ")], (Set{{0, "+79161234567"},
                                                               {5, "89160000000"},
                                                               {1, "4951112233"},
                                                               {4, "4951112234"},
                                                               {6, "http://example.org/a,b"}}));
    EXPECT_EQ(got["Lee"], (Set{{2, "12"}}));
}

// The note has an alarm fifteen minutes before its time. The birthday is a copy of the note with
// its own index, type and body, and no alarm.
TEST_F(Dav, NotesAndBirthdaysTravelAsEventsAndToDosComeBackAsNotes) {
    exchange::ExportTables tables;
    exchange::ScheduleItem note;
    note.index = 1;
    note.date = QDate(2026, 3, 14);
    note.time = QTime(9, 0);
    note.alarmTime = QTime(8, 45);
    note.alarm = true;
    // Semicolon, comma and backslash are escaped in iCalendar text, so this body checks that the
    // escaping is undone on the way back.
    note.body = "Call the bank; bring papers, \\ all";
    note.crDate = QDate(2026, 1, 2);
    exchange::ScheduleItem birthday = note;
    birthday.index = 2;
    birthday.type = exchange::kScheduleBirthday;
    birthday.body = "Anna";
    birthday.alarm = false;
    birthday.alarmTime = QTime(0, 0);
    tables.CopySchedule({note, birthday});
    tables.ConvertAll(false, false);
    DavAddressBook book(Account());
    base::ScriptedPrompter prompter;
    base::NullProgress progress;
    ASSERT_TRUE(exchange::ExportTasksToAddressBook(book, tables, {0, 1}, prompter, progress));
    // Both items are stored as events; neither one is a VTODO.
    const auto stored = Stored(diary);
    ASSERT_EQ(stored.size(), 2u);
    for (const std::string& text : stored) {
        EXPECT_NE(text.find("BEGIN:VEVENT"), std::string::npos) << text;
        EXPECT_EQ(text.find("VTODO"), std::string::npos) << text;
    }
    // The two texts are joined because Stored() returns them in the server's order; one of them
    // must recur yearly.
    EXPECT_NE((stored[0] + stored[1]).find("RRULE:FREQ=YEARLY"), std::string::npos);

    // A to-do of another program, and a note as the earlier version of this program stored it.
    const std::string todo =
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other//EN\r\nBEGIN:VTODO\r\nUID:other-1\r\n"
        "DTSTAMP:20260101T000000Z\r\nSUMMARY:Buy stamps\r\nDTSTART:20260401T080000\r\nDUE:20260402T180000\r\n"
        "STATUS:NEEDS-ACTION\r\nEND:VTODO\r\nEND:VCALENDAR\r\n";
    const std::string older =
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//HandsetDesk//HandsetDesk//EN\r\nBEGIN:VTODO\r\n"
        "UID:old-1\r\nDTSTAMP:20251201T000000Z\r\nCREATED:20251130T120000Z\r\nSUMMARY:Old note\r\n"
        "DUE:20251224T190000\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:Old note\r\n"
        "TRIGGER;RELATED=END:PT0S\r\nEND:VALARM\r\nEND:VTODO\r\nEND:VCALENDAR\r\n";
    // Written straight to the calendar with curl; status 201 means each one was created new.
    for (const auto& [name, text] : {std::pair{"other-1", todo}, std::pair{"old-1", older}})
        ASSERT_EQ(Http("PUT", diary + name + ".ics", kUser, kPassword, text, {"Content-Type: text/calendar"})
                      .status,
                  201);

    ClientSession client;
    exchange::ImportTables read;
    DavAddressBook again(Account());
    exchange::ReadAddressBookTasks(again, read, false, client.session);
    // The two exported items plus the two written with curl.
    ASSERT_EQ(read.schedule.size(), 4u);
    std::map<QString, exchange::ScheduleItem> byBody;
    // The bodies are distinct, so keying by body finds each item.
    for (const auto& s : read.schedule) byBody[s.body] = s;
    const auto& n = byBody[note.body];
    EXPECT_EQ(n.type, exchange::kScheduleNote);
    EXPECT_EQ(n.date, note.date);
    EXPECT_EQ(n.alarmTime, note.alarmTime);  // the reminder time of the task
    EXPECT_TRUE(n.alarm);
    EXPECT_EQ(n.crDate, note.crDate);
    const auto& b = byBody["Anna"];
    EXPECT_EQ(b.type, exchange::kScheduleBirthday);
    EXPECT_EQ(b.date, birthday.date);
    EXPECT_FALSE(b.alarm);
    const auto& t = byBody["Buy stamps"];
    EXPECT_EQ(t.type, exchange::kScheduleNote);
    EXPECT_EQ(t.date, QDate(2026, 4, 2));  // a to-do is kept at its due time
    EXPECT_EQ(t.time, QTime(18, 0));
    // The older note is a VTODO with a DUE time and an alarm RELATED=END at PT0S. It comes back as
    // a note at its due time, with the alarm on and the creation date taken from CREATED rather
    // than DTSTAMP.
    const auto& o = byBody["Old note"];
    EXPECT_EQ(o.type, exchange::kScheduleNote);
    EXPECT_EQ(o.date, QDate(2025, 12, 24));
    EXPECT_EQ(o.time, QTime(19, 0));
    EXPECT_TRUE(o.alarm);
    EXPECT_EQ(o.crDate, QDate(2025, 11, 30));
}

// A TLS server whose certificate the client cannot verify. The first discovery must fail with the
// Certificate failure and carry a fingerprint equal to the one the server reports. Once that
// fingerprint's text is in acceptedCertificates, discovery goes through. No collections are made,
// so only the absence of an exception is checked.
TEST(DavTls, AnUnverifiedCertificateIsRefusedUntilAccepted) {
    RadicaleProcess server({{kUser, kPassword}}, true);
    ASSERT_TRUE(server.Started());
    DavAccount account;
    account.url = QUrl(Q(server.Url()));
    account.user = Q(kUser);
    account.password = Q(kPassword);
    QByteArray fingerprint;
    try {
        DavClient(account).Discover();
        FAIL() << "no error";
    } catch (const DavError& e) {
        ASSERT_EQ(e.failure, DavFailure::Certificate) << e.what();
        fingerprint = e.fingerprint;
    }
    EXPECT_EQ(exchange::dav::FingerprintText(fingerprint).toStdString(), server.CertificateFingerprint());
    account.acceptedCertificates << exchange::dav::FingerprintText(fingerprint);
    EXPECT_NO_THROW(DavClient(account).Discover());
}

}  // namespace
}  // namespace hd::test
