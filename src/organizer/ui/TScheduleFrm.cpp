/*
 * Builds the schedule view and opens the item editor from it. A ScheduleTable feeds
 * ScheduleTableModel, a TableProxyModel orders it, and the grid shows the proxy, ordered by date
 * at first. Every command maps grid rows back to table rows through the proxy. New, edit and copy
 * share OpenEditor, which checks the table and connection and fills the editor from the current
 * row except on create. After the editor accepts, OpenEditor makes the table's current row current
 * in the grid. Delete works on the selected table rows under on-demand progress.
 */
#include "organizer/ui/TScheduleFrm.h"

#include "base/ProgressOnDemand.h"
#include "base/UserDialogs.h"
#include "organizer/Schedule.h"
#include "organizer/ui/OrganizerViewParts.h"
#include "organizer/ui/ScheduleTableModel.h"
#include "organizer/ui/TScheduleEditor.h"
#include "base/qt/TableProxyModel.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace hd::organizer::ui {
namespace {

constexpr int kResTitle = 34;  // "Заметки"

}  // namespace

TScheduleFrm::TScheduleFrm(OrganizerContext& ctx, ScheduleTable& table, QWidget* parent)
    : QWidget(parent), m_ctx(ctx), m_table(table) {
    setObjectName("TScheduleFrm");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_title = AddViewTitle(layout, ctx.Text(kResTitle), this);

    m_model = new ScheduleTableModel(table, ctx.session.texts, this);
    m_proxy = new base::TableProxyModel(this);
    m_proxy->setSourceModel(m_model);
    m_grid = AddViewGrid(layout, m_proxy, this);
    m_grid->setColumnWidth(ScheduleTableModel::kColIndex, 70);
    m_grid->setColumnWidth(ScheduleTableModel::kColDate, 90);
    m_grid->setColumnWidth(ScheduleTableModel::kColTime, 60);
    // The body column gets no width here; the grid stretches its last column.
    m_grid->setColumnWidth(ScheduleTableModel::kColAlarm, 28);
    // In date order from the start; a click on a header orders by that column.
    SortByHeader(
        m_grid, m_proxy,
        [this](int row, int column) {
            const ScheduleRow& item = m_table.At(row);
            switch (column) {
                case ScheduleTableModel::kColIndex: return QString::number(item.index).rightJustified(10, '0');
                case ScheduleTableModel::kColDate:
                    // The key is yyyyMMdd then hhmm, so items on one day are ordered by their
                    // time.
                    return item.schedDate.toString("yyyyMMdd") + item.schedTime.toString("hhmm");
                case ScheduleTableModel::kColTime: return RealTime(item);
                // With the alarm off, an item sorts before one with the alarm on.
                case ScheduleTableModel::kColAlarm: return QString(item.alarm ? "1" : "0");
                default: return item.body.toLower();
            }
        },
        ScheduleTableModel::kColDate);

    m_popup = new QMenu(this);
    // Sets up, in one place, the popup entry, a shortcut active anywhere inside this view, and the
    // slot for each command.
    auto add = [this](const char* name, int res, QKeySequence key, void (TScheduleFrm::*slot)()) {
        QAction* action = m_popup->addAction(m_ctx.Text(res));
        action->setObjectName(name);
        action->setShortcut(key);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(action);
        connect(action, &QAction::triggered, this, slot);
    };
    add("miNew", 27, QKeySequence(Qt::CTRL | Qt::Key_Insert), &TScheduleFrm::NewCommand);
    add("miEdit", 20, QKeySequence(Qt::CTRL | Qt::Key_Return), &TScheduleFrm::EditCommand);
    add("miCopy", 28, QKeySequence(Qt::SHIFT | Qt::Key_Insert), &TScheduleFrm::CopyCommand);
    m_popup->addSeparator();
    add("miDelete", 22, QKeySequence(Qt::CTRL | Qt::Key_Delete), &TScheduleFrm::DeleteCommand);
    PopupOnRequest(m_grid, m_popup);
    // A double-click acts as Edit on the grid's current row.
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this] { EditCommand(); });

    // The status panels list the four popup shortcuts.
    AddStatusLine(layout,
                  {{"Ctrl+Ins", ctx.Text(306)},
                   {"Ctrl+Enter", ctx.Text(307)},
                   {"Ctrl+Del", ctx.Text(308)},
                   {"Shift+Ins", ctx.Text(309)}},
                  this);
}

