/*
 * Adds the organizer and calls command areas, which read, add and delete organizer items and read
 * and delete call-list entries on a connected handset. Each handler connects through the context,
 * loads the handset's table, acts on it, closes the link and prints JSON or an error. Long reads
 * run under an InterruptProgress, which turns Ctrl+C into an abort request so a partial table can
 * still be printed. Deletes reload the table to find the row, then inspect the table after
 * deleting to report whether the entry is gone.
 */
#include "cli/CliContext.h"

#include "organizer/CallHistory.h"
#include "organizer/Schedule.h"
#include "phonebook/PhonebookLoading.h"

#include <CLI/CLI.hpp>

#include <csignal>
#include <iostream>
#include <memory>

namespace hd::cli {
namespace {

// Written by the signal handler and polled by AbortRequested; volatile sig_atomic_t is the type a
// handler may write.
volatile std::sig_atomic_t g_interrupted = 0;

void OnInterrupt(int) { g_interrupted = 1; }

// Ctrl+C while it lives asks the long reads (the organizer's slot scan) to stop; what was read
// is then printed as incomplete.
class InterruptProgress final : public base::Progress {
public:
    // The flag is cleared first so a Ctrl+C from an earlier read does not abort this one; the
    // replaced handler is kept for the destructor to put back.
    InterruptProgress() {
        g_interrupted = 0;
        m_previous = std::signal(SIGINT, OnInterrupt);
    }
    ~InterruptProgress() override { std::signal(SIGINT, m_previous); }
    // Copies are deleted because each instance restores the handler it replaced, and a copy would
    // restore it a second time.
    InterruptProgress(const InterruptProgress&) = delete;
    InterruptProgress& operator=(const InterruptProgress&) = delete;
    // Labels and bar are ignored: nothing is drawn, only the abort request matters.
    void SetLabels(const std::string&, const std::string&) override {}
    void SetBar(int, int) override {}
    bool AbortRequested() override { return g_interrupted != 0; }

private:
    void (*m_previous)(int) = SIG_DFL;
};

// Options shared by the organizer and calls subcommands; kind starts at 1 (a note), and list 0
// means every call list in calls read.
struct OrganizerOptions {
    int kind = 1;
    std::string date;
    std::string time;
    std::string alarm;
    std::string text;
    int index = 0;
    int list = 0;
    int position = 0;
    bool noNames = false;
};

// Dates use yyyy-MM-dd and times HH:mm, the forms AddItem parses, so printed values can be given
// back; secondDate takes only the date part of crDate.
nlohmann::json ItemJson(const organizer::ScheduleRow& row) {
    return {{"index", row.index},
            {"kind", row.type},
            {"date", row.schedDate.toString("yyyy-MM-dd").toStdString()},
            {"time", row.schedTime.toString("HH:mm").toStdString()},
            {"alarm", row.alarm},
            {"alarmTime", row.alarmTime.toString("HH:mm").toStdString()},
            {"secondDate", row.crDate.date().toString("yyyy-MM-dd").toStdString()},
            {"text", row.body.toStdString()}};
}

nlohmann::json CallJson(const organizer::CallRow& row) {
    return {{"list", row.realCallType},
            {"position", row.position},
            {"index", row.index},
            {"service", row.service},
            {"date", row.callDate.toStdString()},
            {"number", row.num.toStdString()},
            {"name", row.name.toStdString()}};
}

// The rows read are printed even when the load stopped early, with the load's code passed to
// FinishList.
int ReadItems(CliContext& context) {
    if (const auto result = context.Connect(); result != base::rc::kOk) return PrintError(result, context.texts);
    organizer::ScheduleTable table;
    const auto result = LoadWholeSchedule(context, table);
    context.link->CloseLink();
    nlohmann::json items = nlohmann::json::array();
    for (int r = 0; r < table.Count(); ++r) items.push_back(ItemJson(table.At(r)));
    return FinishList(items, result == base::rc::kOk, result, context.texts);
}

// Every option is checked before connecting, so a usage error never reaches the handset.
int AddItem(CliContext& context, const OrganizerOptions& o) {
    organizer::ScheduleDraft draft;
    draft.mode = organizer::EditorMode::Create;
    draft.kind = o.kind;
    draft.date = QDate::fromString(QString::fromStdString(o.date), "yyyy-MM-dd");
    if (!draft.date.isValid()) return UsageError("organizer add: --date must be YYYY-MM-DD");
    // Without --time the time starts at 00:00 and is replaced by the alarm time further down.
    draft.time = o.time.empty() ? QTime(0, 0) : QTime::fromString(QString::fromStdString(o.time), "HH:mm");
    if (!draft.time.isValid()) return UsageError("organizer add: --time must be HH:MM");
    draft.alarm = !o.alarm.empty();
    // Without --alarm the alarm time copies the item's time and the alarm stays off.
    draft.alarmTime = draft.alarm ? QTime::fromString(QString::fromStdString(o.alarm), "HH:mm") : draft.time;
    if (!draft.alarmTime.isValid()) return UsageError("organizer add: --alarm must be HH:MM");
    // The handsets keep one time per item (the alarm rings then): two different ones cannot both
    // be stored.
    if (!o.time.empty() && draft.alarm && draft.alarmTime != draft.time)
        return UsageError("organizer add: the phone keeps one time per item; --alarm must equal --time");
    // Example: --alarm 07:30 with no --time gives time and alarm 07:30; --time 09:00 alone gives
    // time 09:00 with the alarm off.
    if (o.time.empty()) draft.time = draft.alarmTime;
    draft.text = QString::fromStdString(o.text);
    if (draft.text.isEmpty()) return UsageError("organizer add: --text must not be empty");
    // The limit counts QString units (UTF-16), not bytes.
    if (draft.text.size() > organizer::kBodyLimit)
        return UsageError("organizer add: --text holds at most 255 characters");

    if (const auto result = context.Connect(); result != base::rc::kOk) return PrintError(result, context.texts);
    organizer::ScheduleTable table;
    int row = -1;
    // Today's date is passed to the save, and row receives the table row of the new item, which is
    // what gets printed.
    const auto result = organizer::SaveScheduleItem(table, *context.session, draft, QDate::currentDate(), &row);
    context.link->CloseLink();
    if (result != base::rc::kOk) return PrintError(result, context.texts);
    PrintJson(ItemJson(table.At(row)));
    return 0;
}

int DeleteItem(CliContext& context, const OrganizerOptions& o) {
    if (const auto result = context.Connect(); result != base::rc::kOk) return PrintError(result, context.texts);
    organizer::ScheduleTable table;
    auto result = LoadWholeSchedule(context, table);
    if (result != base::rc::kOk) {
        context.link->CloseLink();
        return PrintError(result, context.texts);
    }
    // organizerVariant 1 marks the older organizer, where the index alone identifies an item.
    const bool older = context.session->Model().organizerVariant == 1;
    int row = -1;
    // The loop stops at the first matching row.
    for (int r = 0; r < table.Count() && row < 0; ++r) {
        // The older list holds one kind of item only.
        if (table.At(r).index == o.index && (older || table.At(r).type == o.kind)) row = r;
    }
    if (row < 0) {
        context.link->CloseLink();
        std::cerr << "organizer delete: no item of kind " << o.kind << " at " << o.index << "\n";
        return PrintError(base::rc::kBadParameter, context.texts);
    }
    // Asks first: --yes answers it.
    base::NullProgress progress;
    result = organizer::DeleteScheduleRows(table, *context.session, {row}, progress);
    context.link->CloseLink();
    if (result != base::rc::kOk) return PrintError(result, context.texts);
    // Success is judged by rescanning the table after the delete; a matching row still present
    // prints deleted false and exits with 1.
    bool gone = true;
    for (int r = 0; r < table.Count(); ++r)
        if (table.At(r).index == o.index && (older || table.At(r).type == o.kind)) gone = false;
    PrintJson({{"deleted", gone}});
    return gone ? 0 : 1;
}

// The call lists (on a connected handset); `results` holds each list's result.
base::ResultCode LoadCalls(CliContext& context, organizer::CallHistoryTable& table, bool withNames,
                           std::vector<base::ResultCode>& results) {
    // Ctrl+C stops the lists between entries; what was read is printed as incomplete.
    InterruptProgress progress;
    // The store is filled only when names are wanted; otherwise a null store is passed and the
    // calls load without names.
    phonebook::PhonebookStore store;
    if (withNames) {
        // Names are a help, not part of the log: without the phonebook the calls still list.
        store.connected = true;
        if (phonebook::LoadPhonebookFromPhone(store, *context.session, progress) != base::rc::kOk)
            std::cerr << "calls: the phonebook could not be read; names are left empty\n";
    }
    organizer::CallHistoryOptions options;
    options.connected = true;
    // results receives one code per call list, which the callers index as list minus 1.
    return organizer::LoadCallHistory(table, *context.session, withNames ? &store : nullptr, options, progress,
                                      &results);
}

// A failure of the load as a whole prints only the error; otherwise the calls are printed with the
// first failing code among the selected lists.
int ReadCalls(CliContext& context, const OrganizerOptions& o) {
    if (const auto result = context.Connect(); result != base::rc::kOk) return PrintError(result, context.texts);
    organizer::CallHistoryTable table;
    std::vector<base::ResultCode> results;
    const auto result = LoadCalls(context, table, !o.noNames, results);
    context.link->CloseLink();
    if (result != base::rc::kOk) return PrintError(result, context.texts);
    base::ResultCode failure = base::rc::kOk;
    // Example: with --list 2 only results[1] counts, so failures of lists 1 and 3 are ignored;
    // with no --list the first failure among all three is kept.
    for (int list = 1; list <= 3; ++list) {
        const auto code = results[static_cast<std::size_t>(list - 1)];
        if ((o.list == 0 || o.list == list) && code != base::rc::kOk && failure == base::rc::kOk) failure = code;
    }
    nlohmann::json items = nlohmann::json::array();
    for (int r = 0; r < table.Count(); ++r) {
        if (o.list == 0 || table.At(r).realCallType == o.list) items.push_back(CallJson(table.At(r)));
    }
    return FinishList(items, failure == base::rc::kOk, failure, context.texts);
}

// Names are skipped because only list and position are needed. --list is required and checked to
// 1..3, so list minus 1 indexes results 0..2, and a failed read of that list stops the delete.
int DeleteCall(CliContext& context, const OrganizerOptions& o) {
    if (const auto result = context.Connect(); result != base::rc::kOk) return PrintError(result, context.texts);
    organizer::CallHistoryTable table;
    std::vector<base::ResultCode> results;
    auto result = LoadCalls(context, table, false, results);
    if (result == base::rc::kOk) result = results[static_cast<std::size_t>(o.list - 1)];
    if (result != base::rc::kOk) {
        context.link->CloseLink();
        return PrintError(result, context.texts);
    }
    int row = -1;
    for (int r = 0; r < table.Count() && row < 0; ++r)
        if (table.At(r).realCallType == o.list && table.At(r).position == o.position) row = r;
    if (row < 0) {
        context.link->CloseLink();
        std::cerr << "calls delete: list " << o.list << " has no entry " << o.position << "\n";
        return PrintError(base::rc::kBadParameter, context.texts);
    }
    const int before = table.Count();
    // Asks first: --yes answers it.
    base::NullProgress progress;
    result = organizer::DeleteCallRows(table, *context.session, {row}, progress);
    context.link->CloseLink();
    if (result != base::rc::kOk) return PrintError(result, context.texts);
    // Whether the entry went is judged by the row count falling, not by the result alone.
    const bool deleted = table.Count() < before;
    PrintJson({{"deleted", deleted}});
    return deleted ? 0 : 1;
}

}  // namespace

// Reads the whole organizer with Ctrl+C enabled. A load that ends incomplete with no abort request
// gives kBadAnswer, so callers still print the rows they got, marked incomplete.
base::ResultCode LoadWholeSchedule(CliContext& context, organizer::ScheduleTable& table) {
    organizer::ScheduleOptions options;
    options.connected = true;
    InterruptProgress progress;
    bool complete = true;
    const auto result = organizer::LoadSchedule(table, *context.session, options, progress, &complete);
    if (result != base::rc::kOk) return result;
    if (complete) return base::rc::kOk;
    // Stopped by Ctrl+C: what was read is printed as incomplete, with the abort's code.
    return progress.AbortRequested() ? base::rc::kUnexpected : base::rc::kBadAnswer;
}

// One OrganizerOptions serves every organizer and calls subcommand; require_subcommand(1) makes
// each area take exactly one action.
void AddOrganizerCommands(CLI::App& app, CliContext& context) {
    auto o = std::make_shared<OrganizerOptions>();
    auto* organizer = app.add_subcommand("organizer", "The handset's notes and birthdays")->require_subcommand(1);
    auto* read = organizer->add_subcommand("read", "Print every note and birthday");
    OnRun(read, context, [&context] { return ReadItems(context); });

    auto* add = organizer->add_subcommand("add", "Add a note (kind 1) or a birthday (kind 2, newer organizers only)");
    add->add_option("--kind", o->kind, "1 note, 2 birthday")->required()->check(CLI::Range(1, 2));
    add->add_option("--date", o->date, "YYYY-MM-DD")->required();
    add->add_option("--time", o->time, "HH:MM");
    add->add_option("--alarm", o->alarm, "HH:MM: an alarm at this time (the item's time: the phone keeps one)");
    add->add_option("--text", o->text, "Text (at most 255 characters)")->required();
    OnRun(add, context, [&context, o] { return AddItem(context, *o); });

    auto* del = organizer->add_subcommand("delete", "Delete an item (asks; --yes answers)");
    del->add_option("--index", o->index, "Index as \"organizer read\" prints it")->required();
    del->add_option("--kind", o->kind, "1 note, 2 birthday")->required()->check(CLI::Range(1, 2));
    OnRun(del, context, [&context, o] { return DeleteItem(context, *o); });

    auto* calls = app.add_subcommand("calls", "The handset's call lists")->require_subcommand(1);
    auto* callsRead = calls->add_subcommand("read", "Print the call lists with names from the phonebook");
    // --list is optional here; left at 0 it selects all three lists.
    callsRead->add_option("--list", o->list, "1 missed, 2 received, 3 dialled")->check(CLI::Range(1, 3));
    // Names need the whole phonebook read first, which on a full handset takes longer than the calls.
    callsRead->add_flag("--no-names", o->noNames, "Leave the names out: the phonebook is not read");
    OnRun(callsRead, context, [&context, o] { return ReadCalls(context, *o); });

    auto* callsDelete = calls->add_subcommand("delete", "Delete one call (asks; --yes answers)");
    callsDelete->add_option("--list", o->list, "1 missed, 2 received, 3 dialled")->required()->check(CLI::Range(1, 3));
    callsDelete->add_option("--position", o->position, "Place in its list, from 1")
        ->required()
        ->check(CLI::PositiveNumber);
    OnRun(callsDelete, context, [&context, o] { return DeleteCall(context, *o); });
}

}  // namespace hd::cli
