#pragma once

#include <QListWidget>
#include <QString>
#include <set>
#include <vector>

class QPushButton;

namespace hd::exchange::ui {

// The wizards' two record lists: items carry a record key and an icon kind; buttons move the
// selected or all items across, and items can be dragged from one list to the other.
class SelectionLists : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kKeyRole = Qt::UserRole;
    static constexpr int kIconRole = Qt::UserRole + 1;

    // `fromName`/`toName`: object names of the lists; the buttons are btnAdd, btnRemove,
    // btnAddAll, btnRemoveAll.
    SelectionLists(const QString& fromName, const QString& toName, QWidget* parent = nullptr);

    QListWidget* From() const { return m_from; }
    QListWidget* To() const { return m_to; }
    void Clear();
    // Adds a record to the "from" list unless its key is in either list, where only the text is
    // updated.
    void Offer(int key, const QString& text, int iconKind);
    std::vector<int> ChosenKeys() const;  // keys of the "to" list, in its order

    void MoveSelected(QListWidget* from, QListWidget* to);
    void MoveAll(QListWidget* from, QListWidget* to);

  signals:
    void Changed();

  private:
    QListWidget* m_from;
    QListWidget* m_to;
};

// The icon of a record: 0 SIM, 1 phone memory, 255 address book.
QIcon RecordIcon(int kind);

}  // namespace hd::exchange::ui
