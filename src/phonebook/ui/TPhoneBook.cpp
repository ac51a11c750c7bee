/*
 * Builds and drives the phonebook window: a foldable search panel, a contact grid, a context menu
 * and a status line that names the shortcuts. Contacts flow from the store's table through
 * ContactTableModel into TableProxyModel. The proxy's accept function combines the table's own
 * visibility with the search fields, and its order comes from the sort state. The grid's current
 * row and the table's current row are kept in step in both directions, with m_syncing guarding
 * against re-entry. Commands collect the marked contact ids, take a safety copy before deleting or
 * moving several, call the editing routines and emit TablesChanged. Column widths and the sort
 * state are read from and written to the settings file's PhoneBook section.
 */
#include "phonebook/ui/TPhoneBook.h"

#include "base/ProgressOnDemand.h"
#include "base/ResultText.h"
#include "base/UserDialogs.h"
#include "phone/SessionDialogs.h"
#include "phonebook/ContactEditor.h"
#include "phonebook/PhonebookEditing.h"
#include "phonebook/SafetyCopy.h"
#include "phonebook/SimCells.h"
#include "phonebook/ui/ContactTableModel.h"
#include "phonebook/ui/TPhoneEntryDlg.h"
#include "phonebook/ui/TPhoneSelectTree.h"
#include "base/qt/TableProxyModel.h"
#include "phonebook/ui/UiText.h"
#include "text/GridLayout.h"
#include "translation/TransTable.h"

#include <QAction>
#include <QButtonGroup>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QRadioButton>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace hd::phonebook::ui {
namespace {

constexpr const char* kSection = "PhoneBook";
// One saved width per model column, so the layout record follows the model's column enum.
constexpr int kColumns = ContactTableModel::kColumnCount;
// The memory column is fixed at this width; RestoreLayout skips fixed columns, so saved values
// never change it.
constexpr int kMemoryColumnWidth = 22;
// How long, in milliseconds, the search-mode choice stays open after its button is clicked.
constexpr int kModeHideMs = 2000;

// The shortcut in the platform's own notation, so the status panes show whatever key each action
// really has.
QString ShortcutText(const QAction* action) { return action->shortcut().toString(QKeySequence::NativeText); }


}  // namespace

TPhoneBook::TPhoneBook(PhonebookContext& context, QWidget* parent) : QWidget(parent), m_ctx(context) {
    setObjectName("PhoneBook");
    const auto& texts = m_ctx.session.texts;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    m_title = new QLabel(this);
    m_title->setObjectName("lblTitle");
    QFont titleFont = m_title->font();
    titleFont.setBold(true);
    titleFont.setPointSize(titleFont.pointSize() + 2);
    m_title->setFont(titleFont);
    m_title->setMargin(4);
    layout->addWidget(m_title);

    // The search panel folds under its own button; folded at start.
    m_btnSearch = new QToolButton(this);
    m_btnSearch->setObjectName("btnSearch");
    m_btnSearch->setText(Res(texts, 294));
    m_btnSearch->setCheckable(true);
    m_btnSearch->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_btnSearch->setArrowType(Qt::RightArrow);
    m_btnSearch->setAutoRaise(true);
    layout->addWidget(m_btnSearch);
    m_pnlSearch = new QWidget(this);
    m_pnlSearch->setObjectName("pnlSearch");
    BuildSearchPanel(m_pnlSearch);
    layout->addWidget(m_pnlSearch);
    m_pnlSearch->setVisible(false);
    connect(m_btnSearch, &QToolButton::toggled, this, [this](bool unfolded) {
        m_pnlSearch->setVisible(unfolded);
        m_btnSearch->setArrowType(unfolded ? Qt::DownArrow : Qt::RightArrow);
    });

    // BuildGrid creates m_proxy, which the search fields' handlers use as soon as text changes.
    BuildGrid();
    layout->addWidget(m_grid, 1);
    BuildPopup();
    // BuildStatus reads the shortcuts of the actions that BuildPopup creates, so it must run after
    // it.
    BuildStatus();
    layout->addWidget(m_status);

    // Needs m_grid to exist; it shows or hides the generation-dependent columns.
    SetGeneration(m_ctx.session.handsetGeneration);
    RefreshTitle();
    // The mode comes from the setting: 2 selects "содержит строку...", anything else the first.
    SetSearchMode(m_ctx.SearchOptions() == 2 ? 2 : 1);
    // Runs last so that saved widths override the defaults BuildGrid set; it also applies the
    // saved sort state.
    if (m_ctx.settingsFile) RestoreLayout(*m_ctx.settingsFile);
}

TPhoneBook::~TPhoneBook() = default;

