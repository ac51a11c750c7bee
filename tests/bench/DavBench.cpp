// A phonebook of 500 contacts exported to a Radicale server on the loopback address (one PUT per
// contact, through the export algorithm) and read back, item by item (one GET each) and with one
// addressbook-multiget REPORT. A read-back that differs from what was exported ends the
// benchmark with an error.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <map>
#include <set>

#include "exchange/AddressBookExchange.h"
#include "exchange/VCardReader.h"
#include "exchange/dav/DavAddressBook.h"
#include "support/RadicaleProcess.h"

namespace {

using namespace hd;

// The export check compares the server's written count with this constant, so changing it changes
// what counts as a complete export.
constexpr int kContacts = 500;
const std::string kUser = "bench";
const std::string kPassword = "bench";

using Book = std::map<QString, std::multiset<std::pair<int, QString>>>;

struct Fixture {
    // The server accepts only this one user and password.
    Fixture() : server(std::map<std::string, std::string>{{kUser, kPassword}}) {
        for (int i = 0; i < kContacts; ++i) {
            phonebook::Contact c;
            c.id = store.TakeContactId();
            // Names carry quotes and a semicolon, a vCard field separator, so the read-back
            // comparison also shows whether they survive escaping.
            c.name = QStringLiteral("Контакт %1 \"N\"; %2").arg(i).arg(i * 7);
            c.mediaType = 1;
            store.contacts.Append(c);
            // Every contact gets one number, every third a second one, every fifth an e-mail
            // entry; contact 0 gets all three.
            store.numbers.Append({c.id, QStringLiteral("+7916%1").arg(1000000 + i), 0, i + 1, 1, 145});
            if (i % 3 == 0) store.numbers.Append({c.id, QStringLiteral("8495%1").arg(2000000 + i), 2, i + 1, 1, 129});
            if (i % 5 == 0) store.numbers.Append({c.id, QStringLiteral("c%1@example.org").arg(i), 3, i + 1, 1, 129});
            ids.push_back(c.id);
            // Expected entries are keyed by name, with a multiset of (type, number) pairs, so a
            // duplicated number would count twice.
            auto& numbers = expected[c.name];
            for (const int row : store.numbers.RowsOf(c.id))
                numbers.insert({store.numbers.At(row).type, store.numbers.At(row).num});
        }
        // The tables are converted once, here, so the timed export does not include the
        // conversion.
        tables.CopyPhonebook(store);
        tables.ConvertAll(false, false);
        if (server.Started()) test::Http("PROPFIND", server.Url() + "bench/", kUser, kPassword, {}, {"Depth: 0"});
    }
    exchange::dav::DavAccount Account() const {
        exchange::dav::DavAccount a;
        a.url = QUrl(QString::fromStdString(server.Url()));
        a.user = QString::fromStdString(kUser);
        a.password = QString::fromStdString(kPassword);
        return a;
    }
    // A new, empty address book; its URL.
    QUrl FreshBook() {
        // The counter gives each call a new path (book1/, book2/, …), so no export lands in a book
        // that already holds items.
        const std::string url = server.Url() + "bench/book" + std::to_string(++books) + "/";
        test::MakeAddressBook(url, kUser, kPassword);
        return QUrl(QString::fromStdString(url));
    }
    // Exports the phonebook into `book`; false on any failure or conflict.
    bool Export(const QUrl& book, int& requests) {
        exchange::dav::DavAddressBook dav(Account(), book);
        base::ScriptedPrompter prompter;
        base::NullProgress progress;
        const bool done = exchange::ExportContactsToAddressBook(dav, tables, store, ids, 2, prompter, progress);
        // The request count is read after the export, so the counter reports the last round's
        // requests.
        requests = dav.Client().RequestCount();
        // Success needs all 500 contacts written and no conflicts, not just a true return.
        return done && dav.Tally().written == kContacts && dav.Tally().conflicts.isEmpty();
    }

    test::RadicaleProcess server;
    phonebook::PhonebookStore store;
    exchange::ExportTables tables;
    std::vector<int> ids;
    Book expected;
    int books = 0;
};

Fixture& Shared() {
    // A function-local static, so the server starts once, on first use, and all three benchmarks
    // share it and its phonebook.
    static Fixture fixture;
    return fixture;
}

// Builds the same shape as the fixture's expected map; vCards with equal names merge into one
// entry.
Book Read(const std::vector<exchange::dav::DavResource>& items) {
    Book book;
    for (const auto& item : items)
        for (const auto& card : exchange::ParseVCards(item.data)) {
            auto& numbers = book[card.name];
            for (const auto& n : card.numbers) numbers.insert({n.kind, n.number});
        }
    return book;
}

void BM_Export500ContactsOnePutEach(benchmark::State& state) {
    Fixture& f = Shared();
    if (!f.server.Started()) return state.SkipWithError("Radicale did not start");
    int requests = 0;
    for (auto _ : state) {
        // Creating the book is excluded from timing, so only the export is measured.
        state.PauseTiming();
        const QUrl book = f.FreshBook();
        state.ResumeTiming();
        if (!f.Export(book, requests)) return state.SkipWithError("the export did not write every contact");
    }
    state.counters["contacts"] = kContacts;
    state.counters["requests"] = requests;
}

// The read-back of one exported book, by `how`: false for one GET per item, true for one REPORT.
void ReadBack(benchmark::State& state, bool multiGet) {
    Fixture& f = Shared();
    if (!f.server.Started()) return state.SkipWithError("Radicale did not start");
    static QUrl exported;
    // The static URL means only the first read-back run exports; both read modes then read the
    // same book.
    if (exported.isEmpty()) {
        int requests = 0;
        exported = f.FreshBook();
        if (!f.Export(exported, requests)) return state.SkipWithError("the export did not write every contact");
    }
    exchange::dav::DavCollection collection;
    collection.url = exported;
    collection.kind = exchange::dav::DavKind::AddressBook;
    int requests = 0;
    for (auto _ : state) {
        // A new client each round, so RequestCount covers just this round: one listing plus either
        // one GET per item or one REPORT.
        exchange::dav::DavClient client(f.Account());
        const auto listed = client.List(collection);
        std::vector<exchange::dav::DavResource> items;
        if (multiGet) {
            QList<QUrl> urls;
            for (const auto& r : listed) urls << r.url;
            items = client.MultiGet(collection, urls);
        } else {
            for (const auto& r : listed) items.push_back(client.Get(r.url));
        }
        requests = client.RequestCount();
        // Parsing and comparison are excluded from timing.
        state.PauseTiming();
        const bool equal = Read(items) == f.expected;
        state.ResumeTiming();
        if (!equal) return state.SkipWithError("what was read back differs from what was exported");
    }
    state.counters["contacts"] = kContacts;
    state.counters["requests"] = requests;
}

void BM_ReadBack500OneGetEach(benchmark::State& state) {
    ReadBack(state, false);
}
void BM_ReadBack500OneMultiGetReport(benchmark::State& state) {
    ReadBack(state, true);
}

BENCHMARK(BM_Export500ContactsOnePutEach)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_ReadBack500OneGetEach)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_ReadBack500OneMultiGetReport)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // The application object exists for the whole run, before any benchmark creates its Qt-based
    // clients.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
