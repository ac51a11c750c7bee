#include <CLI/CLI.hpp>
#include <QDir>
#include <QFile>
#include <memory>

#include "cli/CliContext.h"
#include "exchange/ContactImporter.h"
#include "exchange/ExportTables.h"
#include "exchange/ICalendarWriter.h"
#include "exchange/OrganizerSchedule.h"
#include "exchange/ScheduleFile.h"
#include "exchange/VCardReader.h"
#include "exchange/VCardWriter.h"
#include "phonebook/PhonebookFile.h"
#include "organizer/Schedule.h"
#include "phonebook/PhonebookLoading.h"

namespace hd::cli {
namespace {

using phonebook::PhonebookStore;

// The command line's prompter; offline commands have no connection that made one yet.
base::Prompter& Prompter(CliContext& context) {
    if (!context.prompter) context.prompter = std::make_unique<CliPrompter>(context.yes);
    return *context.prompter;
}

struct ExchangeOptions {
    std::string out;
    std::string charset = "utf8";
    bool convert = false;
    bool capitalise = false;
    std::string qtx;
    std::string file;
    std::string to = "native";
    int mode = 1;
};

// The whole phonebook, from the phone or offline from a phonebook file. 0 only for a complete
// read: an export never rests on a partial one.
base::ResultCode LoadSource(CliContext& context, PhonebookStore& store, const std::string& qtx,
                            std::unique_ptr<phone::Session>& offline, link::Link& offlineLink) {
    base::NullProgress progress;
    if (!qtx.empty()) {
        offline = std::make_unique<phone::Session>(offlineLink, Prompter(context), context.texts);
        return phonebook::LoadPhonebookFile(store, *offline, QString::fromStdString(qtx), progress);
    }
    base::ResultCode result = context.Connect();
    if (result != base::rc::kOk) return result;
    store.connected = true;
    result = phonebook::LoadPhonebookFromPhone(store, *context.session, progress);
    context.link->CloseLink();
    if (result != base::rc::kOk) return result;
    if (!store.loadComplete)
        return store.loadFailure == base::rc::kOk ? base::rc::kUnexpected : store.loadFailure;
    return base::rc::kOk;
}

std::vector<int> AllIds(const PhonebookStore& store) {
    std::vector<int> ids;
    for (const auto& c : store.contacts.Rows()) ids.push_back(c.id);
    return ids;
}

int ExportContacts(CliContext& context, const ExchangeOptions& o, bool combined) {
    PhonebookStore store;
    link::ExchangeLog log("", "");
    link::Link offlineLink(log);
    std::unique_ptr<phone::Session> offline;
    const base::ResultCode loaded = LoadSource(context, store, o.qtx, offline, offlineLink);
    if (loaded != base::rc::kOk) return PrintError(loaded, context.texts, {o.qtx, 0, 0});
    exchange::ExportTables tables;
    tables.CopyPhonebook(store);
    tables.ConvertAll(o.convert, o.capitalise);
    const auto contacts = tables.ContactsFor(store, AllIds(store), context.texts);
    base::NullProgress progress;
    if (combined) {
        if (!exchange::WriteFileSafely(QString::fromStdString(o.out), exchange::VCard30(contacts)))
            return PrintError(base::rc::kFileWrite, context.texts, {o.out, 0, 0});
        PrintJson({{"file", o.out}, {"contacts", contacts.size()}});
        return 0;
    }
    QStringList written;
    // A command line names a folder that may not exist yet.
    if (!QDir().mkpath(QString::fromStdString(o.out)))
        return PrintError(base::rc::kFileWrite, context.texts, {o.out, 0, 0});
    exchange::WriteVCardFiles(
        QString::fromStdString(o.out), contacts,
        o.charset == "native" ? exchange::VCardCharset::Native : exchange::VCardCharset::Utf8,
        Prompter(context), context.texts, progress, written);
    nlohmann::json files = nlohmann::json::array();
    for (const QString& path : written) files.push_back(path.toStdString());
    if (written.size() < static_cast<qsizetype>(contacts.size()))
        return FinishList(files, false, base::rc::kFileWrite,
                          context.texts);  // each failure was named on stderr
    return FinishList(files, true, base::rc::kOk, context.texts);
}

int Import(CliContext& context, const ExchangeOptions& o, bool vcard) {
    QFile in(QString::fromStdString(o.file));
    if (!in.open(QIODevice::ReadOnly)) return PrintError(base::rc::kFileOpen, context.texts, {o.file, 0, 0});
    const QByteArray data = in.readAll();
    phonebook::QtxFile qtx;
    std::vector<exchange::VCardContact> cards;
    if (vcard) {
        cards = exchange::ParseVCards(data);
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
    result = phonebook::LoadPhonebookFromPhone(store, *context.session, progress);
    if (result == base::rc::kOk && !store.loadComplete)
        result = store.loadFailure == base::rc::kOk ? base::rc::kUnexpected : store.loadFailure;
    if (result != base::rc::kOk) {
        context.link->CloseLink();
        return PrintError(result, context.texts);
    }
    store.memoryInfoRead = true;
    const auto destination = o.to == "ME"   ? exchange::ImportDestination::Phone
                             : o.to == "SM" ? exchange::ImportDestination::Sim
                                            : exchange::ImportDestination::Native;
    exchange::ImportTables tables;
    if (vcard)
        tables.ReadVCards(cards, destination, *context.session);
    else
        tables.ReadPhonebookFile(qtx, *context.session, destination);
    std::vector<int> ids;
    for (const auto& c : tables.contacts) ids.push_back(c.id);
    exchange::ContactImporter importer(store, *context.session);
    exchange::ImportReport report;
    result = importer.Import(tables, ids, destination, o.mode, progress, report);
    context.link->CloseLink();
    const nlohmann::json out = {{"written", report.written},
                                {"skipped", report.skipped},
                                {"failed", report.failed},
                                {"splits", report.splits}};
    if (result != base::rc::kOk) {
        PrintJson(out);
        return PrintError(result, context.texts);
    }
    PrintJson(out);
    return report.failed > 0 ? base::rc::kFileWrite : 0;
}

// The schedule file (".sch") or an iCalendar file of every item on the phone.
int ExportSchedule(CliContext& context, const ExchangeOptions& o, bool iCalendar) {
    if (const auto result = context.Connect(); result != base::rc::kOk) return PrintError(result, context.texts);
    organizer::ScheduleTable table;
    const auto loaded = LoadWholeSchedule(context, table);
    context.link->CloseLink();
    if (loaded != base::rc::kOk) return PrintError(loaded, context.texts);
    const std::vector<exchange::ScheduleItem> items = exchange::ItemsOf(table);
    QString written = QString::fromStdString(o.out);
    if (iCalendar) {
        if (!exchange::WriteFileSafely(written, exchange::ScheduleToICalendar(items, QDateTime::currentDateTimeUtc())))
            return PrintError(base::rc::kFileWrite, context.texts, {o.out, 0, 0});
    } else {
        // Every item, an empty schedule too, so that a script finds the file it asked for.
        std::vector<exchange::ScheduleFileRecord> records;
        for (const auto& item : items) records.push_back(exchange::MakeScheduleRecord(item, item.body));
        written = exchange::ScheduleFileNameWithExtension(written);
        if (!exchange::WriteFileSafely(written, exchange::SerializeSchedule(records)))
            return PrintError(base::rc::kFileWrite, context.texts, {written.toStdString(), 0, 0});
    }
    PrintJson({{"file", written.toStdString()}, {"items", items.size()}});
    return 0;
}

// A schedule file into the phone: mode 1 replaces items of the same text, mode 3 adds all.
int ImportScheduleFile(CliContext& context, const ExchangeOptions& o) {
    QFile in(QString::fromStdString(o.file));
    if (!in.open(QIODevice::ReadOnly)) return PrintError(base::rc::kFileOpen, context.texts, {o.file, 0, 0});
    std::vector<exchange::ScheduleReadItem> read;
    if (const auto parsed = exchange::ParseSchedule(in.readAll(), QDate::currentDate(), read); parsed != base::rc::kOk)
        return PrintError(parsed, context.texts, {o.file, 0, 0});
    std::vector<exchange::ScheduleItem> items;
    nlohmann::json repaired = nlohmann::json::array();
    for (std::size_t i = 0; i < read.size(); ++i) {
        items.push_back(read[i].item);
        // Fields without a valid value were set to the zero date or midnight; say which.
        for (const QString& field : read[i].badFields)
            repaired.push_back({{"record", i + 1}, {"field", field.toStdString()}});
    }
    if (const auto result = context.Connect(); result != base::rc::kOk) return PrintError(result, context.texts);
    organizer::ScheduleTable table;
    // Mode 1 compares with what the phone holds, so the whole schedule is read first.
    auto result = LoadWholeSchedule(context, table);
    if (result != base::rc::kOk) {
        context.link->CloseLink();
        return PrintError(result, context.texts);
    }
    base::NullProgress progress;
    exchange::ScheduleImportReport report;
    result = exchange::ImportIntoOrganizer(table, *context.session, items, o.mode, progress, report);
    context.link->CloseLink();
    PrintJson({{"added", report.added}, {"replaced", report.replaced}, {"failed", report.failed},
               {"repaired", repaired}});
    if (result != base::rc::kOk) return PrintError(result, context.texts);
    return report.failed > 0 ? base::rc::kFileWrite : 0;
}

}  // namespace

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
    OnRun(vcard, context, [&context, o] { return ExportContacts(context, *o, false); });
    auto* vcf3 = exportArea->add_subcommand("vcf3", "All contacts in one vCard 3.0 file");
    vcf3->add_option("--out", o->out, "File")->required();
    vcf3->add_option("--qtx", o->qtx, "Read the contacts from this phonebook file instead of the phone");
    OnRun(vcf3, context, [&context, o] { return ExportContacts(context, *o, true); });
    auto* sch = exportArea->add_subcommand("sch", "The phone's schedule into a schedule file (.sch)");
    sch->add_option("--out", o->out, "File (.sch is added when it has no extension)")->required();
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
    vcf->add_option("--to", o->to, "ME or SM")->required()->check(CLI::IsMember({"ME", "SM"}));
    vcf->add_option("--mode", o->mode, "1 add missing numbers, 2 and update existing, 3 add as new")
        ->check(CLI::Range(1, 3));
    OnRun(vcf, context, [&context, o] { return Import(context, *o, true); });
    auto* schIn = importArea->add_subcommand("sch", "A schedule file (.sch) into the phone's organizer");
    schIn->add_option("FILE", o->file, "Schedule file")->required();
    schIn->add_option("--mode", o->mode, "1 replace items of the same text, 3 add every item")
        ->check(CLI::IsMember({1, 3}));
    OnRun(schIn, context, [&context, o] { return ImportScheduleFile(context, *o); });
}

}  // namespace hd::cli