void TPhoneBook::BuildSearchPanel(QWidget* panel) {
    const auto& texts = m_ctx.session.texts;
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(6, 0, 6, 2);
    auto* lblName = new QLabel(Res(texts, 78), panel);
    lblName->setObjectName("lblSearchName");
    m_edName = new QLineEdit(panel);
    m_edName->setObjectName("edSearchName");
    m_edName->setMaxLength(100);
    lblName->setBuddy(m_edName);
    auto* lblNumber = new QLabel(Res(texts, 91), panel);
    lblNumber->setObjectName("lblSearchNumber");
    m_edNumber = new QLineEdit(panel);
    m_edNumber->setObjectName("edSearchNumber");
    m_edNumber->setMaxLength(50);
    lblNumber->setBuddy(m_edNumber);

    m_btnMode = new QToolButton(panel);
    m_btnMode->setObjectName("btnSearchMode");
    m_btnMode->setText(Res(texts, 312));
    m_lblMode = new QLabel(panel);
    m_lblMode->setObjectName("lblSearchMode");

    // The mode choice opens beside the button and folds itself after two seconds.
    m_pnlMode = new QWidget(panel);
    m_pnlMode->setObjectName("pnlSearchMode");
    auto* modeLayout = new QHBoxLayout(m_pnlMode);
    modeLayout->setContentsMargins(0, 0, 0, 0);
    m_rbStartsWith = new QRadioButton(Res(texts, 313), m_pnlMode);
    m_rbStartsWith->setObjectName("rbStartsWith");
    m_rbContains = new QRadioButton(Res(texts, 314), m_pnlMode);
    m_rbContains->setObjectName("rbContains");
    modeLayout->addWidget(m_rbStartsWith);
    modeLayout->addWidget(m_rbContains);
    m_pnlMode->setVisible(false);
    m_modeTimer = new QTimer(this);
    m_modeTimer->setObjectName("tmSearchMode");
    m_modeTimer->setSingleShot(true);
    m_modeTimer->setInterval(kModeHideMs);
    // Only the timer hides the panel on its own; choosing a mode hides it at once through
    // SetSearchMode.
    connect(m_modeTimer, &QTimer::timeout, m_pnlMode, &QWidget::hide);
    // Each click shows the choice and restarts the two-second countdown.
    connect(m_btnMode, &QToolButton::clicked, this, [this] {
        m_pnlMode->show();
        m_modeTimer->start();
    });
    connect(m_rbStartsWith, &QRadioButton::clicked, this, [this] { SetSearchMode(1); });
    connect(m_rbContains, &QRadioButton::clicked, this, [this] { SetSearchMode(2); });

    m_pnlSearched = new QLabel(panel);
    m_pnlSearched->setObjectName("pnlSearchedText");
    m_pnlSearched->setToolTip(Res(texts, 325));
    m_pnlSearched->setFrameShape(QFrame::Panel);
    m_pnlSearched->setFrameShadow(QFrame::Sunken);
    m_pnlSearched->setMinimumWidth(100);

    row->addWidget(lblName);
    row->addWidget(m_edName, 2);
    row->addWidget(lblNumber);
    row->addWidget(m_edNumber, 1);
    row->addWidget(m_btnMode);
    row->addWidget(m_pnlMode);
    row->addWidget(m_lblMode);
    row->addWidget(m_pnlSearched, 1);

    // Typing filters the list to the contacts that match both fields, then moves to the first.
    connect(m_edName, &QLineEdit::textChanged, this, [this](const QString& text) {
        // The name filter is compared with names as the handset would store them; an empty field
        // turns the filter off.
        m_nameFilter = text.isEmpty() ? QString() : PhoneRoundTrip(text);
        // Filtering first means SearchName walks only the rows that are now visible.
        m_proxy->Refilter();
        SearchName(text);
    });
    connect(m_edNumber, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Unlike the name filter, the number filter is the raw text, with no handset round-trip.
        m_numberFilter = text;
        m_proxy->Refilter();
        SearchNumber(text);
    });
}

// A contact passes when both filters pass, and an empty filter passes everyone. The name must
// start with m_nameFilter, case-insensitively. For the number filter, any one of the contact's
// numbers is enough.
bool TPhoneBook::MatchesSearchFields(int row) const {
    const auto& store = m_ctx.store;
    const Contact& contact = store.contacts.At(row);
    if (!m_nameFilter.isEmpty() && !contact.name.startsWith(m_nameFilter, Qt::CaseInsensitive)) return false;
    if (m_numberFilter.isEmpty()) return true;
    const bool contains = m_ctx.SearchOptions() == 2;
    // The setting is read on each call, so a change of mode applies to the next filtering.
    // Example: with the filter "12" and the single number "0412", mode 2 (contains) matches but
    // mode 1 (starts with) does not.
    for (const int n : store.numbers.RowsOf(contact.id)) {
        const QString& num = store.numbers.At(n).num;
        if (contains ? num.contains(m_numberFilter) : num.startsWith(m_numberFilter, Qt::CaseInsensitive)) return true;
    }
    return false;
}

