// dav collections, export carddav/caldav, import carddav/caldav: the address-book exchange of
// the export and import wizards over a CardDAV/CalDAV account.
#include <CLI/CLI.hpp>
#include <QSet>
#include <memory>

#include "cli/CliContext.h"
#include "exchange/AddressBookExchange.h"
#include "exchange/ContactImporter.h"
#include "exchange/ExportTables.h"
#include "exchange/OrganizerSchedule.h"
#include "exchange/dav/DavAddressBook.h"
#include "exchange/dav/DavPassword.h"
#include "organizer/Schedule.h"
#include "phonebook/PhonebookFile.h"
#include "phonebook/PhonebookLoading.h"

namespace hd::cli {
namespace {

using exchange::dav::DavFailure;

// One instance serves every dav, export and import verb, because AddDavCommands shares it among
// all their callbacks. Only the verb that runs has its options parsed into it. An empty qtx means
// read the phone, and an empty collection means the server's default.
struct DavOptions {
    std::string url;
    std::string user;
    std::string collection;
    std::vector<std::string> acceptCertificates;
    std::string qtx;
    std::string to = "ME";
    int mode = 1;
};

// A failure of the server side: {"error": 5, "message": ..., "dav": kind} on stderr.
int PrintDavError(const QString& message, std::optional<DavFailure> failure) {
    // The failure is used as an index here, so each name stands at the position of its DavFailure
    // value. Without a failure the "dav" key is left out.
    static const char* const kKinds[] = {"network", "auth", "certificate", "http", "format"};
    // Every server-side failure carries kSendFailed, both in the object and as the exit status,
    // whatever its kind.
    nlohmann::json error = {{"error", base::rc::kSendFailed}, {"message", message.toStdString()}};
    if (failure) error["dav"] = kKinds[static_cast<int>(*failure)];
    // The replace handler keeps invalid UTF-8 in a server message from making dump throw.
    std::cerr << error.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << std::endl;
    return base::rc::kSendFailed;
}

// The account from the options: the password from HANDSETDESK_DAV_PASSWORD or the keyring.
bool MakeAccount(const DavOptions& o, exchange::dav::DavAccount& account, QString& error) {
    account.url = QUrl(QString::fromStdString(o.url), QUrl::StrictMode);
    if (!account.url.isValid() || (account.url.scheme() != QLatin1String("http") && account.url.scheme() != QLatin1String("https")) ||
        account.url.host().isEmpty()) {
        error = QStringLiteral("Not an http or https address: %1").arg(QString::fromStdString(o.url));
        return false;
    }
    account.user = o.user.empty() ? account.url.userName() : QString::fromStdString(o.user);
    account.url.setUserInfo(QString());
    if (account.user.isEmpty()) {
        error = QStringLiteral("No user name: give --user");
        return false;
    }
    // Fingerprints are normalised by dropping colons and lowercasing, so "AB:CD:EF" becomes
    // "abcdef".
    for (const std::string& f : o.acceptCertificates)
        account.acceptedCertificates << QString::fromStdString(f).remove(QLatin1Char(':')).toLower();
    // DavPassword reports a failure only by filling `error`. Success therefore relies on the
    // caller passing an empty string, which every caller here does.
    account.password = exchange::dav::DavPassword(account.url, account.user, error);
    return error.isEmpty();
}

QUrl CollectionUrl(const exchange::dav::DavAccount& account, const std::string& collection) {
    if (collection.empty()) return {};
    QUrl url = account.url.resolved(QUrl(QString::fromStdString(collection)));
    if (!url.path().endsWith(QLatin1Char('/'))) url.setPath(url.path() + QLatin1Char('/'));
    return url;
}

// The prompter of the command line keeps what the exchange showed, to name it in the result.
class RecordingPrompter final : public base::Prompter {
  public:
    // Only ShowException is recorded; questions pass straight through. The inner prompter is held
    // by reference, so it must outlive this object.
    explicit RecordingPrompter(base::Prompter& inner) : m_inner(inner) {}
    base::Answer Show(const base::Message& message) override { return m_inner.Show(message); }
    void ShowException(const std::string& what) override {
        shown.push_back(what);
        m_inner.ShowException(what);
    }
    std::vector<std::string> shown;

