/*
 * Adds the "report" subcommands, which load the phonebook, schedule, messages or call lists and
 * write that view's report to a PDF through WriteReport. The phonebook can come from a file
 * instead of the phone. Each main load must be complete, since a report of part would pass for the
 * whole; the phonebook read for names in the calls and sms reports may fail with only a warning.
 * Reports need a QGuiApplication, and NeedsGuiApplication lets startup decide from argv.
 */
#include "cli/CliContext.h"

#include "organizer/CallHistory.h"
#include "messages/MessageLoading.h"
#include "messages/MessageStore.h"
#include "organizer/Schedule.h"
#include "phonebook/PhonebookFile.h"
#include "phonebook/PhonebookLoading.h"
#include "report/MessagesReport.h"
#include "report/OrganizerReport.h"
#include "report/PhonebookReport.h"
#include "report/ReportRunner.h"

#include <CLI/CLI.hpp>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

#include <cstring>
#include <iostream>
#include <memory>

namespace hd::cli {
namespace {

// Shared by all four report subcommands. A list of 0 means every call list; a memory of "all"
// means no message filter.
struct ReportOptions {
    std::string pdf;
    std::string qtx;
    std::string reports;
    int list = 0;
    std::string memory = "all";
};

// The call history's title: the caption of its item in the window's group bar.
constexpr int kResCallHistoryItem = 35;

// "Reports" beside the program, else the copy installed with it.
QString DefaultReportsDir() { return report::ReportsFolder("Reports", QCoreApplication::applicationDirPath()); }

// The report of `source` to the PDF file; `counted` names the rows in the answer.
int WriteReport(CliContext& context, const report::ReportSource& source, const QString& title, const ReportOptions& o,
                const char* counted, int count) {
    // --reports wins; otherwise DefaultReportsDir.
    const QString reportsDir = o.reports.empty() ? DefaultReportsDir() : QString::fromStdString(o.reports);
    report::ReportDocument document;
    // What the window would show in a box is printed as the error object below.
    base::ScriptedPrompter quiet;
    // The report language follows the text source and the language file named in the context.
    const QString language = report::ReportLanguage(context.texts, QString::fromStdString(context.langFileName));
    const base::ResultCode result =
        report::PrepareReport(source, reportsDir, title, context.texts, quiet, document, language);
    if (result == report::kNothingToReport) {
        // An empty table prints nothing, as the window's print command does.
        PrintJson({{"file", nullptr}, {"pages", 0}, {counted, 0}});
        return 0;
    }
    if (result != base::rc::kOk) {
        // The error names the template path for this report kind and language.
        return PrintError(result, context.texts,
                          {report::TemplatePath(reportsDir, source.kind, language).toStdString(), 0, 0});
    }
    // A failed PDF write is reported as kFileWrite with the PDF path.
    if (!document.WritePdf(QString::fromStdString(o.pdf))) return PrintError(base::rc::kFileWrite, context.texts, {o.pdf, 0, 0});
    PrintJson({{"file", o.pdf}, {"pages", document.PageCount()}, {counted, count}});
    return 0;
}

int PrintPhonebook(CliContext& context, const ReportOptions& o) {
    // The report layout needs a QGuiApplication; under a plain QCoreApplication the command stops
    // here.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        return UsageError("report: started without the text layout");
    }
    phonebook::PhonebookStore store;
    base::NullProgress progress;
    base::ResultCode result = base::rc::kOk;
    // With --qtx the file is read offline and no connection is made.
    if (!o.qtx.empty()) {
        link::ExchangeLog log("", "");
        link::Link offline(log);
        base::ScriptedPrompter prompter;
        phone::Session session(offline, prompter, context.texts);
        result = phonebook::LoadPhonebookFile(store, session, QString::fromStdString(o.qtx), progress);
        if (result != base::rc::kOk) return PrintError(result, context.texts, {o.qtx, 0, 0});
    } else {
        result = context.Connect();
        if (result != base::rc::kOk) return PrintError(result, context.texts);
        store.connected = true;
        // Every memory is read, and only a complete load is reported.
        result = WholeOr(phonebook::LoadPhonebookFromPhone(store, *context.session, progress), store);
        context.link->CloseLink();
        // A report of part of the phonebook would pass for the whole one.
        if (result != base::rc::kOk) return PrintError(result, context.texts);
    }

