/*
 * Builds the bar of captioned item groups. AddGroup creates a frame holding a caption and a column
 * of tool buttons, and returns the group's index; every other method takes that index together
 * with an item index. Clicking a button marks it bold through SelectItem and then emits
 * ItemClicked. Lookups use at(), so an out-of-range group or item index throws std::out_of_range.
 */
#include "app/TGroupBar.h"

#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace hd::app {

TGroupBar::TGroupBar(QWidget* parent) : QWidget(parent), m_layout(new QVBoxLayout(this)) {
    m_layout->setContentsMargins(4, 4, 4, 4);
    m_layout->setSpacing(8);
    // The stretch always stays last, and AddGroup inserts each frame just before it, so the groups
    // pack at the top in the order they were added.
    m_layout->addStretch(1);
    setMinimumWidth(150);
}

int TGroupBar::AddGroup(const QString& objectName, const QString& caption, const QStringList& items) {
    Group group;
    group.frame = new QWidget(this);
    group.frame->setObjectName(objectName);
    auto* layout = new QVBoxLayout(group.frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    group.caption = new QLabel(caption, group.frame);
    group.caption->setObjectName(objectName + "Caption");
    group.caption->setStyleSheet("QLabel { background: palette(dark); color: palette(bright-text);"
                                 " padding: 3px; font-weight: bold; }");
    layout->addWidget(group.caption);
    // Taken before push_back, so it equals the new group's position. For example, the third group
    // added gets 2.
    const int index = static_cast<int>(m_groups.size());
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QToolButton(group.frame);
        button->setObjectName(QString("%1Item%2").arg(objectName).arg(i));
        button->setText(items[i]);
        button->setAutoRaise(true);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Group and item indexes are captured by value. They stay valid because groups and items
        // are only ever appended.
        connect(button, &QToolButton::clicked, this, [this, index, i] {
            SelectItem(index, i);
            emit ItemClicked(index, i);
        });
        layout->addWidget(button);
        group.items.push_back(button);
    }
    m_layout->insertWidget(m_layout->count() - 1, group.frame);
    m_groups.push_back(group);
    return index;
}

void TGroupBar::SetGroupCaption(int group, const QString& caption) { m_groups.at(group).caption->setText(caption); }

void TGroupBar::SetItemCaption(int group, int item, const QString& caption) {
    m_groups.at(group).items.at(item)->setText(caption);
}

QString TGroupBar::ItemCaption(int group, int item) const { return m_groups.at(group).items.at(item)->text(); }

void TGroupBar::SetGroupVisible(int group, bool visible) { m_groups.at(group).frame->setVisible(visible); }

// isHidden reflects the group's own flag, so a group set visible reads as visible even while the
// bar itself is hidden.
bool TGroupBar::IsGroupVisible(int group) const { return !m_groups.at(group).frame->isHidden(); }

void TGroupBar::SetItemEnabled(int group, int item, bool enabled) {
    m_groups.at(group).items.at(item)->setEnabled(enabled);
}

void TGroupBar::SelectItem(int group, int item) {
    auto& g = m_groups.at(group);
    // Starts at -1 and changes only here, whether from a click or a direct call. Any int is stored
    // as given, and a value matching no item leaves all items in normal weight.
    g.selected = item;
    for (int i = 0; i < static_cast<int>(g.items.size()); ++i) {
        QFont font = g.items[i]->font();
        font.setBold(i == item);
        g.items[i]->setFont(font);
    }
}

int TGroupBar::SelectedItem(int group) const { return m_groups.at(group).selected; }

QToolButton* TGroupBar::ItemButton(int group, int item) const { return m_groups.at(group).items.at(item); }

}  // namespace hd::app
