#pragma once

#include <QString>
#include <QStringList>

namespace hd::report {

// One named table a report reads: its field names and its rows as texts. Views offer their
// in-memory tables through this (usually a TableDataSet filled from the table); the report
// never changes them.
class ReportDataSet {
public:
    virtual ~ReportDataSet() = default;
    virtual QStringList Fields() const = 0;
    virtual int RowCount() const = 0;
    // The text of `field` (an index into Fields()) in `row`; empty for anything out of range.
    virtual QString Text(int row, int field) const = 0;

    int FieldIndex(const QString& name) const { return Fields().indexOf(name); }
};

}  // namespace hd::report
