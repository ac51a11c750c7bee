#pragma once

#include "organizer/ScheduleTable.h"
#include "organizer/ui/OrganizerContext.h"

#include <QWidget>

#include <vector>

class QLabel;
class QMenu;
class QTableView;

namespace hd::base {
class TableProxyModel;
}

namespace hd::organizer::ui {

class ScheduleTableModel;

// The schedule view: title, a grid over mdSchedule (several rows can be selected), the pop-up
// with its shortcuts, and a status line naming them.
class TScheduleFrm : public QWidget {
    Q_OBJECT
public:
    TScheduleFrm(OrganizerContext& ctx, ScheduleTable& table, QWidget* parent = nullptr);

    // The grid shows the table through a proxy in date order (or the order of a clicked header).
    QTableView* Grid() const { return m_grid; }
    ScheduleTableModel* Model() const { return m_model; }
    base::TableProxyModel* Proxy() const { return m_proxy; }

    // Commands of the pop-up and the main menu "Заметки".
    void NewCommand();
    void EditCommand();
    void CopyCommand();
    void DeleteCommand();

    // Table rows of the selection, in table order; the current row when nothing is selected.
    std::vector<int> SelectedRows() const;

    // Whether the last load read every item; a partial schedule says so in the title.
    void SetComplete(bool complete);

signals:
    // An editor was created (tests drive it; the program shows it).
    void EditorOpened(QWidget* editor);

private:
    void OpenEditor(int mode);
    int CurrentRow() const;
    bool CheckConnected();

    OrganizerContext& m_ctx;
    ScheduleTable& m_table;
    ScheduleTableModel* m_model = nullptr;
    base::TableProxyModel* m_proxy = nullptr;
    QTableView* m_grid = nullptr;
    QMenu* m_popup = nullptr;
    QLabel* m_title = nullptr;
};

}  // namespace hd::organizer::ui
