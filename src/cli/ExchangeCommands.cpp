/*
 * Registers the "export" and "import" subcommands, which copy contacts and organizer items between
 * the phone and vCard, phonebook, schedule and iCalendar files. All of them write into one shared
 * ExchangeOptions. Each handler follows the same order: read and parse any input file, Connect,
 * read the whole phonebook or schedule, close the link, then write a file or the phone and print a
 * JSON report on stdout. Writes into the phone run under InterruptibleProgress, so Ctrl+C stops
 * them between records. FinishImport merges the values left out or changed and picks the exit
 * code.
 */
#include <CLI/CLI.hpp>
#include <QDir>
#include <QFile>
#include <csignal>
#include <iostream>
#include <memory>

#include "cli/CliContext.h"
#include "exchange/ContactImporter.h"
#include "exchange/ExportTables.h"
#include "exchange/ICalendarReader.h"
#include "exchange/ICalendarWriter.h"
#include "exchange/OrganizerSchedule.h"
#include "exchange/ScheduleFile.h"
#include "exchange/VCardReader.h"
#include "exchange/VCardWriter.h"
#include "organizer/Schedule.h"
#include "organizer/ScheduleTable.h"
#include "phonebook/PhonebookFile.h"
#include "phonebook/PhonebookLoading.h"

namespace hd::cli {
namespace {

using phonebook::PhonebookStore;

// Set only by OnInterrupt and read only through AbortRequested; a volatile sig_atomic_t is the one
// kind of object a signal handler can set that the main flow is sure to see.
volatile std::sig_atomic_t g_interrupted = 0;
// Only raises the flag; the import loop notices it at its next AbortRequested call, so the record
// in progress is finished and not cut off halfway.
void OnInterrupt(int) {
    g_interrupted = 1;
}

// Ctrl+C during an import stops it before the next record; what was written stays and is
// reported.
class InterruptibleProgress final : public base::Progress {
  public:
    // Installs the handler and keeps the one it replaces; the flag is cleared so that a Ctrl+C
    // from an earlier import does not stop this one at once.
    InterruptibleProgress() : m_previous(std::signal(SIGINT, OnInterrupt)) { g_interrupted = 0; }
    // Puts the earlier SIGINT handler back, so a Ctrl+C after the import behaves as it did before.
    ~InterruptibleProgress() override { std::signal(SIGINT, m_previous); }
    // One object owns the installed handler; a copy would restore m_previous a second time from
    // its own destructor.
    InterruptibleProgress(const InterruptibleProgress&) = delete;
    InterruptibleProgress& operator=(const InterruptibleProgress&) = delete;
    // Labels and the bar are dropped; the command line only needs the abort check.
    void SetLabels(const std::string&, const std::string&) override {}
    void SetBar(int, int) override {}
    bool AbortRequested() override { return g_interrupted != 0; }

