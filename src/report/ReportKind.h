#pragma once

#include "base/TextSource.h"
#include "report/ReportData.h"

#include <QString>

#include <vector>

namespace hd::report {

// The four reports, one per view, in the order the print commands look for a visible view.
enum class ReportKind { Phonebook, Messages, Schedule, CallHistory };

struct ReportVariable {
    const char* name;
    int res;  // language resource of its text
};

struct ReportKindInfo {
    const char* templateFile;  // in the reports folder
    std::vector<ReportVariable> variables;
    int titleRes;
    const char* titleBuiltIn;
};

const ReportKindInfo& KindInfo(ReportKind kind);
// The template's full name: the reports folder followed by the template's file name. With a
// language (ReportLanguage), that language's own template from the folder of its name inside the
// reports folder ("Reports/English/Schedule.frf") when there is one; the template of the folder
// itself (Russian) otherwise.
QString TemplatePath(const QString& reportsDir, ReportKind kind, const QString& language = {});
// The language whose templates are looked for: the loaded language file's base name ("English"),
// none for the built-in texts.
QString ReportLanguage(const base::TextSource& texts, const QString& languageFile);
// The folder the templates are read from: `setting` ("ReportsPath") when absolute; a relative
// one beside the program (`programDir`) when that folder exists, else the copy installed with it.
QString ReportsFolder(const QString& setting, const QString& programDir);
// The variables of the kind in the loaded language, each quoted with QuoteForReport; nothing
// when no language is loaded (the template's own values stay).
void SetReportVariables(ReportData& data, ReportKind kind, const base::TextSource& texts);
// The document title. The call history's is the caption its group item shows now.
QString ReportTitle(ReportKind kind, const base::TextSource& texts, const QString& callHistoryCaption = {});

}  // namespace hd::report