void TPhoneBook::BuildGrid() {
    m_model = new ContactTableModel(m_ctx.store.contacts, m_ctx.session.texts, this);
    m_proxy = new TableProxyModel(this);
    m_proxy->setSourceModel(m_model);
    auto& contacts = m_ctx.store.contacts;
    // Rows hidden by the table's own filter stay hidden whatever is typed. The lambda holds
    // references to this window and the table, so both must outlive the proxy.
    m_proxy->SetAccept([this, &contacts](int row) { return contacts.IsVisible(row) && MatchesSearchFields(row); });
    // A change to the table's own filter re-runs the accept function for every row.
    connect(m_model, &ContactTableModel::FilterSwitched, m_proxy, &TableProxyModel::Refilter);
    // Keeps the grid's cursor on the table's current contact when other code moves it.
    connect(m_model, &ContactTableModel::TableCurrentChanged, this, &TPhoneBook::OnTableCurrentChanged);

    m_grid = new QTableView(this);
    m_grid->setObjectName("DBGridPro1");
    m_grid->setModel(m_proxy);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Several rows can be marked, and SelectedIds hands all of them to the delete, copy and move
    // commands.
    m_grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    m_grid->setWordWrap(false);
    // Rows of one height: a large phonebook lays out without measuring every row.
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // One row height is taken from the font: its height plus 6 pixels.
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 6);
    m_grid->verticalHeader()->hide();
    QHeaderView* header = m_grid->horizontalHeader();
    header->setSectionsClickable(true);
    header->setHighlightSections(false);
    // Saved widths from 11 up must apply.
    header->setMinimumSectionSize(8);
    // Fixed resize mode both stops the user from resizing the memory column and tells
    // RestoreLayout to leave it alone.
    header->setSectionResizeMode(ContactTableModel::kColMemory, QHeaderView::Fixed);
    m_grid->setColumnWidth(ContactTableModel::kColMemory, kMemoryColumnWidth);
    m_grid->setColumnWidth(ContactTableModel::kColIndex, 50);
    m_grid->setColumnWidth(ContactTableModel::kColName, 160);
    for (int column = ContactTableModel::kColMobile; column < kColumns; ++column) m_grid->setColumnWidth(column, 110);
    // No column stretches, so saved widths apply exactly as stored.
    header->setStretchLastSection(false);
    // OnHeaderClicked sorts only for the name column.
    connect(header, &QHeaderView::sectionClicked, this, &TPhoneBook::OnHeaderClicked);
    // The other direction of the sync: moving the grid's cursor sets the table's current row.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &TPhoneBook::OnGridCurrentChanged);
    // A frozen table reports its current row only through the reset that ends the freeze; the
    // grid clears its own current row on that reset first (it was connected before).
    connect(m_proxy, &QAbstractItemModel::modelReset, this,
            [this] { OnTableCurrentChanged(m_ctx.store.contacts.Current()); });
    connect(m_grid, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        // A double-click on any cell opens the editor on the current contact.
        if (index.isValid()) EditCommand();
    });
    connect(m_grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { m_popup->popup(m_grid->viewport()->mapToGlobal(pos)); });
}

