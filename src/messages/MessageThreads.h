#pragma once

#include "messages/SmsTable.h"

#include <QDateTime>
#include <QString>

#include <vector>

namespace hd::messages {

// The status as a reader says it: "received", "read", "unread", "sent", "draft" (Russian
// without a language file, English with one).
QString ReadableStatus(const QString& status, bool english);

// One message of a conversation: all its parts joined.
struct ThreadMessage {
    int memory = 1;
    int index = 0;          // slot of its first part present
    QString status;         // as the handset reports it
    QString stamp;          // the handset's time stamp, empty for sent and draft messages
    QDateTime date;         // parsed from `stamp`, invalid without one
    QString text;
    bool incoming = false;
    int parts = 1;
    std::vector<int> missing;  // part numbers not on the phone
};

// The messages exchanged with one number, oldest first (those without a date after the dated
// ones, in the phone's order).
struct Conversation {
    QString number;
    QString name;           // the phonebook's, empty when none
    std::vector<ThreadMessage> messages;
};

// Every message of the rows that pass the memory filter, grouped by number (blanks, dashes and
// parentheses do not make another number); conversations by their latest message, newest first.
std::vector<Conversation> Conversations(const SMSData& sms);

}  // namespace hd::messages
