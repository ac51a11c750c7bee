/*
 * A dialog for one contact's name and numbers that keeps no logic of its own. It passes every
 * field change, button click, memory choice, case change and close request to the ContactEditor,
 * then reads back from it the counts and which buttons are enabled. The grid shows the store's
 * number table through a proxy that keeps only the rows the table marks visible. The grid's
 * current row is handed to the editor as its selected number. While m_filling is set, text set by
 * the dialog itself is not reported to the editor as a user edit.
 */
#include "phonebook/ui/TPhoneEntryDlg.h"

#include "phonebook/SimCells.h"

#include "phonebook/ui/NumberTableModel.h"
#include "phonebook/ui/PhonebookImages.h"
#include "base/qt/TableProxyModel.h"
#include "phonebook/ui/UiText.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace hd::phonebook::ui {
namespace {

// The cell, used and total boxes only display values; with NoFocus, Tab skips them.
QLineEdit* ReadOnlyField(QWidget* parent, const char* name) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setReadOnly(true);
    field->setFocusPolicy(Qt::NoFocus);
    field->setMaximumWidth(60);
    return field;
}

}  // namespace

// Fields are filled from the editor's initial values with m_filling set, so the textChanged
// handlers do not pass these values to the editor as edits. UpdateButtons runs only after
// m_filling is cleared and every field holds its value.
TPhoneEntryDlg::TPhoneEntryDlg(PhonebookContext& context, ContactEditor& editor, QWidget* parent)
    : QDialog(parent), m_ctx(context), m_editor(editor) {
    setObjectName("PhoneEntryDlg");
    BuildControls();

    m_filling = true;
    // Image 0 stands for phone memory, image 1 for any other memory; ChooseMemory uses the same
    // choice.
    m_imgMemory->setPixmap(SmallImage(m_editor.memory == phone::kMemoryPhone ? 0 : 1).pixmap(32, 32));
    // A negative initial cell leaves the field empty instead of showing a number.
    m_edIndex->setText(m_editor.initialCell >= 0 ? QString::number(m_editor.initialCell) : QString());
    // When the editor gives no name limit (0 or less), the field is capped at 100 characters.
    m_edName->setMaxLength(m_editor.MaxNameLength() > 0 ? m_editor.MaxNameLength() : 100);
    m_edName->setText(m_editor.initialName);
    m_edNumber->setText(m_editor.initialNumber);
    // An existing contact already lives in one memory, so the choice of memory is hidden.
    m_gbWhere->setVisible(!m_editor.existing);
    m_rbMemory->setChecked(m_editor.memory == phone::kMemoryPhone);
    m_rbSim->setChecked(m_editor.memory == phone::kMemorySim);
    // -1: there is no earlier kind to keep yet.
    FillKinds(-1);
    ShowCounts();
    // Makes the first visible number current, so the grid and the editor's selection agree from
    // the start.
    if (m_proxy->rowCount() > 0) m_grid->setCurrentIndex(m_proxy->index(0, NumberTableModel::kColNumber));
    m_filling = false;
    UpdateButtons();
}