void TPhoneBook::BuildPopup() {
    const auto& texts = m_ctx.session.texts;
    m_popup = new QMenu(this);
    m_popup->setObjectName("pmPhoneBook");
    // An action with a key is also added to this widget with a widget-with-children context, so
    // the key works wherever focus is inside the window and not only while the menu is open. A
    // null slot means the action is connected separately below.
    auto add = [this](const char* name, const QString& text, QKeySequence key, void (TPhoneBook::*slot)()) {
        auto* action = new QAction(text, this);
        action->setObjectName(name);
        if (!key.isEmpty()) {
            action->setShortcut(key);
            action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            addAction(action);
        }
        if (slot) connect(action, &QAction::triggered, this, slot);
        return action;
    };
    m_actAdd = add("miPopupAdd", Res(texts, 19), QKeySequence(Qt::CTRL | Qt::Key_Insert), &TPhoneBook::AddCommand);
    m_actEdit = add("miPopupEdit", Res(texts, 20), QKeySequence(Qt::CTRL | Qt::Key_Enter), &TPhoneBook::EditCommand);
    m_popup->addAction(m_actAdd);
    m_popup->addAction(m_actEdit);
    QMenu* copyTo = m_popup->addMenu(Res(texts, 409));
    copyTo->setObjectName("mnuPopupCopyTo");
    QMenu* moveTo = m_popup->addMenu(Res(texts, 410));
    moveTo->setObjectName("mnuPopupMoveTo");
    // These four have no slot of their own; the lambdas below pass the target memory and whether
    // to move.
    m_actCopyToSim = add("miPopupCopyToSIM", Res(texts, 89), {}, nullptr);
    m_actCopyToPhone = add("miPopupCopyToPhone", Res(texts, 88), {}, nullptr);
    m_actMoveToSim = add("miPopupMoveToSIM", Res(texts, 89), {}, nullptr);
    m_actMoveToPhone = add("miPopupMoveToPhone", Res(texts, 88), {}, nullptr);
    copyTo->addAction(m_actCopyToSim);
    copyTo->addAction(m_actCopyToPhone);
    moveTo->addAction(m_actMoveToSim);
    moveTo->addAction(m_actMoveToPhone);
    connect(m_actCopyToSim, &QAction::triggered, this, [this] { CopyMoveCommand(phone::kMemorySim, false); });
    connect(m_actCopyToPhone, &QAction::triggered, this, [this] { CopyMoveCommand(phone::kMemoryPhone, false); });
    connect(m_actMoveToSim, &QAction::triggered, this, [this] { CopyMoveCommand(phone::kMemorySim, true); });
    connect(m_actMoveToPhone, &QAction::triggered, this, [this] { CopyMoveCommand(phone::kMemoryPhone, true); });
    // Sending belongs to the messages: the host plugs their composer in (SetSendMessage).
    m_actSendMessage = add("miPopupSendMessage", Res(texts, 21), {}, nullptr);
    // Stays disabled until SetSendMessage supplies a callback; UpdatePopup re-checks this each
    // time the menu opens.
    m_actSendMessage->setEnabled(false);
    connect(m_actSendMessage, &QAction::triggered, this, [this] {
        // Checked again on triggering: without a callback or a current contact nothing is sent.
        if (m_sendMessage && CurrentTableRow() >= 0) m_sendMessage();
    });
    m_popup->addAction(m_actSendMessage);
    m_popup->addSeparator();
    m_actDelete = add("miPopupDelete", Res(texts, 22), QKeySequence(Qt::CTRL | Qt::Key_Delete), &TPhoneBook::DeleteCommand);
    m_popup->addAction(m_actDelete);
    m_actSelectAll = add("miPopupSelectAll", Res(texts, 284), {}, &TPhoneBook::SelectAll);
    m_popup->addAction(m_actSelectAll);
    // Ctrl with the main Enter key too (the keypad's is the one the status line names).
    auto* editEnter = new QAction(this);
    editEnter->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return));
    editEnter->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(editEnter, &QAction::triggered, this, &TPhoneBook::EditCommand);
    addAction(editEnter);
    // The enabled states are worked out only when the menu is about to open, from the current
    // contact at that moment.
    connect(m_popup, &QMenu::aboutToShow, this, &TPhoneBook::UpdatePopup);
}

void TPhoneBook::BuildStatus() {
    const auto& texts = m_ctx.session.texts;
    m_status = new QStatusBar(this);
    m_status->setObjectName("StatusBar1");
    m_status->setSizeGripEnabled(false);
    // Pane i pairs actions[i] with the resource text res[i]; the arrays must stay the same length
    // and order.
    const QAction* actions[3] = {m_actAdd, m_actEdit, m_actDelete};
    const int res[3] = {306, 307, 308};
    for (int i = 0; i < 3; ++i) {
        auto* pane = new QLabel(ShortcutText(actions[i]) + " - " + Res(texts, res[i]), m_status);
        pane->setObjectName(QString("StatusPane%1").arg(i));
        pane->setFrameShape(QFrame::Panel);
        pane->setFrameShadow(QFrame::Sunken);
        m_status->addWidget(pane, 1);
    }
}

void TPhoneBook::RefreshTitle() {
    const QString title = m_ctx.store.viewTitle;
    // An empty viewTitle falls back to a fixed resource text.
    m_title->setText(title.isEmpty() ? Res(m_ctx.session.texts, 32) : title);
}

void TPhoneBook::SetGeneration(int generation) {
    // Only generation 2 shows the fax, other and WWW columns; any other value hides them.
    const bool shown = generation == 2;
    for (int column : {ContactTableModel::kColFax, ContactTableModel::kColOther, ContactTableModel::kColWWW}) {
        // A hidden section reports no width: remember it for the saved layout.
        if (!shown && !m_grid->isColumnHidden(column)) m_hiddenWidths[column] = m_grid->columnWidth(column);
        m_grid->setColumnHidden(column, !shown);
    }
}

