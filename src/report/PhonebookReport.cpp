/*
 * Builds the two linked data sets a phonebook report reads: "frPhonebook" with the contacts the
 * view shows and "frNumbers" with every stored number. Both sets are registered and then tied by
 * LinkDetail, so a detail band prints, under each contact, the numbers whose "ID" equals that
 * contact's "ID".
 */
#include "report/PhonebookReport.h"

#include "report/TableDataSet.h"

namespace hd::report {
namespace {

// Shorthand for decimal text, used for every integer field below.
QString Number(int value) { return QString::number(value); }

}  // namespace

bool PhonebookReportReady(const phonebook::PhonebookStore& store) {
    // Both tables must be open because both sets are built; the contacts alone decide whether
    // there is anything to show.
    return store.contacts.IsOpen() && store.numbers.IsOpen() && !store.contacts.VisibleRows().empty();
}

void AddPhonebookDataSets(ReportData& data, const phonebook::PhonebookStore& store) {
    auto contacts = std::make_shared<TableDataSet>(QStringList{"Index", "Name", "Mobile", "Home", "Work", "Fax", "Other",
                                                               "NumFormat", "EMail", "MediaType", "ID", "Local", "WWW"});
    // The contacts the view shows now (its memory filter applies), in table order.
    for (int row : store.contacts.VisibleRows()) {
        const phonebook::Contact& c = store.contacts.At(row);
        // numFormat and local print as empty text when 0 instead of "0"; the other numeric fields,
        // mediaType and id included, always print their value.
        contacts->AddRow({Number(c.index), c.name, c.mobile, c.home, c.work, c.fax, c.other,
                          c.numFormat ? Number(c.numFormat) : QString(), c.email, Number(c.mediaType), Number(c.id),
                          c.local ? Number(c.local) : QString(), c.www});
    }
    auto numbers =
        std::make_shared<TableDataSet>(QStringList{"ID", "Num", "Type", "Index", "MediaType", "NumFormat"});
    // Numbers are not filtered: those of hidden contacts are added too, but have no listed contact
    // row to appear under.
    for (const phonebook::NumberRow& n : store.numbers.Rows()) {
        numbers->AddRow({Number(n.id), n.num, Number(n.type), Number(n.index), Number(n.mediaType), Number(n.numFormat)});
    }
    data.AddDataSet("frPhonebook", contacts);
    data.AddDataSet("frNumbers", numbers);
    // The arguments are detail, master, master field, detail field; both keys are named "ID" here.
    data.LinkDetail("frNumbers", "frPhonebook", "ID", "ID");
}

}  // namespace hd::report
