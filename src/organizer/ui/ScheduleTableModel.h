/*
 * Declares the Qt model over a ScheduleTable. It implements RowListObserver privately, so only the
 * table reaches the notification hooks, and each hook becomes the matching begin/end model call or
 * dataChanged signal.
 */
#pragma once

#include "base/TextSource.h"
#include "organizer/ScheduleTable.h"

#include <QAbstractTableModel>

namespace hd::organizer::ui {

// mdSchedule as the grid sees it: one model row per table row, one column per grid column.
class ScheduleTableModel final : public QAbstractTableModel, private RowListObserver {
    Q_OBJECT
public:
    // kColumnCount comes last, so it equals the number of real columns (five); RowChanged uses it
    // to span the whole row.
    enum Column { kColIndex, kColDate, kColTime, kColAlarm, kColBody, kColumnCount };

    ScheduleTableModel(ScheduleTable& table, const base::TextSource& texts, QObject* parent = nullptr);
    ~ScheduleTableModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void BeginReset() override { beginResetModel(); }
    void EndReset() override { endResetModel(); }
    // Each insert or remove covers one row; the table has to call Begin before and End after
    // changing its rows, so views stay in step.
    void BeginInsert(int row) override { beginInsertRows({}, row, row); }
    void EndInsert() override { endInsertRows(); }
    void BeginRemove(int row) override { beginRemoveRows({}, row, row); }
    void EndRemove() override { endRemoveRows(); }
    // A changed row repaints every column, from kColIndex through kColBody.
    void RowChanged(int row) override { emit dataChanged(index(row, 0), index(row, kColumnCount - 1)); }

    ScheduleTable& m_table;
    const base::TextSource& m_texts;
};

}  // namespace hd::organizer::ui