// ---- Layout -----------------------------------------------------------------------------

void TPhoneBook::RestoreLayout(const base::IniFile& ini) {
    // A failure anywhere while reading is reported, and the stored layout is cleared so the next
    // start does not fail the same way.
    try {
        if (ini.HasKey(kSection, "GridData")) {
            const QString text = QString::fromStdString(ini.ReadString(kSection, "GridData", "")).trimmed();
            // The result is an optional: text that does not decode leaves the default widths from
            // BuildGrid.
            if (const auto record = media::DecodeGridLayout(text.toStdString())) {
                for (int column = 0; column < kColumns; ++column) {
                    // Two bytes per column, low byte first: bytes 10 and 1 give 10 + 256 = 266.
                    const int width = (*record)[2 * column] | ((*record)[2 * column + 1] << 8);
                    const bool fixed = m_grid->horizontalHeader()->sectionResizeMode(column) == QHeaderView::Fixed;
                    // Only widths from 11 to 299 are applied, and fixed columns keep their width.
                    // A stored 266 applies, while 0 or 300 is ignored.
                    if (width > 10 && width < 300 && !fixed) {
                        m_grid->setColumnWidth(column, width);
                        // Also remembered for hidden columns, so StoreLayout writes this width
                        // back even if the column never becomes visible.
                        m_hiddenWidths[column] = width;
                    }
                }
            }
        }
        // The sort state defaults to none, and values outside kSortNone..kSortAscending fall back
        // to none.
        const long state = ini.ReadInteger(kSection, "SortState", kSortNone);
        SetSortState(state >= kSortNone && state <= kSortAscending ? static_cast<int>(state) : kSortNone);
    } catch (const std::exception& e) {
        m_ctx.session.prompter.ShowException(e.what());
        // The settings file has no way to drop a key: an empty value reads as no layout.
        if (m_ctx.settingsFile) m_ctx.settingsFile->WriteString(kSection, "GridData", "");
    }
}

void TPhoneBook::StoreLayout(base::IniFile& ini) const {
    // Zero-initialised, so any bytes past the last column are written as zeros.
    media::GridLayoutRecord record{};
    for (int column = 0; column < kColumns; ++column) {
        // A hidden column keeps the width it had while shown.
        const int width = m_grid->isColumnHidden(column) ? m_hiddenWidths[column] : m_grid->columnWidth(column);
        // The reverse of the decoding in RestoreLayout: 266 is stored as 10 then 1.
        record[2 * column] = static_cast<std::uint8_t>(width & 0xFF);
        record[2 * column + 1] = static_cast<std::uint8_t>((width >> 8) & 0xFF);
    }
    ini.WriteString(kSection, "GridData", media::EncodeGridLayout(record));
    ini.WriteInteger(kSection, "SortState", m_sortState);
}

// ---- Sorting ----------------------------------------------------------------------------

void TPhoneBook::SetSortState(int state) {
    // The state is stored before sorting so that StoreLayout and OnHeaderClicked see the new
    // value.
    m_sortState = state;
    ApplySort();
}

void TPhoneBook::ApplySort() {
    const auto& contacts = m_ctx.store.contacts;
    QHeaderView* header = m_grid->horizontalHeader();
    switch (m_sortState) {
        case kSortDescending:
            // Using "greater than" as the less-than test reverses the case-insensitive name order.
            m_proxy->SetLess([&contacts](int l, int r) {
                return QString::compare(contacts.At(l).name, contacts.At(r).name, Qt::CaseInsensitive) > 0;
            });
            header->setSortIndicator(ContactTableModel::kColName, Qt::DescendingOrder);
            break;
        case kSortAscending:
            m_proxy->SetLess([&contacts](int l, int r) {
                return QString::compare(contacts.At(l).name, contacts.At(r).name, Qt::CaseInsensitive) < 0;
            });
            header->setSortIndicator(ContactTableModel::kColName, Qt::AscendingOrder);
            break;
        default:
            // The table's own order: loading order, with contacts added in the editor placed in
            // their memory's block by cell (ordering by id would put them all at the end).
            m_proxy->SetLess({});
            header->setSortIndicator(-1, Qt::AscendingOrder);
            break;
    }
    // The header shows a sort arrow only while sorting by name.
    header->setSortIndicatorShown(m_sortState != kSortNone);
    // Rows may have moved in the proxy, so the cursor is put back on the table's current contact.
    OnTableCurrentChanged(m_ctx.store.contacts.Current());
}

void TPhoneBook::OnHeaderClicked(int section) {
    if (section != ContactTableModel::kColName) return;
    // Each click on the name header moves to the next of the three sort states, wrapping after the
    // last.
    SetSortState((m_sortState + 1) % 3);
}

