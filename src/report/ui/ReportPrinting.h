#pragma once

#include "report/ReportDocument.h"

#include <QString>

#include <functional>

class QPrinter;
class QWidget;

namespace hd::report::ui {

enum class PrintOutcome { Cancelled, Printed, Failed };

// The system's print dialog for the prepared report, then printing of the chosen pages. A print
// that could not be done (a PDF file that cannot be written) is Failed, and shown to the user
// through `showFailure` with the text to show.
PrintOutcome PrintReport(ReportDocument& report, QPrinter& printer, QWidget* parent,
                         const std::function<void(const QString& target)>& showFailure = {});
// Prints the pages [from, to] of the report (to -1: the last) on `printer` without asking; false
// when the printer or its output file could not take them.
bool PaintToPrinter(ReportDocument& report, QPrinter& printer, int from = 1, int to = -1);
// The system's printer set-up dialog for `printer`, which keeps the choice for the next print.
void PrinterSetup(QPrinter& printer, QWidget* parent);

}  // namespace hd::report::ui
