#pragma once

#include "messages/SmsTable.h"
#include "report/ReportData.h"

namespace hd::report {

// The message window's data set "frSMSData": the rows the memory filter lets through, every
// column as display text (MediaType 1 phone memory, 0 SIM; Visible, IsEMS 1/0).
bool MessagesReportReady(const messages::SMSData& table);
void AddMessagesDataSet(ReportData& data, const messages::SMSData& table);

}  // namespace hd::report
