/*
 * Folds one content line so that the first chunk holds at most 75 octets and each later chunk 74
 * plus its leading space. Each cut is moved back off UTF-8 continuation bytes.
 */
#include "exchange/FoldedLine.h"

namespace hd::exchange {

QByteArray Folded(const QByteArray& line) {
    QByteArray out;
    int start = 0;
    int limit = 75;
    while (line.size() - start > limit) {
        int cut = start + limit;
        while (cut > start && (static_cast<unsigned char>(line.at(cut)) & 0xC0) == 0x80) --cut;
        out += line.mid(start, cut - start);
        out += "\r\n ";
        start = cut;
        limit = 74;  // the leading space of a continuation counts
    }
    out += line.mid(start);
    out += "\r\n";
    return out;
}

}  // namespace hd::exchange
