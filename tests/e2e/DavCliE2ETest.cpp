// handsetdesk-cli's CardDAV and CalDAV commands between the simulated handset and a Radicale
// server on the loopback address; the server's side is seen and changed with curl.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>

#include "support/RadicaleProcess.h"
#include "support/SimFixtures.h"

namespace hd::test {
namespace {

using nlohmann::json;

const std::string kUser = "alice";
// Reaches the commands only through HANDSETDESK_DAV_PASSWORD, never on the command line; it holds
// a colon and a space, so the credential must still work when "user:password" would split at the
// first colon.
const std::string kPassword = "s3cret:with colon";

// A Python peer in front of the server (dropping_proxy.py, digest_proxy.py) that prints its
// port on its first line; stopped with the object.
class LoopbackProxy {
  public:
    // Runs the script under python3 with its stdout on a pipe, then reads the first line the child
    // prints as the port. If pipe or fork fails, or the child prints nothing in time, m_port stays
    // 0; the tests catch this with ASSERT_GT(Port(), 0).
    LoopbackProxy(const char* script, const std::vector<std::string>& args) {
        int out[2];
        if (::pipe(out) != 0) return;
        m_pid = ::fork();
        // Child side: stdout now goes into the pipe, and both pipe ends are closed so that only
        // the redirected descriptor stays open.
        if (m_pid == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            ::close(out[0]);
            ::close(out[1]);
            // execv takes char* const[], hence the casts. The strings are only read, and `args`
            // outlives the exec because the child holds its own copy of the caller's memory.
            std::vector<char*> argv = {const_cast<char*>("python3"), const_cast<char*>(script)};
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            // execv needs a null-terminated argv. If the exec fails, _exit(127) ends the child
            // without running the test's destructors a second time.
            argv.push_back(nullptr);
            ::execv("/usr/bin/python3", argv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        std::string line;
        char c = 0;
        // The 5000 ms wait applies to each byte. The loop ends on a timeout, on end of file (the
        // child exited or closed stdout) or on the newline, so `line` may be empty.
        pollfd p{out[0], POLLIN, 0};
        while (::poll(&p, 1, 5000) > 0 && ::read(out[0], &c, 1) == 1 && c != '\n') line.push_back(c);
        ::close(out[0]);
        // atoi gives 0 for an empty or non-numeric line; "8123\n" gives 8123.
        m_port = std::atoi(line.c_str());
    }
    // SIGTERM followed by waitpid, so the proxy neither outlives the test nor stays a zombie; only
    // done when fork returned a child.
    ~LoopbackProxy() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    int Port() const { return m_port; }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/"; }

  private:
    int m_pid = -1;
    int m_port = 0;
};

// The simulated handset: an empty SIM, three contacts in the phone memory and two organizer items.
// The tests count on these totals (3 cards written, 2 events). The third name carries the
// apostrophe, quotes, comma and semicolon that vCard text must escape.
json Phone() {
    auto cell = [](int index, const char* name, json numbers) {
        return json{{"index", index}, {"name", name}, {"numbers", numbers}};
    };
    return {{"phonebook",
             {{"SM", {{"size", 50}, {"textLength", 14}, {"cells", json::array()}}},
              {"ME",
               {{"size", 200},
                {"textLength", 30},
                {"cells",
                 {cell(1, "Иванов Иван",
                       {{{"kind", 0}, {"number", "+79031112233"}, {"type", 145}},
                        {{"kind", 3}, {"number", "ivanov@example.ru"}}}),
                  cell(2, "Петрова Анна", {{{"kind", 0}, {"number", "+79262223344"}, {"type", 145}}}),
                  cell(3, "O'Brien, \"Pat\"; Jr",
                       {{{"kind", 2}, {"number", "84951234567"}, {"type", 129}}})}}}}}},
            {"organizer",
             {{"items",
               {{{"kind", 1},
                 {"date", "2026-12-15"},
                 {"time", "10:30"},
                 {"alarm", true},
                 {"alarmTime", "10:30"},
                 {"text", "Стоматолог, каб. 12"},
                 {"created", "2026-12-01"}},
                {{"kind", 2},
                 {"date", "1980-05-17"},
                 {"time", "00:00"},
                 {"alarm", false},
                 {"text", "ДР мамы"},
                 {"created", "2026-11-20"}}}}}}};
}

class DavCli : public SimCliTest<> {
  protected:
    // Order matters: the sim needs its data file before it starts, the server needs its one user
    // before the collections can be made, and the password variable is set last for every Cli
    // call. Creating exactly "friends" and "diary" gives `dav collections` its two entries.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_NO_FATAL_FAILURE(StartSim({"--model", "SGH-E700", "--data", WriteData(Phone())}));
        server = std::make_unique<RadicaleProcess>(std::map<std::string, std::string>{{kUser, kPassword}});
        ASSERT_TRUE(server->Started());
        Http("PROPFIND", server->Url() + "alice/", kUser, kPassword, {}, {"Depth: 0"});
        ASSERT_TRUE(MakeAddressBook(Books(), kUser, kPassword));
        ASSERT_TRUE(MakeCalendar(server->Url() + "alice/diary/", kUser, kPassword));
        ::setenv("HANDSETDESK_DAV_PASSWORD", kPassword.c_str(), 1);
    }
    // Tests that set the variable to "wrong" or unset it leave it changed. Clearing it here, with
    // SetUp setting it again, gives each test the right password at its start.
    void TearDown() override { ::unsetenv("HANDSETDESK_DAV_PASSWORD"); }

    std::string Books() const { return server->Url() + "alice/friends/"; }
    // href -> text of every item in a collection, read with curl.
    std::map<std::string, std::string> Stored(const std::string& collection) const {
        // PROPFIND with Depth 1 lists the collection and its members. Each literal "<href>" is
        // read up to the next '<'. Hrefs ending in '/' are collections and are skipped. The others
        // are absolute paths, so their leading '/' is dropped before joining to Url():
        // "/alice/friends/a.vcf" becomes Url()+"alice/friends/a.vcf".
        const HttpAnswer a = Http("PROPFIND", collection, kUser, kPassword, {}, {"Depth: 1"});
        std::map<std::string, std::string> out;
        for (std::size_t at = 0; (at = a.body.find("<href>", at)) != std::string::npos;) {
            // 6 is the length of "<href>".
            at += 6;
            const std::string href = a.body.substr(at, a.body.find('<', at) - at);
            if (href.back() != '/')
                out[href] = Http("GET", server->Url() + href.substr(1), kUser, kPassword).body;
        }
        return out;
    }
    // Reads the phone memory back through the CLI itself. A failed read is recorded but does not
    // stop the test.
    json Phonebook() {
        const RunResult r = Cli({"phonebook", "read", "--memory", "ME"});
        EXPECT_EQ(r.status, 0) << r.err;
        return json::parse(r.out);
    }

    std::unique_ptr<RadicaleProcess> server;
};

TEST_F(DavCli, ExportChangeOnTheServerAndImportBack) {
    RunResult r = Cli({"dav", "collections", "--url", server->Url(), "--user", kUser});
    ASSERT_EQ(r.status, 0) << r.err;
    std::set<std::string> kinds;
    for (const auto& c : json::parse(r.out))
        kinds.insert(c.at("kind").get<std::string>() + ":" + c.at("path").get<std::string>());
    EXPECT_EQ(kinds, (std::set<std::string>{"addressbook:/alice/friends/", "calendar:/alice/diary/"}));

    r = Cli({"export", "carddav", "--url", server->Url(), "--user", kUser});
    ASSERT_EQ(r.status, 0) << r.err;
    json out = json::parse(r.out);
    EXPECT_EQ(out.at("written"), 3);
    EXPECT_EQ(out.at("skipped"), 0);
    EXPECT_EQ(out.at("failed"), 0);
    auto stored = Stored(Books());
    ASSERT_EQ(stored.size(), 3u);

    // Another client adds a home number to Анна's card.
    for (const auto& [href, card] : stored) {
        if (card.find("FN:Петрова Анна") == std::string::npos) continue;
        std::string changed = card;
        // The new line goes just before END:VCARD and ends in CRLF like the other vCard lines.
        changed.insert(changed.find("END:VCARD"), "TEL;TYPE=HOME:84950001122\r\n");
        const HttpAnswer put = Http("PUT", server->Url() + href.substr(1), kUser, kPassword, changed,
                                    {"Content-Type: text/vcard"});
        // A PUT over an existing resource may answer 201 or 204; either means it was stored.
        ASSERT_TRUE(put.status == 201 || put.status == 204) << put.status;
    }

    r = Cli({"import", "carddav", "--url", server->Url(), "--user", kUser, "--to", "ME", "--mode", "1"});
    ASSERT_EQ(r.status, 0) << r.err;
    out = json::parse(r.out);
    EXPECT_EQ(out.at("written"), 1);  // only the new number; the rest is already there
    EXPECT_EQ(out.at("failed"), 0);
    bool found = false;
    for (const auto& contact : Phonebook()) {
        if (contact.at("name") != "Петрова Анна") continue;
        for (const auto& n : contact.at("numbers"))
            if (n.at("number") == "84950001122" && n.at("kind") == 2) found = true;
    }
    EXPECT_TRUE(found);

    // Exporting again updates the three cards in place: nothing is added, nothing lost.
    r = Cli(
        {"export", "carddav", "--url", server->Url(), "--user", kUser, "--collection", "/alice/friends/"});
    ASSERT_EQ(r.status, 0) << r.err;
    stored = Stored(Books());
    ASSERT_EQ(stored.size(), 3u);
    for (const auto& [href, card] : stored)
        if (card.find("Петрова Анна") != std::string::npos) {
            EXPECT_NE(card.find("84950001122"), std::string::npos);
        }
}

TEST_F(DavCli, WrongPasswordIsAClearErrorAndWritesNothing) {
    ::setenv("HANDSETDESK_DAV_PASSWORD", "wrong", 1);
    for (const std::vector<std::string>& command : {std::vector<std::string>{"dav", "collections"},
                                                    {"export", "carddav"},
                                                    {"export", "caldav"},
                                                    {"import", "carddav", "--to", "ME"}}) {
        std::vector<std::string> args = command;
        args.insert(args.end(), {"--url", server->Url(), "--user", kUser});
        const RunResult r = Cli(args);
        EXPECT_EQ(r.status, 5) << command[1];
        // stderr may carry text before the JSON error, so parsing starts at its first '{'.
        const json error = json::parse(r.err.substr(r.err.find('{')));
        EXPECT_EQ(error.at("dav"), "auth") << r.err;
        EXPECT_NE(error.at("message").get<std::string>().find("refused the user name or the password"),
                  std::string::npos);
    }
    // Stored reads with the right password through curl, so an empty result means the CLI wrote
    // nothing.
    EXPECT_TRUE(Stored(Books()).empty());
    EXPECT_EQ(Phonebook().size(), 3u);

    ::unsetenv("HANDSETDESK_DAV_PASSWORD");
    const RunResult none = Cli({"export", "carddav", "--url", server->Url(), "--user", kUser});
    EXPECT_EQ(none.status, 5);
    EXPECT_NE(none.err.find("HANDSETDESK_DAV_PASSWORD"), std::string::npos) << none.err;
}

// The proxy is given the server port and "1", the number of PUTs it lets through.
TEST_F(DavCli, AServerThatDropsHalfWayLeavesNoHalfWrittenItem) {
    // The proxy drops every PUT after the first.
    LoopbackProxy proxy(HD_DROPPING_PROXY, {std::to_string(server->Port()), "1"});
    ASSERT_GT(proxy.Port(), 0);
    const std::string url = proxy.Url();
    const RunResult r = Cli({"export", "carddav", "--url", url, "--user", kUser});
    // A network failure exits with the same status 5 as a refused password; the "dav" field tells
    // them apart.
    EXPECT_EQ(r.status, 5) << r.out << r.err;
    const json out = json::parse(r.out);
    EXPECT_EQ(out.at("written"), 1);
    EXPECT_EQ(out.at("failed"), 1);
    EXPECT_EQ(out.at("complete"), false);
    EXPECT_EQ(json::parse(r.err.substr(r.err.find('{'))).at("dav"), "network") << r.err;
    // What the server holds is the one whole card the program reported.
    const auto stored = Stored(Books());
    ASSERT_EQ(stored.size(), 1u);
    const std::string& card = stored.begin()->second;
    // rfind from position 0 is a starts-with test: the stored card is whole from its first line.
    EXPECT_EQ(card.rfind("BEGIN:VCARD", 0), 0u);
    EXPECT_NE(card.find("END:VCARD"), std::string::npos);
}

// A server that takes Digest only (RFC 7616, MD5, qop=auth): the right password reaches the
// collections and writes; a wrong one is the clear error and writes nothing.
TEST_F(DavCli, DigestAuthentication) {
    LoopbackProxy proxy(HD_DIGEST_PROXY, {std::to_string(server->Port()), kUser, kPassword});
    ASSERT_GT(proxy.Port(), 0);
    // The proxy refuses Basic: what passes it was answered with Digest.
    EXPECT_EQ(Http("PROPFIND", proxy.Url() + "alice/", kUser, kPassword, {}, {"Depth: 0"}).status, 401);

    ::setenv("HANDSETDESK_DAV_PASSWORD", "wrong", 1);
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"dav", "collections"}, {"export", "carddav"}, {"export", "caldav"}}) {
        std::vector<std::string> args = command;
        args.insert(args.end(), {"--url", proxy.Url(), "--user", kUser});
        const RunResult r = Cli(args);
        EXPECT_EQ(r.status, 5) << command[1] << r.out << r.err;
        const json error = json::parse(r.err.substr(r.err.find('{')));
        EXPECT_EQ(error.at("dav"), "auth") << r.err;
        EXPECT_NE(error.at("message").get<std::string>().find("refused the user name or the password"),
                  std::string::npos);
    }
    // Neither collection received anything while the password was wrong.
    EXPECT_TRUE(Stored(Books()).empty());
    EXPECT_TRUE(Stored(server->Url() + "alice/diary/").empty());

