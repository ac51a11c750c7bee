/*
 * Converts a "|"-separated list of description and pattern pairs into Qt's ";;"-joined filter
 * text, optionally handing back the text of one entry.
 */
#include "app/FileFilter.h"

#include <QStringList>

namespace hd::app {

QString QtFileFilter(const QString& filter, int selectedIndex, QString* selected) {
    const QStringList parts = filter.split('|');
    QStringList entries;
    // Pairs are taken two at a time; an odd trailing description without patterns is dropped.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(';', Qt::SkipEmptyParts);
        for (QString& p : patterns) {
            p = p.trimmed();
            if (p == "*.*") p = "*";
        }
        // The description may already show the patterns; Qt reads the last parentheses.
        QString description = parts[i];
        const int open = description.lastIndexOf('(');
        // "Language files (*.lng)" with "*.lng" becomes "Language files (*.lng)", not the patterns
        // twice. `open > 0` keeps a description that starts with "(".
        if (open > 0 && description.endsWith(')')) description = description.left(open).trimmed();
        entries << QString("%1 (%2)").arg(description, patterns.join(' '));
    }
    if (selected && selectedIndex >= 1 && selectedIndex <= entries.size()) *selected = entries[selectedIndex - 1];
    return entries.join(";;");
}

}  // namespace hd::app
