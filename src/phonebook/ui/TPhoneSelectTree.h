#pragma once

#include "phonebook/ui/PhonebookContext.h"

#include <QDialog>

#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace hd::phonebook::ui {

// "Выбор телефонного номера": every contact of both memories with its numbers as a tree, an
// incremental search over the names, and the choice of one number (or, in names-only mode,
// one name). One instance serves the whole program.
class TPhoneSelectTree : public QDialog {
    Q_OBJECT
public:
    explicit TPhoneSelectTree(PhonebookContext& context, QWidget* parent = nullptr);

    // Fills the tree from the contact table (both memories, whatever the view's filter), sorted
    // by text. In names-only mode the contacts have no children.
    void RebuildPickerTree();
    // Selects the first node whose text is `text` trimmed, or that text with the lookup's
    // prefix replacement. The picked text starts as `text`.
    void Preselect(const QString& text);
    // The incremental search of the search field.
    void SearchName(const QString& text);

    bool NamesOnly() const { return m_namesOnly; }
    void SetNamesOnly(bool namesOnly) { m_namesOnly = namesOnly; }
    QString PickedText() const { return m_picked; }

    // Shows the tree modally (numbers mode) with `initial` preselected; the chosen number, or
    // nothing on cancel.
    std::optional<QString> PickNumber(const QString& initial);
    // Shows the tree modally in names-only mode; the chosen contact's name, or nothing.
    std::optional<QString> PickName();

    QTreeWidget* Tree() const { return m_tree; }

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void UpdateButtons();
    void Choose();
    bool Selectable(const QTreeWidgetItem* item) const;

    PhonebookContext& m_ctx;
    QLineEdit* m_edSearch = nullptr;
    QLabel* m_pnlSearched = nullptr;
    QCheckBox* m_cbAutoExpand = nullptr;
    QTreeWidget* m_tree = nullptr;
    QPushButton* m_btnSelect = nullptr;
    QPushButton* m_btnClose = nullptr;
    bool m_namesOnly = false;
    QString m_picked;
};

}  // namespace hd::phonebook::ui
