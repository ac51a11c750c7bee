/*
 * Builds the message window: a title, a search box, a tab widget holding a sortable grid over a
 * filter model of the store's SMS list and an HTML conversations page, two status labels and a
 * popup menu. Search text feeds the filter model and also rebuilds the conversations page, which
 * is only regenerated while its tab is current. Commands turn the grid selection into a source row
 * through CurrentRow, then open a TSMSEditor through ShowEditor, delete through the
 * message-deleting functions, or export through the context's file chooser. Column widths go to
 * the ini as byte pairs in a grid layout record and come back within bounds.
 */
#include "messages/ui/TSMSFrm.h"

#include "messages/MessageDeleting.h"
#include "messages/MessageExport.h"
#include "messages/MessageThreads.h"
#include "messages/ui/SmsTableModel.h"
#include "messages/ui/TSMSEditor.h"
#include "phone/SessionDialogs.h"
#include "text/GridLayout.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QTabWidget>
#include <QTableView>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace hd::messages::ui {
namespace {

constexpr int kLayoutColumns = 6;
constexpr int kMemoryColumnWidth = 24;
// Designed widths indexed by column number; the loop below and both layout methods cover exactly
// these kLayoutColumns columns.
const int kDesignedWidths[kLayoutColumns] = {kMemoryColumnWidth, 77, 150, 91, 78, 135};

}  // namespace

TSMSFrm::TSMSFrm(MessagesContext& context, QWidget* parent) : QWidget(parent), m_context(context) {
    setObjectName(QStringLiteral("TSMSFrm"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("lblTitle"));
    QFont titleFont = m_title->font();
    titleFont.setBold(true);
    titleFont.setPointSize(titleFont.pointSize() + 2);
    m_title->setFont(titleFont);
    layout->addWidget(m_title);

    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("edSearch"));
    m_search->setClearButtonEnabled(true);
    layout->addWidget(m_search);

    // The model and the filter both read context.store.sms; the grid shows the filter, so every
    // grid index must be mapped back to a source row before it means anything to the store.
    m_model = new SmsTableModel(context.store.sms, this);
    m_filter = new SmsFilterModel(context.store.sms, this);
    m_filter->setSourceModel(m_model);
    m_filter->setSortRole(SmsTableModel::kSortRole);
    m_filter->setSortCaseSensitivity(Qt::CaseInsensitive);
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_filter->SetSearchText(text);
        RefreshConversations();
    });
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tabsSMS"));
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("SMSGrid"));
    m_grid->setModel(m_filter);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setWordWrap(true);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    // The Memory column keeps a fixed width; RestoreLayout skips it as well, so saved data never
    // resizes it.
    m_grid->horizontalHeader()->setSectionResizeMode(SmsTableModel::Memory, QHeaderView::Fixed);
    for (int c = 0; c < kLayoutColumns; ++c) m_grid->setColumnWidth(c, kDesignedWidths[c]);
    for (const int hidden : {SmsTableModel::PartId, SmsTableModel::PartNo, SmsTableModel::PartTotal})
        m_grid->setColumnHidden(hidden, true);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // Sorted by any column on a click; until then in the phone's order.
    m_grid->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    m_grid->horizontalHeader()->setSortIndicatorShown(true);
    // Sorting is enabled only after the indicator is set to -1, so enabling it does not
    // immediately sort by a column.
    m_grid->setSortingEnabled(true);
    m_conversations = new QTextBrowser(this);
    m_conversations->setObjectName(QStringLiteral("txtConversations"));
    // Link clicks do not navigate away; the page's content only ever comes from setHtml in
    // RefreshConversations.
    m_conversations->setOpenLinks(false);
    m_tabs->addTab(m_grid, QString());
    m_tabs->addTab(m_conversations, QString());
    // Each of these triggers calls RefreshConversations, which does nothing unless the
    // conversations tab is current, so a hidden page costs no rebuild.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this] { RefreshConversations(); });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { RefreshConversations(); });
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, [this] { RefreshConversations(); });
    layout->addWidget(m_tabs, 1);

    auto* status = new QHBoxLayout;
    m_statusNew = new QLabel(this);
    m_statusNew->setObjectName(QStringLiteral("lblStatusNew"));
    m_statusDelete = new QLabel(this);
    m_statusDelete->setObjectName(QStringLiteral("lblStatusDelete"));
    status->addWidget(m_statusNew);
    status->addWidget(m_statusDelete);
    status->addStretch();
    layout->addLayout(status);

    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("SMSPopup"));
    // A negative res skips the language lookup and uses builtIn as is. Only actions with a key are
    // also added to the frame, with a widget-with-children context, so Ctrl+Ins and Ctrl+Del work
    // while focus is anywhere inside this frame but not elsewhere in the window.
    auto add = [this](const char* name, int res, const char* builtIn, QKeySequence key, void (TSMSFrm::*slot)()) {
        QAction* action = m_popup->addAction(LangText(res, builtIn));
        action->setObjectName(QLatin1String(name));
        if (!key.isEmpty()) {
            action->setShortcut(key);
            action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            addAction(action);
        }
        connect(action, &QAction::triggered, this, slot);
    };
    add("pmSMSNew", 23, "Новое", QKeySequence(Qt::CTRL | Qt::Key_Insert), &TSMSFrm::NewCommand);
    add("pmSMSReply", 24, "Ответить", {}, &TSMSFrm::ReplyCommand);
    add("pmSMSForward", 25, "Переслать", {}, &TSMSFrm::ForwardCommand);
    add("pmSMSDelete", 22, "Удалить", QKeySequence(Qt::CTRL | Qt::Key_Delete), &TSMSFrm::DeleteCommand);
    add("pmSMSDeleteAll", 26, "Удалить все", {}, &TSMSFrm::DeleteAllCommand);
    m_popup->addSeparator();
    add("pmSMSExportHtml", -1, "Экспорт в HTML", {}, &TSMSFrm::ExportHtmlCommand);
    add("pmSMSExportCsv", -1, "Экспорт в CSV", {}, &TSMSFrm::ExportCsvCommand);
    add("pmSMSExportXml", -1, "Экспорт для Android (XML)", {}, &TSMSFrm::ExportAndroidXmlCommand);
    // The request position is in viewport coordinates, so it is mapped to global coordinates
    // before the menu opens.
    connect(m_grid, &QTableView::customContextMenuRequested, this,
            [this](const QPoint& at) { m_popup->popup(m_grid->viewport()->mapToGlobal(at)); });
    connect(m_grid, &QTableView::doubleClicked, this, [this] { ReadCommand(); });
    RefreshTexts();
}