// Builds the widgets and wires their signals. Labels and hints come from the session's text table
// by number through Res.
void TPhoneEntryDlg::BuildControls() {
    const auto& texts = m_ctx.session.texts;
    setWindowTitle(Res(texts, 83));
    auto* layout = new QVBoxLayout(this);

    // The contact: its cell, the memory's filling and the name.
    auto* top = new QGridLayout;
    m_imgMemory = new QLabel(this);
    m_imgMemory->setObjectName("imgMemory");
    m_imgMemory->setFixedSize(36, 36);
    top->addWidget(m_imgMemory, 0, 0, 2, 1);
    auto* lblIndex = new QLabel(Res(texts, 77) + ":", this);
    m_edIndex = ReadOnlyField(this, "edIndex");
    auto* lblUsed = new QLabel(Res(texts, 85), this);
    m_edUsed = ReadOnlyField(this, "edUsed");
    auto* lblTotal = new QLabel(Res(texts, 86), this);
    m_edTotal = ReadOnlyField(this, "edTotal");
    top->addWidget(lblIndex, 0, 1);
    top->addWidget(m_edIndex, 0, 2);
    top->addWidget(lblUsed, 0, 3);
    top->addWidget(m_edUsed, 0, 4);
    top->addWidget(lblTotal, 0, 5);
    top->addWidget(m_edTotal, 0, 6);
    auto* lblName = new QLabel(Res(texts, 78) + ":", this);
    m_edName = new QLineEdit(this);
    m_edName->setObjectName("edName");
    lblName->setBuddy(m_edName);
    m_btnCase = new QToolButton(this);
    m_btnCase->setObjectName("btnCase");
    m_btnCase->setText("Aa");
    top->addWidget(lblName, 1, 1);
    top->addWidget(m_edName, 1, 2, 1, 4);
    top->addWidget(m_btnCase, 1, 6);
    layout->addLayout(top);

    // "Aa": the menu opens where the mouse is.
    m_caseMenu = new QMenu(this);
    m_caseMenu->setObjectName("pmCase");
    // Adds one named entry to the case menu and returns its action so a handler can be connected
    // to it.
    auto addCase = [this](const char* name, const QString& text) {
        auto* action = m_caseMenu->addAction(text);
        action->setObjectName(name);
        return action;
    };
    connect(addCase("miUpperCase", QString::fromUtf8("Верхний регистр")), &QAction::triggered, this,
            [this] { ChangeCase(0); });
    connect(addCase("miLowerCase", QString::fromUtf8("Нижний регистр")), &QAction::triggered, this,
            [this] { ChangeCase(1); });
    connect(addCase("miFirstLetters", QString::fromUtf8("Первые буквы слов")), &QAction::triggered, this,
            [this] { ChangeCase(2); });
    // Revert stays disabled until the editor reports, after a case change, that it can revert.
    m_miRevert = addCase("miRevert", QString::fromUtf8("Вертать взад"));
    m_miRevert->setEnabled(false);
    connect(m_miRevert, &QAction::triggered, this, &TPhoneEntryDlg::RevertCase);
    connect(m_btnCase, &QToolButton::clicked, this, [this] { m_caseMenu->popup(QCursor::pos()); });

    // The numbers.
    m_gbPhones = new QGroupBox(Res(texts, 90), this);
    m_gbPhones->setObjectName("gbPhones");
    auto* phones = new QVBoxLayout(m_gbPhones);
    auto* fields = new QHBoxLayout;
    m_edCellIndex = new QLineEdit(m_gbPhones);
    m_edCellIndex->setObjectName("edCellIndex");
    m_edCellIndex->setToolTip(Res(texts, 265));
    m_edCellIndex->setMaximumWidth(50);
    m_edNumber = new QLineEdit(m_gbPhones);
    m_edNumber->setObjectName("edNumber");
    m_cbNumberType = new QComboBox(m_gbPhones);
    m_cbNumberType->setObjectName("cbNumberType");
    auto button = [this](const char* name, int hintRes, QStyle::StandardPixmap icon) {
        auto* b = new QToolButton(m_gbPhones);
        b->setObjectName(name);
        b->setToolTip(Res(m_ctx.session.texts, hintRes));
        b->setIcon(style()->standardIcon(icon));
        return b;
    };
    m_btnAdd = button("btnAdd", 92, QStyle::SP_FileDialogNewFolder);
    m_btnUpdate = button("btnUpdate", 93, QStyle::SP_BrowserReload);
    m_btnDelete = button("btnDelete", 94, QStyle::SP_TrashIcon);
    fields->addWidget(m_edCellIndex);
    fields->addWidget(m_edNumber, 1);
    fields->addWidget(m_cbNumberType);
    fields->addWidget(m_btnAdd);
    fields->addWidget(m_btnUpdate);
    fields->addWidget(m_btnDelete);
    phones->addLayout(fields);

    // The model and the proxy work directly on m_ctx.store.numbers. The accept lambda keeps a
    // reference to that table, so the table must outlive the proxy. FilterSwitched makes the proxy
    // refilter, so rows whose visibility changed appear or disappear.
    m_model = new NumberTableModel(m_ctx.store.numbers, texts, this);
    m_proxy = new TableProxyModel(this);
    m_proxy->setSourceModel(m_model);
    auto& numbers = m_ctx.store.numbers;
    m_proxy->SetAccept([&numbers](int row) { return numbers.IsVisible(row); });
    connect(m_model, &NumberTableModel::FilterSwitched, m_proxy, &TableProxyModel::Refilter);
    m_grid = new QTableView(m_gbPhones);
    m_grid->setObjectName("DBGridPro1");
    m_grid->setModel(m_proxy);
    m_grid->setToolTip(Res(texts, 338));
    // Numbers change only through the fields and buttons above the grid. Single row selection
    // means there is only ever one number for the editor to act on.
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->hide();
    m_grid->setColumnWidth(NumberTableModel::kColKind, 24);
    m_grid->horizontalHeader()->setSectionResizeMode(NumberTableModel::kColNumber, QHeaderView::Stretch);
    m_grid->setColumnWidth(NumberTableModel::kColIndex, 40);
    phones->addWidget(m_grid, 1);
    layout->addWidget(m_gbPhones, 1);

    // Where a new contact goes.
    m_gbWhere = new QGroupBox(Res(texts, 87), this);
    m_gbWhere->setObjectName("gbWhere");
    auto* where = new QHBoxLayout(m_gbWhere);
    m_rbMemory = new QRadioButton(Res(texts, 88), m_gbWhere);
    m_rbMemory->setObjectName("rbMemory");
    m_rbSim = new QRadioButton(Res(texts, 89), m_gbWhere);
    m_rbSim->setObjectName("rbSIM");
    where->addWidget(m_rbMemory);
    where->addWidget(m_rbSim);
    where->addStretch(1);
    layout->addWidget(m_gbWhere);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_btnOk = new QPushButton(Res(texts, 95), this);
    m_btnOk->setObjectName("btnOk");
    m_btnCancel = new QPushButton(Res(texts, 96), this);
    m_btnCancel->setObjectName("btnCancel");
    buttons->addWidget(m_btnOk);
    buttons->addWidget(m_btnCancel);
    layout->addLayout(buttons);
    // Enter in a field must not press OK: the contact is written only when asked for.
    m_btnOk->setAutoDefault(false);
    m_btnCancel->setAutoDefault(false);
    resize(460, 420);

    connect(m_edName, &QLineEdit::textChanged, this, [this] { OnFieldChanged(true); });
    // The field counts what the handset counts: bytes of its encoding, not characters.
    connect(m_edName, &QLineEdit::textEdited, this, [this](const QString& text) {
        // Nothing is shortened when the phonebook came from a file, when there is no limit, or
        // when the byte count fits. Otherwise the text is replaced by the editor's shortened form
        // and the cursor is clamped. Example: cursor at 25, shortened to 20 characters, so the
        // cursor lands at 20. textEdited fires only on user edits, so this setText does not call
        // the handler again.
        const int memory = m_editor.memory;
        if (m_ctx.store.phonebookFromFile || NameLimit(m_ctx.session, memory) <= 0 ||
            NameBytes(m_ctx.session, text) <= NameLimit(m_ctx.session, memory))
            return;
        const int cursor = m_edName->cursorPosition();
        m_edName->setText(ShortenedName(m_ctx.session, memory, text));
        m_edName->setCursorPosition(std::min(cursor, static_cast<int>(m_edName->text().size())));
    });
    connect(m_edNumber, &QLineEdit::textChanged, this, [this] { OnFieldChanged(false); });
    connect(m_edCellIndex, &QLineEdit::textChanged, this, [this] { OnFieldChanged(false); });
    // A new kind brings that kind's number length limit. When no kind is selected (-1), the limit
    // is left as it was.
    connect(m_cbNumberType, &QComboBox::currentIndexChanged, this, [this] {
        const int kind = SelectedKind();
        if (kind >= 0) m_edNumber->setMaxLength(m_editor.MaxNumberLength(kind));
        OnFieldChanged(false);
    });
    // The editor acts on the grid's current row and checks that same row.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        m_editor.SelectNumber(CurrentNumberRow());
        UpdateButtons();
    });
    // Like a dataset cursor, the grid has a current number whenever it shows any: a number just
    // added becomes current, and after a removal or a refilter one of the remaining ones is.
    connect(m_proxy, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first, int) {
        // The first inserted row becomes current, so a number just added is the one Update and
        // Delete act on.
        m_grid->setCurrentIndex(m_proxy->index(first, NumberTableModel::kColNumber));
        UpdateButtons();
    });
    // Gives the grid a current row again after rows are removed, the model is reset or the layout
    // changes, as long as any rows are left.
    auto keepCurrent = [this] {
        if (!m_grid->currentIndex().isValid() && m_proxy->rowCount() > 0)
            m_grid->setCurrentIndex(m_proxy->index(0, NumberTableModel::kColNumber));
        UpdateButtons();
    };
    connect(m_proxy, &QAbstractItemModel::rowsRemoved, this, keepCurrent);
    connect(m_proxy, &QAbstractItemModel::modelReset, this, keepCurrent);
    connect(m_proxy, &QAbstractItemModel::layoutChanged, this, keepCurrent);
    // A double click loads the row's number, kind and cell into the fields.
    connect(m_grid, &QTableView::doubleClicked, this, &TPhoneEntryDlg::TakeNumberFromGrid);
    connect(m_btnAdd, &QToolButton::clicked, this, &TPhoneEntryDlg::AddClick);
    connect(m_btnUpdate, &QToolButton::clicked, this, &TPhoneEntryDlg::UpdateClick);
    connect(m_btnDelete, &QToolButton::clicked, this, &TPhoneEntryDlg::DeleteClick);
    connect(m_rbMemory, &QRadioButton::clicked, this, [this] { ChooseMemory(phone::kMemoryPhone); });
    connect(m_rbSim, &QRadioButton::clicked, this, [this] { ChooseMemory(phone::kMemorySim); });
    // OK and Cancel go through the overridden accept and reject, so the editor can refuse to
    // close. Escape, which calls reject, does the same.
    connect(m_btnOk, &QPushButton::clicked, this, &TPhoneEntryDlg::accept);
    connect(m_btnCancel, &QPushButton::clicked, this, &TPhoneEntryDlg::reject);
}

