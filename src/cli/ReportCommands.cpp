#include "cli/CliContext.h"

#include "phonebook/PhonebookFile.h"
#include "phonebook/PhonebookLoading.h"
#include "report/PhonebookReport.h"
#include "report/ReportRunner.h"

#include <CLI/CLI.hpp>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStandardPaths>

#include <cstring>
#include <memory>

namespace hd::cli {
namespace {

struct ReportOptions {
    std::string pdf;
    std::string qtx;
    std::string reports;
};

// "Reports" beside the program, else the copy installed with it.
QString DefaultReportsDir() {
    const QString beside = QCoreApplication::applicationDirPath() + "/Reports";
    if (QFileInfo(beside).isDir()) return beside;
    const QString shipped = QStandardPaths::locate(QStandardPaths::AppDataLocation, "Reports", QStandardPaths::LocateDirectory);
    return shipped.isEmpty() ? beside : QDir::cleanPath(shipped);
}

int PrintPhonebook(CliContext& context, const ReportOptions& o) {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        return UsageError("report: started without the text layout");
    }
    phonebook::PhonebookStore store;
    base::NullProgress progress;
    base::ResultCode result = base::rc::kOk;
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
        result = phonebook::LoadPhonebookFromPhone(store, *context.session, progress);
        context.link->CloseLink();
        if (result == base::rc::kOk && !store.loadComplete) {
            result = store.loadFailure == base::rc::kOk ? base::rc::kUnexpected : store.loadFailure;
        }
        // A report of part of the phonebook would pass for the whole one.
        if (result != base::rc::kOk) return PrintError(result, context.texts);
    }

    const report::ReportSource source{report::ReportKind::Phonebook,
                                      [&store] { return report::PhonebookReportReady(store); },
                                      [&store](report::ReportData& data) { report::AddPhonebookDataSets(data, store); }};
    const QString reportsDir = o.reports.empty() ? DefaultReportsDir() : QString::fromStdString(o.reports);
    report::ReportDocument document;
    // What the window would show in a box is printed as the error object below.
    base::ScriptedPrompter quiet;
    result = report::PrepareReport(source, reportsDir, report::ReportTitle(report::ReportKind::Phonebook, context.texts),
                                   context.texts, quiet, document);
    if (result == report::kNothingToReport) {
        // An empty phonebook prints nothing, as the window's print command does.
        PrintJson({{"file", nullptr}, {"pages", 0}, {"contacts", 0}});
        return 0;
    }
    if (result != base::rc::kOk) {
        return PrintError(result, context.texts, {report::TemplatePath(reportsDir, source.kind).toStdString(), 0, 0});
    }
    if (!document.WritePdf(QString::fromStdString(o.pdf))) return PrintError(base::rc::kFileWrite, context.texts, {o.pdf, 0, 0});
    PrintJson({{"file", o.pdf}, {"pages", document.PageCount()}, {"contacts", store.contacts.Count()}});
    return 0;
}

}  // namespace

bool NeedsGuiApplication(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "report") == 0) return true;
    }
    return false;
}

void AddReportCommands(CLI::App& app, CliContext& context) {
    auto* report = app.add_subcommand("report", "Print a view's report to PDF")->require_subcommand(1);
    auto o = std::make_shared<ReportOptions>();
    auto* phonebook = report->add_subcommand("phonebook", "The phonebook report, from the phone or a phonebook file");
    phonebook->add_option("--pdf", o->pdf, "PDF file to write")->required();
    phonebook->add_option("--qtx", o->qtx, "Print this phonebook file instead of the phone's phonebook");
    phonebook->add_option("--reports", o->reports, "Folder of the report templates (default: Reports beside the program)");
    OnRun(phonebook, context, [&context, o] { return PrintPhonebook(context, *o); });
}

}  // namespace hd::cli
