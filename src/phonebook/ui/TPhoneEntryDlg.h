#pragma once

#include "phonebook/ContactEditor.h"
#include "phonebook/ui/PhonebookContext.h"

#include <QDialog>

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTableView;
class QToolButton;

namespace hd::base {
class TableProxyModel;
}

namespace hd::phonebook::ui {

class NumberTableModel;
using base::TableProxyModel;  // the table views' shared filter and ordering

// The contact entry dialog: the contact's name and its numbers, each added, updated or deleted
// on the phone as the buttons are pressed (generation-2 phone contacts are written whole at
// OK). The rules and the writes are the ContactEditor's; this shows its state in controls.
// The editor must have been begun (BeginNew, BeginEdit...) before the dialog is made.
class TPhoneEntryDlg : public QDialog {
    Q_OBJECT
public:
    TPhoneEntryDlg(PhonebookContext& context, ContactEditor& editor, QWidget* parent = nullptr);

    ContactEditor& Editor() const { return m_editor; }
    // Number-table row of the grid's current row, -1 when none.
    int CurrentNumberRow() const;
    // The kind the kind choice shows, -1 when none.
    int SelectedKind() const;
    void SelectKind(int kind);

    // The name field shortened to the memory's limit once the user agreed; false when declined.
    bool FitNameField();
    void AddClick();
    void UpdateClick();
    void DeleteClick();
    // Double click in the grid: the row's number, kind and cell into the fields.
    void TakeNumberFromGrid();
    void ChooseMemory(int memory);
    void ChangeCase(int mode);
    void RevertCase();

public slots:
    void accept() override;
    void reject() override;

private:
    void BuildControls();
    void FillKinds(int keepKind);
    void ShowCounts();
    void UpdateButtons();
    void OnFieldChanged(bool nameChanged);
    bool CloseCheck(bool ok);

    PhonebookContext& m_ctx;
    ContactEditor& m_editor;
    NumberTableModel* m_model = nullptr;
    TableProxyModel* m_proxy = nullptr;
    QLabel* m_imgMemory = nullptr;
    QLineEdit* m_edIndex = nullptr;
    QLineEdit* m_edUsed = nullptr;
    QLineEdit* m_edTotal = nullptr;
    QLineEdit* m_edName = nullptr;
    QGroupBox* m_gbPhones = nullptr;
    QLineEdit* m_edCellIndex = nullptr;
    QLineEdit* m_edNumber = nullptr;
    QComboBox* m_cbNumberType = nullptr;
    QToolButton* m_btnAdd = nullptr;
    QToolButton* m_btnUpdate = nullptr;
    QToolButton* m_btnDelete = nullptr;
    QTableView* m_grid = nullptr;
    QGroupBox* m_gbWhere = nullptr;
    QRadioButton* m_rbMemory = nullptr;
    QRadioButton* m_rbSim = nullptr;
    QPushButton* m_btnOk = nullptr;
    QPushButton* m_btnCancel = nullptr;
    QToolButton* m_btnCase = nullptr;
    QMenu* m_caseMenu = nullptr;
    QAction* m_miRevert = nullptr;
    bool m_filling = false;
};

}  // namespace hd::phonebook::ui