// The caller's m_filling is saved and restored instead of cleared, so a call from the constructor
// (already filling) does not end its filling early. Clearing and refilling the combo fires
// currentIndexChanged, and m_filling keeps those signals away from the editor.
void TPhoneEntryDlg::FillKinds(int keepKind) {
    const bool wasFilling = m_filling;
    m_filling = true;
    m_cbNumberType->clear();
    for (int kind : m_editor.KindChoices()) m_cbNumberType->addItem(KindName(kind, m_ctx.session.texts), kind);
    m_cbNumberType->setEnabled(m_editor.KindChoiceEnabled());
    // KeepKindChoice turns the earlier kind into one the new choices allow; it may return -1 for
    // no selection.
    int kind = keepKind >= 0 ? m_editor.KeepKindChoice(keepKind) : -1;
    // Without kinds on the phone the first one is the only sensible choice for a new contact.
    if (kind < 0 && !m_editor.KindChoiceEnabled() && !m_editor.existing && m_cbNumberType->count() > 0)
        kind = m_cbNumberType->itemData(0).toInt();
    SelectKind(kind);
    const int maxName = m_editor.MaxNameLength();
    if (maxName > 0) m_edName->setMaxLength(maxName);
    // With no kind selected, the number field gets kind 0's length limit.
    m_edNumber->setMaxLength(m_editor.MaxNumberLength(kind >= 0 ? kind : 0));
    m_filling = wasFilling;
}