TSMSFrm::~TSMSFrm() = default;

// Negative n means the text has no language entry; otherwise the session texts are asked for entry
// n with builtIn passed along.
QString TSMSFrm::LangText(int n, const char* builtIn) const {
    if (n < 0) return QString::fromUtf8(builtIn);
    return QString::fromStdString(m_context.session.texts.Text(n, builtIn));
}

void TSMSFrm::RefreshTexts() {
    const bool english = m_context.session.texts.LanguageLoaded();
    m_model->SetEnglish(english);
    m_search->setPlaceholderText(english ? QStringLiteral("Search: name, number or text")
                                         : QStringLiteral("Поиск: имя, номер или текст"));
    m_tabs->setTabText(0, english ? QStringLiteral("List") : QStringLiteral("Список"));
    m_tabs->setTabText(1, english ? QStringLiteral("Conversations") : QStringLiteral("Переписка"));
    // The conversations page formats dates and statuses by language, so it is rebuilt whenever the
    // texts change.
    RefreshConversations();
    m_title->setText(LangText(33, "Сообщения"));
    m_model->SetCaptions({LangText(77, "Ячейка"), LangText(150, "Статус"), LangText(91, "Номер"), LangText(78, "Имя"),
                          LangText(135, "Дата"), LangText(151, "Сообщение")});
    const auto& texts = m_context.session.texts;
    if (texts.LanguageLoaded()) {
        // With a language loaded the shortcut part comes from QKeySequence::toString and the
        // description from language entries 310 and 311; without one, fixed Russian strings are
        // used.
        m_statusNew->setText(QKeySequence(Qt::CTRL | Qt::Key_Insert).toString() + QStringLiteral(" - ") +
                             QString::fromStdString(texts.LangText(310)));
        m_statusDelete->setText(QKeySequence(Qt::CTRL | Qt::Key_Delete).toString() + QStringLiteral(" - ") +
                                QString::fromStdString(texts.LangText(311)));
    } else {
        m_statusNew->setText(QStringLiteral("Ctrl+Ins - написать SMS"));
        m_statusDelete->setText(QStringLiteral("Ctrl+Del - удалить SMS"));
    }
}

