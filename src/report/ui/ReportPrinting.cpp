#include "report/ui/ReportPrinting.h"

#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

namespace hd::report::ui {
bool PrintReport(ReportDocument& report, QPrinter& printer, QWidget* parent) {
    printer.setFullPage(true);
    printer.setDocName(report.Title());
    printer.setFromTo(1, report.PageCount());
    QPrintDialog dialog(&printer, parent);
    dialog.setMinMax(1, report.PageCount());
    if (dialog.exec() != QDialog::Accepted) return false;
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    const bool range = printer.printRange() == QPrinter::PageRange;
    report.Paint(painter, printer, range ? printer.fromPage() : 1, range ? printer.toPage() : -1);
    return painter.end();
}

void PrinterSetup(QPrinter& printer, QWidget* parent) {
    QPageSetupDialog dialog(&printer, parent);
    dialog.exec();
}

}  // namespace hd::report::ui
