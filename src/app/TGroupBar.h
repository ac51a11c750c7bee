#pragma once

#include <QWidget>

#include <vector>

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace hd::app {

// The bar of item groups on the left of the main window. Each group has a caption and a column
// of items; the item last clicked in a group is shown in bold, the others in normal weight.
class TGroupBar : public QWidget {
    Q_OBJECT
public:
    explicit TGroupBar(QWidget* parent = nullptr);

    int AddGroup(const QString& objectName, const QString& caption, const QStringList& items);
    void SetGroupCaption(int group, const QString& caption);
    void SetItemCaption(int group, int item, const QString& caption);
    QString ItemCaption(int group, int item) const;
    void SetGroupVisible(int group, bool visible);
    bool IsGroupVisible(int group) const;
    void SetItemEnabled(int group, int item, bool enabled);
    // Marks the item bold (the others of its group normal) without emitting ItemClicked.
    void SelectItem(int group, int item);
    int SelectedItem(int group) const;
    QToolButton* ItemButton(int group, int item) const;

signals:
    void ItemClicked(int group, int item);

private:
    struct Group {
        QWidget* frame = nullptr;
        QLabel* caption = nullptr;
        std::vector<QToolButton*> items;
        int selected = -1;
    };
    std::vector<Group> m_groups;
    QVBoxLayout* m_layout;
};

}  // namespace hd::app
