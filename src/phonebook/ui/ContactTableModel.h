#pragma once

#include "base/TextSource.h"
#include "phonebook/PhonebookTables.h"

#include <QAbstractTableModel>

namespace hd::phonebook::ui {

// RxMemoryData1 as the grids see it: one model row per table row in the table's own order
// (filtering and sorting are the proxy's business), one column per grid column.
class ContactTableModel final : public QAbstractTableModel, private TableObserver {
    Q_OBJECT
public:
    enum Column {
        kColMemory,
        kColIndex,
        kColName,
        kColMobile,
        kColHome,
        kColWork,
        kColFax,
        kColOther,
        kColEMail,
        kColWWW,
        kColumnCount
    };
    ContactTableModel(ContactTable& table, const base::TextSource& texts, QObject* parent = nullptr);
    ~ContactTableModel() override;

    ContactTable& Table() const { return m_table; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    // The table's filter changed: proxies must re-evaluate their rows.
    void FilterSwitched();
    // The table's current row (a table row, -1 for none).
    void TableCurrentChanged(int row);

private:
    void BeginReset() override;
    void EndReset() override;
    void BeginInsert(int row) override;
    void EndInsert() override;
    void BeginRemove(int row) override;
    void EndRemove() override;
    void RowChanged(int row) override;
    void CurrentChanged(int row) override;
    void FilterChanged() override { emit FilterSwitched(); }

    ContactTable& m_table;
    const base::TextSource& m_texts;
};

}  // namespace hd::phonebook::ui
