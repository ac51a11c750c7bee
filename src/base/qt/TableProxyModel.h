#pragma once

#include <QSortFilterProxyModel>

#include <functional>

namespace hd::base {

// Shows a table model through the table's own filter and an ordering given by the view. The
// predicates take source (table) rows.
class TableProxyModel final : public QSortFilterProxyModel {
    Q_OBJECT
public:
    using Accept = std::function<bool(int row)>;
    using Less = std::function<bool(int left, int right)>;

    explicit TableProxyModel(QObject* parent = nullptr);

    void SetAccept(Accept accept);
    // Without an ordering the rows keep the table's order.
    void SetLess(Less less);
    // Re-evaluates which rows are visible (the table's filter changed).
    void Refilter();
    // Orders again after the ordering changed.
    void Resort();

    // Table row of a proxy row, and the proxy row of a table row (-1 when hidden).
    int TableRow(int proxyRow) const;
    int ProxyRow(int tableRow) const;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    Accept m_accept;
    Less m_less;
};

}  // namespace hd::base