void TScheduleFrm::SetComplete(bool complete) {
    ShowViewTitle(m_title, m_ctx.Text(kResTitle), complete, m_ctx.session.texts);
}

int TScheduleFrm::CurrentRow() const {
    const QModelIndex current = m_grid->currentIndex();
    // A current grid index is mapped through the proxy; otherwise the table's current row is used
    // unchecked.
    return current.isValid() ? m_proxy->TableRow(current.row()) : m_table.Current();
}

std::vector<int> TScheduleFrm::SelectedRows() const {
    return SelectedTableRows(*m_grid->selectionModel(), [this](int row) { return m_proxy->TableRow(row); },
                             CurrentRow());
}

bool TScheduleFrm::CheckConnected() {
    if (m_ctx.Connected()) return true;
    base::ShowNotConnected(m_ctx.session.prompter, m_ctx.session.texts);
    return false;
}

// The mode is passed as an int and cast back in OpenEditor.
void TScheduleFrm::NewCommand() { OpenEditor(static_cast<int>(EditorMode::Create)); }

void TScheduleFrm::EditCommand() { OpenEditor(static_cast<int>(EditorMode::Edit)); }

void TScheduleFrm::CopyCommand() { OpenEditor(static_cast<int>(EditorMode::Copy)); }

void TScheduleFrm::OpenEditor(int modeValue) {
    const auto mode = static_cast<EditorMode>(modeValue);
    // Nothing opens unless the table is open and the phone is connected.
    if (!m_table.IsOpen() || !CheckConnected()) return;
    const int row = CurrentRow();
    // Edit and copy need a row in range; create ignores the row.
    if (mode != EditorMode::Create && (row < 0 || row >= m_table.Count())) return;
    // The editor's parent is the context's owner when one is set, else this view.
    auto* editor = new TScheduleEditor(m_ctx, m_table, mode, m_ctx.owner ? m_ctx.owner : this);
    if (mode != EditorMode::Create) editor->FillFromRow(row);
    // After a save, the table's current row is located through the proxy and made current in the
    // grid.
    connect(editor, &QDialog::accepted, this, [this] {
        const int current = m_table.Current();
        if (current >= 0) m_grid->setCurrentIndex(m_proxy->index(m_proxy->ProxyRow(current), 0));
    });
    // Listeners get the editor before it is shown or run.
    emit EditorOpened(editor);
    if (m_ctx.NonModalDialogs()) {
        // Non-modal: the editor deletes itself on close and stays on top, and the context
        // registers it when it has a hook for that.
        editor->setAttribute(Qt::WA_DeleteOnClose);
        editor->setWindowFlag(Qt::WindowStaysOnTopHint);
        if (m_ctx.registerDialog) m_ctx.registerDialog(editor);
        editor->show();
    } else {
        editor->exec();
        // Modal: exec blocks until the dialog ends, then the editor is deleted here.
        delete editor;
    }
}

void TScheduleFrm::DeleteCommand() {
    if (m_table.Count() == 0 || !CheckConnected()) return;
    const std::vector<int> rows = SelectedRows();
    {
        base::ProgressOnDemand progress(m_ctx.progress, m_ctx.showProgress);
        // The progress object ends with this block, before the selection is cleared.
        DeleteScheduleRows(m_table, m_ctx.session, rows, progress);
    }
    m_grid->clearSelection();
}

}  // namespace hd::organizer::ui