void TPhoneEntryDlg::ShowCounts() {
    m_edUsed->setText(m_editor.UsedText());
    m_edTotal->setText(m_editor.TotalText());
}

// Maps the grid's proxy row to the row in the number table, which is what the editor and the store
// use.
int TPhoneEntryDlg::CurrentNumberRow() const {
    const QModelIndex current = m_grid->currentIndex();
    return current.isValid() ? m_proxy->TableRow(current.row()) : -1;
}

// -1 when the combo is empty or nothing in it is selected.
int TPhoneEntryDlg::SelectedKind() const {
    return m_cbNumberType->currentIndex() >= 0 ? m_cbNumberType->currentData().toInt() : -1;
}

// findData gives -1 for a kind not in the list, and setting index -1 clears the selection.
void TPhoneEntryDlg::SelectKind(int kind) { m_cbNumberType->setCurrentIndex(m_cbNumberType->findData(kind)); }

// Ignores changes the dialog made itself. Everything else is passed to the editor before the
// buttons are recomputed.
void TPhoneEntryDlg::OnFieldChanged(bool nameChanged) {
    if (m_filling) return;
    m_editor.FieldChanged(nameChanged);
    UpdateButtons();
}

// The editor decides which buttons are enabled from the field texts, the selected kind and whether
// the grid has a current row. It also decides whether the memory choice and the name field can be
// used.
void TPhoneEntryDlg::UpdateButtons() {
    const bool gridCurrent = CurrentNumberRow() >= 0;
    const ContactEditor::ButtonStates states =
        m_editor.Buttons(m_edNumber->text(), SelectedKind(), m_edName->text(), gridCurrent);
    m_btnAdd->setEnabled(states.add);
    m_btnUpdate->setEnabled(states.update);
    m_btnDelete->setEnabled(states.remove);
    m_btnOk->setEnabled(states.ok);
    m_btnCancel->setEnabled(states.cancel);
    m_gbWhere->setEnabled(m_editor.whereEnabled);
    m_edName->setEnabled(m_editor.nameEnabled);
}

