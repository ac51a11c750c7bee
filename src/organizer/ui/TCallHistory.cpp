/*
 * Builds and drives the call history view. A CallHistoryTable feeds CallHistoryTableModel, whose
 * rows pass through a TableProxyModel that hides rows the table marks invisible and orders the
 * rest by the clicked header; the grid shows the proxy. Every command maps grid rows back to table
 * rows through the proxy before it acts. Deletes check the connection first and run the table's
 * delete helpers under on-demand progress. Optional popup actions are enabled only while their
 * callbacks are set, and column widths round-trip through an ini key as a packed byte record.
 */
#include "organizer/ui/TCallHistory.h"

#include "base/ProgressOnDemand.h"
#include "base/UserDialogs.h"
#include "organizer/CallHistory.h"
#include "organizer/ui/CallHistoryTableModel.h"
#include "organizer/ui/OrganizerViewParts.h"
#include "phone/SessionDialogs.h"
#include "base/qt/TableProxyModel.h"
#include "text/GridLayout.h"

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

constexpr const char* kSection = "CallHistory";
// Only the first six columns' widths are saved and restored; each takes two bytes, low byte first,
// in the layout record.
constexpr int kSavedColumns = 6;
// A restored width has to be above 10 and below this; 300 or more is ignored.
constexpr int kWidestSaved = 300;
constexpr int kResTitle = 35;  // "История звонков"

}  // namespace

TCallHistory::TCallHistory(OrganizerContext& ctx, CallHistoryTable& table, QWidget* parent)
    : QWidget(parent), m_ctx(ctx), m_table(table) {
    setObjectName("TCallHistory");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_title = AddViewTitle(layout, ctx.Text(kResTitle), this);

    m_model = new CallHistoryTableModel(table, ctx.session.texts, this);
    // The model asks the context for today through this callback each time it needs the date.
    m_model->SetToday([this] { return m_ctx.Today(); });
    m_proxy = new base::TableProxyModel(this);
    m_proxy->setSourceModel(m_model);
    // The filter asks the table row by row whether it is visible.
    m_proxy->SetAccept([this](int row) { return m_table.IsVisible(row); });
    // Without this connection, a switched filter would leave the proxy showing the rows it
    // accepted before.
    connect(m_model, &CallHistoryTableModel::FilterSwitched, m_proxy, &base::TableProxyModel::Refilter);

    m_grid = AddViewGrid(layout, m_proxy, this);
    // These are the designed widths; RestoreLayout at the end of the constructor may replace them
    // with saved ones.
    const int widths[kSavedColumns] = {55, 110, 70, 120, 130, 160};
    for (int column = 0; column < kSavedColumns; ++column) {
        m_grid->setColumnWidth(column, widths[column]);
    }
    // The handset's order at first; a click on a header orders by that column.
    SortByHeader(
        m_grid, m_proxy,
        [this](int row, int column) {
            const CallRow& call = m_table.At(row);
            switch (column) {
                // Zero-padding to ten digits makes text order match number order: 7 becomes
                // 0000000007, which sorts before 0000000012.
                case CallHistoryTableModel::kColIndex: return QString::number(call.index).rightJustified(10, '0');
                case CallHistoryTableModel::kColType: return QString::number(call.realCallType);
                case CallHistoryTableModel::kColService: return call.callService;
                case CallHistoryTableModel::kColDate:
                    // The date key is built with the same today that the model gets.
                    return CallDateSortKey(call.callDate, m_ctx.Today());
                case CallHistoryTableModel::kColNum: return call.num;
                // Any other column orders by the lower-cased name, so letter case does not split
                // equal names.
                default: return call.name.toLower();
            }
        },
        -1);

    m_popup = new QMenu(this);
    m_send = m_popup->addAction(ctx.Text(21));
    m_send->setObjectName("miSendMessage");
    m_addToPhonebook = m_popup->addAction(ctx.Text(136));
    m_addToPhonebook->setObjectName("miAddToPhonebook");
    m_popup->addSeparator();
    QAction* remove = m_popup->addAction(ctx.Text(22));
    remove->setObjectName("miDelete");
    // Ctrl+Del works while focus is anywhere inside this view, because the action is also added to
    // the widget itself; the other popup items are reached only through the menu.
    remove->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    remove->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(remove);
    QAction* removeAll = m_popup->addAction(ctx.Text(26));
    removeAll->setObjectName("miDeleteAll");
    m_popup->addSeparator();
    // This caption is fixed Russian text, not a resource.
    m_exportCsv = m_popup->addAction(QStringLiteral("Экспорт в CSV"));
    m_exportCsv->setObjectName("miExportCsv");
    connect(m_exportCsv, &QAction::triggered, this, &TCallHistory::ExportCsvCommand);
    connect(m_send, &QAction::triggered, this, &TCallHistory::SendMessageCommand);
    connect(m_addToPhonebook, &QAction::triggered, this, &TCallHistory::AddToPhonebookCommand);
    connect(remove, &QAction::triggered, this, &TCallHistory::DeleteCommand);
    connect(removeAll, &QAction::triggered, this, &TCallHistory::DeleteAllCommand);
    // Enabling is refreshed before each showing, because chooseExportFile is read from the context
    // only at refresh time.
    connect(m_popup, &QMenu::aboutToShow, this, &TCallHistory::UpdatePopup);
    PopupOnRequest(m_grid, m_popup);
    // Both callbacks are empty at this point, so send and add start disabled.
    UpdatePopup();

    // The status line lists only Ctrl+Del, the one shortcut this view registers.
    AddStatusLine(layout, {{"Ctrl+Del", ctx.Text(308)}}, this);

    // Saved widths are applied only when the context has a settings file.
    if (ctx.settingsFile) RestoreLayout(*ctx.settingsFile);
}

