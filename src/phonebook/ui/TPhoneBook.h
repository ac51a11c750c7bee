#pragma once

#include "phonebook/ui/PhonebookContext.h"

#include <QWidget>

#include <array>
#include <functional>
#include <vector>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QRadioButton;
class QStatusBar;
class QTableView;
class QTimer;
class QToolButton;

namespace hd::base {
class TableProxyModel;
}

namespace hd::phonebook::ui {

class ContactTableModel;
using base::TableProxyModel;  // the table views' shared filter and ordering
class TPhoneSelectTree;

// The phonebook view in the main window's client area: the title, the folding search panel
// (name and number search, search mode), the grid of contacts with its pop-up menu, and the
// status line with the pop-up's shortcuts. It also carries the phonebook commands (add, edit,
// delete, copy and move, select all) the main window's menu and toolbar run.
class TPhoneBook : public QWidget {
    Q_OBJECT
public:
    // Sort states of the "Имя" column: the table's order, name descending, name ascending.
    enum SortState { kSortNone = 0, kSortDescending = 1, kSortAscending = 2 };

    explicit TPhoneBook(PhonebookContext& context, QWidget* parent = nullptr);
    ~TPhoneBook() override;

    // "Телефонная книга" after a phone load, "Телефонная книга: Редактирование файла" after a
    // file load (the store's title).
    void RefreshTitle();
    // Fax, Other and WWW are shown exactly with generation 2.
    void SetGeneration(int generation);

    // The grid layout and the "Имя" sort state in section "PhoneBook" of the settings file.
    void RestoreLayout(const base::IniFile& ini);
    void StoreLayout(base::IniFile& ini) const;
    int GetSortState() const { return m_sortState; }
    void SetSortState(int state);

    // Searches as typing into the fields runs them.
    void SearchName(const QString& text);
    void SearchNumber(const QString& text);
    // The search mode: 1 "начинается с...", 2 "содержит строку...".
    void SetSearchMode(int mode);

    // Commands of the menu "Телефонная книга", the toolbar and the pop-up.
    void AddCommand();
    // The call history's entry point: a new contact with the call's name and number filled in.
    void AddFromCall(const QString& name, const QString& number);
    void EditCommand();
    void DeleteCommand();
    void CopyMoveCommand(int target, bool move);
    void SelectAll();
    // "Послать сообщение" of the pop-up: runs `send` (the messages' composer for the current
    // contact); the item is enabled while it is set and a contact is current.
    void SetSendMessage(std::function<void()> send);

    // The number picker shared with the other windows (PickNumber, PickName, AskNumber).
    TPhoneSelectTree* Picker();
    // Rebuilds the picker when it exists (after a load).
    void RefreshPicker();

    // Contact ids of the selected grid rows, in grid order; the current one when none is selected.
    std::vector<int> SelectedIds() const;
    // Table row of the grid's current row, -1 when none.
    int CurrentTableRow() const;

    QTableView* Grid() const { return m_grid; }
    TableProxyModel* Proxy() const { return m_proxy; }
    ContactTableModel* Model() const { return m_model; }
    QMenu* PopupMenu() const { return m_popup; }

signals:
    // A command changed what the export can offer.
    void TablesChanged();

private:
    // Before a delete or move of several contacts: today's copy of the phonebook beside the
    // settings file. False when it could not be written and the user chose not to go on.
    bool SafetyCopyBefore(const std::vector<int>& ids);
    // A contact row matches the search fields' texts (an empty field matches everything).
    bool MatchesSearchFields(int row) const;
    void BuildSearchPanel(QWidget* panel);
    void BuildGrid();
    void BuildPopup();
    void BuildStatus();
    void ApplySort();
    void MoveToTableRow(int tableRow);
    void OnGridCurrentChanged();
    void OnTableCurrentChanged(int row);
    void OnHeaderClicked(int section);
    void UpdatePopup();
    bool CheckConnected() const;
    QString PhoneRoundTrip(const QString& text) const;
    void RunEditor(int contactId, bool fromCall, const QString& name, const QString& number);

    PhonebookContext& m_ctx;
    ContactTableModel* m_model = nullptr;
    TableProxyModel* m_proxy = nullptr;
    QLabel* m_title = nullptr;
    QToolButton* m_btnSearch = nullptr;
    QWidget* m_pnlSearch = nullptr;
    QLineEdit* m_edName = nullptr;
    QLineEdit* m_edNumber = nullptr;
    // What the search fields filter the grid by (the name as the phone would keep it).
    QString m_nameFilter;
    QString m_numberFilter;
    QToolButton* m_btnMode = nullptr;
    QWidget* m_pnlMode = nullptr;
    QRadioButton* m_rbStartsWith = nullptr;
    QRadioButton* m_rbContains = nullptr;
    QLabel* m_lblMode = nullptr;
    QLabel* m_pnlSearched = nullptr;
    QTimer* m_modeTimer = nullptr;
    QTableView* m_grid = nullptr;
    QStatusBar* m_status = nullptr;
    QMenu* m_popup = nullptr;
    QAction* m_actAdd = nullptr;
    QAction* m_actEdit = nullptr;
    QAction* m_actDelete = nullptr;
    QAction* m_actCopyToSim = nullptr;
    QAction* m_actCopyToPhone = nullptr;
    QAction* m_actMoveToSim = nullptr;
    QAction* m_actMoveToPhone = nullptr;
    QAction* m_actSendMessage = nullptr;
    std::function<void()> m_sendMessage;
    QAction* m_actSelectAll = nullptr;
    TPhoneSelectTree* m_picker = nullptr;
    std::array<int, 10> m_hiddenWidths{};
    int m_sortState = kSortNone;
    bool m_syncing = false;
};

}  // namespace hd::phonebook::ui
