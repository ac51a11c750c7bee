#pragma once

#include "report/ReportDataSet.h"

#include <vector>

namespace hd::report {

// A data set held as texts: fields given once, rows appended in order.
class TableDataSet final : public ReportDataSet {
public:
    explicit TableDataSet(QStringList fields) : m_fields(std::move(fields)) {}

    // A row with one text per field; missing texts are empty, extra ones are dropped.
    void AddRow(QStringList values);

    QStringList Fields() const override { return m_fields; }
    int RowCount() const override { return static_cast<int>(m_rows.size()); }
    QString Text(int row, int field) const override;

private:
    QStringList m_fields;
    std::vector<QStringList> m_rows;
};

}  // namespace hd::report
