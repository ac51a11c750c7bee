/*
 * Adapts a ContactTable to Qt's item model without copying it. The model registers as the table's
 * observer for its whole lifetime. Each table notification becomes the matching Qt call: a
 * begin/end reset, a single-row insert or remove, or dataChanged over a whole row. data reads each
 * Contact straight from the table by row. Header texts come from the text source, except the WWW
 * column, which has a fixed header.
 */
#include "phonebook/ui/ContactTableModel.h"

#include "phonebook/ui/PhonebookImages.h"
#include "phonebook/ui/UiText.h"

namespace hd::phonebook::ui {

ContactTableModel::ContactTableModel(ContactTable& table, const base::TextSource& texts, QObject* parent)
    : QAbstractTableModel(parent), m_table(table), m_texts(texts) {
    // Registration here and removal in the destructor mean the table stops calling into the model
    // once it is freed; the table must outlive the model.
    m_table.AddObserver(this);
}

ContactTableModel::~ContactTableModel() { m_table.RemoveObserver(this); }

// A flat table has no children, so a valid parent gets 0 rows and rows exist only at the top
// level.
int ContactTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_table.Count(); }

int ContactTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumnCount; }

QVariant ContactTableModel::data(const QModelIndex& index, int role) const {
    // A row at or past Count gives an empty value instead of calling At out of range.
    if (!index.isValid() || index.row() >= m_table.Count()) return {};
    const Contact& c = m_table.At(index.row());
    // The memory column shows only an image, chosen by whether mediaType equals 1; it has no text.
    if (role == Qt::DecorationRole && index.column() == kColMemory) return SmallImage(c.mediaType == 1 ? 0 : 1);
    if (role != Qt::DisplayRole) return {};
    switch (index.column()) {
        case kColIndex: return c.index;
        case kColName: return c.name;
        case kColMobile: return c.mobile;
        case kColHome: return c.home;
        case kColWork: return c.work;
        case kColFax: return c.fax;
        case kColOther: return c.other;
        case kColEMail: return c.email;
        case kColWWW: return c.www;
        default: return {};
    }
}

QVariant ContactTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
        case kColIndex: return Res(m_texts, 77);
        case kColName: return Res(m_texts, 78);
        case kColMobile: return Res(m_texts, 79);
        case kColHome: return Res(m_texts, 80);
        case kColWork: return Res(m_texts, 81);
        case kColFax: return Res(m_texts, 72);
        case kColOther: return Res(m_texts, 272);
        case kColEMail: return Res(m_texts, 82);
        case kColWWW: return QStringLiteral("WWW");
        default: return QString();
    }
}

void ContactTableModel::BeginReset() { beginResetModel(); }
void ContactTableModel::EndReset() { endResetModel(); }
// Insert and remove notifications cover exactly one row, so the table must report each row on its
// own.
void ContactTableModel::BeginInsert(int row) { beginInsertRows({}, row, row); }
void ContactTableModel::EndInsert() { endInsertRows(); }
void ContactTableModel::BeginRemove(int row) { beginRemoveRows({}, row, row); }
void ContactTableModel::EndRemove() { endRemoveRows(); }
// One change repaints the whole row, columns 0 through kColumnCount - 1.
void ContactTableModel::RowChanged(int row) { emit dataChanged(index(row, 0), index(row, kColumnCount - 1)); }
// The table's current row is passed on as a signal; the model keeps no selection of its own.
void ContactTableModel::CurrentChanged(int row) { emit TableCurrentChanged(row); }

}  // namespace hd::phonebook::ui