    // The readiness check and the data filler hold `store` by reference; WriteReport calls them
    // while it is still in scope.
    const report::ReportSource source{report::ReportKind::Phonebook,
                                      [&store] { return report::PhonebookReportReady(store); },
                                      [&store](report::ReportData& data) { report::AddPhonebookDataSets(data, store); }};
    return WriteReport(context, source, report::ReportTitle(report::ReportKind::Phonebook, context.texts), o, "contacts",
                       store.contacts.Count());
}

bool HasTextLayout() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

int PrintSchedule(CliContext& context, const ReportOptions& o) {
    if (!HasTextLayout()) return UsageError("report: started without the text layout");
    if (const auto result = context.Connect(); result != base::rc::kOk) return PrintError(result, context.texts);
    organizer::ScheduleTable table;
    organizer::ScheduleOptions options;
    options.connected = true;
    base::NullProgress progress;
    bool complete = true;
    base::ResultCode result = organizer::LoadSchedule(table, *context.session, options, progress, &complete);
    context.link->CloseLink();
    // A load that returned kOk but was not complete is turned into kBadAnswer.
    if (result == base::rc::kOk && !complete) result = base::rc::kBadAnswer;
    // A report of part of the schedule would pass for the whole one.
    if (result != base::rc::kOk) return PrintError(result, context.texts);
    const report::ReportSource source{report::ReportKind::Schedule,
                                      [&table] { return report::ScheduleReportReady(table); },
                                      [&table](report::ReportData& data) { report::AddScheduleDataSet(data, table); }};
    return WriteReport(context, source, report::ReportTitle(report::ReportKind::Schedule, context.texts), o, "items",
                       table.Count());
}

int PrintCalls(CliContext& context, const ReportOptions& o) {
    if (!HasTextLayout()) return UsageError("report: started without the text layout");
    if (const auto result = context.Connect(); result != base::rc::kOk) return PrintError(result, context.texts);
    base::NullProgress progress;
    // Names are a help, not part of the log: without the phonebook the calls still print.
    phonebook::PhonebookStore names;
    names.connected = true;
    // Any failure, including a partial read, only leaves names empty; the calls still print.
    if (phonebook::LoadPhonebookFromPhone(names, *context.session, progress) != base::rc::kOk) {
        std::cerr << "report calls: the phonebook could not be read; names are left empty\n";
    }
    organizer::CallHistoryTable table;
    organizer::CallHistoryOptions options;
    options.connected = true;
    std::vector<base::ResultCode> lists;
    base::ResultCode result = organizer::LoadCallHistory(table, *context.session, &names, options, progress, &lists);
    context.link->CloseLink();
    // Every list the report shows must have been read whole.
    for (int list = 1; list <= 3 && result == base::rc::kOk; ++list) {
        if (o.list == 0 || o.list == list) result = lists.at(static_cast<std::size_t>(list - 1));
    }
    if (result != base::rc::kOk) return PrintError(result, context.texts);
    // The list chosen as the window's "Что смотрим" would.
    table.SetCallListFilter(o.list != 0, o.list);
    const report::ReportSource source{report::ReportKind::CallHistory,
                                      [&table] { return report::CallHistoryReportReady(table); },
                                      [&table](report::ReportData& data) { report::AddCallHistoryDataSet(data, table); }};
    // The text of resource 35, with a built-in default when the text source lacks it.
    const QString caption = QString::fromStdString(context.texts.Text(kResCallHistoryItem, "История звонков"));
    return WriteReport(context, source, report::ReportTitle(report::ReportKind::CallHistory, context.texts, caption), o,
                       "calls", table.VisibleCount());
}

int PrintMessages(CliContext& context, const ReportOptions& o) {
    if (!HasTextLayout()) return UsageError("report: started without the text layout");
    if (const auto result = context.Connect(); result != base::rc::kOk) return PrintError(result, context.texts);
    base::NullProgress progress;
    // Names are a help, not part of the messages: without the phonebook they still print.
    phonebook::PhonebookStore names;
    names.connected = true;
    // As in PrintCalls, a failed phonebook read only leaves names empty.
    if (phonebook::LoadPhonebookFromPhone(names, *context.session, progress) != base::rc::kOk) {
        std::cerr << "report sms: the phonebook could not be read; names are left empty\n";
    }
    messages::MessageStore store;
    store.connected = true;
    store.phonebook = &names;
    // A report of some of the messages would pass for all of them.
    const base::ResultCode result = WholeOr(messages::LoadMessages(store, *context.session, progress), store);
    context.link->CloseLink();
    if (result != base::rc::kOk) return PrintError(result, context.texts);
    // ME selects filter value 1 and SM 0; "all" leaves every message visible. The count below uses
    // the rows visible after this filter.
    if (o.memory == "ME" || o.memory == "SM") store.sms.SetMessageMemoryFilter(true, o.memory == "ME" ? 1 : 0);
    const report::ReportSource source{report::ReportKind::Messages,
                                      [&store] { return report::MessagesReportReady(store.sms); },
                                      [&store](report::ReportData& data) { report::AddMessagesDataSet(data, store.sms); }};
    return WriteReport(context, source, report::ReportTitle(report::ReportKind::Messages, context.texts), o, "messages",
                       static_cast<int>(store.sms.VisibleRows().size()));
}

}  // namespace

