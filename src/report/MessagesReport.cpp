/*
 * Turns the message table into the report's "frSMSData" data set: the rows its view currently lets
 * through, each column converted to text in a fixed field order. MessagesReportReady tells whether
 * such a set would have any row, so a caller can check it before building the report.
 */
#include "report/MessagesReport.h"

#include "report/TableDataSet.h"

#include <memory>

namespace hd::report {

// False for a closed table and also for an open one whose filter hides every row; either way the
// report would list nothing.
bool MessagesReportReady(const messages::SMSData& table) { return table.IsOpen() && !table.VisibleRows().empty(); }

void AddMessagesDataSet(ReportData& data, const messages::SMSData& table) {
    // The order of these names must match the order of the values in each AddRow below, since a
    // field is found by its position.
    auto set = std::make_shared<TableDataSet>(QStringList{"Index", "Status", "Num", "MediaType", "SMSDate", "SMSFlags",
                                                          "MessageType", "Flags", "SMSCNum", "Body", "Visible",
                                                          "PartID", "PartNo", "PartTotal", "IsEMS", "Name"});
    // VisibleRows holds indexes into the table, which At turns into rows; a row hidden by the
    // filter is never read.
    for (const int r : table.VisibleRows()) {
        const messages::SmsRow& row = table.At(r);
        // Numbers become decimal text and the two flags "1" or "0"; texts such as status, body and
        // name pass as they are.
        set->AddRow({QString::number(row.index), row.status, row.num, QString::number(row.mediaType), row.smsDate,
                     QString::number(row.smsFlags), QString::number(row.messageType), QString::number(row.flags),
                     row.smscNum, row.body, row.visible ? "1" : "0", QString::number(row.partId),
                     QString::number(row.partNo), QString::number(row.partTotal), row.isEms ? "1" : "0", row.name});
    }
    data.AddDataSet("frSMSData", set);
}

}  // namespace hd::report
