/*
 * Adapts a NumberTable to Qt's item model in the same way as the contact model. It observes the
 * table from construction to destruction and turns each table notification into one Qt
 * notification. Rows are read straight from the table. The kind column carries only an icon and a
 * tooltip.
 */
#include "phonebook/ui/NumberTableModel.h"

#include "phonebook/PhonebookStore.h"

#include "phonebook/ui/PhonebookImages.h"
#include "phonebook/ui/UiText.h"

namespace hd::phonebook::ui {

NumberTableModel::NumberTableModel(NumberTable& table, const base::TextSource& texts, QObject* parent)
    : QAbstractTableModel(parent), m_table(table), m_texts(texts) {
    m_table.AddObserver(this);
}

NumberTableModel::~NumberTableModel() { m_table.RemoveObserver(this); }

int NumberTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_table.Count(); }

int NumberTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumnCount; }

QVariant NumberTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_table.Count()) return {};
    const NumberRow& n = m_table.At(index.row());
    // The kind column has no display text: its icon comes from KindImage and its tooltip from
    // KindName, and every other role gives nothing.
    if (index.column() == kColKind) {
        if (role == Qt::DecorationRole) return KindImage(n.type);
        if (role == Qt::ToolTipRole) return KindName(n.type, m_texts);
        return {};
    }
    if (role != Qt::DisplayRole) return {};
    // With the kind column handled above, any column other than the number column shows the row's
    // index.
    return index.column() == kColNumber ? QVariant(n.num) : QVariant(n.index);
}

QVariant NumberTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    // Only the number and index columns have headers; the kind column's header stays empty.
    if (section == kColNumber) return Res(m_texts, 91);
    if (section == kColIndex) return QStringLiteral("#");
    return QString();
}

void NumberTableModel::BeginReset() { beginResetModel(); }
void NumberTableModel::EndReset() { endResetModel(); }
void NumberTableModel::BeginInsert(int row) { beginInsertRows({}, row, row); }
void NumberTableModel::EndInsert() { endInsertRows(); }
void NumberTableModel::BeginRemove(int row) { beginRemoveRows({}, row, row); }
void NumberTableModel::EndRemove() { endRemoveRows(); }
// There is no CurrentChanged override here, so the table's current row raises no signal from this
// model.
void NumberTableModel::RowChanged(int row) { emit dataChanged(index(row, 0), index(row, kColumnCount - 1)); }

}  // namespace hd::phonebook::ui
