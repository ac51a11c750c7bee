#pragma once

#include <QByteArray>
#include <vector>

namespace hd::exchange::dav {

// A vCard or iCalendar text as its content lines, so that an item read from a server can be
// written back with only the lines this program manages replaced: everything else (photos,
// addresses, notes, properties of other programs) goes back byte for byte.
struct ContentLine {
    QByteArray raw;       // as stored, folded, without the final line break
    QByteArray unfolded;  // the logical line
    QByteArray name;      // upper case, without a group prefix ("item1.TEL" -> "TEL")
    QByteArray value;     // after the first ':' outside quotes
};

std::vector<ContentLine> SplitContentLines(const QByteArray& text);
ContentLine MakeContentLine(const QByteArray& raw);
// The lines joined with CR LF, ending in CR LF.
QByteArray JoinContentLines(const std::vector<ContentLine>& lines);

}  // namespace hd::exchange::dav