  private:
    base::Prompter& m_inner;
};

// The connected handset's session with another prompter (for reading the account, whose
// failures must be told apart from a complete read).
std::unique_ptr<phone::Session> ReadingSession(const phone::Session& session, base::Prompter& prompter) {
    // Builds a new session on the connected session's link with the same texts. It copies the
    // handset identification and tables so the reading behaves like the connected session, but
    // reports through `prompter`.
    auto reading = std::make_unique<phone::Session>(session.link, prompter, session.texts);
    reading->phoneInfo = session.phoneInfo;
    reading->handsetModel = session.handsetModel;
    reading->handsetGeneration = session.handsetGeneration;
    reading->numberTypesSupported = session.numberTypesSupported;
    reading->phonebookInfo = session.phonebookInfo;
    reading->transTable = session.transTable;
    return reading;
}

// Created on first use with the --yes answer, then shared by every later call of the run.
base::Prompter& Prompter(CliContext& context) {
    if (!context.prompter) context.prompter = std::make_unique<CliPrompter>(context.yes);
    return *context.prompter;
}

// "skipped" counts the conflicts and "failed" counts the failures, so each count always matches
// its list.
nlohmann::json TallyJson(exchange::dav::DavTally& tally) {
    nlohmann::json conflicts = nlohmann::json::array();
    for (const QString& c : tally.conflicts) conflicts.push_back(c.toStdString());
    nlohmann::json failures = nlohmann::json::array();
    for (const QString& f : tally.failures) failures.push_back(f.toStdString());
    return {{"written", tally.written},
            {"skipped", tally.conflicts.size()},
            {"failed", tally.failures.size()},
            {"conflicts", conflicts},
            {"failures", failures}};
}

// Talks only to the server; the phone is never connected. A bad address or password is reported
// with the "auth" kind. Any collection that is not an address book is listed as "calendar".
int Collections(CliContext& context, const DavOptions& o) {
    (void)context;
    exchange::dav::DavAccount account;
    QString error;
    if (!MakeAccount(o, account, error)) return PrintDavError(error, DavFailure::Auth);
    exchange::dav::DavClient client(account);
    try {
        nlohmann::json list = nlohmann::json::array();
        for (const auto& c : client.Discover()) {
            nlohmann::json components = nlohmann::json::array();
            for (const QString& k : c.components) components.push_back(k.toStdString());
            list.push_back({{"url", c.url.toString().toStdString()},
                            {"path", c.url.path().toStdString()},
                            {"name", c.displayName.toStdString()},
                            {"kind", c.kind == exchange::dav::DavKind::AddressBook ? "addressbook" : "calendar"},
                            {"components", components}});
        }
        PrintJson(list);
        return 0;
    } catch (const exchange::dav::DavError& e) {
        return PrintDavError(QString::fromStdString(e.what()), e.failure);
    }
}

// Ends an export or import over the account: the tally on stdout; a failure that ended the
// exchange early also as an error on stderr.
int Finish(exchange::dav::DavAddressBook& book, const RecordingPrompter& prompter, bool completed,
           nlohmann::json extra = nlohmann::json::object()) {
    // Keys in `extra` overwrite tally keys of the same name, and "complete" is set last. The tally
    // is printed even on failure. The error message is the last exception the exchange showed, or
    // a generic text, with the book's last failure as its kind.
    nlohmann::json out = TallyJson(book.Tally());
    for (auto it = extra.begin(); it != extra.end(); ++it) out[it.key()] = it.value();
    out["complete"] = completed;
    PrintJson(out);
    if (!completed)
        return PrintDavError(prompter.shown.empty() ? QStringLiteral("The exchange stopped")
                                                    : QString::fromStdString(prompter.shown.back()),
                             book.LastFailure());
    return 0;
}

// The whole phonebook, from the phone or offline from a phonebook file; 0 only when complete.
base::ResultCode LoadPhonebook(CliContext& context, phonebook::PhonebookStore& store, const std::string& qtx,
                               std::unique_ptr<phone::Session>& offline, link::Link& offlineLink,
                               int& generation) {
    // With a file, the session sits on the offline link, which is never opened, and the file
    // load's result is returned as it is. From the phone, the link is closed right after reading.
    // A partial read still counts as a failure through WholeOr.
    base::NullProgress progress;
    if (!qtx.empty()) {
        offline = std::make_unique<phone::Session>(offlineLink, Prompter(context), context.texts);
        generation = offline->handsetGeneration;
        return phonebook::LoadPhonebookFile(store, *offline, QString::fromStdString(qtx), progress);
    }
    base::ResultCode result = context.Connect();
    if (result != base::rc::kOk) return result;
    store.connected = true;
    generation = context.session->handsetGeneration;
    result = phonebook::LoadPhonebookFromPhone(store, *context.session, progress);
    context.link->CloseLink();
    return WholeOr(result, store);
}

int ExportCardDav(CliContext& context, const DavOptions& o) {
    exchange::dav::DavAccount account;
    QString error;
    // The account is checked before the phone is read: a wrong address wastes no reading.
    if (!MakeAccount(o, account, error)) return PrintDavError(error, DavFailure::Auth);
    phonebook::PhonebookStore store;
    // The log without paths and the unopened link exist only for a --qtx read; they must outlive
    // the offline session that refers to them.
    link::ExchangeLog log("", "");
    link::Link offlineLink(log);
    std::unique_ptr<phone::Session> offline;
    int generation = 2;
    const base::ResultCode loaded = LoadPhonebook(context, store, o.qtx, offline, offlineLink, generation);
    // The file name goes into the error data, so a bad --qtx is named in the message.
    if (loaded != base::rc::kOk) return PrintError(loaded, context.texts, {o.qtx, 0, 0});
    exchange::ExportTables tables;
    tables.CopyPhonebook(store);
    tables.ConvertAll(false, false);
    std::vector<int> ids;
    // Every contact row is exported, so the "contacts" count is the whole phonebook.
    for (const auto& c : store.contacts.Rows()) ids.push_back(c.id);
    // A URL in the second argument selects an address book, while ExportCalDav passes it third for
    // a calendar.
    exchange::dav::DavAddressBook book(account, CollectionUrl(account, o.collection));
    RecordingPrompter prompter(Prompter(context));
    base::NullProgress progress;
    const bool done = exchange::ExportContactsToAddressBook(book, tables, store, ids, generation, prompter, progress);
    return Finish(book, prompter, done, {{"contacts", ids.size()}});
}

int ExportCalDav(CliContext& context, const DavOptions& o) {
    exchange::dav::DavAccount account;
    QString error;
    if (!MakeAccount(o, account, error)) return PrintDavError(error, DavFailure::Auth);
    // The schedule is read and the link closed before any server request. The link is closed even
    // when the read fails.
    if (const auto result = context.Connect(); result != base::rc::kOk) return PrintError(result, context.texts);
    organizer::ScheduleTable table;
    const auto loaded = LoadWholeSchedule(context, table);
    context.link->CloseLink();
    if (loaded != base::rc::kOk) return PrintError(loaded, context.texts);
    exchange::ExportTables tables;
    tables.CopySchedule(exchange::ItemsOf(table));
    tables.ConvertAll(false, false);
    std::vector<int> keys;
    // Every converted schedule item is exported, and "items" counts them.
    for (const auto& s : tables.schedule) keys.push_back(s.key);
    exchange::dav::DavAddressBook book(account, {}, CollectionUrl(account, o.collection));
    RecordingPrompter prompter(Prompter(context));
    base::NullProgress progress;
    const bool done = exchange::ExportTasksToAddressBook(book, tables, keys, prompter, progress);
    return Finish(book, prompter, done, {{"items", keys.size()}});
}

// Runs in this order: check the account, connect, read the whole phonebook for the importer to
// compare against, read the server, then write. The link is closed on every return after a
// successful connect.
int ImportCardDav(CliContext& context, const DavOptions& o) {
    exchange::dav::DavAccount account;
    QString error;
    if (!MakeAccount(o, account, error)) return PrintDavError(error, DavFailure::Auth);
    base::ResultCode result = context.Connect();
    if (result != base::rc::kOk) return PrintError(result, context.texts);
    phonebook::PhonebookStore store;
    store.connected = true;
    base::NullProgress progress;
    result = WholeOr(phonebook::LoadPhonebookFromPhone(store, *context.session, progress), store);
    if (result != base::rc::kOk) {
        context.link->CloseLink();
        return PrintError(result, context.texts);
    }
    store.memoryInfoRead = true;
    exchange::dav::DavAddressBook book(account, CollectionUrl(account, o.collection));
    // The reading shows its failures through the session's prompter; they are kept here to be
    // told apart from a complete read.
    RecordingPrompter prompter(context.session->prompter);
    // The link stays open during the server read, since the importer writes afterwards.
    const auto reading = ReadingSession(*context.session, prompter);
    // Any value other than "SM" goes to the phone; the --to check allows only ME and SM.
    const auto destination = o.to == "SM" ? exchange::ImportDestination::Sim : exchange::ImportDestination::Phone;
    exchange::ImportTables tables;
    exchange::ReadAddressBookContacts(book, tables, destination, false, *reading);
    if (!prompter.shown.empty()) {
        // Nothing is written from a partial read.
        context.link->CloseLink();
        return Finish(book, prompter, false);
    }
    std::vector<int> ids;
    for (const auto& c : tables.contacts) ids.push_back(c.id);
    exchange::ContactImporter importer(store, *context.session);
    exchange::ImportReport report;
    result = importer.Import(tables, ids, destination, o.mode, progress, report);
    context.link->CloseLink();
    // The report goes to stdout even when the import failed; the error then follows on stderr.
    PrintJson({{"contacts", ids.size()},
               {"written", report.written},
               {"skipped", report.skipped},
               {"failed", report.failed},
               {"splits", report.splits},
               {"dropped", DroppedJson(book.Dropped())}});
    if (result != base::rc::kOk) return PrintError(result, context.texts);
    // A finished import with some records failed still exits with kFileWrite.
    return report.failed > 0 ? base::rc::kFileWrite : 0;
}

// Runs the same sequence as ImportCardDav, with the loaded schedule table as the target. Items
// from the server are merged into it according to --mode.
int ImportCalDav(CliContext& context, const DavOptions& o) {
    exchange::dav::DavAccount account;
    QString error;
    if (!MakeAccount(o, account, error)) return PrintDavError(error, DavFailure::Auth);
    if (const auto result = context.Connect(); result != base::rc::kOk) return PrintError(result, context.texts);
    organizer::ScheduleTable table;
    auto result = LoadWholeSchedule(context, table);
    if (result != base::rc::kOk) {
        context.link->CloseLink();
        return PrintError(result, context.texts);
    }
    exchange::dav::DavAddressBook book(account, {}, CollectionUrl(account, o.collection));
    RecordingPrompter prompter(context.session->prompter);
    const auto reading = ReadingSession(*context.session, prompter);
    exchange::ImportTables tables;
    exchange::ReadAddressBookTasks(book, tables, false, *reading);
    if (!prompter.shown.empty()) {
        context.link->CloseLink();
        return Finish(book, prompter, false);
    }
    base::NullProgress progress;
    exchange::ScheduleImportReport report;
    result = exchange::ImportIntoOrganizer(table, *context.session, tables.schedule, o.mode, progress, report);
    context.link->CloseLink();
    // "written" is the sum of added and replaced items.
    PrintJson({{"items", tables.schedule.size()},
               {"written", report.added + report.replaced},
               {"added", report.added},
               {"replaced", report.replaced},
               {"failed", report.failed},
               {"dropped", DroppedJson(book.Dropped())}});
    if (result != base::rc::kOk) return PrintError(result, context.texts);
    return report.failed > 0 ? base::rc::kFileWrite : 0;
}

// Each verb has its own required --url. The password never comes from the command line.
void AccountOptions(CLI::App* sub, DavOptions& o) {
    sub->add_option("--url", o.url, "Server address (http:// or https://)")->required();
    sub->add_option("--user", o.user, "User name (the password comes from HANDSETDESK_DAV_PASSWORD or the keyring)");
    sub->add_option("--accept-certificate", o.acceptCertificates,
                    "SHA-256 fingerprint of a server certificate to accept although it does not verify");
}

}  // namespace

// Every callback captures `context` by reference, so it must outlive the parse and run. The
// shared_ptr keeps the one DavOptions alive for as long as the callbacks exist.
void AddDavCommands(CLI::App& app, CliContext& context) {
    auto o = std::make_shared<DavOptions>();
    // "dav" on its own is refused: exactly one of its subcommands must be given.
    auto* dav = Area(app, "dav", "CardDAV and CalDAV accounts")->require_subcommand(1);
    auto* collections = dav->add_subcommand("collections", "The address books and calendars of an account");
    AccountOptions(collections, *o);
    OnRun(collections, context, [&context, o] { return Collections(context, *o); });

    auto* exportArea = Area(app, "export", "Contacts and the schedule to files");
    auto* card = exportArea->add_subcommand("carddav", "The phonebook into a CardDAV address book");
    AccountOptions(card, *o);
    card->add_option("--collection", o->collection, "Address book (path on the server); the first one by default");
    card->add_option("--qtx", o->qtx, "Read the contacts from this phonebook file instead of the phone");
    OnRun(card, context, [&context, o] { return ExportCardDav(context, *o); });
    auto* cal = exportArea->add_subcommand("caldav", "The phone's schedule into a CalDAV calendar");
    AccountOptions(cal, *o);
    cal->add_option("--collection", o->collection, "Calendar (path on the server); the first with tasks by default");
    OnRun(cal, context, [&context, o] { return ExportCalDav(context, *o); });

    auto* importArea = Area(app, "import", "Contacts and schedule items from files into the phone");
    auto* cardIn = importArea->add_subcommand("carddav", "The contacts of CardDAV address books into the phone");
    AccountOptions(cardIn, *o);
    cardIn->add_option("--collection", o->collection, "Only this address book (path on the server)");
    // Import carddav requires --to, unlike export.
    cardIn->add_option("--to", o->to, "ME or SM")->required()->check(CLI::IsMember({"ME", "SM"}));
    cardIn->add_option("--mode", o->mode, "1 add missing numbers, 2 and update existing, 3 add as new")
        ->check(CLI::Range(1, 3));
    OnRun(cardIn, context, [&context, o] { return ImportCardDav(context, *o); });
    auto* calIn = importArea->add_subcommand("caldav", "The tasks and events of CalDAV calendars into the organizer");
    AccountOptions(calIn, *o);
    calIn->add_option("--collection", o->collection, "Only this calendar (path on the server)");
    // Mode 2 is refused here, even though contact import accepts it; the default stays 1.
    calIn->add_option("--mode", o->mode, "1 replace items of the same text, 3 add every item")
        ->check(CLI::IsMember({1, 3}));
    OnRun(calIn, context, [&context, o] { return ImportCalDav(context, *o); });
}

}  // namespace hd::cli
