#pragma once

#include "base/IniFile.h"
#include "organizer/CallHistoryTable.h"
#include "organizer/ui/OrganizerContext.h"

#include <QWidget>

#include <functional>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QTableView;

namespace hd::base {
class TableProxyModel;
}

namespace hd::organizer::ui {

class CallHistoryTableModel;

// The call history view: a grid over mdCallHistory through the list filter, the pop-up (send a
// message, add to the phonebook, delete, delete all) and the status line. The grid's column
// widths are kept in section "CallHistory", key "GridData".
class TCallHistory : public QWidget {
    Q_OBJECT
public:
    // Receives the number and the name of the current entry.
    using EntryAction = std::function<void(const QString& number, const QString& name)>;

    TCallHistory(OrganizerContext& ctx, CallHistoryTable& table, QWidget* parent = nullptr);

    QTableView* Grid() const { return m_grid; }
    CallHistoryTableModel* Model() const { return m_model; }
    base::TableProxyModel* Proxy() const { return m_proxy; }

    // "Послать сообщение" is offered only once something can send messages.
    void SetSendMessage(EntryAction send);
    void SetAddToPhonebook(EntryAction add);

    void SendMessageCommand();
    void AddToPhonebookCommand();
    void DeleteCommand();
    void DeleteAllCommand();
    // "Экспорт в CSV": the calls the grid shows, in its order, to a file the user chooses; a list
    // read in part is said to be so and asked about first.
    void ExportCsvCommand();

    // Table rows of the visible selection in table order; the current row when none is selected.
    std::vector<int> SelectedRows() const;
    // The current visible table row, -1 when none.
    int CurrentRow() const;

    // Whether the last load read every list whole; otherwise the title says so.
    void SetComplete(bool complete);

    void RestoreLayout(const base::IniFile& ini);
    void StoreLayout(base::IniFile& ini) const;

private:
    void UpdatePopup();
    bool CheckConnected();

    OrganizerContext& m_ctx;
    CallHistoryTable& m_table;
    CallHistoryTableModel* m_model = nullptr;
    base::TableProxyModel* m_proxy = nullptr;
    QTableView* m_grid = nullptr;
    QMenu* m_popup = nullptr;
    QLabel* m_title = nullptr;
    QAction* m_send = nullptr;
    QAction* m_addToPhonebook = nullptr;
    EntryAction m_sendMessage;
    EntryAction m_addEntry;
    QAction* m_exportCsv = nullptr;
    bool m_complete = true;
};

}  // namespace hd::organizer::ui
