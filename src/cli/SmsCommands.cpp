/*
 * Runs the sms subcommands read, open, send, delete, smsc and export over the handset session in
 * CliContext, printing results as JSON. Every subcommand writes into one shared SmsOptions object
 * that CLI11 fills while parsing and the run callbacks read afterwards, so a field keeps its
 * default unless the chosen subcommand's option sets it. Read, open, delete and export go through
 * Load, which connects, optionally reads the phonebook first so rows carry names, then loads one
 * or both message memories into a fresh MessageStore. Send and smsc talk to the session directly,
 * and each subcommand closes the link before it reports.
 */
#include "cli/CliContext.h"

#include "base/IniFile.h"
#include "messages/MessageComposer.h"
#include "messages/MessageDeleting.h"
#include "messages/MessageExport.h"
#include "messages/MessageJoining.h"
#include "messages/MessageLoading.h"
#include "messages/MessageThreads.h"
#include "phone/ServiceCentreCommands.h"
#include "phonebook/PhonebookLoading.h"
#include "text/TextRoutines.h"

#include <CLI/CLI.hpp>

#include <iostream>
#include <memory>

namespace hd::cli {
namespace {

using messages::MessageStore;

// Option values of all sms subcommands; defaults stand when an option is absent, so read without
// --memory loads both memories and send without --memory stores to ME.
struct SmsOptions {
    std::string memory = "all";
    int index = 0;
    bool names = false;
    bool threads = false;
    std::string to;
    std::string text;
    std::string smsc;
    bool store = false;
    bool storeAndSend = false;
    std::string storeMemory = "ME";
    // Item 0 to 5 of the validity list; the parser limits --validity to that range.
    int validity = messages::kDefaultValidityItem;
    bool replyPath = false;
    std::string setSmsc;
    std::string format;
    std::string out;
};

// The message settings of section "init" of --ini.
void ReadSettings(const CliContext& context, MessageStore& store) {
    // Without --ini, or when the file cannot be loaded, the store keeps its own settings and no
    // error is reported.
    if (context.iniPath.empty()) return;
    base::IniFile ini(context.iniPath);
    if (!ini.Load()) return;
    store.settings.smscNumber = ini.ReadString("init", "SMSCNumber", "");
    store.settings.emsProtocolId = static_cast<int>(ini.ReadInteger("init", "EMSProtocolID", 0));
    // Out-of-range lengths are pulled into range rather than rejected: MaxSMSLen_UCS2=200 gives 70
    // and MaxSMSLen_Ansi=0 gives 1.
    store.maxLenUcs2 = std::clamp(static_cast<int>(ini.ReadInteger("init", "MaxSMSLen_UCS2", 70)), 1, 70);
    store.maxLenAnsi = std::clamp(static_cast<int>(ini.ReadInteger("init", "MaxSMSLen_Ansi", 160)), 1, 160);
}

// Connects and loads the memories `memory` names; with `names` the phonebook first. 0 only for a
// complete read.
base::ResultCode Load(CliContext& context, MessageStore& store, phonebook::PhonebookStore& book,
                      const std::string& memory, bool names) {
    // A failed connection returns before the store is marked connected.
    if (const auto result = context.Connect(); result != base::rc::kOk) return result;
    store.connected = true;
    base::NullProgress progress;
    // A phonebook that fails to load is not an error: store.phonebook stays unset and the messages
    // are loaded without names.
    if (names) {
        book.connected = true;
        if (const auto result = phonebook::LoadPhonebookFromPhone(book, *context.session, progress);
            result == base::rc::kOk) {
            store.phonebook = &book;
        }
    }
    // The memory name sets the load flags: "all" loads both memories with startupLoad off, "SM"
    // turns off loadMemory, and "ME" turns off loadSim. keepPartialLoad is set because Read and
    // Open still use store.sms after a failed load.
    store.keepPartialLoad = true;
    store.startupLoad = memory != "all";
    store.loadMemory = memory != "SM";
    store.loadSim = memory != "ME";
    const auto result = messages::LoadMessages(store, *context.session, progress);
    if (result != base::rc::kOk) return result;
    // LoadMessages can return OK while loadComplete is false; the recorded loadFailure is then
    // returned, so callers get a non-zero code alongside whatever rows were read.
    return store.loadComplete ? base::rc::kOk : store.loadFailure;
}

// One JSON object per stored part; rawData is copied into a byte vector for hex output, and the
// message's flags and smsFlags appear under the keys dcs and firstOctet.
nlohmann::json PartJson(const messages::SmsRow& r) {
    const std::vector<std::uint8_t> raw(r.rawData.begin(), r.rawData.end());
    return {{"memory", MemoryName(r.mediaType)},
            {"index", r.index},
            {"status", r.status.toStdString()},
            {"number", r.num.toStdString()},
            {"name", r.name.toStdString()},
            {"date", r.smsDate.toStdString()},
            {"body", r.body.toStdString()},
            {"reference", r.partId},
            {"part", r.partNo},
            {"parts", r.partTotal},
            {"isEms", r.isEms},
            {"deliveryReport", r.deliveryReport},
            {"dcs", r.flags},
            {"firstOctet", r.smsFlags},
            {"raw", media::BytesToHex(raw)}};
}

// Linear search over the loaded rows for a memory code and slot; the first match wins and -1 means
// no such row.
int RowOf(const MessageStore& store, int memory, int index) {
    for (int i = 0; i < store.sms.Count(); ++i)
        if (store.sms.At(i).mediaType == memory && store.sms.At(i).index == index) return i;
    return -1;
}

int Read(CliContext& context, const SmsOptions& o) {
    MessageStore store;
    phonebook::PhonebookStore book;
    const auto result = Load(context, store, book, o.memory, o.names);
    // context.link is checked first because it may be null here.
    if (context.link) context.link->CloseLink();
    // An error is printed only when nothing was opened; otherwise the rows read so far are printed
    // and the failure is handed on to FinishList.
    if (!store.sms.IsOpen() && result != base::rc::kOk) return PrintError(result, context.texts);
    nlohmann::json parts = nlohmann::json::array();
    if (o.threads) {
        // One object per conversation: the number, the phonebook's name, its messages oldest first.
        for (const auto& c : messages::Conversations(store.sms)) {
            nlohmann::json list = nlohmann::json::array();
            for (const auto& m : c.messages) {
                list.push_back({{"memory", MemoryName(m.memory)},
                                {"index", m.index},
                                {"status", m.status.toStdString()},
                                {"direction", m.incoming ? "in" : "out"},
                                {"date", m.stamp.toStdString()},
                                {"text", m.text.toStdString()},
                                {"parts", m.parts},
                                {"missing", m.missing}});
            }
            parts.push_back({{"number", c.number.toStdString()}, {"name", c.name.toStdString()}, {"messages", list}});
        }
    } else {
        for (const auto& row : store.sms.Rows()) parts.push_back(PartJson(row));
    }
    // The second argument tells FinishList whether the list is complete; the load result goes with
    // it.
    return FinishList(parts, result == base::rc::kOk, result, context.texts);
}

int Open(CliContext& context, const SmsOptions& o) {
    MessageStore store;
    phonebook::PhonebookStore book;
    const auto result = Load(context, store, book, o.memory, o.names);
    if (context.link) context.link->CloseLink();
    // The slot is searched even after a failed load, so a message read before the failure can
    // still be opened; the load error takes precedence over kSmsNotFound only when the slot is
    // missing.
    const int row = RowOf(store, MemoryCode(o.memory), o.index);
    if (row < 0) {
        if (result != base::rc::kOk) return PrintError(result, context.texts);
        std::cerr << "sms open: no message at " << o.memory << " " << o.index << "\n";
        return PrintError(base::rc::kSmsNotFound, context.texts);
    }
    const auto joined = messages::JoinMessage(store.sms, row);
    // Number, name and date come from the first joined row; if JoinMessage returns no rows, the
    // requested row supplies them.
    const auto& first = store.sms.At(joined.rows.empty() ? row : joined.rows.front());
    nlohmann::json indexes = nlohmann::json::array();
    // "parts" lists the slot indexes of the joined rows in the order JoinMessage returns them.
    for (const int r : joined.rows) indexes.push_back(store.sms.At(r).index);
    PrintJson({{"number", first.num.toStdString()},
               {"name", first.name.toStdString()},
               {"date", first.smsDate.toStdString()},
               {"text", joined.text.toStdString()},
               {"parts", indexes},
               {"missing", joined.missing}});
    return 0;
}

int Send(CliContext& context, const SmsOptions& o) {
    MessageStore store;
    ReadSettings(context, store);
    // --smsc overrides SMSCNumber from the ini file, and the empty check runs on the result, so
    // either source is enough.
    if (!o.smsc.empty()) store.settings.smscNumber = o.smsc;
    if (store.settings.smscNumber.empty()) return PrintError(base::rc::kBadSmsc, context.texts);
    // Only a number given with --smsc is checked for format; a value from the ini file is used as
    // read.
    if (!o.smsc.empty() && !media::IsPhoneNumber(o.smsc)) return UsageError("--smsc: not a phone number");
    if (const auto result = context.Connect(); result != base::rc::kOk) return PrintError(result, context.texts);
    messages::SendRequest typed;
    typed.number = QString::fromStdString(o.to);
    typed.text = QString::fromUtf8(o.text.data(), static_cast<qsizetype>(o.text.size()));
    typed.validityItem = o.validity;
    typed.replyPath = o.replyPath;
    // --store takes precedence over --store-and-send, although the parser already refuses both
    // together.
    typed.kind = o.store ? messages::SendKind::Store
                 : o.storeAndSend ? messages::SendKind::SendAndStore
                                  : messages::SendKind::Send;
    typed.storeMemory = MemoryCode(o.storeMemory);
    messages::SendRequest request;
    messages::PreparedMessage message;
    auto result = messages::PrepareForSending(typed, store, *context.session, -1, request, message);
    base::NullProgress progress;
    // Sending runs only when preparation succeeded; PrepareForSending fills request and message
    // from the typed request and the store's settings.
    if (result == base::rc::kOk) result = messages::SendPrepared(message, request, store, *context.session, progress);
    context.link->CloseLink();
    if (result != base::rc::kOk) return PrintError(result, context.texts);
    nlohmann::json payloads = nlohmann::json::array();
    for (const auto& part : message.parts) payloads.push_back(part.payload);
    // The key depends on the mode: "pdus" in PDU mode, otherwise "payloads", with one entry per
    // part sent.
    PrintJson({{"parts", message.parts.size()}, {message.pduMode ? "pdus" : "payloads", payloads}});
    return 0;
}

int Delete(CliContext& context, const SmsOptions& o) {
    MessageStore store;
    phonebook::PhonebookStore book;
    const int memory = MemoryCode(o.memory);
    // --memory is required to be ME or SM here, so Load reads only that memory, and without names.
    auto result = Load(context, store, book, o.memory, false);
    const int row = RowOf(store, memory, o.index);
    if (row < 0) {
        if (context.link) context.link->CloseLink();
        if (result != base::rc::kOk) return PrintError(result, context.texts);
        std::cerr << "sms delete: no message at " << o.memory << " " << o.index << "\n";
        return PrintError(base::rc::kSmsNotFound, context.texts);
    }
    // Slot indexes are recorded before deleting; afterwards any recorded index no longer found in
    // that memory counts as deleted. If DeleteMessage removes the parts at slots 3, 4 and 5,
    // "deleted" is [3, 4, 5].
    std::vector<int> before;
    for (const auto& r : store.sms.Rows()) before.push_back(r.index);
    base::NullProgress progress;
    result = messages::DeleteMessage(store, *context.session, row, progress);
    context.link->CloseLink();
    nlohmann::json deleted = nlohmann::json::array();
    for (const int index : before)
        if (RowOf(store, memory, index) < 0) deleted.push_back(index);
    if (result != base::rc::kOk) {
        // Whatever was removed before the failure is still printed, then the error.
        PrintJson({{"deleted", deleted}});
        return PrintError(result, context.texts);
    }
    PrintJson({{"deleted", deleted}});
    if (deleted.empty()) {
        // The question was answered No: nothing was deleted, and the command says so.
        std::cerr << "sms delete: cancelled, nothing deleted\n";
        return PrintError(base::rc::kUnexpected, context.texts);
    }
    return 0;
}

int Smsc(CliContext& context, const SmsOptions& o) {
    if (const auto result = context.Connect(); result != base::rc::kOk) return PrintError(result, context.texts);
    base::ResultCode result = base::rc::kOk;
    // With --set the number is written first, with an address type that ServiceCentreAddressType
    // derives from it, and then read back, so the printed number is what the handset reports after
    // the change.
    if (!o.setSmsc.empty())
        result = phone::SMSSetSCNumber(*context.session, o.setSmsc, phone::ServiceCentreAddressType(o.setSmsc));
    std::string number;
    int type = 0;
    if (result == base::rc::kOk) result = phone::SMSGetSCNumber(*context.session, number, type);
    context.link->CloseLink();
    if (result != base::rc::kOk) return PrintError(result, context.texts);
    PrintJson({{"number", number}, {"type", type}});
    return 0;
}

int Export(CliContext& context, const SmsOptions& o) {
    MessageStore store;
    phonebook::PhonebookStore book;
    const auto result = Load(context, store, book, o.memory, o.names);
    if (context.link) context.link->CloseLink();
    // An export stands for the whole memory: a partial read is not written.
    if (result != base::rc::kOk) return PrintError(result, context.texts);
    const QString path = QString::fromStdString(o.out);
    base::ResultCode written = base::rc::kOk;
    int deliveryReports = 0;
    // Anything other than html or csv falls through to Android XML; the parser allows only the
    // three names. Only the Android XML export counts delivery reports.
    if (o.format == "html") written = messages::ExportMessagesToHtml(store.sms, path, context.texts);
    else if (o.format == "csv") written = messages::ExportMessagesToCsv(store.sms, path);
    else written = messages::ExportMessagesToAndroidXml(store.sms, path, &deliveryReports);
    // The write error carries the output file name into its message.
    if (written != base::rc::kOk) return PrintError(written, context.texts, {o.out, 0, 0});
    nlohmann::json done = {{"file", o.out}, {"format", o.format}, {"parts", store.sms.Count()},
                           {"messages", messages::CollectMessages(store.sms).size() - deliveryReports}};
    if (o.format == "android-xml") done["deliveryReportsLeftOut"] = deliveryReports;
    PrintJson(done);
    return 0;
}

}  // namespace

void AddSmsCommands(CLI::App& app, CliContext& context) {
    // Shared ownership keeps the options alive in every run callback after this function returns;
    // all subcommands share this one object.
    auto o = std::make_shared<SmsOptions>();
    auto* sms = Area(app, "sms", "Text and EMS messages");
    const auto memories = CLI::IsMember({"ME", "SM"});

    auto* read = sms->add_subcommand("read", "Print every stored message part of both memories, or of one");
    read->add_option("--memory", o->memory, "ME, SM or all")->check(CLI::IsMember({"ME", "SM", "all"}));
    read->add_flag("--names", o->names, "Look the numbers up in the phonebook (read first)");
    read->add_flag("--threads", o->threads, "Print conversations: messages grouped by number, parts joined, oldest first");
    OnRun(read, context, [&context, o] { return Read(context, *o); });

    auto* open = sms->add_subcommand("open", "Print a message with its parts joined");
    open->add_option("--memory", o->memory, "ME or SM")->required()->check(memories);
    open->add_option("--index", o->index, "Slot of any part")->required();
    open->add_flag("--names", o->names, "Look the number up in the phonebook");
    OnRun(open, context, [&context, o] { return Open(context, *o); });

    auto* send = sms->add_subcommand("send", "Send (or store) a message, split into parts as needed");
    send->add_option("--to", o->to, "Recipient")->required();
    send->add_option("--text", o->text, "Text (UTF-8)")->required();
    send->add_option("--smsc", o->smsc, "Service centre (else SMSCNumber of --ini)");
    auto* storeFlag = send->add_flag("--store", o->store, "Store as unsent instead of sending");
    send->add_flag("--store-and-send", o->storeAndSend, "Store as sent, then send")->excludes(storeFlag);
    send->add_option("--memory", o->storeMemory, "Memory for storing: ME or SM")->check(memories);
    send->add_option("--validity", o->validity, "0 1 hour .. 3 24 hours .. 5 maximum")->check(CLI::Range(0, 5));
    send->add_flag("--reply-path", o->replyPath, "Ask for the reply path");
    OnRun(send, context, [&context, o] { return Send(context, *o); });

    auto* del = sms->add_subcommand("delete", "Delete a message with all its parts (asks; --yes answers)");
    del->add_option("--memory", o->memory, "ME or SM")->required()->check(memories);
    del->add_option("--index", o->index, "Slot of any part")->required();
    OnRun(del, context, [&context, o] { return Delete(context, *o); });

    auto* smsc = sms->add_subcommand("smsc", "Print (or first set) the handset's service centre number");
    // CLI11 treats an empty string as a pass and any other string as the error message.
    smsc->add_option("--set", o->setSmsc, "New number")->check([](const std::string& n) {
        return media::IsPhoneNumber(n) ? std::string() : std::string("not a phone number");
    });
    OnRun(smsc, context, [&context, o] { return Smsc(context, *o); });

    auto* exp = sms->add_subcommand("export", "Write the messages as an HTML page, CSV or Android backup XML");
    exp->add_option("--format", o->format, "html, csv or android-xml")
        ->required()
        ->check(CLI::IsMember({"html", "csv", "android-xml"}));
    exp->add_option("--out", o->out, "File")->required();
    exp->add_option("--memory", o->memory, "ME, SM or all")->check(CLI::IsMember({"ME", "SM", "all"}));
    exp->add_flag("--names", o->names, "Look the numbers up in the phonebook");
    OnRun(exp, context, [&context, o] { return Export(context, *o); });
}

}  // namespace hd::cli