// The editor may shorten or adjust the name. When it refuses the name (false), the calling action
// stops. The field is written only if the text changed, so no extra textChanged fires.
bool TPhoneEntryDlg::FitNameField() {
    QString name = m_edName->text();
    if (!m_editor.FitName(name)) return false;
    if (name != m_edName->text()) m_edName->setText(name);
    return true;
}

// The name is fitted before the number is added, so the editor gets the name the phone will keep.
// The counts are refreshed whether the add worked or not.
void TPhoneEntryDlg::AddClick() {
    if (!FitNameField()) return;
    const QString name = m_edName->text();
    if (!m_editor.AddNumber(m_edNumber->text(), SelectedKind(), m_edCellIndex->text(), name)) {
        // A number with characters a phone cannot dial goes back to the user.
        m_edNumber->setFocus();
    }
    ShowCounts();
    UpdateButtons();
}

// Does nothing when no number is current or the name cannot be fitted.
void TPhoneEntryDlg::UpdateClick() {
    if (CurrentNumberRow() < 0 || !FitNameField()) return;
    // The grid's current row is the editor's selection (also when the grid set it unasked).
    m_editor.SelectNumber(CurrentNumberRow());
    m_editor.UpdateNumber(m_edNumber->text(), SelectedKind(), m_edCellIndex->text(), m_edName->text());
    ShowCounts();
    UpdateButtons();
}

// Does nothing when no number is current.
void TPhoneEntryDlg::DeleteClick() {
    if (CurrentNumberRow() < 0) return;
    m_editor.SelectNumber(CurrentNumberRow());
    if (m_editor.DeleteNumber()) {
        // The last number gone: the contact is new again and may go to either memory.
        if (m_proxy->rowCount() == 0) m_gbWhere->setVisible(true);
    }
    ShowCounts();
    UpdateButtons();
}

// The three fields are filled under m_filling so the editor sees no edits. TakeNumber then tells
// the editor which row the fields came from.
void TPhoneEntryDlg::TakeNumberFromGrid() {
    const int row = CurrentNumberRow();
    if (row < 0) return;
    const NumberRow& number = m_ctx.store.numbers.At(row);
    m_filling = true;
    m_edNumber->setText(number.num);
    SelectKind(number.type);
    m_edCellIndex->setText(QString::number(number.index));
    m_filling = false;
    m_editor.TakeNumber(row);
    UpdateButtons();
}

// The kind is read before the editor switches memory, so FillKinds can keep it if the new memory's
// choices allow it.
void TPhoneEntryDlg::ChooseMemory(int memory) {
    const int previous = SelectedKind();
    m_editor.ChooseMemory(memory);
    m_imgMemory->setPixmap(SmallImage(memory == phone::kMemoryPhone ? 0 : 1).pixmap(32, 32));
    FillKinds(previous);
    ShowCounts();
    UpdateButtons();
}

// Modes as in the menu: 0 upper case, 1 lower case, 2 first letters of words. The text is set
// without m_filling, so the editor sees it as a name change.
void TPhoneEntryDlg::ChangeCase(int mode) {
    m_edName->setText(m_editor.ChangeCase(m_edName->text(), mode));
    m_miRevert->setEnabled(m_editor.CanRevert());
}

void TPhoneEntryDlg::RevertCase() {
    m_edName->setText(m_editor.Revert());
    m_miRevert->setEnabled(m_editor.CanRevert());
}

// The editor decides whether the dialog may close and may rewrite the name. The rewritten name
// goes back into the field under m_filling, so it is not counted as an edit.
bool TPhoneEntryDlg::CloseCheck(bool ok) {
    QString name = m_edName->text();
    const bool close = m_editor.Close(ok, name);
    if (name != m_edName->text()) {
        // What the phone keeps of the name, shown before the dialog goes.
        m_filling = true;
        m_edName->setText(name);
        m_filling = false;
    }
    return close;
}

void TPhoneEntryDlg::accept() {
    if (CloseCheck(true)) QDialog::accept();
}

void TPhoneEntryDlg::reject() {
    if (CloseCheck(false)) QDialog::reject();
}

}  // namespace hd::phonebook::ui
