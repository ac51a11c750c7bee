/*
 * Declares the item model behind the number grid. It has three columns, the QAbstractTableModel
 * overrides that views call, and the private TableObserver overrides through which the table
 * reports changes. FilterSwitched is emitted when the table's filter changes so that a proxy can
 * filter again.
 */
#pragma once

#include "base/TextSource.h"
#include "phonebook/PhonebookTables.h"

#include <QAbstractTableModel>

namespace hd::phonebook::ui {

// mdNumbers as the editor's grid sees it: kind icon, "Номер", "#" (the cell).
class NumberTableModel final : public QAbstractTableModel, private TableObserver {
    Q_OBJECT
public:
    // kColumnCount must stay last, because it is the column count given to views and the last
    // column dataChanged covers.
    enum Column { kColKind, kColNumber, kColIndex, kColumnCount };

    NumberTableModel(NumberTable& table, const base::TextSource& texts, QObject* parent = nullptr);
    ~NumberTableModel() override;

    NumberTable& Table() const { return m_table; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    void FilterSwitched();

private:
    void BeginReset() override;
    void EndReset() override;
    void BeginInsert(int row) override;
    void EndInsert() override;
    void BeginRemove(int row) override;
    void EndRemove() override;
    void RowChanged(int row) override;
    void FilterChanged() override { emit FilterSwitched(); }

    // These are references that the model does not own: the table and the texts must outlive it.
    NumberTable& m_table;
    const base::TextSource& m_texts;
};

}  // namespace hd::phonebook::ui