// ---- Current row ------------------------------------------------------------------------

int TPhoneBook::CurrentTableRow() const {
    const QModelIndex current = m_grid->currentIndex();
    // Maps the grid's proxy row to a table row; with no current cell the result is -1.
    return current.isValid() ? m_proxy->TableRow(current.row()) : -1;
}

void TPhoneBook::OnGridCurrentChanged() {
    // Guards against re-entry: if setting the table's current row reports back through
    // OnTableCurrentChanged, that call returns at once.
    if (m_syncing) return;
    m_syncing = true;
    m_ctx.store.contacts.SetCurrent(CurrentTableRow());
    m_syncing = false;
}

void TPhoneBook::OnTableCurrentChanged(int row) {
    if (m_syncing) return;
    m_syncing = true;
    // The proxy row is negative when the table row is -1 or is filtered out; the grid then has no
    // current cell.
    const int proxyRow = m_proxy->ProxyRow(row);
    if (proxyRow >= 0) {
        const QModelIndex index = m_proxy->index(proxyRow, ContactTableModel::kColName);
        // NoUpdate moves only the cursor and leaves the marked rows as they were.
        m_grid->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        m_grid->scrollTo(index);
    } else {
        m_grid->selectionModel()->setCurrentIndex({}, QItemSelectionModel::NoUpdate);
    }
    m_syncing = false;
}

// Unlike OnTableCurrentChanged, this marks the row alone. The grid's cursor change then updates
// the table's current row through OnGridCurrentChanged. A row hidden by the filters is ignored.
void TPhoneBook::MoveToTableRow(int tableRow) {
    const int proxyRow = m_proxy->ProxyRow(tableRow);
    if (proxyRow < 0) return;
    const QModelIndex index = m_proxy->index(proxyRow, ContactTableModel::kColName);
    m_grid->selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_grid->scrollTo(index);
}

std::vector<int> TPhoneBook::SelectedIds() const {
    std::vector<int> ids;
    const auto& contacts = m_ctx.store.contacts;
    QModelIndexList rows = m_grid->selectionModel()->selectedRows();
    // Sorted by proxy row, so ids come out in display order rather than in the order the rows were
    // marked.
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    for (const QModelIndex& index : rows) {
        const int row = m_proxy->TableRow(index.row());
        // Proxy rows that map to no table row are skipped.
        if (row >= 0) ids.push_back(contacts.At(row).id);
    }
    // Nothing marked: the commands act on the current contact, as a grid's cursor row.
    if (ids.empty() && CurrentTableRow() >= 0) ids.push_back(contacts.At(CurrentTableRow()).id);
    return ids;
}

// ---- Search -----------------------------------------------------------------------------

QString TPhoneBook::PhoneRoundTrip(const QString& text) const {
    // Only 8-bit handsets change text; every other encoding returns the text as it is.
    if (m_ctx.session.Model().textEncoding != phone::kEncoding8Bit) return text;
    // What an 8-bit handset would keep of the text: through the code page and the table.
    const translation::TransTable none;
    const translation::TransTable& table = m_ctx.session.transTable ? *m_ctx.session.transTable : none;
    return QString::fromStdString(
        translation::TextFromPhone(table, translation::TextToPhone(table, text.toStdString())));
}

void TPhoneBook::SearchName(const QString& text) {
    auto& store = m_ctx.store;
    // Does nothing until both tables are open, or when the field is empty.
    if (!store.contacts.IsOpen() || !store.numbers.IsOpen() || text.isEmpty()) return;
    const QString searched = PhoneRoundTrip(text);
    // The panel shows the text as the handset would store it, which is what is compared.
    m_pnlSearched->setText(searched);
    // In the order the grid shows, among the contacts the memory filter lets through.
    for (int proxyRow = 0; proxyRow < m_proxy->rowCount(); ++proxyRow) {
        const int row = m_proxy->TableRow(proxyRow);
        // The first match in the grid's own order wins, and only among the rows the filters let
        // through.
        if (store.contacts.At(row).name.startsWith(searched, Qt::CaseInsensitive)) {
            MoveToTableRow(row);
            return;
        }
    }
}

