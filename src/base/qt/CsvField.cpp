/*
 * Turns one text into a CSV field. A start that looks like a formula gets an apostrophe guard, and
 * a field that needs quotes is wrapped in them with its inner quotes doubled.
 */
#include "base/qt/CsvField.h"

namespace hd::base {

QString CsvField(const QString& text, QChar separator) {
    QString field = text;
    bool quote = false;
    if (!field.isEmpty()) {
        const QChar first = field.front();
        if (first == QLatin1Char('=') || first == QLatin1Char('+') || first == QLatin1Char('-') ||
            first == QLatin1Char('@')) {
            field.prepend(QLatin1Char('\''));
            quote = true;
        }
    }
    quote = quote || field.contains(separator) || field.contains(QLatin1Char('"')) ||
            field.contains(QLatin1Char('\n')) || field.contains(QLatin1Char('\r'));
    if (!quote) return field;
    // For example, a"b becomes "a""b", and =1 becomes "'=1" because the guard itself forces
    // quoting.
    field.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + field + QLatin1Char('"');
}

}  // namespace hd::base
