/*
 * Prints and previews the report of whichever view is current. Each view registers a source (a
 * readiness check and a data-set filler) and, optionally, a completeness check, both in arrays
 * indexed by the view. Prepare picks the current view's entries and builds a document, which is
 * then previewed, printed or handed to a test hook. One high-resolution, full-page printer is kept
 * for every print and for the printer setup.
 */
#include "app/ReportHost.h"

#include "app/PhonebookHost.h"
#include "app/TGroupBar.h"
#include "base/ResultText.h"
#include "report/PhonebookReport.h"
#include "report/ui/ReportPrinting.h"
#include "report/ui/TReportPreview.h"

#include <QPrinter>
#include <QTimer>
#include <QToolButton>

namespace hd::app {

ReportHost::ReportHost(THandsetDeskForm& window, PhonebookHost& phonebook, QString programDir)
    : m_window(window), m_programDir(std::move(programDir)), m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
    m_printer->setFullPage(true);
    phonebook::PhonebookStore& store = phonebook.Store();
    SetSource(View::Phonebook, {report::ReportKind::Phonebook, [&store] { return report::PhonebookReportReady(store); },
                                [&store](report::ReportData& data) { report::AddPhonebookDataSets(data, store); }});
    window.SetCommand("miPrint", [this] { PrintCommand(); });
    window.SetCommand("miPreview", [this] { PreviewCommand(); });
    window.SetCommand("miPrinterSetup", [this] { PrinterSetupCommand(); });
}

ReportHost::~ReportHost() = default;

void ReportHost::SetSource(View view, report::ReportSource source) {
    // The report kind always follows the view's number, whatever kind the caller passed, so the
    // View and ReportKind values must line up.
    source.kind = static_cast<report::ReportKind>(static_cast<int>(view));
    m_sources[static_cast<std::size_t>(view)] = std::move(source);
}

void ReportHost::SetCompleteness(View view, std::function<bool()> complete) {
    m_complete[static_cast<std::size_t>(view)] = std::move(complete);
}

QString ReportHost::ReportsDir() const {
    return report::ReportsFolder(QString::fromStdString(m_window.Settings().reportsPath), m_programDir);
}

base::ResultCode ReportHost::Prepare(report::ReportDocument& document) {
    const View view = m_window.CurrentView();
    const report::ReportSource& source = m_sources[static_cast<std::size_t>(view)];
    QString callHistoryCaption;
    // The caption of the control group's item 3 goes into the title, and it stays empty when the
    // group bar has no such button.
    if (QToolButton* item = m_window.GroupBar()->ItemButton(THandsetDeskForm::kGroupControl, 3)) {
        callHistoryCaption = item->text();
    }
    const QString title = report::ReportTitle(source.kind, m_window.Texts(), callHistoryCaption);
    const QString language =
        report::ReportLanguage(m_window.Texts(), QString::fromStdString(m_window.Settings().langFileName));
    const auto& complete = m_complete[static_cast<std::size_t>(view)];
    // A view with no completeness check counts as complete.
    return report::PrepareReport(source, ReportsDir(), title, m_window.Texts(), m_window.Prompter(), document, language,
                                 !complete || complete());
}

void ReportHost::PreviewCommand() {
    report::ReportDocument document;
    if (Prepare(document) != base::rc::kOk) return;
    report::ui::TReportPreview preview(document, m_window.Texts(), &m_window, &m_window.Prompter());
    // A zero-delay timer fires only after exec has started the dialog's event loop, so the hook
    // sees the preview already shown.
    if (onPreviewShown) QTimer::singleShot(0, &preview, [this, &preview] { onPreviewShown(preview); });
    preview.exec();
}

void ReportHost::PrintCommand() {
    report::ReportDocument document;
    if (Prepare(document) != base::rc::kOk) return;
    if (printOverride) {
        printOverride(document);
        return;
    }
    // A write failure reports the target's name through the standard file-write result message
    // with an Ok button.
    report::ui::PrintReport(document, *m_printer, &m_window, [this](const QString& target) {
        base::ShowResult(base::rc::kFileWrite, base::Buttons::Ok, {target.toStdString(), 0, 0}, m_window.Prompter(),
                         m_window.Texts());
    });
}

void ReportHost::PrinterSetupCommand() { report::ui::PrinterSetup(*m_printer, &m_window); }

}  // namespace hd::app
