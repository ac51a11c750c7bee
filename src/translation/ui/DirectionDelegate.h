#pragma once

#include <QIcon>
#include <QStyledItemDelegate>

#include <cstdint>

namespace hd::translation::ui {

// The pictures of the directions: a double arrow for both ways, an arrow to the phone, an
// arrow to the PC; nothing for a row without a direction.
QIcon DirectionPicture(std::uint16_t direction);
QString DirectionHint(std::uint16_t direction);

// The direction cell: a drop-down of the three pictures, in the order 1, 4, 2.
class DirectionDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
};

}  // namespace hd::translation::ui
