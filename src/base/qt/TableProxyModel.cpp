/*
 * Puts the table's own filter and the view's ordering over a source model as two replaceable
 * callbacks that take source row numbers. Setting either callback re-runs the filter or the sort.
 * The row helpers translate between proxy and table rows and give -1 for rows that are out of
 * range or hidden.
 */
#include "base/qt/TableProxyModel.h"

namespace hd::base {

TableProxyModel::TableProxyModel(QObject* parent) : QSortFilterProxyModel(parent) {
    // Dynamic filtering re-filters and re-sorts rows by itself as the source data changes.
    setDynamicSortFilter(true);
}

void TableProxyModel::SetAccept(Accept accept) {
    m_accept = std::move(accept);
    invalidateFilter();
}

void TableProxyModel::SetLess(Less less) {
    m_less = std::move(less);
    Resort();
}

void TableProxyModel::Refilter() { invalidateFilter(); }

void TableProxyModel::Resort() {
    // Column 0 with ascending order: the direction lives in the ordering itself. Without an
    // ordering, -1 gives back the source order.
    if (m_less) {
        // Drops the current mapping so that the new ordering is applied from scratch.
        invalidate();
        sort(0, Qt::AscendingOrder);
    } else {
        sort(-1);
    }
}

int TableProxyModel::TableRow(int proxyRow) const {
    if (proxyRow < 0 || proxyRow >= rowCount()) return -1;
    return mapToSource(index(proxyRow, 0)).row();
}

int TableProxyModel::ProxyRow(int tableRow) const {
    if (!sourceModel() || tableRow < 0 || tableRow >= sourceModel()->rowCount()) return -1;
    return mapFromSource(sourceModel()->index(tableRow, 0)).row();
}

bool TableProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex& /*sourceParent*/) const {
    return !m_accept || m_accept(sourceRow);
}

bool TableProxyModel::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    // With no ordering, rows compare by their source row, which keeps the table's order.
    if (!m_less) return left.row() < right.row();
    return m_less(left.row(), right.row());
}

}  // namespace hd::base
