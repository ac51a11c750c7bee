/*
 * Presents SMSData rows to Qt views. SmsTableModel turns each stored row into cells for ten
 * columns, and SmsFilterModel sits between it and the grid, dropping rows that SMSData marks
 * invisible or that fail the search text. Both register as observers of the same SMSData in their
 * constructors and unregister in their destructors, so the SMSData must outlive both. Through that
 * registration the store's reset, insert, remove and change calls arrive as Qt model
 * notifications. The sort role gives the proxy comparable values: dates as milliseconds, and the
 * memory column as its raw number.
 */
#include "messages/ui/SmsTableModel.h"

#include "base/qt/SmallImages.h"

#include "messages/MessageThreads.h"
#include "messages/SmsDate.h"

#include <QFont>
#include <QLocale>

namespace hd::messages::ui {

SmsTableModel::SmsTableModel(SMSData& sms, QObject* parent) : QAbstractTableModel(parent), m_sms(sms) {
    m_sms.AddObserver(this);
}

SmsTableModel::~SmsTableModel() { m_sms.RemoveObserver(this); }

int SmsTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_sms.Count(); }

int SmsTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant SmsTableModel::data(const QModelIndex& index, int role) const {
    // A row beyond the store's current count yields an empty value rather than reaching At().
    if (!index.isValid() || index.row() >= m_sms.Count()) return {};
    const SmsRow& r = m_sms.At(index.row());
    const int column = index.column();
    if (role == Qt::DecorationRole && column == Memory) {
        // In the memory column, mediaType 1 and mediaType 0 each pick their own small image, and
        // any other value shows no icon.
        if (r.mediaType == 1) return base::SmallImage(0);
        if (r.mediaType == 0) return base::SmallImage(1);
        return {};
    }
    if (role == Qt::TextAlignmentRole) {
        if (column == Num || column == Name) return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        if (column == SmsDate) return Qt::AlignCenter;
        return {};
    }
    if (role == Qt::FontRole && column == Name) {
        QFont font;
        font.setBold(true);
        return font;
    }
    // Sorting values: Memory sorts by the number itself, and an unparsable date sorts as 0 ms
    // since the epoch. Status sorts by its readable text in the current language, and every other
    // column falls back to its display value.
    if (role == kSortRole) {
        switch (column) {
        case Memory: return r.mediaType;
        case SmsDate: {
            const QDateTime date = ParseSmsDate(r.smsDate);
            return date.isValid() ? QVariant(date.toMSecsSinceEpoch()) : QVariant(qint64{0});
        }
        case Status: return ReadableStatus(r.status, m_english);
        default: break;
        }
        return data(index, Qt::DisplayRole);
    }
    // The tooltip keeps the raw status, while the cell shows its readable form.
    if (role == Qt::ToolTipRole && column == Status) return r.status;
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    switch (column) {
    case Index: return r.index;
    case Status: return ReadableStatus(r.status, m_english);
    case Num: return r.num;
    case Name: return r.name;
    case SmsDate: {
        // The date as the interface writes dates; a stamp that is no date stays as it came.
        const QDateTime date = ParseSmsDate(r.smsDate);
        if (!date.isValid()) return r.smsDate;
        // A valid stamp becomes the locale's short date-time, converted to local time, in English
        // or Russian according to m_english.
        const QLocale locale(m_english ? QLocale::English : QLocale::Russian);
        return locale.toString(date.toLocalTime(), QLocale::ShortFormat);
    }
    case Body: return r.body;
    case PartId: return r.partId;
    case PartNo: return r.partNo;
    case PartTotal: return r.partTotal;
    default: return {};
    }
}

QVariant SmsTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    // Captions start at Index: section Index takes m_captions[0], so the Memory section (0) gets
    // no caption, and sections beyond the list are empty.
    if (section >= Index && section - Index < m_captions.size()) return m_captions[section - Index];
    return {};
}

void SmsTableModel::SetEnglish(bool english) {
    if (m_english == english) return;
    m_english = english;
    // A language change alters every readable status and date, so the whole table is reported as
    // changed. An empty table emits nothing, because index(rowCount() - 1, ...) would be invalid.
    if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
}

void SmsTableModel::SetCaptions(const QStringList& captions) {
    m_captions = captions;
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

SmsFilterModel::SmsFilterModel(SMSData& sms, QObject* parent) : QSortFilterProxyModel(parent), m_sms(sms) {
    m_sms.AddObserver(this);
}

SmsFilterModel::~SmsFilterModel() { m_sms.RemoveObserver(this); }

void SmsFilterModel::SetSearchText(const QString& text) {
    // The search is trimmed, and invalidateFilter reruns filterAcceptsRow over every source row.
    m_search = text.trimmed();
    invalidateFilter();
}

bool SmsFilterModel::filterAcceptsRow(int row, const QModelIndex&) const {
    // The proxy's source row number is used directly against SMSData, so the source model's rows
    // must match SMSData one to one.
    if (row >= m_sms.Count() || !m_sms.IsVisible(row)) return false;
    if (m_search.isEmpty()) return true;
    const SmsRow& r = m_sms.At(row);
    return r.name.contains(m_search, Qt::CaseInsensitive) || r.num.contains(m_search, Qt::CaseInsensitive) ||
           r.body.contains(m_search, Qt::CaseInsensitive);
}

}  // namespace hd::messages::ui