void TCallHistory::SetSendMessage(EntryAction send) {
    m_sendMessage = std::move(send);
    // The popup is refreshed at once, so the item is enabled without waiting for the menu to open.
    UpdatePopup();
}

void TCallHistory::SetAddToPhonebook(EntryAction add) {
    m_addEntry = std::move(add);
    UpdatePopup();
}

void TCallHistory::UpdatePopup() {
    m_send->setEnabled(static_cast<bool>(m_sendMessage));
    m_addToPhonebook->setEnabled(static_cast<bool>(m_addEntry));
    m_exportCsv->setEnabled(static_cast<bool>(m_ctx.chooseExportFile));
}

int TCallHistory::CurrentRow() const {
    const QModelIndex current = m_grid->currentIndex();
    // A current grid index wins; its proxy row is mapped to the table row.
    if (current.isValid()) return m_proxy->TableRow(current.row());
    const int row = m_table.Current();
    // Otherwise the table's own current row counts only if it is in range and passes the filter;
    // else the result is -1.
    return row >= 0 && row < m_table.Count() && m_table.IsVisible(row) ? row : -1;
}

std::vector<int> TCallHistory::SelectedRows() const {
    return SelectedTableRows(*m_grid->selectionModel(), [this](int row) { return m_proxy->TableRow(row); },
                             CurrentRow());
}

void TCallHistory::SetComplete(bool complete) {
    m_complete = complete;
    ShowViewTitle(m_title, m_ctx.Text(kResTitle), complete, m_ctx.session.texts);
}

