/*
 * Runs the print and page setup dialogs for a prepared report and paints the chosen pages onto a
 * printer, treating an empty or absent output file as a failed print.
 */
#include "report/ui/ReportPrinting.h"

#include <QFileInfo>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

namespace hd::report::ui {
bool PaintToPrinter(ReportDocument& report, QPrinter& printer, int from, int to) {
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    report.Paint(painter, printer, from, to);
    if (!painter.end()) return false;
    // A PDF written to a file must be there whole.
    const QString file = printer.outputFileName();
    // QFileInfo reports size 0 for a missing file, so an output file that was never written also
    // counts as a failure.
    return file.isEmpty() || QFileInfo(file).size() > 0;
}

PrintOutcome PrintReport(ReportDocument& report, QPrinter& printer, QWidget* parent,
                         const std::function<void(const QString& target)>& showFailure) {
    printer.setFullPage(true);
    printer.setDocName(report.Title());
    printer.setFromTo(1, report.PageCount());
    QPrintDialog dialog(&printer, parent);
    dialog.setMinMax(1, report.PageCount());
    if (dialog.exec() != QDialog::Accepted) return PrintOutcome::Cancelled;
    // Only an explicit page range passes the dialog's from and to; every other choice prints all
    // pages, with to -1 meaning the last.
    const bool range = printer.printRange() == QPrinter::PageRange;
    if (PaintToPrinter(report, printer, range ? printer.fromPage() : 1, range ? printer.toPage() : -1))
        return PrintOutcome::Printed;
    // The failure names the output file when printing to a file, otherwise the printer.
    if (showFailure) showFailure(printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName());
    return PrintOutcome::Failed;
}

void PrinterSetup(QPrinter& printer, QWidget* parent) {
    QPageSetupDialog dialog(&printer, parent);
    dialog.exec();
}

}  // namespace hd::report::ui
