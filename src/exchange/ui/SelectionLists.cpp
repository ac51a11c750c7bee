/*
 * Two list widgets side by side with four move buttons between them. Offered items start in the
 * left list; the keys of the items in the right list are the choice. Each item carries its key and
 * icon kind in item data roles, and Offer uses the key to avoid duplicates. Changed is emitted
 * whenever rows enter or leave either model, so button moves and drag and drop both report it.
 */
#include "exchange/ui/SelectionLists.h"

#include <QApplication>
#include <QGridLayout>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace hd::exchange::ui {
namespace {

// Extended selection with drag and drop and a default move action lets items be dragged between
// the lists (or reordered) instead of copied.
QListWidget* MakeList(const QString& name, QWidget* parent) {
    auto* list = new QListWidget(parent);
    list->setObjectName(name);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setDragDropMode(QAbstractItemView::DragDrop);
    list->setDefaultDropAction(Qt::MoveAction);
    return list;
}

}  // namespace

// Kinds 0, 1 and 255 each get their own standard icon; any other kind gets a plain file icon.
QIcon RecordIcon(int kind) {
    QStyle* style = QApplication::style();
    switch (kind) {
        case 0:
            return style->standardIcon(QStyle::SP_DriveFDIcon);
        case 1:
            return style->standardIcon(QStyle::SP_ComputerIcon);
        case 255:
            return style->standardIcon(QStyle::SP_DirHomeIcon);
        default:
            return style->standardIcon(QStyle::SP_FileIcon);
    }
}

SelectionLists::SelectionLists(const QString& fromName, const QString& toName, QWidget* parent)
    : QWidget(parent) {
    m_from = MakeList(fromName, this);
    m_to = MakeList(toName, this);
    auto* buttons = new QVBoxLayout;
    // The widget is the connection context, so the handlers are cut off when it is destroyed.
    auto button = [&](const char* name, const QString& text, auto handler) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        connect(b, &QPushButton::clicked, this, handler);
        buttons->addWidget(b);
    };
    button("btnAdd", QStringLiteral(">"), [this] { MoveSelected(m_from, m_to); });
    button("btnRemove", QStringLiteral("<"), [this] { MoveSelected(m_to, m_from); });
    button("btnAddAll", QStringLiteral(">>"), [this] { MoveAll(m_from, m_to); });
    button("btnRemoveAll", QStringLiteral("<<"), [this] { MoveAll(m_to, m_from); });
    buttons->addStretch();
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_from, 0, 0);
    layout->addLayout(buttons, 0, 1);
    layout->addWidget(m_to, 0, 2);
    // The model signals are watched rather than the buttons, so drag and drop and Clear also emit
    // Changed.
    for (QListWidget* list : {m_from, m_to}) {
        connect(list->model(), &QAbstractItemModel::rowsInserted, this, &SelectionLists::Changed);
        connect(list->model(), &QAbstractItemModel::rowsRemoved, this, &SelectionLists::Changed);
    }
}

void SelectionLists::Clear() {
    m_from->clear();
    m_to->clear();
}

// A key already present in either list only gets its text updated and keeps its side and icon.
// Only an unseen key is added, to the left list. Each call scans both lists in full.
void SelectionLists::Offer(int key, const QString& text, int iconKind) {
    for (QListWidget* list : {m_from, m_to}) {
        for (int i = 0; i < list->count(); ++i) {
            if (list->item(i)->data(kKeyRole).toInt() == key) {
                list->item(i)->setText(text);
                return;
            }
        }
    }
    auto* item = new QListWidgetItem(RecordIcon(iconKind), text);
    item->setData(kKeyRole, key);
    item->setData(kIconRole, iconKind);
    m_from->addItem(item);
}

std::vector<int> SelectionLists::ChosenKeys() const {
    std::vector<int> keys;
    // Keys are returned in the right list's display order, which the user can change by dragging.
    for (int i = 0; i < m_to->count(); ++i) keys.push_back(m_to->item(i)->data(kKeyRole).toInt());
    return keys;
}

void SelectionLists::MoveSelected(QListWidget* from, QListWidget* to) {
    // i advances only when an item stays, because takeItem shifts the later rows up by one.
    for (int i = 0; i < from->count();) {
        if (from->item(i)->isSelected()) {
            QListWidgetItem* item = from->takeItem(i);
            // Cleared so the moved item does not arrive selected, where a second click would move
            // it back.
            item->setSelected(false);
            to->addItem(item);
        } else {
            ++i;
        }
    }
}

// Always takes row 0, so the items keep their order. Unlike MoveSelected, their selection state is
// left as it was.
void SelectionLists::MoveAll(QListWidget* from, QListWidget* to) {
    while (from->count() > 0) to->addItem(from->takeItem(0));
}

}  // namespace hd::exchange::ui
