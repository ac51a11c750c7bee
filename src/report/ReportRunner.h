#pragma once

#include "base/Prompter.h"
#include "base/ResultCode.h"
#include "base/TextSource.h"
#include "report/ReportDocument.h"
#include "report/ReportKind.h"

#include <functional>

namespace hd::report {

// What a view offers for its report.
struct ReportSource {
    ReportKind kind = ReportKind::Phonebook;
    // Its table is open and holds at least one row; otherwise the print commands do nothing.
    std::function<bool()> ready;
    // Adds its data sets (the names the template reads) to the report's data.
    std::function<void(ReportData&)> fill;
};

// The first steps of printing or previewing a view: nothing to report gives kNothingToReport
// without a word; a missing template shows code 12 with its file name and gives 12; a failure
// inside the layout is shown as an exception and gives 10. On 0 `document` is ready. The
// view's tables are only read.
inline constexpr base::ResultCode kNothingToReport = -1;
// `language` chooses the template (TemplatePath). `complete` false: the view holds only part of
// its list (a load that could not read everything), and the report's title says so.
base::ResultCode PrepareReport(const ReportSource& source, const QString& reportsDir, const QString& title,
                               const base::TextSource& texts, base::Prompter& prompter, ReportDocument& document,
                               const QString& language = {}, bool complete = true);

}  // namespace hd::report
