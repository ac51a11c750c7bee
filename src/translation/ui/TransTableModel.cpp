/*
 * Backs the translation-table grid with a vector of TransRow, one per row, and four columns: a
 * read-only glyph derived from the phone code, the phone code, the PC character and the direction.
 * Edits come in through setData, which converts a phone code with PhoneCharToCode and refuses one
 * that does not convert, emitting PostRefused so the editor can react; AppendRow applies the same
 * check to rows added from code. Row removal, appends and Clear wrap their vector changes in Qt's
 * begin/end notifications, so attached views never see a row count that differs from m_rows.
 */
#include "translation/ui/TransTableModel.h"

#include "text/CodePage.h"
#include "translation/PhoneCharCode.h"
#include "translation/ui/DirectionDelegate.h"

namespace hd::translation::ui {

int TransTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int TransTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant TransTableModel::data(const QModelIndex& index, int role) const {
    // The row bound is checked as well as validity, so an index left over from before a removal
    // returns an empty value instead of reading past the vector.
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const TransRow& row = m_rows[static_cast<std::size_t>(index.row())];
    switch (index.column()) {
        case ColGlyph:
            // The character the phone code stands for in the system code page.
            if (role == Qt::DisplayRole && row.phoneCharCode != 0) {
                // Only the low byte of the code is shown, so a code of 0x1A3 displays whatever
                // byte 0xA3 is in the system code page; a zero code, a row not yet given a valid
                // phone code, shows nothing.
                const std::string byte(1, static_cast<char>(row.phoneCharCode & 0xFF));
                return QString::fromStdString(media::CodePageToUtf8(byte));
            }
            break;
        case ColPhoneChar:
            if (role == Qt::DisplayRole || role == Qt::EditRole) return row.phoneChar;
            break;
        case ColWinChar:
            if (role == Qt::DisplayRole || role == Qt::EditRole) return row.winChar;
            break;
        case ColDirection:
            if (role == Qt::EditRole) return row.direction;
            // The direction column has no display text: the view draws the picture and tooltip
            // from DirectionDelegate's helpers, and the editor gets the raw number.
            if (role == Qt::DecorationRole) return DirectionPicture(row.direction);
            if (role == Qt::ToolTipRole) return DirectionHint(row.direction);
            break;
        default: break;
    }
    return {};
}

bool TransTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole || index.row() >= rowCount()) return false;
    TransRow& row = m_rows[static_cast<std::size_t>(index.row())];
    switch (index.column()) {
        case ColPhoneChar: {
            // Input is upper-cased and cut to two characters before conversion, so typing "a3f"
            // stores "A3"; the stored text is this trimmed form, not what was typed.
            const QString text = value.toString().toUpper().left(2);
            const auto code = PhoneCharToCode(text.toStdString());
            if (!code) {
                // A refused code leaves the row unchanged; the cell's position goes out so the
                // editor can show its error for that cell.
                emit PostRefused(index.row(), index.column());
                return false;
            }
            row.phoneChar = text;
            row.phoneCharCode = *code;
            // The changed range starts at ColGlyph because the glyph is derived from phoneCharCode
            // and must repaint along with the edited cell.
            emit dataChanged(this->index(index.row(), ColGlyph), index);
            return true;
        }
        case ColWinChar:
            // Only the first character is kept; an empty edit stores an empty string.
            row.winChar = value.toString().left(1);
            break;
        case ColDirection:
            row.direction = static_cast<std::uint16_t>(value.toUInt());
            break;
        default: return false;
    }
    emit dataChanged(index, index);
    return true;
}

Qt::ItemFlags TransTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // The glyph is never editable, since it is computed from the phone code.
    if (index.column() != ColGlyph) f |= Qt::ItemIsEditable;
    return f;
}

QVariant TransTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Vertical headers and other roles fall back to the base class; only horizontal display text
    // comes from m_headers.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    return m_headers[section];
}

void TransTableModel::SetHeader(int column, const QString& text) {
    m_headers[column] = text;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

bool TransTableModel::removeRows(int row, int count, const QModelIndex& parent) {
    // An out-of-range request is rejected whole: in a 4-row table, row 2 with count 3 returns
    // false and removes nothing.
    if (parent.isValid() || row < 0 || count <= 0 || row + count > rowCount()) return false;
    beginRemoveRows({}, row, row + count - 1);
    m_rows.erase(m_rows.begin() + row, m_rows.begin() + row + count);
    endRemoveRows();
    return true;
}

bool TransTableModel::AppendRow(const QString& winChar, const QString& phoneChar, std::uint16_t direction) {
    // Unlike setData, the phone code is upper-cased here but not cut to two characters; the PC
    // character is still cut to one.
    const QString text = phoneChar.toUpper();
    const auto code = PhoneCharToCode(text.toStdString());
    if (!code) return false;
    const int at = rowCount();
    beginInsertRows({}, at, at);
    m_rows.push_back({winChar.left(1), text, *code, direction});
    endInsertRows();
    return true;
}

void TransTableModel::Clear() {
    // A reset, not a row removal, so views drop all per-row state at once.
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

}  // namespace hd::translation::ui
