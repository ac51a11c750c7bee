#include "cli/CliContext.h"

#include "phonebook/PhonebookEditing.h"
#include "phonebook/PhonebookFile.h"
#include "phonebook/PhonebookLoading.h"

#include <CLI/CLI.hpp>

#include <iostream>
#include <memory>
#include <sstream>

namespace hd::cli {
namespace {

using phonebook::PhonebookStore;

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

// Connects and prepares a store that knows it is connected.
base::ResultCode ConnectStore(CliContext& context, PhonebookStore& store) {
    const base::ResultCode result = context.Connect();
    if (result == base::rc::kOk) store.connected = true;
    return result;
}

struct PhonebookOptions {
    std::string memory = "all";
    std::string name;
    std::string number;
    int kind = 0;
    int index = 0;
    std::string file;
};

// Loads the memories the start-up rule allows into `store` after connecting. 0 only for a
// complete read; otherwise the code of what stopped it (the tables keep what was read).
base::ResultCode LoadAll(CliContext& context, PhonebookStore& store, const std::string& memory) {
    store.startupLoad = memory != "all";
    store.loadMemory = memory != "SM";
    store.loadSim = memory != "ME";
    base::NullProgress progress;
    const auto result = phonebook::LoadPhonebookFromPhone(store, *context.session, progress);
    if (result != base::rc::kOk) return result;
    if (!store.loadComplete) return store.loadFailure == base::rc::kOk ? base::rc::kUnexpected : store.loadFailure;
    return base::rc::kOk;
}

int Read(CliContext& context, const PhonebookOptions& o) {
    PhonebookStore store;
    if (const auto result = ConnectStore(context, store); result != base::rc::kOk)
        return PrintError(result, context.texts);
    const auto result = LoadAll(context, store, o.memory);
    context.link->CloseLink();
    return FinishList(ContactsJson(store), result == base::rc::kOk, result, context.texts);
}

// Add, delete and backup work from a whole phonebook: the free-cell search and the backup file
// must never rest on a partial read.
int Add(CliContext& context, const PhonebookOptions& o) {
    const int memory = MemoryCode(o.memory);
    PhonebookStore store;
    if (const auto result = ConnectStore(context, store); result != base::rc::kOk)
        return PrintError(result, context.texts);
    auto result = LoadAll(context, store, "all");
    int id = 0;
    if (result == base::rc::kOk)
        result = phonebook::AddContact(store, *context.session, memory, QString::fromStdString(o.name),
                                       {{o.kind, QString::fromStdString(o.number)}}, id);
    context.link->CloseLink();
    if (result != base::rc::kOk) return PrintError(result, context.texts);
    const int row = store.contacts.FindById(id);
    PhonebookStore added;
    added.contacts.Append(store.contacts.At(row));
    for (const int n : store.numbers.RowsOf(id)) added.numbers.Append(store.numbers.At(n));
    PrintJson(ContactsJson(added).at(0));
    return 0;
}

int Delete(CliContext& context, const PhonebookOptions& o) {
    const int memory = MemoryCode(o.memory);
    PhonebookStore store;
    if (const auto result = ConnectStore(context, store); result != base::rc::kOk)
        return PrintError(result, context.texts);
    auto result = LoadAll(context, store, "all");
    int id = -1;
    if (result == base::rc::kOk) {
        for (const auto& contact : store.contacts.Rows())
            if (contact.mediaType == memory && contact.index == o.index) id = contact.id;
        const int number = store.numbers.FindByCell(memory, o.index);
        if (id < 0 && number >= 0) id = store.numbers.At(number).id;
        if (id < 0) {
            context.link->CloseLink();
            std::cerr << "phonebook delete: no contact at " << MemoryName(memory) << " " << o.index << "\n";
            return PrintError(base::rc::kBadParameter, context.texts);
        }
        // Asks first: --yes answers it.
        base::NullProgress progress;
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
    auto result = LoadAll(context, store, "all");
    context.link->CloseLink();
    base::NullProgress progress;
    if (result != base::rc::kOk) return PrintError(result, context.texts);
    result = phonebook::SavePhonebookFile(store, QString::fromStdString(file), false, context.session->handsetModel,
                                          *context.prompter, context.texts, progress);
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

int QtxDump(CliContext& context, const std::string& name) {
    const QString file = QString::fromStdString(name);
    base::NullProgress progress;
    link::ExchangeLog log("", "");
    link::Link offline(log);
    base::ScriptedPrompter prompter;
    phone::Session session(offline, prompter, context.texts);
    PhonebookStore store;
    const auto result = phonebook::LoadPhonebookFile(store, session, file, progress);
    if (result != base::rc::kOk) return PrintError(result, context.texts, {name, 0, 0});
    PrintJson({{"model", session.handsetModel}, {"contacts", ContactsJson(store)}});
    return 0;
}

int QtxWrite(CliContext& context, const std::string& name) {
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
    base::NullProgress progress;
    const auto result = phonebook::SavePhonebookFile(store, QString::fromStdString(name), false, qtx.model, prompter,
                                                     context.texts, progress);
    if (result != base::rc::kOk) return PrintError(result, context.texts, {name, 0, 0});
    PrintJson({{"file", name}, {"records", static_cast<int>(qtx.records.size())}});
    return 0;
}

}  // namespace

void AddPhonebookCommands(CLI::App& app, CliContext& context) {
    auto o = std::make_shared<PhonebookOptions>();
    auto* phonebook = app.add_subcommand("phonebook", "The handset's phonebook")->require_subcommand(1);
    const auto memories = CLI::IsMember({"ME", "SM"});

    auto* read = phonebook->add_subcommand("read", "Print the contacts of both memories, or of one");
    read->add_option("--memory", o->memory, "ME, SM or all")->check(CLI::IsMember({"ME", "SM", "all"}));
    OnRun(read, context, [&context, o] { return Read(context, *o); });

    auto* add = phonebook->add_subcommand("add", "Add a contact with one number");
    add->add_option("--memory", o->memory, "ME or SM")->required()->check(memories);
    add->add_option("--name", o->name, "Name")->required();
    add->add_option("--number", o->number, "Number")->required();
    add->add_option("--kind", o->kind, "0 mobile, 1 work, 2 home, 3 e-mail, 4 fax, 5 other, 6 web")
        ->check(CLI::Range(0, 6));
    OnRun(add, context, [&context, o] { return Add(context, *o); });

    auto* del = phonebook->add_subcommand("delete", "Delete the contact in a cell (asks; --yes answers)");
    del->add_option("--memory", o->memory, "ME or SM")->required()->check(memories);
    del->add_option("--index", o->index, "Cell")->required();
    OnRun(del, context, [&context, o] { return Delete(context, *o); });

    auto* backup = phonebook->add_subcommand("backup", "Save the whole phonebook to a phonebook file");
    backup->add_option("FILE", o->file, "Phonebook file (.qtx)")->required();
    OnRun(backup, context, [&context, o] { return Backup(context, o->file); });

    auto* qtx = app.add_subcommand("qtx", "Phonebook files, offline")->require_subcommand(1);
    auto* dump = qtx->add_subcommand("dump", "Print a phonebook file as {\"model\", \"contacts\"}");
    dump->add_option("FILE", o->file, "Phonebook file")->required();
    OnRun(dump, context, [&context, o] { return QtxDump(context, o->file); });
    auto* write = qtx->add_subcommand("write", "Write the JSON on stdin as a phonebook file");
    write->add_option("FILE", o->file, "Phonebook file")->required();
    OnRun(write, context, [&context, o] { return QtxWrite(context, o->file); });
}

}  // namespace hd::cli
