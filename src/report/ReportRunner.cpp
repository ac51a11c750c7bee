/*
 * Prepares a view's report for printing or preview. It checks that the view has data, fills the
 * report data through the view's callback, and adds the language variables and title. It then lays
 * the report out from the chosen template and shows any failure to the user.
 */
#include "report/ReportRunner.h"

#include "base/ResultText.h"

#include <exception>

namespace hd::report {

base::ResultCode PrepareReport(const ReportSource& source, const QString& reportsDir, const QString& title,
                               const base::TextSource& texts, base::Prompter& prompter, ReportDocument& document,
                               const QString& language, bool complete) {
    // A callback left empty counts the same as a view with no rows.
    if (!source.ready || !source.fill || !source.ready()) return kNothingToReport;
    try {
        ReportData data;
        source.fill(data);
        SetReportVariables(data, source.kind, texts);
        data.title = title;
        // SetReportVariables has already run, so the ReportTitle set below overrides any language
        // text it stored under that name.
        if (!complete) {
            // No resource number: Russian built in, English with a language file.
            data.title += texts.LanguageLoaded() ? QStringLiteral(" (read in part)") : QStringLiteral(" (прочитано не полностью)");
            data.SetVariable("ReportTitle", QuoteForReport(data.title));
        }
        base::ResultData error;
        const base::ResultCode code = document.Prepare(TemplatePath(reportsDir, source.kind, language), data, error);
        if (code != base::rc::kOk) base::ShowResult(code, base::Buttons::Ok, error, prompter, texts);
        return code;
    } catch (const std::exception& e) {
        prompter.ShowException(e.what());
        return base::rc::kUnexpected;
    }
}

}  // namespace hd::report