void TPhoneBook::SearchNumber(const QString& text) {
    auto& store = m_ctx.store;
    if (!store.contacts.IsOpen() || !store.numbers.IsOpen() || text.isEmpty()) return;
    m_pnlSearched->setText(text);
    store.numbers.SetNumbersFilter(false, store.numbers.FilterId());
    int found = -1;
    // Mode 2 delegates to FindInTable; otherwise the first number in table order that starts with
    // the text wins, case-insensitively.
    if (m_ctx.SearchOptions() == 2) {
        found = FindInTable(store.numbers, text);
    } else {
        for (int r = 0; r < store.numbers.Count() && found < 0; ++r)
            if (store.numbers.At(r).num.startsWith(text, Qt::CaseInsensitive)) found = r;
    }
    if (found < 0) return;
    // The number row's id leads to its contact. A contact that is not found, or is filtered out of
    // the grid, leaves the cursor where it was.
    const int contact = store.contacts.FindById(store.numbers.At(found).id);
    if (contact >= 0) MoveToTableRow(contact);
}

void TPhoneBook::SetSearchMode(int mode) {
    // The mode is written back into the setting, which MatchesSearchFields and SearchNumber read
    // on their next call.
    if (m_ctx.phoneBookSearchOptions) *m_ctx.phoneBookSearchOptions = mode;
    m_rbStartsWith->setChecked(mode != 2);
    m_rbContains->setChecked(mode == 2);
    // The label beside the button repeats the text of the chosen radio button.
    m_lblMode->setText(mode == 2 ? m_rbContains->text() : m_rbStartsWith->text());
    // Choosing a mode closes the choice at once and cancels the pending auto-hide.
    m_pnlMode->hide();
    m_modeTimer->stop();
}

// ---- Commands ---------------------------------------------------------------------------

bool TPhoneBook::CheckConnected() const {
    // A phonebook loaded from a file counts as connected for adding, editing and deleting.
    if (m_ctx.store.connected || m_ctx.store.phonebookFromFile) return true;
    base::ShowNotConnected(m_ctx.session.prompter, m_ctx.session.texts);
    return false;
}

void TPhoneBook::RunEditor(int contactId, bool fromCall, const QString& name, const QString& number) {
    ContactEditor editor(m_ctx.store, m_ctx.session);
    base::ResultCode opened = base::rc::kOk;
    // An existing id opens that contact; otherwise a new contact is started, prefilled from a call
    // when fromCall is set.
    if (contactId >= 0) {
        opened = editor.BeginEdit(contactId);
    } else if (fromCall) {
        opened = editor.BeginNewFromCall(name, number);
    } else {
        opened = editor.BeginNew();
    }
    // When the editor cannot start, no dialog opens and no signal is emitted.
    if (opened != base::rc::kOk) return;
    // Records whether the numbers table was empty before editing, so export can be enabled when
    // the first rows arrive.
    const bool hadRows = m_ctx.store.numbers.Count() > 0;
    // QPointer becomes null if the dialog is deleted elsewhere; delete on a null pointer then does
    // nothing.
    QPointer<TPhoneEntryDlg> dialog = new TPhoneEntryDlg(m_ctx, editor, m_ctx.owner ? m_ctx.owner : this);
    if (m_ctx.NonModalDialogs()) {
        // Non-modal dialogs stay on top and can be minimised, and the host keeps track of them
        // through registerDialog.
        dialog->setWindowFlags(dialog->windowFlags() | Qt::WindowStaysOnTopHint | Qt::WindowMinimizeButtonHint);
        if (m_ctx.registerDialog) m_ctx.registerDialog(dialog);
    }
    dialog->exec();
    // Disconnecting may have closed and freed a non-modal editor already.
    delete dialog.data();
    // Calls updateExportEnabled(false) once the tables go from no numbers to some.
    if (!hadRows && m_ctx.store.numbers.Count() > 0 && m_ctx.updateExportEnabled) m_ctx.updateExportEnabled(false);
    emit TablesChanged();
}

void TPhoneBook::AddCommand() {
    if (!CheckConnected()) return;
    // While the window is shown, adding requires an open numbers table.
    if (!m_ctx.store.numbers.IsOpen() && isVisible()) return;
    RunEditor(-1, false, {}, {});
}

// Skips CheckConnected, unlike AddCommand.
void TPhoneBook::AddFromCall(const QString& name, const QString& number) { RunEditor(-1, true, name, number); }

void TPhoneBook::EditCommand() {
    if (!CheckConnected()) return;
    const int row = CurrentTableRow();
    if (row < 0) return;
    RunEditor(m_ctx.store.contacts.At(row).id, false, {}, {});
}

