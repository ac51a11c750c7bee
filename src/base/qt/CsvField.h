#pragma once

#include <QChar>
#include <QString>

namespace hd::base {

// One field of a CSV line. A field that begins with '=', '+', '-' or '@' gets a leading
// apostrophe, so a spreadsheet keeps it as text instead of running it as a formula (a number
// like "+7916..." or a text like "=HYPERLINK(...)"); a field that holds the separator, a quote,
// a line break or such a guard is quoted, quotes doubled.
QString CsvField(const QString& text, QChar separator = QLatin1Char(','));

}  // namespace hd::base
