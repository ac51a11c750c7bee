#pragma once

#include "report/ReportDocument.h"

class QPrinter;
class QWidget;

namespace hd::report::ui {

// The system's print dialog for the prepared report, then printing of the chosen pages.
// False when cancelled.
bool PrintReport(ReportDocument& report, QPrinter& printer, QWidget* parent);
// The system's printer set-up dialog for `printer`, which keeps the choice for the next print.
void PrinterSetup(QPrinter& printer, QWidget* parent);

}  // namespace hd::report::ui
