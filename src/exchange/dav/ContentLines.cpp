/*
 * Splits vCard text into logical content lines. Each line keeps its raw bytes, folds included,
 * beside an unfolded copy, its upper-cased name without group, and its value. JoinContentLines
 * writes back only raw, so an unchanged line round-trips byte for byte, except that line ends
 * always come out as CR LF.
 */
#include "exchange/dav/ContentLines.h"

#include <QList>

namespace hd::exchange::dav {

ContentLine MakeContentLine(const QByteArray& raw) {
    ContentLine line;
    line.raw = raw;
    const QList<QByteArray> parts = raw.split('\n');
    for (qsizetype i = 0; i < parts.size(); ++i) {
        QByteArray part = parts.at(i);
        if (part.endsWith('\r')) part.chop(1);
        // One leading space or tab of each continuation is the fold marker and is removed.
        if (i > 0 && (part.startsWith(' ') || part.startsWith('\t'))) part.remove(0, 1);
        line.unfolded += part;
    }
    bool quoted = false;
    qsizetype colon = -1;
    qsizetype nameEnd = -1;
    for (qsizetype i = 0; i < line.unfolded.size(); ++i) {
        const char c = line.unfolded.at(i);
        // A ';' or ':' inside double quotes, as in a quoted parameter value, ends neither the name
        // nor the parameters.
        if (c == '"') quoted = !quoted;
        if (!quoted && nameEnd < 0 && (c == ';' || c == ':')) nameEnd = i;
        if (!quoted && c == ':') {
            colon = i;
            break;
        }
    }
    QByteArray name = line.unfolded.left(nameEnd < 0 ? line.unfolded.size() : nameEnd).trimmed().toUpper();
    // "item1.tel;type=cell:+1" gives name "TEL" and value "+1"; without a colon the value stays
    // empty.
    if (const qsizetype dot = name.lastIndexOf('.'); dot >= 0) name = name.mid(dot + 1);
    line.name = name;
    if (colon >= 0) line.value = line.unfolded.mid(colon + 1);
    return line;
}

std::vector<ContentLine> SplitContentLines(const QByteArray& text) {
    std::vector<ContentLine> lines;
    QByteArray current;
    for (const QByteArray& physical : text.split('\n')) {
        QByteArray part = physical;
        if (part.endsWith('\r')) part.chop(1);
        const bool continuation = !part.isEmpty() && (part.at(0) == ' ' || part.at(0) == '\t');
        // A continuation with nothing before it starts a line of its own, and blank lines are not
        // kept.
        if (continuation && !current.isEmpty()) {
            current += "\r\n" + part;
            continue;
        }
        if (!current.isEmpty()) lines.push_back(MakeContentLine(current));
        current = part;
    }
    if (!current.isEmpty()) lines.push_back(MakeContentLine(current));
    return lines;
}

QByteArray JoinContentLines(const std::vector<ContentLine>& lines) {
    QByteArray out;
    for (const ContentLine& line : lines) out += line.raw + "\r\n";
    return out;
}

}  // namespace hd::exchange::dav