bool TPhoneBook::SafetyCopyBefore(const std::vector<int>& ids) {
    // No copy is made for fewer than two contacts, or without a settings file path; the command
    // then goes ahead.
    if (ids.size() < 2 || m_ctx.settingsFile == nullptr || m_ctx.settingsFile->Path().empty()) return true;
    // The copies go into the folder that holds the settings file.
    const QString folder = QFileInfo(QString::fromStdString(m_ctx.settingsFile->Path())).absolutePath();
    const base::ResultCode result =
        WriteSafetyCopy(m_ctx.store, folder, QDate::currentDate(), m_ctx.session.handsetModel, m_ctx.session.texts);
    if (result == base::rc::kOk) return true;
    // Without the copy the command would be one that cannot be undone: the user decides.
    const std::string text = base::ResultText(result, {QDir(folder).filePath(SafetyCopyName(QDate::currentDate())).toStdString()},
                                              m_ctx.session.texts);
    // Yes goes ahead without a copy, and No cancels the command.
    return base::AskYesNo(m_ctx.session.prompter, m_ctx.session.texts, text + "\n" + kTextContinue);
}

void TPhoneBook::DeleteCommand() {
    if (!CheckConnected()) return;
    const std::vector<int> ids = SelectedIds();
    if (ids.empty()) return;
    if (!SafetyCopyBefore(ids)) return;
    {
        // The block limits the progress object's lifetime to the delete alone.
        base::ProgressOnDemand progress(m_ctx.progress, m_ctx.showProgress);
        DeleteContacts(m_ctx.store, m_ctx.session, ids, progress);
    }
    // Once the last numbers are gone, the host is told through updateExportEnabled(true).
    if (m_ctx.store.numbers.Count() == 0 && m_ctx.updateExportEnabled) m_ctx.updateExportEnabled(true);
    // The marked rows no longer exist, so the marks are cleared.
    m_grid->clearSelection();
    emit TablesChanged();
}

void TPhoneBook::CopyMoveCommand(int target, bool move) {
    // Needs a live phone: a phonebook from a file is not enough here, unlike CheckConnected.
    if (!m_ctx.store.connected) {
        base::ShowNotConnected(m_ctx.session.prompter, m_ctx.session.texts);
        return;
    }
    const std::vector<int> ids = SelectedIds();
    if (ids.empty()) return;
    // Only a move removes contacts, so only a move takes a safety copy.
    if (move && !SafetyCopyBefore(ids)) return;
    base::ResultCode result = base::rc::kOk;
    {
        base::ProgressOnDemand progress(m_ctx.progress, m_ctx.showProgress);
        result = CopyMoveEntries(m_ctx.store, m_ctx.session, ids, target, move, progress);
    }
    // 9 (a file is open) was already said with the not-connected message.
    if (result != base::rc::kOk && result != base::rc::kNoPhone) phone::ShowFailure(m_ctx.session, result);
    emit TablesChanged();
}

void TPhoneBook::SelectAll() {
    // With fewer than two visible rows there is nothing to add to the marks.
    if (m_proxy->rowCount() < 2) return;
    const QModelIndex current = m_grid->currentIndex();
    m_grid->selectAll();
    // Puts the cursor back where it was, because selecting everything can move it.
    if (current.isValid()) m_grid->selectionModel()->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
}

void TPhoneBook::UpdatePopup() {
    const auto& store = m_ctx.store;
    const int row = CurrentTableRow();
    const bool fileOpen = store.phonebookFromFile;
    // Without a current contact the memory is -1, which disables all four copy and move actions.
    const int memory = row >= 0 ? store.contacts.At(row).mediaType : -1;
    for (const char* name : {"mnuPopupCopyTo", "mnuPopupMoveTo"}) {
        // The submenus are found by the object names set in BuildPopup; a file phonebook disables
        // them.
        if (auto* menu = m_popup->findChild<QMenu*>(name)) menu->menuAction()->setEnabled(!fileOpen);
    }
    // Only the direction away from the current contact's memory.
    m_actCopyToSim->setEnabled(!fileOpen && memory == phone::kMemoryPhone);
    m_actMoveToSim->setEnabled(!fileOpen && memory == phone::kMemoryPhone);
    m_actCopyToPhone->setEnabled(!fileOpen && memory == phone::kMemorySim);
    m_actMoveToPhone->setEnabled(!fileOpen && memory == phone::kMemorySim);
    m_actSendMessage->setEnabled(static_cast<bool>(m_sendMessage) && row >= 0);
}

void TPhoneBook::SetSendMessage(std::function<void()> send) { m_sendMessage = std::move(send); }

// ---- Picker -----------------------------------------------------------------------------

TPhoneSelectTree* TPhoneBook::Picker() {
    // Created on first use and parented to the owner when one is set; later calls return the same
    // tree.
    if (!m_picker) m_picker = new TPhoneSelectTree(m_ctx, m_ctx.owner ? m_ctx.owner : this);
    return m_picker;
}

void TPhoneBook::RefreshPicker() {
    // Before the first Picker call there is no tree to rebuild.
    if (m_picker) m_picker->RebuildPickerTree();
}

}  // namespace hd::phonebook::ui
