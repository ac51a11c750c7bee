/*
 * Adds the "archive" command. It connects to the handset, runs PhoneArchive into a folder and
 * prints a JSON summary of each area taken from the archive manifest. While the run lasts, SIGINT
 * only sets a flag that the progress object reports as an abort request. Ctrl+C therefore stops
 * the run through PhoneArchive instead of ending the process, and the previous handler is put back
 * afterwards. The exit code is 0 only for a complete archive.
 */
#include "cli/CliContext.h"

#include "archive/PhoneArchive.h"
#include "base/ResultText.h"

#include <CLI/CLI.hpp>
#include <QJsonArray>
#include <QJsonObject>

#include <chrono>
#include <csignal>
#include <iostream>
#include <memory>

namespace hd::cli {
namespace {

// A volatile sig_atomic_t is the kind of object a signal handler may portably write and the main
// flow then read.
volatile std::sig_atomic_t g_interrupted = 0;

void OnInterrupt(int) { g_interrupted = 1; }

// Progress lines on stderr: one when the step changes, else at most one a second. Ctrl+C asks
// the run to stop; it then leaves a consistent archive marked incomplete.
class StderrProgress final : public base::Progress {
public:
    void SetLabels(const std::string& step, const std::string& counts) override {
        const auto now = std::chrono::steady_clock::now();
        // A repeat of the same step within a second is dropped. A new step prints at once, however
        // little time has passed.
        if (step == m_step && now - m_last < std::chrono::seconds(1)) return;
        m_step = step;
        m_last = now;
        std::cerr << "archive: " << step << (counts.empty() ? "" : " (" + counts + ")") << "\n";
    }
    // No bar is drawn; only the text lines go to stderr.
    void SetBar(int, int) override {}
    bool AbortRequested() override { return g_interrupted != 0; }

private:
    std::string m_step;
    std::chrono::steady_clock::time_point m_last{};
};

int Archive(CliContext& context, const std::string& out) {
    if (const auto result = context.Connect(); result != base::rc::kOk) return PrintError(result, context.texts);
    StderrProgress progress;
    // Cleared before the handler is installed, so a Ctrl+C left over from an earlier run does not
    // stop this one.
    g_interrupted = 0;
    const auto previous = std::signal(SIGINT, OnInterrupt);
    archive::PhoneArchive run(*context.session, context.texts, progress);
    archive::ArchiveSummary summary;
    const base::ResultCode result = run.Run(QString::fromStdString(out), summary);
    // Restored right after Run, before any output, so a later Ctrl+C ends the process as usual.
    std::signal(SIGINT, previous);
    context.link->CloseLink();
    // kBadParameter from Run is taken as the folder holding another phone's archive. It gets its
    // own explanation line before the usual error.
    if (result == base::rc::kBadParameter) {
        std::cerr << "archive: " << out << " holds the archive of another phone; choose another folder\n";
        return PrintError(result, context.texts);
    }
    if (result != base::rc::kOk) return PrintError(result, context.texts, {out, 0, 0});

    nlohmann::json areas = nlohmann::json::object();
    const QJsonObject entries = run.Manifest().Root().value("areas").toObject();
    // Every area in kAreas gets an entry. An area missing from the manifest shows an empty status,
    // 0 items and kept false.
    for (const QString& area : archive::kAreas) {
        const QJsonObject entry = entries.value(area).toObject();
        nlohmann::json item = {{"status", entry.value("status").toString().toStdString()},
                               {"items", entry.value("items").toInt()},
                               {"kept", entry.value("kept").toBool()}};
        const QJsonArray failures = entry.value("failures").toArray();
        // Only the error code of an area's first failure is reported.
        if (!failures.isEmpty()) item["error"] = failures.first().toObject().value("error").toInt();
        areas[area.toStdString()] = item;
    }
    PrintJson({{"folder", out},
               {"complete", summary.complete},
               {"stopped", summary.stopped.toStdString()},
               {"areas", areas},
               {"seconds", summary.seconds},
               {"bytesRead", summary.bytesRead},
               {"bytesWritten", summary.bytesWritten}});
    if (summary.complete) return 0;
    // An incomplete archive never passes for a whole one.
    return PrintError(summary.failure != base::rc::kOk ? summary.failure : base::rc::kUnexpected, context.texts);
}

}  // namespace

void AddArchiveCommands(CLI::App& app, CliContext& context) {
    auto out = std::make_shared<std::string>();
    auto* sub = app.add_subcommand("archive",
                                   "Save everything from the phone into one folder: contacts, messages, organizer, "
                                   "calls and media, with index.html and archive.json; run again to complete it");
    sub->add_option("--out", *out, "Folder (created when missing)")->required();
    OnRun(sub, context, [&context, out] { return Archive(context, *out); });
}

}  // namespace hd::cli
