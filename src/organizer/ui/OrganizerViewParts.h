#pragma once

#include "base/TextSource.h"

#include <QString>

#include <functional>
#include <utility>
#include <vector>

class QAbstractItemModel;
class QItemSelectionModel;
class QLabel;
class QMenu;
class QTableView;
class QVBoxLayout;
class QWidget;

namespace hd::base {
class TableProxyModel;
}

namespace hd::organizer::ui {

// What the schedule and call history views share: the title over the grid, the status line of
// shortcuts under it, and the selection as table rows.

// Adds the view's bold title to `layout`.
QLabel* AddViewTitle(QVBoxLayout* layout, const QString& text, QWidget* parent);
// The title after a load: a list that was not read whole says so.
void ShowViewTitle(QLabel* title, const QString& text, bool complete, const base::TextSource& texts);

// Adds the grid "DBGridPro1" over `model`, taking the room left in `layout`: whole rows selected
// (several at once), nothing edited in place, no row header, the last column stretched.
QTableView* AddViewGrid(QVBoxLayout* layout, QAbstractItemModel* model, QWidget* parent);
// Opens `popup` where the grid's context menu is asked for.
void PopupOnRequest(QTableView* grid, QMenu* popup);

// Adds the status line: one framed panel "shortcut - action" each, named lblStatus0, 1, ...
void AddStatusLine(QVBoxLayout* layout, const std::vector<std::pair<QString, QString>>& panels, QWidget* parent);

// The selected rows of a grid as table rows (`tableRow` maps a grid row), in table order; the
// current table row when nothing is selected (none when `current` is -1).
std::vector<int> SelectedTableRows(const QItemSelectionModel& selection, const std::function<int(int)>& tableRow,
                                   int current);

// Orders the grid by a column when its header is clicked (a second click: the other way round).
// `key` gives the text a table row is ordered by in a column (dates as yyyyMMdd..., numbers
// zero-padded); rows with equal keys keep the table's order. `column` is the column the grid
// starts ordered by, -1 for the table's own order.
using SortKey = std::function<QString(int tableRow, int column)>;
void SortByHeader(QTableView* grid, base::TableProxyModel* proxy, SortKey key, int column);

}  // namespace hd::organizer::ui
