#pragma once

#include "base/ResultCode.h"
#include "base/TextSource.h"
#include "messages/SmsTable.h"

#include <QDateTime>
#include <QString>

#include <vector>

namespace hd::messages {

// ExportMessagesToHtml: the rows that pass the memory filter as one UTF-8 page from the five
// templates, with "mem_icon.bmp" and "sim_icon.bmp" written beside it. Every text that comes from
// a message or a contact is HTML-escaped. The page replaces `path` only once it is complete.
// 15 when the page cannot be written, 14 when a template is missing.
base::ResultCode ExportMessagesToHtml(const SMSData& sms, const QString& path, const base::TextSource& texts);

// One message of an export: its parts joined in order, marked where parts are missing.
struct ExportedMessage {
    int memory = 1;
    int index = 0;  // slot of the first part present
    QString status;
    QString number;
    QString name;
    QString date;   // the handset's time stamp
    QString text;
    int partsPresent = 1;
    int partTotal = 1;
    bool deliveryReport = false;
};

// The messages of the rows that pass the filter, a long message once (at its first part met).
std::vector<ExportedMessage> CollectMessages(const SMSData& sms);
// The text put where a part is missing.
QString MissingPartMark(int partNo);

// CSV (RFC 4180, UTF-8, CR LF): memory, index, status, number, name, date (ISO 8601 with zone),
// text. 15 when it cannot be written.
base::ResultCode ExportMessagesToCsv(const SMSData& sms, const QString& path);
// The XML Android SMS backup apps restore: <smses count="n"><sms .../></smses>. Delivery reports
// are no messages: they are left out and counted in `deliveryReportsLeftOut`. A message without a
// time stamp of its own (sent and draft ones) gets `readTime`, the time the list was read (now
// when invalid), never 1970.
base::ResultCode ExportMessagesToAndroidXml(const SMSData& sms, const QString& path, int* deliveryReportsLeftOut = nullptr,
                                            const QDateTime& readTime = {});

// The two memory icons as 16x16 BMP files.
QByteArray MemoryIconBmp(bool phoneMemory);

}  // namespace hd::messages