    ::setenv("HANDSETDESK_DAV_PASSWORD", kPassword.c_str(), 1);
    RunResult r = Cli({"dav", "collections", "--url", proxy.Url(), "--user", kUser});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(json::parse(r.out).size(), 2u);
    r = Cli({"export", "carddav", "--url", proxy.Url(), "--user", kUser});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(json::parse(r.out).at("written"), 3);
    EXPECT_EQ(Stored(Books()).size(), 3u);
    r = Cli({"export", "caldav", "--url", proxy.Url(), "--user", kUser});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(json::parse(r.out).at("written"), 2);
    r = Cli({"import", "carddav", "--url", proxy.Url(), "--user", kUser, "--to", "ME"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(json::parse(r.out).at("failed"), 0);
}

TEST_F(DavCli, ScheduleThroughACalendarAndBack) {
    // Each item is reduced to kind|date|text and sorted, so the before and after lists compare
    // regardless of the order the phone lists them in.
    auto items = [&] {
        const RunResult r = Cli({"organizer", "read"});
        EXPECT_EQ(r.status, 0) << r.err;
        std::vector<std::string> out;
        for (const auto& item : json::parse(r.out))
            out.push_back(std::to_string(item.at("kind").get<int>()) + "|" +
                          item.at("date").get<std::string>() + "|" + item.at("text").get<std::string>());
        std::sort(out.begin(), out.end());
        return out;
    };
    const auto before = items();
    ASSERT_EQ(before.size(), 2u);
    RunResult r = Cli({"export", "caldav", "--url", server->Url(), "--user", kUser});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(json::parse(r.out).at("written"), 2);
    const auto stored = Stored(server->Url() + "alice/diary/");
    ASSERT_EQ(stored.size(), 2u);
    for (const auto& [href, text] : stored) EXPECT_NE(text.find("BEGIN:VEVENT"), std::string::npos) << text;
    // A to-do without a date, from another program: the organizer has no place for it.
    const std::string todo =
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other//EN\r\nBEGIN:VTODO\r\nUID:someday\r\n"
        "DTSTAMP:20260101T000000Z\r\nSUMMARY:Someday\r\nEND:VTODO\r\nEND:VCALENDAR\r\n";
    // 201 means the to-do was created as a new resource beside the two exported events.
    ASSERT_EQ(Http("PUT", server->Url() + "alice/diary/someday.ics", kUser, kPassword, todo,
                   {"Content-Type: text/calendar"})
                  .status,
              201);

    // Mode 1 finds both texts on the phone and replaces them with what the calendar holds; the
    // undated to-do is named, not written.
    r = Cli({"import", "caldav", "--url", server->Url(), "--user", kUser, "--mode", "1"});
    ASSERT_EQ(r.status, 0) << r.err;
    const json out = json::parse(r.out);
    // "items" counts only the two events. The VTODO is reported under "dropped", with its SUMMARY
    // in the "contact" field.
    EXPECT_EQ(out.at("items"), 2);
    EXPECT_EQ(out.at("replaced"), 2);
    EXPECT_EQ(out.at("failed"), 0);
    ASSERT_EQ(out.at("dropped").size(), 1u) << r.out;
    EXPECT_EQ(out.at("dropped")[0].at("contact"), "Someday");
    EXPECT_EQ(out.at("dropped")[0].at("reason"), "no date the organizer can keep");
    // Replacing with what the calendar holds leaves the phone's kinds, dates and texts as they
    // were before the export.
    EXPECT_EQ(items(), before);
}

}  // namespace
}  // namespace hd::test
