/*
 * Registers the "phonebook" subcommands (read, add, delete, edit, move, copy, backup) and the
 * offline "qtx" subcommands (dump, write), and runs each against a PhonebookStore. A handset
 * command connects through the CliContext, loads the phonebook, closes the link once the phone is
 * no longer needed, then prints JSON on stdout or an error object on stderr, returning the result
 * code as the exit status. Add, edit, delete, move, copy and backup act only on a complete read,
 * so a partial table never drives a write or a file. The qtx commands need no handset: they use an
 * offline Link and convert between the JSON that read prints and the file's records.
 */
#include "cli/CliContext.h"

#include "phone/PhonebookCommands.h"
#include "phonebook/ContactEditor.h"
#include "phonebook/PhonebookEditing.h"
#include "phonebook/PhonebookFile.h"
#include "phonebook/PhonebookLoading.h"
#include "phonebook/SimCells.h"
#include "text/TextRoutines.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>

namespace hd::cli {
namespace {

using phonebook::PhonebookStore;

// Builds the array that "phonebook read" prints: one object per contact row in table order, each
// with the numbers whose owner id matches. JSON "kind" carries number.type and JSON "type" carries
// numFormat. JsonToQtx reads these same keys back.
nlohmann::json ContactsJson(const PhonebookStore& store) {
    nlohmann::json contacts = nlohmann::json::array();
    for (const auto& contact : store.contacts.Rows()) {
        nlohmann::json numbers = nlohmann::json::array();
        // Only rows owned by this contact; a contact with no numbers gets an empty "numbers"
        // array.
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

// {"error": code, "message": text} on stderr, as PrintError, for a refusal whose message says
// more than the code's text.
int PrintRefusal(base::ResultCode code, const std::string& message) {
    // Dumped on one line; the replace handler turns invalid UTF-8 in the message into replacement
    // characters instead of throwing.
    const nlohmann::json error = {{"error", code}, {"message", message}};
    std::cerr << error.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << std::endl;
    // The code doubles as the process exit status.
    return code;
}

// One contact as "phonebook read" prints it.
nlohmann::json ContactJson(const PhonebookStore& store, int id) {
    // A one-contact store lets ContactsJson's shape be reused, and at(0) is that contact. Callers
    // pass an id they know is in `store`.
    PhonebookStore one;
    one.contacts.Append(store.contacts.At(store.contacts.FindById(id)));
    for (const int n : store.numbers.RowsOf(id)) one.numbers.Append(store.numbers.At(n));
    return ContactsJson(one).at(0);
}

// The contact of a memory that owns cell `index` (its own cell or one of its numbers'), -1 when none.
int ContactAt(const PhonebookStore& store, int memory, int index) {
    // Contact cells are searched before number cells, so a contact whose own cell matches wins.
    for (const auto& contact : store.contacts.Rows())
        if (contact.mediaType == memory && contact.index == index) return contact.id;
    const int number = store.numbers.FindByCell(memory, index);
    return number >= 0 ? store.numbers.At(number).id : -1;
}

// A name longer than the memory takes: shortened with --shorten (as import does), else refused
// with the limit named. False with `refusal` set when refused.
bool FitName(const phone::Session& session, int memory, bool shorten, QString& name, std::string& refusal) {
    // A limit of zero or less means none is known, and the name passes as it is.
    const int limit = phonebook::NameLimit(session, memory);
    const int bytes = phonebook::NameBytes(session, name);
    // Example: limit 14 and a 20-byte name give either the shortened name or "the name takes 20
    // bytes; SM takes at most 14".
    if (limit <= 0 || bytes <= limit) return true;
    if (shorten) {
        name = phonebook::ShortenedName(session, memory, name);
        return true;
    }
    // Any memory other than the SIM is named "ME" here.
    refusal = "the name takes " + std::to_string(bytes) + " bytes; " + (memory == phone::kMemorySim ? "SM" : "ME") +
              " takes at most " + std::to_string(limit) + " (--shorten shortens it)";
    return false;
}

// Connects and prepares a store that knows it is connected.
base::ResultCode ConnectStore(CliContext& context, PhonebookStore& store) {
    const base::ResultCode result = context.Connect();
    // The flag is set only on kOk, so a failed connect leaves the store marked unconnected.
    if (result == base::rc::kOk) store.connected = true;
    return result;
}

// One instance is shared by every subcommand. CLI11 writes each option a subcommand registers into
// its field; the other fields keep these defaults.
struct PhonebookOptions {
    // "all" is what read uses without --memory. Every other subcommand that uses this field
    // requires --memory.
    std::string memory = "all";
    std::string name;
    std::string number;
    int kind = 0;
    // The cell that delete, edit, move and copy address.
    int index = 0;
    std::string file;
    // edit
    std::optional<std::string> newName;
    std::vector<std::string> set;     // KIND:NUMBER
    std::vector<std::string> remove;  // NUMBER
    // Optional, so that an absent --cell can be told apart from any number.
    std::optional<int> cell;
    // add, edit: a name longer than the memory takes is shortened instead of refused
    bool shorten = false;
    // move, copy
    std::string to;
};

// Loads the memories the start-up rule allows into `store` after connecting. 0 only for a
// complete read; otherwise the code of what stopped it (the tables keep what was read).
base::ResultCode LoadAll(CliContext& context, PhonebookStore& store, const std::string& memory) {
    // Example: "SM" sets startupLoad and loadSim, and clears loadMemory; "all" sets both memory
    // flags and clears startupLoad.
    store.startupLoad = memory != "all";
    store.loadMemory = memory != "SM";
    store.loadSim = memory != "ME";
    base::NullProgress progress;
    // NullProgress, since the command line shows no progress.
    return WholeOr(phonebook::LoadPhonebookFromPhone(store, *context.session, progress), store);
}

// Prints the contacts of the chosen memories. A partial read still prints what was read, marked
// incomplete.
int Read(CliContext& context, const PhonebookOptions& o) {
    PhonebookStore store;
    if (const auto result = ConnectStore(context, store); result != base::rc::kOk)
        return PrintError(result, context.texts);
    const auto result = LoadAll(context, store, o.memory);
    // All phone I/O ends here; what follows only formats the tables.
    context.link->CloseLink();
    // Cells were skipped and the contacts table is usable: the partial list goes to stdout with
    // the skipped cells listed, and an error goes to stderr.
    if (!store.unreadCells.empty() && store.contacts.IsOpen()) {
        // Cells passed by: the list says which, besides being marked incomplete.
        nlohmann::json unread = nlohmann::json::array();
        for (const auto& [memory, index] : store.unreadCells)
            unread.push_back({{"memory", memory == phone::kMemorySim ? "SM" : "ME"}, {"index", index}});
        PrintJson({{"complete", false}, {"items", ContactsJson(store)}, {"unread", unread}});
        // A load that returned kOk but skipped cells still fails, with kUnexpected.
        return PrintError(result == base::rc::kOk ? base::rc::kUnexpected : result, context.texts);
    }
    // The list is complete exactly when the load returned kOk.
    return FinishList(ContactsJson(store), result == base::rc::kOk, result, context.texts);
}

// Add, delete and backup work from a whole phonebook: the free-cell search and the backup file
// must never rest on a partial read.
int Add(CliContext& context, const PhonebookOptions& o) {
    // CLI11's check limits --memory to ME or SM, so MemoryCode gets a known name.
    const int memory = MemoryCode(o.memory);
    PhonebookStore store;
    if (const auto result = ConnectStore(context, store); result != base::rc::kOk)
        return PrintError(result, context.texts);
    // Every memory is loaded whatever --memory says, for the reason given above.
    auto result = LoadAll(context, store, "all");
    // Filled by AddContact with the new contact's id.
    int id = 0;
    QString name = QString::fromStdString(o.name);
    if (result == base::rc::kOk) {
        std::string refusal;
        // A number that is empty or only whitespace is refused before anything is written.
        if (QString::fromStdString(o.number).trimmed().isEmpty())
            refusal = "phonebook add: the number (or text) is empty";
        else if (memory == phone::kMemorySim && !phonebook::SimCellTakes(o.kind, QString::fromStdString(o.number)))
            refusal = "phonebook add: a SIM cell holds a dialling number only";
        else if (!FitName(*context.session, memory, o.shorten, name, refusal))
            refusal = "phonebook add: " + refusal;
        // Every refusal here happens before AddContact, so the phone is untouched.
        if (!refusal.empty()) {
            context.link->CloseLink();
            return PrintRefusal(base::rc::kBadParameter, refusal);
        }
        // The new contact gets a single number: one {kind, number} pair.
        result = phonebook::AddContact(store, *context.session, memory, name,
                                       {{o.kind, QString::fromStdString(o.number)}}, id);
    }
    context.link->CloseLink();
    // kUnreadableText can come from the load or the add. The name is searched first (flag true);
    // the number is searched only when the name has no such character.
    if (result == phone::kUnreadableText) {
        // The refusal names the character, as the window's message does.
        std::string character = phone::UnreadableCharacter(*context.session, memory, o.name, true);
        if (character.empty()) character = phone::UnreadableCharacter(*context.session, memory, o.number, false);
        return PrintRefusal(result, phone::UnreadableTextMessage(*context.session, character));
    }
    if (result != base::rc::kOk) return PrintError(result, context.texts);
    // Printed in the shape read uses, looked up by the id AddContact returned.
    PrintJson(ContactJson(store, id));
    return 0;
}

// The editor asks before each step of its window; on the command line the options are the
// answer to those. Any other question (writing over another contact's cell) is the user's to
// answer with --yes.
class EditPrompter final : public base::Prompter {
public:
    // The texts of resources 125, 126, 129 and 130 are fetched once and matched verbatim in Show.
    EditPrompter(base::Prompter& inner, const base::TextSource& texts) : m_inner(inner) {
        for (const int resource : {125, 126, 129, 130}) m_routine.push_back(texts.Text(resource));
    }
    // Only a Question whose text equals one of those texts is answered Yes here. Any other
    // message, including the same text with another icon, goes to the inner prompter.
    base::Answer Show(const base::Message& message) override {
        if (message.icon == base::MessageIcon::Question &&
            std::find(m_routine.begin(), m_routine.end(), message.text) != m_routine.end())
            return base::Answer::Yes;
        return m_inner.Show(message);
    }
    void ShowException(const std::string& what) override { m_inner.ShowException(what); }

private:
    // Held by reference, so the inner prompter must outlive this object; in Edit both live in the
    // same scope.
    base::Prompter& m_inner;
    std::vector<std::string> m_routine;
};

// "KIND:NUMBER" of --set.
bool ParseSet(const std::string& text, int& kind, QString& number) {
    const auto colon = text.find(':');
    // The colon must be the second character, the kind a single digit 0 to 6, and the number
    // non-empty. "3:a@b" gives kind 3 and "a@b"; "12:5", ":5" and "2:" fail, and so does text with
    // no colon, since npos is not 1.
    if (colon != 1 || text[0] < '0' || text[0] > '6' || colon + 1 >= text.size()) return false;
    kind = text[0] - '0';
    number = QString::fromStdString(text.substr(colon + 1));
    return true;
}

// Checks each --set value while the command line is parsed (an empty string means accepted), so
// Edit's later ParseSet calls can ignore their result.
const CLI::Validator kKindNumber(
    [](std::string& text) {
        int kind = 0;
        QString number;
        return ParseSet(text, kind, number) ? std::string() : "wants KIND:NUMBER with a kind 0..6";
    },
    "KIND:NUMBER");

// phonebook edit: the entry editor's rules, step by step as a user would take them in the
// window: numbers removed, numbers set (the number of that kind updated, or added), the name,
// then OK. A step the editor refuses ends the command with the editor's message.
int Edit(CliContext& context, const PhonebookOptions& o) {
    const int memory = MemoryCode(o.memory);
    PhonebookStore store;
    if (const auto result = ConnectStore(context, store); result != base::rc::kOk)
        return PrintError(result, context.texts);
    // The editor's session: the same link and handset, with the command line's answers.
    EditPrompter prompter(*context.prompter, context.texts);
    // A second Session on the same link: prompts go through EditPrompter, and the copied handset
    // fields make the loader and editor see the same handset as the context's session.
    phone::Session session(*context.link, prompter, context.texts);
    session.phoneInfo = context.session->phoneInfo;
    session.handsetModel = context.session->handsetModel;
    session.handsetGeneration = context.session->handsetGeneration;
    session.transTable = context.session->transTable;
    base::NullProgress progress;
    // The load uses this session rather than the context's, so its questions also pass through
    // EditPrompter.
    store.startupLoad = false;
    auto result = WholeOr(phonebook::LoadPhonebookFromPhone(store, session, progress), store);
    // -1 when the load failed, which keeps the no-contact refusal for a complete load only.
    const int id = result == base::rc::kOk ? ContactAt(store, memory, o.index) : -1;
    if (result == base::rc::kOk && id < 0) {
        context.link->CloseLink();
        return PrintRefusal(base::rc::kBadParameter, "phonebook edit: no contact at " + o.memory + " " +
                                                         std::to_string(o.index));
    }
    phonebook::ContactEditor editor(store, session);
    // BeginEdit runs only on a complete load with a contact found.
    if (result == base::rc::kOk) result = editor.BeginEdit(id);
    if (result != base::rc::kOk) {
        context.link->CloseLink();
        return PrintError(result, context.texts);
    }
    // Without --name the editor's current name is kept, but it still goes through FitName, so an
    // over-long stored name is refused unless --shorten is given.
    QString name = o.newName ? QString::fromStdString(*o.newName) : editor.initialName;
    if (std::string refusal; !FitName(session, memory, o.shorten, name, refusal)) {
        context.link->CloseLink();
        return PrintRefusal(base::rc::kBadParameter, "phonebook edit: " + refusal);
    }
    // An empty string when --cell is absent; AddNumber gets it as it is.
    const QString cellField = o.cell ? QString::number(*o.cell) : QString();
    // Closes the link and prefers the editor's own error and message. The fallback text is used
    // only when the editor recorded no error.
    auto refused = [&](const std::string& fallback) {
        context.link->CloseLink();
        if (editor.LastError() != base::rc::kOk) return PrintRefusal(editor.LastError(), editor.LastMessage());
        return PrintRefusal(base::rc::kBadParameter, fallback);
    };
    // First number row of the contact that matches, or -1. It walks the store each time, so it
    // sees the effects of earlier steps.
    auto rowOf = [&](auto&& match) {
        for (const int row : store.numbers.RowsOf(id))
            if (match(store.numbers.At(row))) return row;
        return -1;
    };
    // What can be told before the first step is checked first, so that a refusal finds nothing done.
    for (const std::string& number : o.remove) {
        // A --remove value must equal a stored number exactly, character for character.
        if (rowOf([&](const phonebook::NumberRow& n) { return n.num.toStdString() == number; }) < 0)
            return refused("phonebook edit: the contact has no number " + number);
    }
    for (const std::string& set : o.set) {
        int kind = 0;
        QString number;
        // Validated by kKindNumber at parse time.
        ParseSet(set, kind, number);
        const auto kinds = editor.KindChoices();
        // The window offers no kind choice for a memory whose answers carry none: it would not keep it.
        if (!editor.KindChoiceEnabled() && kind != kinds.front())
            return refused("phonebook edit: " + o.memory + " keeps no number kinds; --set takes kind " +
                           std::to_string(kinds.front()) + " only");
        if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end())
            return refused("phonebook edit: " + o.memory + " of this handset keeps no numbers of kind " +
                           std::to_string(kind));
        // E-mail and web entries are text and skip the phone-number check; every other kind must
        // pass IsPhoneNumber, and its refusal uses text 124.
        const bool text = kind == phonebook::kKindEMail || kind == phonebook::kKindWWW;
        if (!text && !media::IsPhoneNumber(number.trimmed().toStdString()))
            return refused("phonebook edit: " + number.toStdString() + ": " + context.texts.Text(124));
        // The unreadable-character check applies only to text kinds; phone numbers were checked
        // above.
        if (const std::string bad = phone::UnreadableCharacter(session, memory, number.toStdString(), false);
            text && !bad.empty()) {
            context.link->CloseLink();
            return PrintRefusal(phone::kUnreadableText, phone::UnreadableTextMessage(session, bad));
        }
    }
    // The name is checked as a name (flag true), trimmed, after FitName may have shortened it.
    if (const std::string bad = phone::UnreadableCharacter(session, memory, name.trimmed().toStdString(), true);
        !bad.empty()) {
        context.link->CloseLink();
        return PrintRefusal(phone::kUnreadableText, phone::UnreadableTextMessage(session, bad));
    }
    // Removals run before sets, so a removed number's kind can then be set again as a new number.
    for (const std::string& number : o.remove) {
        const int row = rowOf([&](const phonebook::NumberRow& n) { return n.num.toStdString() == number; });
        // TakeNumber selects the row that DeleteNumber acts on.
        editor.TakeNumber(row);
        if (!editor.DeleteNumber()) return refused("phonebook edit: " + number + " was not deleted");
    }
    for (const std::string& set : o.set) {
        int kind = 0;
        QString number;
        ParseSet(set, kind, number);
        // An existing number of the same kind is updated (the first such row); otherwise the
        // number is added.
        const int row = rowOf([&](const phonebook::NumberRow& n) { return n.type == kind; });
        bool done = false;
        if (row >= 0) {
            editor.TakeNumber(row);
            // The number keeps its own cell unless --cell moves it.
            const QString cell = o.cell ? cellField : QString::number(store.numbers.At(row).index);
            done = editor.UpdateNumber(number, kind, cell, name);
        } else {
            done = editor.AddNumber(number, kind, cellField, name);
        }
        if (!done) return refused("phonebook edit: " + set + " was not written");
    }
    // The editor is told the name changed only when --name gave a different one.
    if (o.newName && name != editor.initialName) editor.FieldChanged(true);
    // When every number was removed the contact has no row left, and Close is skipped.
    const bool emptied = store.numbers.RowsOf(id).empty();
    // Close(true, name) is the OK step; false means the editor did not write the contact.
    if (!emptied && !editor.Close(true, name)) return refused("phonebook edit: the contact was not written");
    // OK can end with a write the handset refused (a cell that would not take the new name): the
    // editor has put the contact back and shown why; that is no success.
    if (editor.LastError() != base::rc::kOk) return refused("phonebook edit: the contact was not written");
    context.link->CloseLink();
    // The printed object falls back to the requested memory and cell, since the store no longer
    // holds the contact.
    if (store.contacts.FindById(id) < 0) {
        // Its last number removed: the contact is gone from the phone.
        PrintJson({{"memory", o.memory}, {"index", o.index}, {"name", name.toStdString()},
                   {"numbers", nlohmann::json::array()}});
        return 0;
    }
    PrintJson(ContactJson(store, id));
    return 0;
}

// phonebook move / copy: the contact in a cell to the other memory (asks; --yes answers). Prints
// the contact in its new memory.
int CopyMove(CliContext& context, const PhonebookOptions& o, bool move) {
    // Both names are ME or SM by CLI11's check.
    const int memory = MemoryCode(o.memory);
    const int target = MemoryCode(o.to);
    // Refused as a usage error before any connection is made.
    if (memory == target) return UsageError(std::string("phonebook ") + (move ? "move" : "copy") + ": --to is the memory it is in");
    PhonebookStore store;
    if (const auto result = ConnectStore(context, store); result != base::rc::kOk)
        return PrintError(result, context.texts);
    // A complete load is needed before anything is copied or moved.
    auto result = LoadAll(context, store, "all");
    const int id = result == base::rc::kOk ? ContactAt(store, memory, o.index) : -1;
    if (result == base::rc::kOk && id < 0) {
        context.link->CloseLink();
        return PrintRefusal(base::rc::kBadParameter, std::string("phonebook ") + (move ? "move" : "copy") +
                                                         ": no contact at " + o.memory + " " + std::to_string(o.index));
    }
    std::string unreadable;
    if (result == base::rc::kOk) {
        const int row = store.contacts.FindById(id);
        // The character the target cannot hold is looked for in the source contact before the
        // copy, and is used only if CopyMoveEntries returns kUnreadableText.
        unreadable = phonebook::UnreadableInContact(store, *context.session, target, store.contacts.At(row).name,
                                                    store.numbers.RowsOf(id));
        // The copy, if one is made, gets this id; ContactJson below prints it.
        const int before = store.nextContactId;
        base::NullProgress progress;
        std::vector<std::string> leftOut;
        result = phonebook::CopyMoveEntries(store, *context.session, {id}, target, move, progress, &leftOut);
        context.link->CloseLink();
        if (result == phone::kUnreadableText)
            return PrintRefusal(result, phone::UnreadableTextMessage(*context.session, unreadable));
        // kOk with no new id used, or no contact under it, means nothing was created: {"moved":
        // false} or {"copied": false} is printed and the exit status is 1.
        if (result == base::rc::kOk && (store.nextContactId == before || store.contacts.FindById(before) < 0)) {
            // Not confirmed (--yes answers the questions), or nothing of it fits the target.
            nlohmann::json out{{move ? "moved" : "copied", false}};
            if (!leftOut.empty()) out["leftOut"] = leftOut;
            PrintJson(out);
            return 1;
        }
        // A contact stopped half-way still has its new part in the target: the error says so.
        if (result != base::rc::kOk) return PrintError(result, context.texts);
        // Printed from the new contact, so "memory" is the target memory.
        nlohmann::json out = ContactJson(store, before);
        // Texts a SIM cell cannot hold stayed with the contact in phone memory.
        if (!leftOut.empty()) out["leftOut"] = leftOut;
        PrintJson(out);
        return 0;
    }
    context.link->CloseLink();
    return PrintError(result, context.texts);
}

// Deletes the contact at a cell once the user confirms. {"deleted": true} exits 0; a declined
// question exits 1.
int Delete(CliContext& context, const PhonebookOptions& o) {
    const int memory = MemoryCode(o.memory);
    PhonebookStore store;
    if (const auto result = ConnectStore(context, store); result != base::rc::kOk)
        return PrintError(result, context.texts);
    auto result = LoadAll(context, store, "all");
    int id = -1;
    if (result == base::rc::kOk) {
        // The loop does not stop at a match, so if several contacts share the cell, the last one
        // wins.
        for (const auto& contact : store.contacts.Rows())
            if (contact.mediaType == memory && contact.index == o.index) id = contact.id;
        // A cell held by one of a contact's numbers also selects that contact.
        const int number = store.numbers.FindByCell(memory, o.index);
        if (id < 0 && number >= 0) id = store.numbers.At(number).id;
        if (id < 0) {
            context.link->CloseLink();
            // A plain line names the cell, then the error object follows on stderr.
            std::cerr << "phonebook delete: no contact at " << MemoryName(memory) << " " << o.index << "\n";
            return PrintError(base::rc::kBadParameter, context.texts);
        }
        // Asks first: --yes answers it.
        base::NullProgress progress;
        result = phonebook::DeleteContacts(store, *context.session, {id}, progress);
    }
    context.link->CloseLink();
    if (result != base::rc::kOk) return PrintError(result, context.texts);
    // Decided by the store: a declined question leaves the contact there, and the output is false.
    const bool deleted = store.contacts.FindById(id) < 0;
    PrintJson({{"deleted", deleted}});
    return deleted ? 0 : 1;
}

// Writes the whole phonebook to FILE and prints the file name with its contact and number counts.
int Backup(CliContext& context, const std::string& file) {
    PhonebookStore store;
    if (const auto result = ConnectStore(context, store); result != base::rc::kOk)
        return PrintError(result, context.texts);
    auto result = LoadAll(context, store, "all");
    context.link->CloseLink();
    base::NullProgress progress;
    // A partial load is refused before the file is touched.
    if (result != base::rc::kOk) return PrintError(result, context.texts);
    result = phonebook::SavePhonebookFile(store, QString::fromStdString(file), false, context.session->handsetModel,
                                          *context.prompter, context.texts, progress);
    // The file name goes into the error's location.
    if (result != base::rc::kOk) return PrintError(result, context.texts, {file, 0, 0});
    PrintJson({{"file", file}, {"contacts", store.contacts.Count()}, {"records", store.numbers.Count()}});
    return 0;
}

// The JSON of "phonebook read" (or {"model": row, "contacts": [...]}) as file records; each
// contact gets its own id.
bool JsonToQtx(const nlohmann::json& in, phonebook::QtxFile& file, std::string& error) {
    // Accepts a bare array of contacts or an object holding "contacts"; only the object form can
    // carry a model.
    const nlohmann::json* contacts = &in;
    if (in.is_object()) {
        // The model defaults to 0 when the object has none.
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
    // Ids are 1-based contact positions, so the records of one contact share an id.
    int id = 0;
    for (const auto& contact : *contacts) {
        ++id;
        // "memory" defaults to ME; any name MemoryCode rejects stops the conversion.
        const int memory = MemoryCode(contact.value("memory", "ME"));
        if (memory < 0) {
            error = "memory must be ME or SM";
            return false;
        }
        // One record per number, each repeating the contact's name. A contact without numbers adds
        // no records.
        for (const auto& number : contact.value("numbers", nlohmann::json::array())) {
            phonebook::QtxRecord record;
            record.id = id;
            record.memory = memory;
            record.name = QString::fromStdString(contact.value("name", ""));
            // A number's own "index" wins; otherwise the contact's index, then 0.
            record.index = number.value("index", contact.value("index", 0));
            record.number = QString::fromStdString(number.value("number", ""));
            record.kind = number.value("kind", 0);
            // Without "type", a number starting with '+' is international and any other number is
            // "other".
            record.numberType =
                number.value("type", record.number.startsWith('+') ? phonebook::kNumberTypeInternational
                                                                    : phonebook::kNumberTypeOther);
            file.records.push_back(record);
        }
    }
    return true;
}

// Prints a phonebook file as {"model", "contacts"} without a handset: an offline Link with an
// empty log, and a scripted prompter.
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
    // "model" is the session's handsetModel as it stands after the file load.
    PrintJson({{"model", session.handsetModel}, {"contacts", ContactsJson(store)}});
    return 0;
}

int QtxWrite(CliContext& context, const std::string& name) {
    nlohmann::json in;
    try {
        std::ostringstream text;
        // Reads all of stdin before parsing.
        text << std::cin.rdbuf();
        in = nlohmann::json::parse(text.str());
    } catch (const nlohmann::json::exception& e) {
        // Parse errors are usage errors carrying the library's message.
        return UsageError(std::string("qtx write: stdin is not JSON: ") + e.what());
    }
    phonebook::QtxFile qtx;
    std::string error;
    try {
        // Wrong value types raise json exceptions inside JsonToQtx; they are reported the same way
        // as its own errors.
        if (!JsonToQtx(in, qtx, error)) return UsageError("qtx write: " + error);
    } catch (const nlohmann::json::exception& e) {
        return UsageError(std::string("qtx write: ") + e.what());
    }
    // The file keeps its texts in the code page, 99 bytes at most: what it cannot keep as it is
    // is refused rather than written as '?' or cut.
    if (const QString text = phonebook::QtxUnwritableText(qtx); !text.isNull())
        return UsageError("qtx write: the phonebook file cannot keep \"" + text.toStdString() +
                          "\" (the system code page, at most 99 bytes)");
    PhonebookStore store;
    // The records become store tables, so SavePhonebookFile writes them as it writes a backup.
    phonebook::QtxToTables(store, qtx);
    base::ScriptedPrompter prompter;
    base::NullProgress progress;
    const auto result = phonebook::SavePhonebookFile(store, QString::fromStdString(name), false, qtx.model, prompter,
                                                     context.texts, progress);
    if (result != base::rc::kOk) return PrintError(result, context.texts, {name, 0, 0});
    // Counts records (one per number), not contacts.
    PrintJson({{"file", name}, {"records", static_cast<int>(qtx.records.size())}});
    return 0;
}

}  // namespace

void AddPhonebookCommands(CLI::App& app, CliContext& context) {
    // One options object is shared by every handler below; each lambda holds the shared_ptr, so it
    // lives as long as the handlers.
    auto o = std::make_shared<PhonebookOptions>();
    // "phonebook" alone is refused: exactly one subcommand is required.
    auto* phonebook = app.add_subcommand("phonebook", "The handset's phonebook")->require_subcommand(1);
    const auto memories = CLI::IsMember({"ME", "SM"});

    auto* read = phonebook->add_subcommand("read", "Print the contacts of both memories, or of one");
    read->add_option("--memory", o->memory, "ME, SM or all")->check(CLI::IsMember({"ME", "SM", "all"}));
    OnRun(read, context, [&context, o] { return Read(context, *o); });

    auto* add = phonebook->add_subcommand("add", "Add a contact with one number");
    add->add_option("--memory", o->memory, "ME or SM")->required()->check(memories);
    add->add_option("--name", o->name, "Name")->required();
    add->add_option("--number", o->number, "Number")->required();
    // 0 to 6, the same range ParseSet accepts for --set.
    add->add_option("--kind", o->kind, "0 mobile, 1 work, 2 home, 3 e-mail, 4 fax, 5 other, 6 web")
        ->check(CLI::Range(0, 6));
    add->add_flag("--shorten", o->shorten, "Shorten a name longer than the memory takes (else refused)");
    OnRun(add, context, [&context, o] { return Add(context, *o); });

    auto* del = phonebook->add_subcommand("delete", "Delete the contact in a cell (asks; --yes answers)");
    del->add_option("--memory", o->memory, "ME or SM")->required()->check(memories);
    del->add_option("--index", o->index, "Cell")->required();
    OnRun(del, context, [&context, o] { return Delete(context, *o); });

    auto* edit = phonebook->add_subcommand(
        "edit", "Edit the contact in a cell by the entry editor's rules; prints it as read does");
    edit->add_option("--memory", o->memory, "ME or SM")->required()->check(memories);
    edit->add_option("--index", o->index, "Cell of the contact")->required();
    edit->add_option("--name", o->newName, "New name");
    edit->add_option("--set", o->set, "KIND:NUMBER: the number of that kind, updated or added")
        ->check(kKindNumber);
    edit->add_option("--remove", o->remove, "A number of the contact to delete");
    edit->add_option("--cell", o->cell, "Cell for the numbers set (one number per cell)")
        ->check(CLI::PositiveNumber);
    edit->add_flag("--shorten", o->shorten, "Shorten a name longer than the memory takes (else refused)");
    OnRun(edit, context, [&context, o] { return Edit(context, *o); });

    // move and copy get identical options and differ only in the flag passed to CopyMove.
    for (const bool move : {true, false}) {
        auto* sub = phonebook->add_subcommand(move ? "move" : "copy",
                                              move ? "Move the contact in a cell to the other memory (asks; --yes answers)"
                                                   : "Copy the contact in a cell to the other memory (asks; --yes answers)");
        sub->add_option("--memory", o->memory, "ME or SM")->required()->check(memories);
        sub->add_option("--index", o->index, "Cell of the contact")->required();
        sub->add_option("--to", o->to, "ME or SM")->required()->check(memories);
        OnRun(sub, context, [&context, o, move] { return CopyMove(context, *o, move); });
    }

    auto* backup = phonebook->add_subcommand("backup", "Save the whole phonebook to a phonebook file");
    // A positional argument, not an option.
    backup->add_option("FILE", o->file, "Phonebook file (.qtx)")->required();
    OnRun(backup, context, [&context, o] { return Backup(context, o->file); });

    // A top-level command, beside "phonebook".
    auto* qtx = app.add_subcommand("qtx", "Phonebook files, offline")->require_subcommand(1);
    auto* dump = qtx->add_subcommand("dump", "Print a phonebook file as {\"model\", \"contacts\"}");
    dump->add_option("FILE", o->file, "Phonebook file")->required();
    OnRun(dump, context, [&context, o] { return QtxDump(context, o->file); });
    auto* write = qtx->add_subcommand("write", "Write the JSON on stdin as a phonebook file");
    write->add_option("FILE", o->file, "Phonebook file")->required();
    OnRun(write, context, [&context, o] { return QtxWrite(context, o->file); });
}

}  // namespace hd::cli
