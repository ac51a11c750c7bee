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
    // Statuses and dates in the interface's language: English with a language file, else Russian.
    void SetEnglish(bool english);

    // What the grid sorts by: numbers as numbers, dates as points in time.
    static constexpr int kSortRole = Qt::UserRole;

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
    bool m_english = false;
};

// The memory filter of SMSData, applied to the grid.
class SmsFilterModel final : public QSortFilterProxyModel, public phonebook::TableObserver {
public:
    SmsFilterModel(SMSData& sms, QObject* parent = nullptr);
    ~SmsFilterModel() override;
    void FilterChanged() override { invalidateFilter(); }
    // Rows whose name, number or text holds `text` (any case); empty: every row.
    void SetSearchText(const QString& text);

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override;

private:
    SMSData& m_sms;
    QString m_search;
};

}  // namespace hd::messages::ui