void TSMSFrm::RefreshConversations() {
    // A message is kept when the trimmed search is empty or matches, case-insensitively, its text
    // or the conversation's number or name. A match on number or name therefore keeps every
    // message of that conversation, while a text match keeps only the matching messages.
    if (m_tabs->currentWidget() != m_conversations) return;
    const bool english = m_context.session.texts.LanguageLoaded();
    const QLocale locale(english ? QLocale::English : QLocale::Russian);
    const QString search = m_search->text().trimmed();
    QString html = QStringLiteral("<html><body>");
    for (const auto& c : Conversations(m_context.store.sms)) {
        QString body;
        for (const auto& m : c.messages) {
            if (!search.isEmpty() && !m.text.contains(search, Qt::CaseInsensitive) &&
                !c.number.contains(search, Qt::CaseInsensitive) && !c.name.contains(search, Qt::CaseInsensitive))
                continue;
            // Messages without a valid date show their readable status in place of a time.
            const QString when = m.date.isValid() ? locale.toString(m.date.toLocalTime(), QLocale::ShortFormat)
                                                  : ReadableStatus(m.status, english);
            QString text = m.text.toHtmlEscaped();
            // The text is escaped first so its content cannot form markup. "\r\n" is replaced
            // before a bare '\n': "a\r\nb" becomes "a<br>b", whereas replacing '\n' first would
            // leave "a\r<br>b".
            text.replace(QLatin1String("\r\n"), QLatin1String("<br>")).replace(QLatin1Char('\n'), QLatin1String("<br>"));
            body += QStringLiteral("<tr><td valign=\"top\" style=\"color:%1\">%2&nbsp;%3</td><td>%4</td></tr>")
                        .arg(m.incoming ? QStringLiteral("#205080") : QStringLiteral("#508020"),
                             m.incoming ? QStringLiteral("&larr;") : QStringLiteral("&rarr;"), when.toHtmlEscaped(), text);
        }
        // Conversations whose messages were all filtered out get no heading at all.
        if (body.isEmpty()) continue;
        // The heading is "name (number)", or just the number when the name is empty.
        const QString who = c.name.isEmpty() ? c.number : c.name + QStringLiteral(" (") + c.number + QLatin1Char(')');
        html += QStringLiteral("<h3>%1</h3><table cellspacing=\"4\">%2</table>").arg(who.toHtmlEscaped(), body);
    }
    html += QStringLiteral("</body></html>");
    m_conversations->setHtml(html);
}

int TSMSFrm::CurrentRow() const {
    const QModelIndex index = m_grid->currentIndex();
    // A valid grid index wins; without one the store's current row is used if it is non-negative
    // and visible, otherwise the store's First().
    if (index.isValid()) return m_filter->mapToSource(index).row();
    const int current = m_context.store.sms.Current();
    return current >= 0 && m_context.store.sms.IsVisible(current) ? current : m_context.store.sms.First();
}

void TSMSFrm::SetCurrentRow(int row) {
    // Maps the source row to a filter index in the Index column; the store's current row is set
    // whatever the grid shows.
    const QModelIndex index = m_filter->mapFromSource(m_model->index(row, SmsTableModel::Index));
    m_grid->setCurrentIndex(index);
    m_context.store.sms.SetCurrent(row);
}

void TSMSFrm::ShowEditor(TSMSEditor* editor) {
    // Emitted before the editor is shown, so listeners can reach it even though exec below blocks.
    emit EditorOpened(editor);
    // Non-modal editors delete themselves on close and may be handed to registerDialog; modal ones
    // run to completion and are deleted here.
    if (m_context.nonModalDialogs) {
        editor->setAttribute(Qt::WA_DeleteOnClose);
        if (m_context.registerDialog) m_context.registerDialog(editor);
        editor->show();
    } else {
        editor->exec();
        delete editor;
    }
}

void TSMSFrm::NewCommand() { ShowEditor(new TSMSEditor(m_context, window())); }

void TSMSFrm::SendToCommand(const QString& number, const QString& name) {
    auto* editor = new TSMSEditor(m_context, window());
    editor->SetRecipient(number, name);
    ShowEditor(editor);
}

void TSMSFrm::ReplyCommand() {
    const int row = CurrentRow();
    // Returns with no editor when the store is empty or no row resolves; a reply only carries the
    // number and name over, no text.
    if (m_context.store.sms.Count() == 0 || row < 0) return;
    auto* editor = new TSMSEditor(m_context, window());
    editor->SetRecipient(m_context.store.sms.At(row).num, m_context.store.sms.At(row).name);
    editor->SetComposeKind(TSMSEditor::ComposeKind::Reply);
    ShowEditor(editor);
}