void TCallHistory::ExportCsvCommand() {
    // Nothing happens without an export chooser or when no call is visible.
    if (!m_ctx.chooseExportFile || m_table.VisibleCount() == 0) return;
    const auto& texts = m_ctx.session.texts;
    if (!m_complete) {
        const std::string question =
            texts.LanguageLoaded()
                ? "The call history was read in part: only the calls read will be exported. Export anyway?"
                : "История звонков прочитана не полностью: в файл попадут только прочитанные звонки. "
                  "Продолжить экспорт?";
        // Any answer but Yes, including the default No, cancels the export.
        if (m_ctx.session.prompter.Show({base::CaptionQuestion(texts), question, base::MessageIcon::Question,
                                         base::Buttons::YesNo, base::Answer::No}) != base::Answer::Yes)
            return;
    }
    const QString path = m_ctx.chooseExportFile(QStringLiteral("csv"));
    // An empty path means the file choice was cancelled.
    if (path.isEmpty()) return;
    // The calls as the grid shows them: the list filter and the order of the header clicked.
    std::vector<int> rows;
    for (int r = 0; r < m_proxy->rowCount(); ++r) rows.push_back(m_proxy->TableRow(r));
    const base::ResultCode result = ExportCallsToCsv(m_table, rows, texts, m_ctx.Today(), path);
    // Only a failing result is reported; a successful export says nothing.
    if (result != base::rc::kOk) phone::ShowFailure(m_ctx.session, result);
}

bool TCallHistory::CheckConnected() {
    if (m_ctx.Connected()) return true;
    base::ShowNotConnected(m_ctx.session.prompter, m_ctx.session.texts);
    return false;
}

void TCallHistory::SendMessageCommand() {
    const int row = CurrentRow();
    // Nothing is sent without a callback or without a current visible row.
    if (!m_sendMessage || m_table.Count() == 0 || row < 0) return;
    m_sendMessage(m_table.At(row).num, m_table.At(row).name);
}

void TCallHistory::AddToPhonebookCommand() {
    const int row = CurrentRow();
    if (!m_addEntry || row < 0) return;
    m_addEntry(m_table.At(row).num, m_table.At(row).name);
}

void TCallHistory::DeleteCommand() {
    if (m_table.Count() == 0 || !CheckConnected()) return;
    // Rows are collected in table order before progress starts, the current row standing in when
    // nothing is selected.
    const std::vector<int> rows = SelectedRows();
    {
        // The progress object lives only inside this block, so it has ended before the selection
        // is cleared.
        base::ProgressOnDemand progress(m_ctx.progress, m_ctx.showProgress);
        DeleteCallRows(m_table, m_ctx.session, rows, progress);
    }
    // Clearing the selection leaves nothing selected after the rows are removed.
    m_grid->clearSelection();
}

void TCallHistory::DeleteAllCommand() {
    if (m_table.Count() == 0 || !CheckConnected()) return;
    // Progress stays alive until the function returns, so it covers the whole delete.
    base::ProgressOnDemand progress(m_ctx.progress, m_ctx.showProgress);
    DeleteAllCalls(m_table, m_ctx.session, progress);
}

void TCallHistory::RestoreLayout(const base::IniFile& ini) {
    // The stored string is trimmed before decoding; a value that does not decode leaves the
    // designed widths.
    const auto record = media::DecodeGridLayout(QString::fromStdString(ini.ReadString(kSection, "GridData", ""))
                                                    .trimmed()
                                                    .toStdString());
    if (!record) return;
    for (int column = 0; column < kSavedColumns; ++column) {
        // Two bytes per column, low byte first: bytes 0x6E, 0x00 give 110.
        const int width = (*record)[2 * column] | ((*record)[2 * column + 1] << 8);
        // Widths out of range keep the designed width.
        if (width > 10 && width < kWidestSaved) m_grid->setColumnWidth(column, width);
    }
}

void TCallHistory::StoreLayout(base::IniFile& ini) const {
    // Value-initialized, so every byte past the saved columns is zero.
    media::GridLayoutRecord record{};
    for (int column = 0; column < kSavedColumns; ++column) {
        const int width = m_grid->columnWidth(column);
        // This is the reverse of RestoreLayout's packing: a width of 260 is stored as 0x04 and
        // then 0x01.
        record[2 * column] = static_cast<std::uint8_t>(width & 0xFF);
        record[2 * column + 1] = static_cast<std::uint8_t>((width >> 8) & 0xFF);
    }
    ini.WriteString(kSection, "GridData", media::EncodeGridLayout(record));
}

}  // namespace hd::organizer::ui