// True when any argument equals "report", at any position, even as the value of an option.
bool NeedsGuiApplication(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "report") == 0) return true;
    }
    return false;
}

// All four report subcommands share one ReportOptions; only --pdf is required by each.
void AddReportCommands(CLI::App& app, CliContext& context) {
    auto* report = app.add_subcommand("report", "Print a view's report to PDF")->require_subcommand(1);
    auto o = std::make_shared<ReportOptions>();
    auto* phonebook = report->add_subcommand("phonebook", "The phonebook report, from the phone or a phonebook file");
    phonebook->add_option("--pdf", o->pdf, "PDF file to write")->required();
    phonebook->add_option("--qtx", o->qtx, "Print this phonebook file instead of the phone's phonebook");
    phonebook->add_option("--reports", o->reports, "Folder of the report templates (default: Reports beside the program)");
    OnRun(phonebook, context, [&context, o] { return PrintPhonebook(context, *o); });

    auto* schedule = report->add_subcommand("schedule", "The notes and birthdays of the connected phone");
    schedule->add_option("--pdf", o->pdf, "PDF file to write")->required();
    schedule->add_option("--reports", o->reports, "Folder of the report templates (default: Reports beside the program)");
    OnRun(schedule, context, [&context, o] { return PrintSchedule(context, *o); });

    auto* sms = report->add_subcommand("sms", "The messages of the connected phone");
    sms->add_option("--pdf", o->pdf, "PDF file to write")->required();
    sms->add_option("--memory", o->memory, "ME, SM or all")->check(CLI::IsMember({"ME", "SM", "all"}));
    sms->add_option("--reports", o->reports, "Folder of the report templates (default: Reports beside the program)");
    OnRun(sms, context, [&context, o] { return PrintMessages(context, *o); });

    auto* calls = report->add_subcommand("calls", "The call lists of the connected phone");
    calls->add_option("--pdf", o->pdf, "PDF file to write")->required();
    // 1 to 3, the range of the `lists` indexes in PrintCalls.
    calls->add_option("--list", o->list, "Only this list: 1 missed, 2 received, 3 dialled")->check(CLI::Range(1, 3));
    calls->add_option("--reports", o->reports, "Folder of the report templates (default: Reports beside the program)");
    OnRun(calls, context, [&context, o] { return PrintCalls(context, *o); });
}

}  // namespace hd::cli
