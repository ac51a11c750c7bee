#pragma once

#include "phonebook/PhonebookStore.h"
#include "report/ReportData.h"

namespace hd::report {

// The phonebook's data sets: "frPhonebook" (the contacts the view shows, fields as the contact
// table names them) and "frNumbers" (every number, linked to its contact by "ID").
void AddPhonebookDataSets(ReportData& data, const phonebook::PhonebookStore& store);
// Whether there is anything to report: both tables open and at least one contact visible.
bool PhonebookReportReady(const phonebook::PhonebookStore& store);

}  // namespace hd::report
