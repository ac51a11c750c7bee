#pragma once

#include <QAbstractTableModel>
#include <QDate>
#include <functional>

#include "base/TextSource.h"
#include "organizer/CallHistoryTable.h"

namespace hd::organizer::ui {

// mdCallHistory as the grid sees it, in the table's own order; the list filter is the proxy's.
class CallHistoryTableModel final : public QAbstractTableModel, private RowListObserver {
    Q_OBJECT
public:
    enum Column { kColIndex, kColType, kColService, kColDate, kColNum, kColName, kColumnCount };

    CallHistoryTableModel(CallHistoryTable& table, const base::TextSource& texts, QObject* parent = nullptr);
    ~CallHistoryTableModel() override;

    // The day the dates without a year are placed by (CallDateShown); today's date when unset.
    void SetToday(std::function<QDate()> today) { m_today = std::move(today); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    // The table's filter changed: proxies must re-evaluate their rows.
    void FilterSwitched();

private:
    void BeginReset() override { beginResetModel(); }
    void EndReset() override { endResetModel(); }
    void BeginInsert(int row) override { beginInsertRows({}, row, row); }
    void EndInsert() override { endInsertRows(); }
    void BeginRemove(int row) override { beginRemoveRows({}, row, row); }
    void EndRemove() override { endRemoveRows(); }
    void RowChanged(int row) override { emit dataChanged(index(row, 0), index(row, kColumnCount - 1)); }
    void FilterChanged() override { emit FilterSwitched(); }

    CallHistoryTable& m_table;
    const base::TextSource& m_texts;
    std::function<QDate()> m_today;
};

}  // namespace hd::organizer::ui
