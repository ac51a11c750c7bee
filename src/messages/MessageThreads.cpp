/*
 * Turns the rows of SMSData into per-number conversations for a threaded view, and gives handset
 * statuses a reader's wording. Conversations walks SMSData::Messages, joins each visible message's
 * parts through JoinMessage, and files the message under a key made from the number's dialable
 * characters. A map from key to output position keeps each conversation where its first message
 * appeared until the sorts. Both sorts are stable, so undated messages and equal dates keep the
 * phone's order.
 */
#include "messages/MessageThreads.h"

#include "messages/MessageJoining.h"
#include "messages/SmsDate.h"

#include <QMap>

#include <algorithm>

namespace hd::messages {
namespace {

// The number as a key: what is dialled, without the blanks and marks people type.
QString NumberKey(const QString& number) {
    // Keeps only digits and + * #, so "+7 (912) 345-67-89" becomes "+79123456789" and matches
    // "+79123456789" typed plainly.
    QString key;
    for (const QChar c : number)
        if (c.isDigit() || c == QLatin1Char('+') || c == QLatin1Char('*') || c == QLatin1Char('#')) key += c;
    // A sender with no dialable character, such as a word, keys on its whole text, so such senders
    // do not all fall under one empty key.
    return key.isEmpty() ? number : key;
}

}  // namespace

QString ReadableStatus(const QString& status, bool english) {
    struct Name {
        const char* status;
        const char* russian;
        const char* english;
    };
    static const Name kNames[] = {{"REC UNREAD", "Не прочитано", "Unread"},
                                  {"REC READ", "Прочитано", "Read"},
                                  {"STO UNSENT", "Черновик", "Draft"},
                                  {"STO SENT", "Отправлено", "Sent"}};
    for (const auto& n : kNames)
        if (status == QLatin1String(n.status)) return QString::fromUtf8(english ? n.english : n.russian);
    // Exact statuses are matched first; any other "REC " status falls back to the generic received
    // wording, and anything else is returned as given.
    if (status.startsWith(QLatin1String("REC "))) return QString::fromUtf8(english ? "Received" : "Получено");
    return status;
}

std::vector<Conversation> Conversations(const SMSData& sms) {
    std::vector<Conversation> out;
    QMap<QString, std::size_t> byNumber;
    for (const auto& rows : sms.Messages()) {
        // Only the message's first row is tested against the memory filter.
        if (!sms.IsVisible(rows.front())) continue;
        const SmsRow& first = sms.At(rows.front());
        const JoinedMessage joined = JoinMessage(sms, rows.front());
        ThreadMessage m;
        m.memory = first.mediaType;
        m.index = first.index;
        m.status = first.status;
        m.stamp = first.smsDate;
        m.date = ParseSmsDate(first.smsDate);
        m.text = joined.text;
        m.incoming = first.status.startsWith(QLatin1String("REC "));
        m.parts = joined.parts;
        m.missing = joined.missing;
        // The first message seen for a key fixes how the conversation's number is spelled; later
        // spellings of the same key join it.
        const QString key = NumberKey(first.num);
        auto at = byNumber.find(key);
        if (at == byNumber.end()) {
            at = byNumber.insert(key, out.size());
            out.push_back(Conversation{first.num, {}, {}});
        }
        Conversation& c = out[at.value()];
        // The name is the first non-empty one among the conversation's messages.
        if (c.name.isEmpty()) c.name = first.name;
        c.messages.push_back(std::move(m));
    }
    for (auto& c : out) {
        std::stable_sort(c.messages.begin(), c.messages.end(), [](const ThreadMessage& a, const ThreadMessage& b) {
            // Dated messages come before undated ones; two undated messages compare false both
            // ways, so the stable sort leaves them in phone order.
            if (a.date.isValid() != b.date.isValid()) return a.date.isValid();
            return a.date.isValid() && a.date < b.date;
        });
    }
    // Gives an invalid QDateTime when no message of the conversation has a date.
    auto latest = [](const Conversation& c) {
        QDateTime last;
        for (const auto& m : c.messages)
            if (m.date.isValid() && (!last.isValid() || m.date > last)) last = m.date;
        return last;
    };
    // Newest latest message first; conversations with no dated message go last, in order of first
    // appearance.
    std::stable_sort(out.begin(), out.end(), [&](const Conversation& a, const Conversation& b) {
        const QDateTime la = latest(a);
        const QDateTime lb = latest(b);
        if (la.isValid() != lb.isValid()) return la.isValid();
        return la.isValid() && la > lb;
    });
    return out;
}

}  // namespace hd::messages
