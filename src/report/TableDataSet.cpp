/*
 * Holds a report data set as rows of texts in a fixed field order; AddRow pads or cuts each row to
 * the field count, so Text only has to reject out-of-range indexes, which read as empty.
 */
#include "report/TableDataSet.h"

namespace hd::report {

void TableDataSet::AddRow(QStringList values) {
    while (values.size() < m_fields.size()) values << QString();
    while (values.size() > m_fields.size()) values.removeLast();
    m_rows.push_back(std::move(values));
}

QString TableDataSet::Text(int row, int field) const {
    if (row < 0 || row >= RowCount() || field < 0 || field >= m_fields.size()) return {};
    return m_rows[static_cast<std::size_t>(row)][field];
}

}  // namespace hd::report
