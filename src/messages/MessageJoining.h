#pragma once

#include "messages/SmsTable.h"

#include <QString>

#include <vector>

namespace hd::messages {

// A stored message as the composer opens it: the text of every part present in part order, the
// rows used, the part numbers missing, and the composer's counter.
struct JoinedMessage {
    QString text;
    std::vector<int> rows;       // rows of the parts present, in part order
    std::vector<int> missing;    // part numbers not in SMSData
    std::vector<int> emsRows;    // parts with a header, for the EMS view, in part order
    int counter = 0;
    int parts = 1;               // PartTotal, at least 1
};

// OpenMessage's joining: a single part gives its own text ("Body", or " [EMS] " when it carries
// no text of its own); a long message joins its parts found by memory, number and reference.
JoinedMessage JoinMessage(const SMSData& sms, int row);

// The text a reader reads from one part.
QString PartText(const SmsRow& row);

}  // namespace hd::messages
