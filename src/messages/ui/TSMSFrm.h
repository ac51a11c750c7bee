#pragma once

#include "messages/ui/MessagesContext.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QMenu;
class QTabWidget;
class QTableView;
class QTextBrowser;

namespace hd::messages::ui {

class SmsFilterModel;
class SmsTableModel;
class TSMSEditor;

// The message window: SMSData in a read-only grid of whole rows, its popup commands, the status
// panes and the saved column widths (section "SMS", key "GridData").
class TSMSFrm : public QWidget {
    Q_OBJECT
public:
    explicit TSMSFrm(MessagesContext& context, QWidget* parent = nullptr);
    ~TSMSFrm() override;

    QTableView* Grid() const { return m_grid; }
    SmsTableModel* Model() const { return m_model; }
    // The row of SMSData shown current in the grid, -1 when none.
    int CurrentRow() const;
    void SetCurrentRow(int row);

    void NewCommand();
    void ReplyCommand();
    void ForwardCommand();
    void ReadCommand();
    void DeleteCommand();
    void DeleteAllCommand();
    void ExportHtmlCommand();
    void ExportCsvCommand();
    void ExportAndroidXmlCommand();
    // Composer for a new message to `number` (the phonebook's and call log's "send a message").
    void SendToCommand(const QString& number, const QString& name);

    void RefreshTexts();
    // The conversations tab: every number's messages, parts joined, oldest first.
    void RefreshConversations();
    QTabWidget* Tabs() const { return m_tabs; }
    QTextBrowser* ConversationView() const { return m_conversations; }
    SmsFilterModel* Filter() const { return m_filter; }
    void StoreLayout(base::IniFile& ini) const;
    void RestoreLayout(const base::IniFile& ini);

signals:
    // An editor was opened (tests reach it through this).
    void EditorOpened(TSMSEditor* editor);

private:
    void ShowEditor(TSMSEditor* editor);
    QString LangText(int n, const char* builtIn) const;

    MessagesContext& m_context;
    SmsTableModel* m_model = nullptr;
    SmsFilterModel* m_filter = nullptr;
    QTableView* m_grid = nullptr;
    QLineEdit* m_search = nullptr;
    QTabWidget* m_tabs = nullptr;
    QTextBrowser* m_conversations = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_statusNew = nullptr;
    QLabel* m_statusDelete = nullptr;
    QMenu* m_popup = nullptr;
};

}  // namespace hd::messages::ui
