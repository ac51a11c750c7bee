/*
 * Draws the direction arrows and provides the grid's drop-down editor, which stores one of three
 * direction values in the cell's edit role.
 */
#include "translation/ui/DirectionDelegate.h"

#include "translation/TransTable.h"

#include <QComboBox>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace hd::translation::ui {
namespace {

// This is the drop-down order; each item's data is the value written to the model.
constexpr std::uint16_t kChoices[] = {kBothWays, kFromPhoneOnly, kToPhoneOnly};

// A horizontal arrow from the PC (left) to the phone (right), with heads as asked.
QPixmap Arrow(bool towardPhone, bool towardPc) {
    // The pixmap is 32 x 16, like the icon sizes set on the combo and the grid. The heads are
    // triangles at the ends of the line at y = 8.
    QPixmap pixmap(32, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 0, 128), 2));
    p.drawLine(4, 8, 28, 8);
    p.setBrush(QColor(0, 0, 128));
    if (towardPhone) p.drawPolygon(QPolygon({QPoint(30, 8), QPoint(23, 3), QPoint(23, 13)}));
    if (towardPc) p.drawPolygon(QPolygon({QPoint(2, 8), QPoint(9, 3), QPoint(9, 13)}));
    return pixmap;
}

}  // namespace

QIcon DirectionPicture(std::uint16_t direction) {
    switch (direction) {
        case kBothWays: return QIcon(Arrow(true, true));
        case kToPhoneOnly: return QIcon(Arrow(true, false));
        case kFromPhoneOnly: return QIcon(Arrow(false, true));
        default: return {};
    }
}

QString DirectionHint(std::uint16_t direction) {
    switch (direction) {
        case kBothWays: return QStringLiteral("PC <-> phone");
        case kToPhoneOnly: return QStringLiteral("PC -> phone");
        case kFromPhoneOnly: return QStringLiteral("phone -> PC");
        default: return {};
    }
}

QWidget* DirectionDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const {
    auto* combo = new QComboBox(parent);
    combo->setObjectName("cbDirection");
    combo->setIconSize(QSize(32, 16));
    for (std::uint16_t d : kChoices) combo->addItem(DirectionPicture(d), QString(), d);
    return combo;
}

void DirectionDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* combo = static_cast<QComboBox*>(editor);
    // findData gives -1 for a value not in the list, such as the 0 of a new row; max turns that
    // into the first item, both ways.
    combo->setCurrentIndex(std::max(0, combo->findData(index.data(Qt::EditRole).toUInt())));
}

void DirectionDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
    auto* combo = static_cast<QComboBox*>(editor);
    // This writes the item data set in createEditor, so the cell gets 1, 4 or 2.
    model->setData(index, combo->currentData(), Qt::EditRole);
}

}  // namespace hd::translation::ui
