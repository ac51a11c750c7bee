/*
 * Presents a ScheduleTable to Qt views as a flat five-column table model, reading each cell from
 * the table row on demand and keeping no copy of its own. The constructor registers the model as
 * an observer of the table and the destructor unregisters it. This way the table's reset, insert,
 * remove and change notifications reach attached views for as long as the model lives. Header
 * captions come from the text source by resource number.
 */
#include "organizer/ui/ScheduleTableModel.h"

#include "organizer/ui/OrganizerImages.h"

#include <QLocale>

namespace hd::organizer::ui {

ScheduleTableModel::ScheduleTableModel(ScheduleTable& table, const base::TextSource& texts, QObject* parent)
    : QAbstractTableModel(parent), m_table(table), m_texts(texts) {
    // This registration pairs with RemoveObserver in the destructor; the table is held by
    // reference, so it has to outlive the model.
    m_table.AddObserver(this);
}

ScheduleTableModel::~ScheduleTableModel() { m_table.RemoveObserver(this); }

// A flat table: only the invalid root index has rows, so views never treat a row as a tree node.
int ScheduleTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_table.Count(); }

int ScheduleTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumnCount; }

QVariant ScheduleTableModel::data(const QModelIndex& index, int role) const {
    // Indexes at or past the table's current Count() yield an empty variant instead of reading out
    // of range.
    if (!index.isValid() || index.row() >= m_table.Count()) return {};
    const ScheduleRow& row = m_table.At(index.row());
    switch (index.column()) {
        case kColIndex:
            if (role == Qt::DisplayRole) return row.index;
            if (role == Qt::DecorationRole) return ScheduleKindImage(row.type);
            break;
        case kColDate:
            if (role == Qt::DisplayRole) {
                // The weekday after the date, in the interface's language (Russian built in).
                if (row.schedDate == ZeroDate()) return row.schedDate.toString("dd.MM.yyyy");
                // Example: with a language loaded, a Monday row reads "dd.MM.yyyy, Mon"; without
                // one, the Russian short day name follows the comma.
                const QLocale locale(m_texts.LanguageLoaded() ? QLocale::English : QLocale::Russian);
                return row.schedDate.toString("dd.MM.yyyy") + ", " + locale.dayName(row.schedDate.dayOfWeek(), QLocale::ShortFormat);
            }
            break;
        case kColTime:
            if (role == Qt::DisplayRole) return RealTime(row);
            break;
        case kColAlarm:
            // The alarm column carries no text, only a check state that the view draws as a box.
            if (role == Qt::CheckStateRole) return row.alarm ? Qt::Checked : Qt::Unchecked;
            break;
        case kColBody:
            // The body is also the tooltip, so text cut off in the stretched last column can still
            // be read in full.
            if (role == Qt::DisplayRole || role == Qt::ToolTipRole) return row.body;
            break;
        default: break;
    }
    return {};
}

QVariant ScheduleTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Vertical headers and roles other than display get nothing.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
        case kColIndex: return QString::fromStdString(m_texts.Text(77));
        case kColDate: return QString::fromStdString(m_texts.Text(135));
        case kColTime: return QString::fromStdString(m_texts.Text(141));
        // The alarm column is left without a caption.
        case kColAlarm: return QString();
        // Only this caption passes a fallback text along with its resource number.
        case kColBody: return QString::fromStdString(m_texts.Text(34, "Текст"));
        default: return {};
    }
}

}  // namespace hd::organizer::ui