void TSMSFrm::ForwardCommand() {
    const int row = CurrentRow();
    if (m_context.store.sms.Count() == 0 || row < 0) return;
    auto* editor = new TSMSEditor(m_context, window());
    // The message is loaded first and the recipient is then set empty, so the forward starts with
    // the stored text and no addressee.
    editor->OpenMessage(row);
    editor->SetRecipient(QString(), QString());
    editor->SetComposeKind(TSMSEditor::ComposeKind::Forward);
    ShowEditor(editor);
}

void TSMSFrm::ReadCommand() {
    const int row = CurrentRow();
    if (row < 0) return;
    auto* editor = new TSMSEditor(m_context, window());
    // Reading mode is set before the message is loaded into the editor.
    editor->SetEditorMode(TSMSEditor::Mode::Reading);
    editor->OpenMessage(row);
    ShowEditor(editor);
}

void TSMSFrm::DeleteCommand() {
    const int row = CurrentRow();
    if (row < 0) return;
    // The progress callbacks are optional; each is called only when set, around the deletion.
    if (m_context.showProgress) m_context.showProgress(true);
    DeleteMessage(m_context.store, m_context.session, row, m_context.progress);
    if (m_context.showProgress) m_context.showProgress(false);
}

void TSMSFrm::DeleteAllCommand() {
    if (m_context.showProgress) m_context.showProgress(true);
    DeleteAllMessages(m_context.store, m_context.session, m_context.progress);
    if (m_context.showProgress) m_context.showProgress(false);
}

void TSMSFrm::ExportHtmlCommand() {
    // No chooser means no export; an empty path means the user chose nothing.
    if (!m_context.chooseExportFile) return;
    const QString path = m_context.chooseExportFile(QStringLiteral("html"));
    if (path.isEmpty()) return;
    const int current = CurrentRow();
    const base::ResultCode result = ExportMessagesToHtml(m_context.store.sms, path, m_context.session.texts);
    // For HTML a kFileWrite result is not shown to the user, unlike CSV and XML, where any result
    // other than kOk is.
    if (result != base::rc::kOk && result != base::rc::kFileWrite) phone::ShowFailure(m_context.session, result);
    if (current >= 0) SetCurrentRow(current);
}

void TSMSFrm::ExportCsvCommand() {
    if (!m_context.chooseExportFile) return;
    const QString path = m_context.chooseExportFile(QStringLiteral("csv"));
    if (path.isEmpty()) return;
    const base::ResultCode result = ExportMessagesToCsv(m_context.store.sms, path);
    if (result != base::rc::kOk) phone::ShowFailure(m_context.session, result);
}

void TSMSFrm::ExportAndroidXmlCommand() {
    if (!m_context.chooseExportFile) return;
    const QString path = m_context.chooseExportFile(QStringLiteral("xml"));
    if (path.isEmpty()) return;
    const base::ResultCode result = ExportMessagesToAndroidXml(m_context.store.sms, path);
    if (result != base::rc::kOk) phone::ShowFailure(m_context.session, result);
}

void TSMSFrm::StoreLayout(base::IniFile& ini) const {
    media::GridLayoutRecord record{};
    // Each width is stored little-endian in two bytes: 300 becomes 44 at index 2c and 1 at index
    // 2c+1. Widths above 65535 lose their upper bits; bytes past the six columns stay zero from
    // the value-initialised record.
    for (int c = 0; c < kLayoutColumns; ++c) {
        const int width = m_grid->columnWidth(c);
        record[static_cast<std::size_t>(2 * c)] = static_cast<std::uint8_t>(width & 0xFF);
        record[static_cast<std::size_t>(2 * c + 1)] = static_cast<std::uint8_t>((width >> 8) & 0xFF);
    }
    ini.WriteString("SMS", "GridData", media::EncodeGridLayout(record));
}

void TSMSFrm::RestoreLayout(const base::IniFile& ini) {
    const QString text = QString::fromStdString(ini.ReadString("SMS", "GridData", "")).trimmed();
    const auto record = media::DecodeGridLayout(text.toStdString());
    // Missing or undecodable data leaves the designed widths in place.
    if (!record) return;
    for (int c = 0; c < kLayoutColumns; ++c) {
        if (c == SmsTableModel::Memory) continue;  // fixed width
        // Reassembles the two bytes (44 | 1 << 8 = 300). Only widths from 11 to 999 are applied,
        // so zero pairs from an empty record never collapse a column.
        const int width = (*record)[static_cast<std::size_t>(2 * c)] | ((*record)[static_cast<std::size_t>(2 * c + 1)] << 8);
        if (width > 10 && width < 1000) m_grid->setColumnWidth(c, width);
    }
}

}  // namespace hd::messages::ui
