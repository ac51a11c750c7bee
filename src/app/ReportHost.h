#pragma once

#include "app/THandsetDeskForm.h"
#include "report/ReportRunner.h"

#include <QString>

#include <array>
#include <functional>
#include <memory>

class QPrinter;

namespace hd::report::ui {
class TReportPreview;
}

namespace hd::app {

class PhonebookHost;

// The commands "Печать", "Предварительный просмотр" and "Настройка принтера": the visible
// view's report from its template in the reports folder. The phonebook's report comes with
// it; the other views register theirs with SetSource. Must be destroyed before the window.
class ReportHost {
public:
    // `programDir` is the folder a relative "ReportsPath" starts from.
    ReportHost(THandsetDeskForm& window, PhonebookHost& phonebook, QString programDir);
    ~ReportHost();

    void SetSource(View view, report::ReportSource source);
    // Whether the view's table holds its whole list (a partial one is reported as such).
    void SetCompleteness(View view, std::function<bool()> complete);
    // The folder the templates are read from: "ReportsPath" as set, a relative one taken from
    // the program's folder, else from the copies installed with the program.
    QString ReportsDir() const;

    void PrintCommand();
    void PreviewCommand();
    void PrinterSetupCommand();

    // Lets a test work the modal windows: called with the preview shown, and instead of the
    // system's print dialog (the prepared report is passed).
    std::function<void(report::ui::TReportPreview&)> onPreviewShown;
    std::function<void(report::ReportDocument&)> printOverride;

private:
    // The visible view's report prepared in `document`: 0, or why not (nothing, 12, 10).
    base::ResultCode Prepare(report::ReportDocument& document);

    THandsetDeskForm& m_window;
    QString m_programDir;
    std::array<report::ReportSource, kViewCount> m_sources;
    std::array<std::function<bool()>, kViewCount> m_complete;
    std::unique_ptr<QPrinter> m_printer;
};

}  // namespace hd::app
