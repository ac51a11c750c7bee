#include "cli/PhonebookCommands.h"

#include "phone/PhonebookCommands.h"
#include "phonebook/PhonebookEditing.h"
#include "phonebook/PhonebookFile.h"
#include "phonebook/PhonebookLoading.h"

#include <iostream>
#include <sstream>
#include <map>

namespace hd::cli {
namespace {

using phonebook::PhonebookStore;

constexpr const char* kPhonebookUsage =
    "usage: phonebook read [--memory ME|SM|all] | phonebook add --memory ME|SM --name NAME --number NUMBER "
    "[--kind K] | phonebook delete --memory ME|SM --index N | phonebook backup FILE.qtx";
constexpr const char* kQtxUsage = "usage: qtx dump FILE | qtx write FILE (JSON on stdin)";

const char* MemoryName(int memory) { return memory == phone::kMemoryPhone ? "ME" : "SM"; }

int MemoryCode(const std::string& name) {
    if (name == "ME") return phone::kMemoryPhone;
    if (name == "SM") return phone::kMemorySim;
    return -1;
}

// "--key value" pairs after the subcommand; false on a stray word or a missing value.
bool Options(const std::vector<std::string>& args, std::size_t from, std::map<std::string, std::string>& out) {
    for (std::size_t i = from; i < args.size(); i += 2) {
        if (args[i].rfind("--", 0) != 0 || i + 1 >= args.size()) return false;
        out[args[i].substr(2)] = args[i + 1];
    }
    return true;
}

bool ToInt(const std::string& text, int& value) {
    try {
        std::size_t used = 0;
        value = std::stoi(text, &used);
        return used == text.size();
    } catch (...) {
        return false;
    }
}

nlohmann::json ContactsJson(const PhonebookStore& store) {
    nlohmann::json contacts = nlohmann::json::array();
    for (const auto& contact : store.contacts.Rows()) {
        nlohmann::json numbers = nlohmann::json::array();
        for (const int row : store.numbers.RowsOf(contact.id)) {
            const auto& number = store.numbers.At(row);
            numbers.push_back({{"kind", number.type},
                               {"number", number.num.toStdString()},
                               {"index", number.index},
                               {"type", number.numFormat}});
        }
        contacts.push_back({{"memory", MemoryName(contact.mediaType)},
                            {"index", contact.index},
                            {"name", contact.name.toStdString()},
                            {"numbers", numbers}});
    }
    return contacts;
}

// {"error": code, "message": text} for a refusal whose message says more than the code's text.
int PrintRefusal(base::ResultCode code, const std::string& message) {
    PrintJson({{"error", code}, {"message", message}});
    return code;
}

// Connects and prepares a store that knows it is connected.
base::ResultCode ConnectStore(CliContext& context, PhonebookStore& store) {
    const base::ResultCode result = context.Connect();
    if (result == base::rc::kOk) store.connected = true;
    return result;
}

int Read(CliContext& context, const std::map<std::string, std::string>& options) {
    const std::string memory = options.count("memory") ? options.at("memory") : "all";
    if (memory != "all" && MemoryCode(memory) < 0) return UsageError("phonebook read: --memory wants ME, SM or all");
    PhonebookStore store;
    if (const auto result = ConnectStore(context, store); result != base::rc::kOk)
        return PrintError(result, context.texts);
    // The start-up rule chooses the memories: only the ones switched on are read.
    store.startupLoad = memory != "all";
    store.loadMemory = memory != "SM";
    store.loadSim = memory != "ME";
    base::NullProgress progress;
    const auto result = phonebook::LoadPhonebookFromPhone(store, *context.session, progress);
    context.link->CloseLink();
    if (result != base::rc::kOk) return PrintError(result, context.texts);
    PrintJson(ContactsJson(store));
    return 0;
}

int Add(CliContext& context, const std::map<std::string, std::string>& options) {
    int kind = 0;
    const int memory = options.count("memory") ? MemoryCode(options.at("memory")) : -1;
    if (memory < 0 || !options.count("name") || !options.count("number") ||
        (options.count("kind") && (!ToInt(options.at("kind"), kind) || kind < 0 || kind > 6)))
        return UsageError(kPhonebookUsage);
    PhonebookStore store;
    if (const auto result = ConnectStore(context, store); result != base::rc::kOk)
        return PrintError(result, context.texts);
    // The tables know the used cells only after a load; the free-cell search relies on them.
    base::NullProgress progress;
    auto result = phonebook::LoadPhonebookFromPhone(store, *context.session, progress);
    int id = 0;
    if (result == base::rc::kOk)
        result = phonebook::AddContact(store, *context.session, memory, QString::fromStdString(options.at("name")),
                                       {{kind, QString::fromStdString(options.at("number"))}}, id);
    context.link->CloseLink();
    if (result == phone::kUnreadableText) {
        // The refusal names the character, as the window's message does.
        std::string character = phone::UnreadableCharacter(*context.session, memory, options.at("name"), true);
        if (character.empty())
            character = phone::UnreadableCharacter(*context.session, memory, options.at("number"), false);
        return PrintRefusal(result, phonebook::UnreadableTextMessage(*context.session, character));
    }
    if (result != base::rc::kOk) return PrintError(result, context.texts);
    const int row = store.contacts.FindById(id);
    PhonebookStore added;
    added.contacts.Append(store.contacts.At(row));
    for (const int n : store.numbers.RowsOf(id)) added.numbers.Append(store.numbers.At(n));
    PrintJson(ContactsJson(added).at(0));
    return 0;
}

int Delete(CliContext& context, const std::map<std::string, std::string>& options) {
    int index = 0;
    const int memory = options.count("memory") ? MemoryCode(options.at("memory")) : -1;
    if (memory < 0 || !options.count("index") || !ToInt(options.at("index"), index))
        return UsageError(kPhonebookUsage);
    PhonebookStore store;
    if (const auto result = ConnectStore(context, store); result != base::rc::kOk)
        return PrintError(result, context.texts);
    base::NullProgress progress;
    auto result = phonebook::LoadPhonebookFromPhone(store, *context.session, progress);
    int id = -1;
    if (result == base::rc::kOk) {
        for (const auto& contact : store.contacts.Rows())
            if (contact.mediaType == memory && contact.index == index) id = contact.id;
        const int number = store.numbers.FindByCell(memory, index);
        if (id < 0 && number >= 0) id = store.numbers.At(number).id;
        if (id < 0) {
            context.link->CloseLink();
            std::cerr << "phonebook delete: no contact at " << MemoryName(memory) << " " << index << "\n";
            return PrintError(base::rc::kBadParameter, context.texts);
        }
        // Asks first: --yes answers it.
        result = phonebook::DeleteContacts(store, *context.session, {id}, progress);
    }
    context.link->CloseLink();
    if (result != base::rc::kOk) return PrintError(result, context.texts);
    const bool deleted = store.contacts.FindById(id) < 0;
    PrintJson({{"deleted", deleted}});
    return deleted ? 0 : 1;
}

int Backup(CliContext& context, const std::string& file) {
    PhonebookStore store;
    if (const auto result = ConnectStore(context, store); result != base::rc::kOk)
        return PrintError(result, context.texts);
    base::NullProgress progress;
    auto result = phonebook::LoadPhonebookFromPhone(store, *context.session, progress);
    context.link->CloseLink();
    if (result == base::rc::kOk)
        result = phonebook::SavePhonebookFile(store, QString::fromStdString(file), false,
                                              context.session->handsetModel, *context.prompter, context.texts,
                                              progress);
    if (result != base::rc::kOk) return PrintError(result, context.texts, {file, 0, 0});
    PrintJson({{"file", file}, {"contacts", store.contacts.Count()}, {"records", store.numbers.Count()}});
    return 0;
}

// The JSON of "phonebook read" (or {"model": row, "contacts": [...]}) as file records; each
// contact gets its own id.
bool JsonToQtx(const nlohmann::json& in, phonebook::QtxFile& file, std::string& error) {
    const nlohmann::json* contacts = &in;
    if (in.is_object()) {
        file.model = in.value("model", 0);
        if (!in.contains("contacts")) {
            error = "an object needs \"contacts\"";
            return false;
        }
        contacts = &in["contacts"];
    }
    if (!contacts->is_array()) {
        error = "contacts must be an array";
        return false;
    }
    int id = 0;
    for (const auto& contact : *contacts) {
        ++id;
        const int memory = MemoryCode(contact.value("memory", "ME"));
        if (memory < 0) {
            error = "memory must be ME or SM";
            return false;
        }
        for (const auto& number : contact.value("numbers", nlohmann::json::array())) {
            phonebook::QtxRecord record;
            record.id = id;
            record.memory = memory;
            record.name = QString::fromStdString(contact.value("name", ""));
            record.index = number.value("index", contact.value("index", 0));
            record.number = QString::fromStdString(number.value("number", ""));
            record.kind = number.value("kind", 0);
            record.numberType =
                number.value("type", record.number.startsWith('+') ? phonebook::kNumberTypeInternational
                                                                    : phonebook::kNumberTypeOther);
            file.records.push_back(record);
        }
    }
    return true;
}

}  // namespace

int RunPhonebook(CliContext& context, const std::vector<std::string>& args) {
    if (args.empty()) return UsageError(kPhonebookUsage);
    if (args[0] == "backup") {
        if (args.size() != 2) return UsageError(kPhonebookUsage);
        return Backup(context, args[1]);
    }
    std::map<std::string, std::string> options;
    if (!Options(args, 1, options)) return UsageError(kPhonebookUsage);
    if (args[0] == "read") return Read(context, options);
    if (args[0] == "add") return Add(context, options);
    if (args[0] == "delete") return Delete(context, options);
    return UsageError(kPhonebookUsage);
}

int RunQtx(CliContext& context, const std::vector<std::string>& args) {
    if (args.size() != 2 || (args[0] != "dump" && args[0] != "write")) return UsageError(kQtxUsage);
    const QString file = QString::fromStdString(args[1]);
    base::NullProgress progress;
    if (args[0] == "dump") {
        link::ExchangeLog log("", "");
        link::Link offline(log);
        base::ScriptedPrompter prompter;
        phone::Session session(offline, prompter, context.texts);
        PhonebookStore store;
        const auto result = phonebook::LoadPhonebookFile(store, session, file, progress);
        if (result != base::rc::kOk) return PrintError(result, context.texts, {args[1], 0, 0});
        PrintJson({{"model", session.handsetModel}, {"contacts", ContactsJson(store)}});
        return 0;
    }
    nlohmann::json in;
    try {
        std::ostringstream text;
        text << std::cin.rdbuf();
        in = nlohmann::json::parse(text.str());
    } catch (const nlohmann::json::exception& e) {
        return UsageError(std::string("qtx write: stdin is not JSON: ") + e.what());
    }
    phonebook::QtxFile qtx;
    std::string error;
    try {
        if (!JsonToQtx(in, qtx, error)) return UsageError("qtx write: " + error);
    } catch (const nlohmann::json::exception& e) {
        return UsageError(std::string("qtx write: ") + e.what());
    }
    PhonebookStore store;
    phonebook::QtxToTables(store, qtx);
    base::ScriptedPrompter prompter;
    const auto result = phonebook::SavePhonebookFile(store, file, false, qtx.model, prompter, context.texts, progress);
    if (result != base::rc::kOk) return PrintError(result, context.texts, {args[1], 0, 0});
    PrintJson({{"file", args[1]}, {"records", static_cast<int>(qtx.records.size())}});
    return 0;
}

}  // namespace hd::cli
