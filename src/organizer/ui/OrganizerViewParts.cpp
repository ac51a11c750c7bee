/*
 * Builds the pieces the organizer's views share: a bold title, a read-only row-selecting grid with
 * its context menu, a status line of labelled panels, the list of selected table rows, and
 * header-click sorting through a TableProxyModel. Each builder adds its widget to the given layout
 * and parents it to the given widget. Sorting works by giving the proxy a comparison built from a
 * string key per row and column, and that comparison is rebuilt each time the header's sort
 * indicator moves.
 */
#include "organizer/ui/OrganizerViewParts.h"

#include "base/qt/TableProxyModel.h"

#include <QFrame>
#include <QHeaderView>
#include <QTableView>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

#include <algorithm>

namespace hd::organizer::ui {

QLabel* AddViewTitle(QVBoxLayout* layout, const QString& text, QWidget* parent) {
    auto* title = new QLabel(text, parent);
    title->setObjectName("lblTitle");
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 4);
    title->setFont(bold);
    layout->addWidget(title);
    return title;
}

void ShowViewTitle(QLabel* title, const QString& text, bool complete, const base::TextSource& texts) {
    // A complete read shows the text unchanged; otherwise a note is added in parentheses, e.g. a
    // title "Schedule" becomes "Schedule (read in part)" when a language file is loaded.
    if (complete) {
        title->setText(text);
        return;
    }
    // No resource number: Russian built in, English with a language file.
    const QString partial = texts.LanguageLoaded() ? QStringLiteral("read in part") : QStringLiteral("прочитано не полностью");
    title->setText(QStringLiteral("%1 (%2)").arg(text, partial));
}

QTableView* AddViewGrid(QVBoxLayout* layout, QAbstractItemModel* model, QWidget* parent) {
    auto* grid = new QTableView(parent);
    grid->setObjectName("DBGridPro1");
    grid->setModel(model);
    // Whole-row selection makes every selected row complete, which selectedRows in
    // SelectedTableRows needs in order to report it.
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    // The grid then emits customContextMenuRequested instead of showing a menu of its own;
    // PopupOnRequest answers that signal.
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // Stretch factor 1 gives the grid all spare height, while the title and status line keep their
    // natural size.
    layout->addWidget(grid, 1);
    return grid;
}

void PopupOnRequest(QTableView* grid, QMenu* popup) {
    QObject::connect(grid, &QWidget::customContextMenuRequested, popup,
                     [grid, popup](const QPoint& at) { popup->popup(grid->viewport()->mapToGlobal(at)); });
}

void AddStatusLine(QVBoxLayout* layout, const std::vector<std::pair<QString, QString>>& panels, QWidget* parent) {
    auto* status = new QHBoxLayout;
    for (std::size_t i = 0; i < panels.size(); ++i) {
        // Each panel reads "first - second", e.g. the pair ("A", "B") shows "A - B"; the panels
        // are named lblStatus0, lblStatus1, and so on.
        auto* panel = new QLabel(QStringLiteral("%1 - %2").arg(panels[i].first, panels[i].second), parent);
        panel->setObjectName(QStringLiteral("lblStatus%1").arg(i));
        panel->setFrameShape(QFrame::StyledPanel);
        status->addWidget(panel);
    }
    // The trailing stretch keeps the panels packed to the left.
    status->addStretch();
    layout->addLayout(status);
}

std::vector<int> SelectedTableRows(const QItemSelectionModel& selection, const std::function<int(int)>& tableRow,
                                   int current) {
    std::vector<int> rows;
    // Selection rows are view rows; tableRow maps each to its table row, and sorting makes the
    // result ascending whatever order the rows were clicked in.
    for (const QModelIndex& index : selection.selectedRows()) rows.push_back(tableRow(index.row()));
    std::sort(rows.begin(), rows.end());
    // With no selection the current row stands in; a current of -1 yields an empty list.
    if (rows.empty() && current >= 0) rows.push_back(current);
    return rows;
}

void SortByHeader(QTableView* grid, base::TableProxyModel* proxy, SortKey key, int column) {
    QHeaderView* header = grid->horizontalHeader();
    header->setSectionsClickable(true);
    // A click on a header moves the indicator (a second click turns it round); the order follows it.
    QObject::connect(header, &QHeaderView::sortIndicatorChanged, grid, [proxy, key](int section, Qt::SortOrder order) {
        // A section of -1 (indicator cleared) hands the proxy an empty comparison.
        if (section < 0) {
            proxy->SetLess({});
            return;
        }
        const bool ascending = order == Qt::AscendingOrder;
        proxy->SetLess([key, section, ascending](int left, int right) {
            const int c = QString::compare(key(left, section), key(right, section));
            // Equal keys fall back to table order, ascending even in a descending sort, so ties
            // never swap.
            if (c == 0) return left < right;
            return ascending ? c < 0 : c > 0;
        });
    });
    header->setSortIndicatorShown(true);
    // This sets the starting column; a column of -1 shows no indicator.
    header->setSortIndicator(column, Qt::AscendingOrder);
    // With column -1 nothing is emitted, so the proxy gets no comparison at setup.
    if (column >= 0) {
        // setSortIndicator is silent when the header already stood there.
        emit header->sortIndicatorChanged(column, Qt::AscendingOrder);
    }
}

}  // namespace hd::organizer::ui
