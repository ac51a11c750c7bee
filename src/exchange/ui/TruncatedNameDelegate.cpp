/*
 * Paints a list item's name with the part past a byte limit shown in red and struck through, so
 * the user sees what the phone will cut off. KeptLength finds how many characters fit, and paint
 * either falls back to the default drawing when nothing is cut or draws the two parts side by
 * side. The on/off switch and the limit are read through callbacks on every paint, so the marking
 * follows their current values without rebuilding the delegate.
 */
#include "exchange/ui/TruncatedNameDelegate.h"

#include <QApplication>
#include <QPainter>

namespace hd::exchange::ui {

int TruncatedNameDelegate::KeptLength(const QString& name, int limit) {
    // A limit of zero or below keeps the whole name, so nothing is marked.
    if (limit <= 0) return static_cast<int>(name.size());
    // Shortens the prefix one character at a time until its UTF-8 form fits: for "Ёлка" (two bytes
    // per letter, eight in all) and a limit of 5, the prefix lengths 4 and 3 are too long (8 and 6
    // bytes) and 2 (4 bytes) fits.
    int kept = static_cast<int>(name.size());
    while (kept > 0 && name.left(kept).toUtf8().size() > limit) --kept;
    return kept;
}

void TruncatedNameDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
    const QString text = index.data(Qt::DisplayRole).toString();
    const int kept = m_enabled() ? KeptLength(text, m_limit()) : static_cast<int>(text.size());
    // Nothing is cut, or the marking is off, so the item is drawn as usual.
    if (kept >= text.size()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    // The style draws the item's background, selection and icon without text, so the two parts can
    // be drawn by hand in the text rectangle.
    opt.text.clear();
    QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
    const QRect area = QApplication::style()->subElementRect(QStyle::SE_ItemViewItemText, &opt, opt.widget);
    painter->save();
    painter->setFont(opt.font);
    const QString keptText = text.left(kept);
    painter->drawText(area, Qt::AlignLeft | Qt::AlignVCenter, keptText);
    QFont struck = opt.font;
    struck.setStrikeOut(true);
    painter->setFont(struck);
    painter->setPen(Qt::red);
    // The red part starts where the kept text ends, measured with the normal font before it was
    // struck through.
    const int offset = QFontMetrics(opt.font).horizontalAdvance(keptText);
    painter->drawText(area.adjusted(offset, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text.mid(kept));
    // Puts back the painter's font and pen for the next item.
    painter->restore();
}

}  // namespace hd::exchange::ui
