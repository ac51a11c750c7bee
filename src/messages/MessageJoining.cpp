/*
 * Joins the stored parts of a message into the text the composer opens, finding each part's row
 * with SMSData::MessageParts and reading it with PartText. Along the way it collects the rows
 * used, missing part numbers, parts with a header, and the counter.
 */
#include "messages/MessageJoining.h"


namespace hd::messages {
namespace {

const QString kNoTextPart = QStringLiteral(" [EMS] ");

}  // namespace

QString PartText(const SmsRow& row) {
    if (!row.visible) return kNoTextPart;
    return row.body;
}

JoinedMessage JoinMessage(const SMSData& sms, int row) {
    JoinedMessage joined;
    // A row outside the table gives an empty JoinedMessage: no rows, counter 0, parts 1.
    if (row < 0 || row >= sms.Count()) return joined;
    const SmsRow& first = sms.At(row);
    const std::vector<int> partRows = sms.MessageParts(row);
    if (partRows.size() <= 1) {
        joined.rows.push_back(row);
        joined.text = PartText(first);
        if (first.isEms) {
            joined.emsRows.push_back(row);
            // A lone EMS part counts its raw data size capped at 200. A text part counts its
            // characters, doubled when flags is nonzero, e.g. "Hi" with nonzero flags gives 4.
            joined.counter = static_cast<int>(std::min<qsizetype>(first.rawData.size(), 200));
        } else {
            joined.counter = static_cast<int>(joined.text.size()) * (first.flags != 0 ? 2 : 1);
        }
        return joined;
    }
    joined.parts = first.partTotal;
    for (int part = 1; part <= first.partTotal; ++part) {
        const int at = partRows[static_cast<std::size_t>(part - 1)];
        if (at < 0) {
            joined.missing.push_back(part);
            continue;
        }
        const SmsRow& r = sms.At(at);
        joined.rows.push_back(at);
        joined.text += PartText(r);
        if (r.isEms) {
            joined.emsRows.push_back(at);
            // EMS parts add their raw size, while a text part resets the counter from the whole
            // text joined so far.
            joined.counter += static_cast<int>(r.rawData.size());
        } else {
            joined.counter = static_cast<int>(joined.text.size()) * (r.flags != 0 ? 2 : 1);
        }
    }
    return joined;
}

}  // namespace hd::messages
