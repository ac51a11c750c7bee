#pragma once

#include "messages/SmsTable.h"

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>

namespace hd::messages::ui {

// SMSData for the grid: one row per message part.
class SmsTableModel final : public QAbstractTableModel, public phonebook::TableObserver {
public:
    enum Column { Memory, Index, Status, Num, Name, SmsDate, Body, PartId, PartNo, PartTotal, ColumnCount };

    explicit SmsTableModel(SMSData& sms, QObject* parent = nullptr);
    ~SmsTableModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void SetCaptions(const QStringList& captions);

    void BeginReset() override { beginResetModel(); }
    void EndReset() override { endResetModel(); }
    void BeginInsert(int row) override { beginInsertRows({}, row, row); }
    void EndInsert() override { endInsertRows(); }
    void BeginRemove(int row) override { beginRemoveRows({}, row, row); }
    void EndRemove() override { endRemoveRows(); }
    void RowChanged(int row) override { emit dataChanged(index(row, 0), index(row, ColumnCount - 1)); }

private:
    SMSData& m_sms;
    QStringList m_captions;
};

// The memory filter of SMSData, applied to the grid.
class SmsFilterModel final : public QSortFilterProxyModel, public phonebook::TableObserver {
public:
    SmsFilterModel(SMSData& sms, QObject* parent = nullptr);
    ~SmsFilterModel() override;
    void FilterChanged() override { invalidateFilter(); }

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override;

private:
    SMSData& m_sms;
};

}  // namespace hd::messages::ui