  private:
    // The handler that std::signal returned when this object installed its own.
    void (*m_previous)(int);
};

}  // namespace

// Gives one JSON object per value with contact, field, value and reason as UTF-8 strings, in input
// order; an empty list gives [].
nlohmann::json DroppedJson(const exchange::DroppedValues& values) {
    nlohmann::json out = nlohmann::json::array();
    for (const auto& d : values)
        out.push_back({{"contact", d.contact.toStdString()},
                       {"field", d.field.toStdString()},
                       {"value", d.value.toStdString()},
                       {"reason", d.reason.toStdString()}});
    return out;
}

namespace {

// The end of an import: the report on stdout; an abort counts as 10 as for every list command,
// and a failure or refusals give their code; a line on stderr says what was left out.
int FinishImport(CliContext& context, nlohmann::json out, const exchange::DroppedValues& dropped,
                 bool aborted, base::ResultCode result, int failed) {
    // The key is always present, as [] when nothing was dropped, so a script can read it without
    // checking.
    out["dropped"] = DroppedJson(dropped);
    if (aborted) out["aborted"] = true;
    PrintJson(out);
    if (!dropped.empty())
        std::cerr << "import: " << dropped.size() << " value(s) left out or changed; see \"dropped\"\n";
    // Checked in this order: a failed step returns its own code, an abort returns kUnexpected, and
    // failed records return kFileWrite without an error text. For example, result kOk, not aborted
    // and failed 2 returns kFileWrite after the report.
    if (result != base::rc::kOk) return PrintError(result, context.texts);
    if (aborted) return PrintError(base::rc::kUnexpected, context.texts);
    return failed > 0 ? base::rc::kFileWrite : 0;
}

// The command line's prompter; offline commands have no connection that made one yet.
base::Prompter& Prompter(CliContext& context) {
    // Created on first use and kept in the context, so later prompts in the same run reuse it.
    if (!context.prompter) context.prompter = std::make_unique<CliPrompter>(context.yes);
    return *context.prompter;
}

// One instance is shared by every export and import subcommand. Only the subcommand that runs
// parses into it, so the other fields keep these defaults, e.g. mode 1 and --to "native" for a qtx
// import without those options.
struct ExchangeOptions {
    std::string out;
    std::string charset = "utf8";
    bool convert = false;
    bool capitalise = false;
    std::string qtx;
    std::string file;
    std::string to = "native";
    int mode = 1;
    bool strict = false;
};

// --strict: the values that would lose characters to '?', named on stderr; nothing written.
int RefuseChanged(const exchange::DroppedValues& changed, const std::string& what) {
    for (const auto& d : changed)
        std::cerr << what << ": " << d.contact.toStdString() << ": " << d.reason.toStdString() << "\n";
    std::cerr << what << ": refused (--strict); nothing written\n";
    // Returns kBadParameter without PrintError, so the lines above are all the output and stdout
    // stays empty.
    return base::rc::kBadParameter;
}

// The whole phonebook, from the phone or offline from a phonebook file. 0 only for a complete
// read: an export never rests on a partial one.
base::ResultCode LoadSource(CliContext& context, PhonebookStore& store, const std::string& qtx,
                            std::unique_ptr<phone::Session>& offline, link::Link& offlineLink) {
    // The caller owns both the offline session and its link, so they live for the whole export.
    base::NullProgress progress;
    if (!qtx.empty()) {
        offline = std::make_unique<phone::Session>(offlineLink, Prompter(context), context.texts);
        // The file loader's code is returned as it is; WholeOr is applied only to a read from the
        // phone.
        return phonebook::LoadPhonebookFile(store, *offline, QString::fromStdString(qtx), progress);
    }
    base::ResultCode result = context.Connect();
    if (result != base::rc::kOk) return result;
    // Marked before the read, which goes through the session that Connect set up.
    store.connected = true;
    result = phonebook::LoadPhonebookFromPhone(store, *context.session, progress);
    // The link is closed whether or not the read succeeded; later steps that need the phone
    // connect again.
    context.link->CloseLink();
    return WholeOr(result, store);
}

// Every contact id in the order of the store's rows; exports use it to take the whole phonebook.
std::vector<int> AllIds(const PhonebookStore& store) {
    std::vector<int> ids;
    for (const auto& c : store.contacts.Rows()) ids.push_back(c.id);
    return ids;
}

// combined is true for vcf3, which writes all contacts into one vCard 3.0 file, and false for
// vcard, which writes one file per contact into a folder. The source is the phone or, with --qtx,
// a phonebook file.
int ExportContacts(CliContext& context, const ExchangeOptions& o, bool combined) {
    PhonebookStore store;
    // The log and link are built on every run but carry traffic only for a --qtx read.
    link::ExchangeLog log("", "");
    link::Link offlineLink(log);
    std::unique_ptr<phone::Session> offline;
    const base::ResultCode loaded = LoadSource(context, store, o.qtx, offline, offlineLink);
    if (loaded != base::rc::kOk) return PrintError(loaded, context.texts, {o.qtx, 0, 0});
    exchange::ExportTables tables;
    tables.CopyPhonebook(store);
    // --convert and --capitalise exist only on vcard, so for vcf3 both stay false.
    tables.ConvertAll(o.convert, o.capitalise);
    auto contacts = tables.ContactsFor(store, AllIds(store), context.texts);
    base::NullProgress progress;
    // Birthdays are attached only for vcf3 read from the phone, where context.session exists from
    // LoadSource, and only on models whose organizerVariant is not 1.
    if (combined && o.qtx.empty() && context.session->Model().organizerVariant != 1) {
        // The organizer's birthdays of these contacts go with them.
        organizer::ScheduleTable schedule;
        // LoadSource closed the link, so the schedule needs a second connection.
        base::ResultCode loaded = context.Connect();
        if (loaded == base::rc::kOk) loaded = LoadWholeSchedule(context, schedule);
        context.link->CloseLink();
        // A failed schedule read stops the export before any file is written.
        if (loaded != base::rc::kOk) return PrintError(loaded, context.texts);
        exchange::AttachDates(contacts, exchange::ItemsOf(schedule));
    }
    if (combined) {
        if (!exchange::WriteFileSafely(QString::fromStdString(o.out), exchange::VCard30(contacts)))
            return PrintError(base::rc::kFileWrite, context.texts, {o.out, 0, 0});
        PrintJson({{"file", o.out}, {"contacts", contacts.size()}});
        return 0;
    }
    // Anything but "native" means UTF-8; the option check admits only these two values.
    const auto charset =
        o.charset == "native" ? exchange::VCardCharset::Native : exchange::VCardCharset::Utf8;
    // The check covers names only, as the FN field. Other fields that lose characters are reported
    // after writing by WriteVCardFiles but not refused.
    if (o.strict && charset == exchange::VCardCharset::Native) {
        exchange::DroppedValues lossy;
        for (const auto& c : contacts)
            if (!exchange::FitsCodePage(c.name))
                lossy.push_back({c.name, "FN", c.name, QString::fromUtf8(exchange::kReasonCodePage)});
        if (!lossy.empty()) return RefuseChanged(lossy, "export vcard");
    }
    QStringList written;
    exchange::DroppedValues changed;
    // A command line names a folder that may not exist yet.
    if (!QDir().mkpath(QString::fromStdString(o.out)))
        return PrintError(base::rc::kFileWrite, context.texts, {o.out, 0, 0});
    exchange::WriteVCardFiles(QString::fromStdString(o.out), contacts, charset, Prompter(context),
                              context.texts, progress, written, &changed);
    // Changed values are listed on stderr but do not change the exit code.
    for (const auto& d : changed)
        std::cerr << "export vcard: " << d.contact.toStdString() << ": " << d.reason.toStdString() << "\n";
    nlohmann::json files = nlohmann::json::array();
    for (const QString& path : written) files.push_back(path.toStdString());
    // Fewer files than contacts gives kFileWrite with the files that were written still listed.
    // For example, 10 contacts and 8 written lists 8 paths and passes false for a complete run.
    if (written.size() < static_cast<qsizetype>(contacts.size()))
        return FinishList(files, false, base::rc::kFileWrite,
                          context.texts);  // each failure was named on stderr
    return FinishList(files, true, base::rc::kOk, context.texts);
}

// vcard is true for "import vcf" and false for "import qtx". The file is parsed before Connect, so
// a bad file never touches the phone.
int Import(CliContext& context, const ExchangeOptions& o, bool vcard) {
    QFile in(QString::fromStdString(o.file));
    if (!in.open(QIODevice::ReadOnly)) return PrintError(base::rc::kFileOpen, context.texts, {o.file, 0, 0});
    const QByteArray data = in.readAll();
    phonebook::QtxFile qtx;
    std::vector<exchange::VCardContact> cards;
    exchange::DroppedValues parseDropped;
    if (vcard) {
        cards = exchange::ParseVCards(data, &parseDropped);
        // A vCard file that yields no card counts as a format error.
        if (cards.empty()) return PrintError(base::rc::kFileFormat, context.texts, {o.file, 0, 0});
    } else if (const auto parsed = phonebook::ParseQtx(data, qtx); parsed != base::rc::kOk) {
        return PrintError(parsed, context.texts, {o.file, 0, 0});
    }
    PhonebookStore store;
    base::ResultCode result = context.Connect();
    if (result != base::rc::kOk) return PrintError(result, context.texts);
    store.connected = true;
    base::NullProgress progress;
    // The free cells and the numbers already there come from the whole phonebook.
    result = WholeOr(phonebook::LoadPhonebookFromPhone(store, *context.session, progress), store);
    if (result != base::rc::kOk) {
        context.link->CloseLink();
        return PrintError(result, context.texts);
    }
    store.memoryInfoRead = true;
    // "ME" picks the phone's memory and "SM" the SIM; anything else is Native. vcf requires ME or
    // SM, so Native arises only for qtx.
    const auto destination = o.to == "ME"   ? exchange::ImportDestination::Phone
                             : o.to == "SM" ? exchange::ImportDestination::Sim
                                            : exchange::ImportDestination::Native;
    exchange::ImportTables tables;
    // Values dropped while parsing the vCards are handed on, so they end up in tables.dropped with
    // the rest.
    if (vcard)
        tables.ReadVCards(cards, destination, *context.session, parseDropped);
    else
        tables.ReadPhonebookFile(qtx, *context.session, destination);
    // Every contact read from the file is imported, in table order.
    std::vector<int> ids;
    for (const auto& c : tables.contacts) ids.push_back(c.id);
    exchange::ContactImporter importer(store, *context.session);
    exchange::ImportReport report;
    // SIGINT is caught only from here until the function returns; a Ctrl+C during the connect or
    // the phonebook read still reaches the earlier handler.
    InterruptibleProgress interruptible;
    result = importer.Import(tables, ids, destination, o.mode, interruptible, report);
    // Values dropped while reading the file come first, then those dropped while writing to the
    // phone.
    exchange::DroppedValues dropped = tables.dropped;
    dropped.insert(dropped.end(), report.dropped.begin(), report.dropped.end());
    nlohmann::json out = {{"written", report.written},
                          {"skipped", report.skipped},
                          {"failed", report.failed},
                          {"splits", report.splits}};
    // The cards' birthdays and anniversaries into the organizer, each replacing its namesake of
    // the same date, so that importing a file again makes no second one.
    const std::vector<exchange::ScheduleItem> dates = exchange::DatesOf(tables, ids);
    // Contact and organizer failures add up into one count, which FinishImport turns into
    // kFileWrite when it is above zero.
    int failed = report.failed;
    // The organizer step runs only after a full contact import that was not aborted and only when
    // the cards carry dates. It always uses mode 1, whatever --mode says.
    if (result == base::rc::kOk && !report.aborted && !dates.empty()) {
        organizer::ScheduleTable table;
        // Read over the link that is still open from the contact import.
        result = LoadWholeSchedule(context, table);
        exchange::ScheduleImportReport written;
        if (result == base::rc::kOk)
            result = exchange::ImportIntoOrganizer(table, *context.session, dates, 1, interruptible, written);
        // "organizer" appears in the report only when this step ran, also when the schedule read
        // failed.
        out["organizer"] = {
            {"added", written.added}, {"replaced", written.replaced}, {"failed", written.failed}};
        dropped.insert(dropped.end(), written.dropped.begin(), written.dropped.end());
        failed += written.failed;
        // An abort during either step marks the whole import as aborted.
        report.aborted = report.aborted || written.aborted;
    }
    // Closed once here for every path that reached the import.
    context.link->CloseLink();
    return FinishImport(context, out, dropped, report.aborted, result, failed);
}

// The schedule file (".sch") or an iCalendar file of every item on the phone.
int ExportSchedule(CliContext& context, const ExchangeOptions& o, bool iCalendar) {
    // The link is closed before any file is written, so a failed write leaves no connection open.
    if (const auto result = context.Connect(); result != base::rc::kOk) return PrintError(result, context.texts);
    organizer::ScheduleTable table;
    const auto loaded = LoadWholeSchedule(context, table);
    context.link->CloseLink();
    if (loaded != base::rc::kOk) return PrintError(loaded, context.texts);
    const std::vector<exchange::ScheduleItem> items = exchange::ItemsOf(table);
    QString written = QString::fromStdString(o.out);
    exchange::DroppedValues changed;
    if (iCalendar) {
        // The iCalendar file is stamped with the current UTC time. No --strict check applies here
        // and no "changed" key is printed.
        if (!exchange::WriteFileSafely(written, exchange::ScheduleToICalendar(items, QDateTime::currentDateTimeUtc())))
            return PrintError(base::rc::kFileWrite, context.texts, {o.out, 0, 0});
    } else {
        // Every item, an empty schedule too, so that a script finds the file it asked for.
        std::vector<exchange::ScheduleFileRecord> records;
        for (const auto& item : items) {
            // A record is built for every item, including one whose text changes; --strict is
            // checked after the loop, so either all records are written or none.
            records.push_back(exchange::MakeScheduleRecord(item, item.body));
            // A non-null reason means the body would change in the file; the body fills the
            // contact and value fields of the report entry.
            if (const char* reason = exchange::ScheduleTextChange(item.body))
                changed.push_back({item.body, "text", item.body, QString::fromUtf8(reason)});
        }
        if (o.strict && !changed.empty()) return RefuseChanged(changed, "export sch");
        // ".sch" is added when the name has no extension, and the JSON reports the final name.
        written = exchange::ScheduleFileNameWithExtension(written);
        if (!exchange::WriteFileSafely(written, exchange::SerializeSchedule(records)))
            return PrintError(base::rc::kFileWrite, context.texts, {written.toStdString(), 0, 0});
    }
    nlohmann::json out = {{"file", written.toStdString()}, {"items", items.size()}};
    if (!iCalendar) out["changed"] = DroppedJson(changed);
    PrintJson(out);
    return 0;
}

// A schedule file into the phone: mode 1 replaces items of the same text, mode 3 adds all.
int ImportScheduleFile(CliContext& context, const ExchangeOptions& o) {
    // The file is parsed before Connect, so a bad file fails without touching the phone. The
    // current date is passed to the parser.
    QFile in(QString::fromStdString(o.file));
    if (!in.open(QIODevice::ReadOnly)) return PrintError(base::rc::kFileOpen, context.texts, {o.file, 0, 0});
    std::vector<exchange::ScheduleReadItem> read;
    if (const auto parsed = exchange::ParseSchedule(in.readAll(), QDate::currentDate(), read); parsed != base::rc::kOk)
        return PrintError(parsed, context.texts, {o.file, 0, 0});
    std::vector<exchange::ScheduleItem> items;
    nlohmann::json repaired = nlohmann::json::array();
    // Record numbers in "repaired" count from 1: the third record parsed is reported as record 3.
    for (std::size_t i = 0; i < read.size(); ++i) {
        items.push_back(read[i].item);
        // Fields without a valid value were set to the zero date or midnight; say which.
        for (const QString& field : read[i].badFields)
            repaired.push_back({{"record", i + 1}, {"field", field.toStdString()}});
    }
    // The link is opened only after the file has parsed.
    if (const auto result = context.Connect(); result != base::rc::kOk) return PrintError(result, context.texts);
    organizer::ScheduleTable table;
    // Mode 1 compares with what the phone holds, so the whole schedule is read first.
    auto result = LoadWholeSchedule(context, table);
    if (result != base::rc::kOk) {
        context.link->CloseLink();
        return PrintError(result, context.texts);
    }
    // Ctrl+C is caught only while items are written into the organizer.
    InterruptibleProgress progress;
    exchange::ScheduleImportReport report;
    result = exchange::ImportIntoOrganizer(table, *context.session, items, o.mode, progress, report);
    context.link->CloseLink();
    return FinishImport(context,
                        {{"added", report.added},
                         {"replaced", report.replaced},
                         {"failed", report.failed},
                         {"repaired", repaired}},
                        report.dropped, report.aborted, result, report.failed);
}

// An iCalendar file's events and to-dos into the phone's organizer: mode 1 replaces items alike
// in kind, date, time and text, mode 3 adds all.
int ImportICalendarFile(CliContext& context, const ExchangeOptions& o) {
    // Here mode 1 replaces an item that matches in kind, date, time and text; mode 3 adds every
    // item.
    QFile in(QString::fromStdString(o.file));
    if (!in.open(QIODevice::ReadOnly)) return PrintError(base::rc::kFileOpen, context.texts, {o.file, 0, 0});
    const QByteArray data = in.readAll();
    // Files with no BEGIN:VCALENDAR anywhere are refused before connecting.
    if (!data.contains("BEGIN:VCALENDAR"))
        return PrintError(base::rc::kFileFormat, context.texts, {o.file, 0, 0});
    if (const auto result = context.Connect(); result != base::rc::kOk)
        return PrintError(result, context.texts);
    exchange::DroppedValues dropped;
    // Parsing waits for Connect because the model decides whether yearly all-day events become
    // birthdays: organizerVariant 1 gives none.
    const bool birthdays = context.session->Model().organizerVariant != 1;
    const std::vector<exchange::ScheduleItem> items = exchange::ParseICalendar(data, birthdays, &dropped);
    organizer::ScheduleTable table;
    auto result = LoadWholeSchedule(context, table);
    if (result != base::rc::kOk) {
        context.link->CloseLink();
        return PrintError(result, context.texts);
    }
    InterruptibleProgress progress;
    exchange::ScheduleImportReport report;
    result = exchange::ImportIntoOrganizer(table, *context.session, items, o.mode, progress, report);
    context.link->CloseLink();
    // Values dropped while parsing come first, then those dropped while writing to the phone.
    dropped.insert(dropped.end(), report.dropped.begin(), report.dropped.end());
    return FinishImport(context,
                        {{"added", report.added}, {"replaced", report.replaced}, {"failed", report.failed}},
                        dropped, report.aborted, result, report.failed);
}

}  // namespace

// Every subcommand binds to one ExchangeOptions held by shared_ptr, and each OnRun lambda keeps a
// copy, so the options outlive this function. context is captured by reference and must last until
// the command has run. Each area requires exactly one subcommand.
void AddExchangeCommands(CLI::App& app, CliContext& context) {
    auto o = std::make_shared<ExchangeOptions>();
    auto* exportArea = Area(app, "export", "Contacts and the schedule to files")->require_subcommand(1);
    auto* vcard = exportArea->add_subcommand(
        "vcard", "One vCard 2.1 file per contact, from the phone or a phonebook file");
    vcard->add_option("--out", o->out, "Folder")->required();
    vcard->add_option("--charset", o->charset, "utf8 or native (the system code page)")
        ->check(CLI::IsMember({"utf8", "native"}));
    vcard->add_flag("--convert", o->convert, "Latin look-alike letters in Russian words become Cyrillic");
    vcard->add_flag("--capitalise", o->capitalise, "With --convert: Russian words get one capital letter");
    vcard->add_option("--qtx", o->qtx, "Read the contacts from this phonebook file instead of the phone");
    vcard->add_flag("--strict", o->strict,
                    "With --charset native: refuse when a name has characters the code page lacks");
    OnRun(vcard, context, [&context, o] { return ExportContacts(context, *o, false); });
    auto* vcf3 = exportArea->add_subcommand("vcf3", "All contacts in one vCard 3.0 file");
    // Bound to the same out as vcard; only the subcommand that runs fills it.
    vcf3->add_option("--out", o->out, "File")->required();
    vcf3->add_option("--qtx", o->qtx, "Read the contacts from this phonebook file instead of the phone");
    OnRun(vcf3, context, [&context, o] { return ExportContacts(context, *o, true); });
    auto* sch = exportArea->add_subcommand("sch", "The phone's schedule into a schedule file (.sch)");
    sch->add_option("--out", o->out, "File (.sch is added when it has no extension)")->required();
    sch->add_flag("--strict", o->strict,
                  "Refuse when a text would change (characters outside the code page, over 255 bytes)");
    OnRun(sch, context, [&context, o] { return ExportSchedule(context, *o, false); });
    auto* ics = exportArea->add_subcommand("ics", "The phone's schedule into an iCalendar file");
    ics->add_option("--out", o->out, "File")->required();
    OnRun(ics, context, [&context, o] { return ExportSchedule(context, *o, true); });

    auto* importArea = Area(app, "import", "Contacts and schedule items from files into the phone")->require_subcommand(1);
    auto* qtx = importArea->add_subcommand("qtx", "A phonebook file into the phone");
    qtx->add_option("FILE", o->file, "Phonebook file")->required();
    qtx->add_option("--to", o->to, "ME, SM or native (the memory each record came from)")
        ->check(CLI::IsMember({"ME", "SM", "native"}));
    qtx->add_option("--mode", o->mode, "1 add missing numbers, 2 and update existing, 3 add as new")
        ->check(CLI::Range(1, 3));
    OnRun(qtx, context, [&context, o] { return Import(context, *o, false); });
    auto* vcf =
        importArea->add_subcommand("vcf", "A vCard 2.1 or 3.0 file (one or many contacts) into the phone");
    vcf->add_option("FILE", o->file, "vCard file")->required();
    // For vcf the memory is required and must be ME or SM.
    vcf->add_option("--to", o->to, "ME or SM")->required()->check(CLI::IsMember({"ME", "SM"}));
    vcf->add_option("--mode", o->mode, "1 add missing numbers, 2 and update existing, 3 add as new")
        ->check(CLI::Range(1, 3));
    OnRun(vcf, context, [&context, o] { return Import(context, *o, true); });
    auto* schIn = importArea->add_subcommand("sch", "A schedule file (.sch) into the phone's organizer");
    schIn->add_option("FILE", o->file, "Schedule file")->required();
    // Mode 2 is rejected for schedule imports; only 1 and 3 are accepted.
    schIn->add_option("--mode", o->mode, "1 replace items of the same text, 3 add every item")
        ->check(CLI::IsMember({1, 3}));
    OnRun(schIn, context, [&context, o] { return ImportScheduleFile(context, *o); });
    auto* icsIn = importArea->add_subcommand(
        "ics",
        "An iCalendar file's events and to-dos into the phone's organizer (yearly all-day events as "
        "birthdays where the organizer keeps them)");
    icsIn->add_option("FILE", o->file, "iCalendar file")->required();
    icsIn
        ->add_option("--mode", o->mode,
                     "1 replace items alike in kind, date, time and text, 3 add every item")
        ->check(CLI::IsMember({1, 3}));
    OnRun(icsIn, context, [&context, o] { return ImportICalendarFile(context, *o); });
}

}  // namespace hd::cli
