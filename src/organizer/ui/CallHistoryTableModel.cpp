/*
 * Presents the call history table to a Qt grid in the table's own row order, reading each cell
 * straight from the table by position. The type column gives both a list name and a picture, the
 * date column is rendered against a reference day, and the headers come from text resources. The
 * constructor registers the model as the table's observer, so the table's resets, inserts,
 * removals and row changes reach the views through the model's begin/end notifications.
 */
#include "organizer/ui/CallHistoryTableModel.h"

#include "organizer/CallHistory.h"
#include "organizer/ui/OrganizerImages.h"

namespace hd::organizer::ui {

CallHistoryTableModel::CallHistoryTableModel(CallHistoryTable& table, const base::TextSource& texts, QObject* parent)
    : QAbstractTableModel(parent), m_table(table), m_texts(texts) {
    // Paired with RemoveObserver in the destructor, so the table stops notifying this model once
    // it is gone.
    m_table.AddObserver(this);
}

CallHistoryTableModel::~CallHistoryTableModel() { m_table.RemoveObserver(this); }

int CallHistoryTableModel::rowCount(const QModelIndex& parent) const {
    // A flat table: any valid parent has no children, as Qt expects of table models.
    return parent.isValid() ? 0 : m_table.Count();
}

int CallHistoryTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumnCount; }

QVariant CallHistoryTableModel::data(const QModelIndex& index, int role) const {
    // Rows at or past the table's count get an empty value instead of reaching At.
    if (!index.isValid() || index.row() >= m_table.Count()) return {};
    const CallRow& row = m_table.At(index.row());
    // The type column alone serves two roles: the list's name as text and its picture as
    // decoration.
    if (index.column() == kColType) {
        if (role == Qt::DisplayRole) return CallListName(row.realCallType, m_texts);
        if (role == Qt::DecorationRole) return CallListImage(row.realCallType);
        return {};
    }
    // Every other column gives text only.
    if (role != Qt::DisplayRole) return {};
    switch (index.column()) {
        case kColIndex: return row.index;
        case kColService: return row.callService;
        case kColDate:
            // Dates without a year are placed relative to the injected day, or the system date
            // when SetToday was never called.
            return CallDateShown(row.callDate, m_today ? m_today() : QDate::currentDate());
        case kColNum: return row.num;
        case kColName: return row.name;
        default: return {};
    }
}

QVariant CallHistoryTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    // One resource per column, in Column enum order: section 0 (kColIndex) uses 77, section 1
    // (kColType) uses 133, and so on.
    static const int kResources[kColumnCount] = {77, 133, 134, 135, 91, 78};
    // The bounds check comes before the array is indexed.
    if (section < 0 || section >= kColumnCount) return {};
    return QString::fromStdString(m_texts.Text(kResources[section]));
}

}  // namespace hd::organizer::ui
