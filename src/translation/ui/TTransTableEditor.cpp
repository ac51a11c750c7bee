/*
 * A dialog that edits a translation table as rows of a grid model and loads and saves it through
 * the TransTable file routines. Loading turns each entry into display text, the Windows byte
 * through the code page and the phone byte as two hexadecimal digits. Saving turns the rows back
 * and refuses the whole table when a Windows character has no code-page byte. The file in use is
 * kept in m_fileName and shown in the label. Save is enabled only after a load or a successful
 * Save As. File choice and name picking go through the callables m_chooseFile and m_pickName.
 */
#include "translation/ui/TTransTableEditor.h"

#include "base/ResultText.h"
#include "text/CodePage.h"
#include "translation/PhoneCharCode.h"
#include "translation/TransTable.h"
#include "translation/ui/DirectionDelegate.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace hd::translation::ui {
namespace {

// "A|*.a|B|*.b" -> "A;;B" with the patterns in brackets as Qt's dialogs expect.
QStringList QtFilters(const QString& filter) {
    const QStringList parts = filter.split('|');
    QStringList filters;
    // Names and patterns alternate: "Tables|*.tra|All|*.*" gives "Tables (*.tra)" and "All (*.*)".
    // A name already holding "(" is kept as it is, and a last name without a pattern is dropped.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString& name = parts[i];
        filters << (name.contains('(') ? name : name + " (" + parts[i + 1] + ")");
    }
    return filters;
}

}  // namespace

TTransTableEditor::TTransTableEditor(const base::TextSource& texts, base::Prompter& prompter, QString folder,
                                     QWidget* parent)
    : QDialog(parent), m_texts(texts), m_prompter(prompter), m_folder(std::move(folder)) {
    setObjectName("TransTableEditor");
    setWindowTitle(Res(181));
    resize(560, 460);

    auto* notice = new QLabel(Res(182), this);
    notice->setObjectName("lblHexNotice");
    notice->setStyleSheet("color: red");
    notice->setWordWrap(true);
    m_lblFile = new QLabel(this);
    m_lblFile->setObjectName("lblFileName");

    m_model = new TransTableModel(this);
    m_model->SetHeader(TransTableModel::ColPhoneChar, Res(191));
    m_model->SetHeader(TransTableModel::ColWinChar, QStringLiteral("Windows"));
    m_model->SetHeader(TransTableModel::ColDirection, Res(267));
    // A refused phone code edit is reported through OnPostRefused, which shows the hex error and
    // reopens the cell.
    connect(m_model, &TransTableModel::PostRefused, this, &TTransTableEditor::OnPostRefused);

    m_grid = new QTableView(this);
    m_grid->setObjectName("DBGridPro1");
    m_grid->setModel(m_model);
    m_grid->setItemDelegateForColumn(TransTableModel::ColDirection, new DirectionDelegate(m_grid));
    m_grid->setIconSize(QSize(32, 16));
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->horizontalHeader()->setSectionResizeMode(TransTableModel::ColDirection, QHeaderView::Stretch);
    m_grid->setColumnWidth(TransTableModel::ColGlyph, 40);
    // The filter sees the grid's key presses first; see eventFilter.
    m_grid->installEventFilter(this);

    auto* btnLoad = new QPushButton(Res(183), this);
    btnLoad->setObjectName("btnLoad");
    m_btnSave = new QPushButton(Res(184), this);
    m_btnSave->setObjectName("btnSave");
    // Save has no file to write until a load or a Save As sets m_fileName.
    m_btnSave->setEnabled(false);
    auto* btnSaveAs = new QPushButton(Res(185), this);
    btnSaveAs->setObjectName("btnSaveAs");
    auto* btnClear = new QPushButton(Res(186), this);
    btnClear->setObjectName("btnClear");
    auto* btnAdd = new QPushButton(Res(187), this);
    btnAdd->setObjectName("btnAddFromPhonebook");
    auto* btnClose = new QPushButton(Res(140), this);
    btnClose->setObjectName("btnClose");
    connect(btnLoad, &QPushButton::clicked, this, &TTransTableEditor::btnLoadClick);
    connect(m_btnSave, &QPushButton::clicked, this, &TTransTableEditor::btnSaveClick);
    connect(btnSaveAs, &QPushButton::clicked, this, &TTransTableEditor::btnSaveAsClick);
    connect(btnClear, &QPushButton::clicked, this, &TTransTableEditor::btnClearClick);
    connect(btnAdd, &QPushButton::clicked, this, &TTransTableEditor::btnAddFromPhonebookClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {btnLoad, m_btnSave, btnSaveAs, btnClear, btnAdd}) buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(btnClose);
    auto* body = new QHBoxLayout;
    body->addWidget(m_grid, 1);
    body->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(notice);
    layout->addWidget(m_lblFile);
    layout->addLayout(body, 1);

    // This is the default chooser; btnLoadClick and btnSaveAsClick call it through m_chooseFile.
    m_chooseFile = [this](bool save) { return DefaultChooseFile(save); };
}

QString TTransTableEditor::Res(int n) const { return QString::fromStdString(m_texts.Text(n)); }

QString TTransTableEditor::DefaultChooseFile(bool save) {
    QFileDialog dialog(this, Res(save ? 189 : 188), m_folder);
    const QStringList filters = QtFilters(Res(190));
    dialog.setNameFilters(filters);
    // With two or more filters, the second one starts selected.
    if (filters.size() > 1) dialog.selectNameFilter(filters[1]);
    dialog.setDefaultSuffix("tra");
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // An empty name means the dialog was cancelled, and the callers then do nothing.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().first();
}

void TTransTableEditor::ShowHexError() {
    base::Message message;
    message.caption = base::CaptionError(m_texts);
    message.text = "Код символа в телефоне должен быть записан в HEX-формате";
    message.icon = base::MessageIcon::Error;
    m_prompter.Show(message);
}

void TTransTableEditor::OnPostRefused(int row, int column) {
    ShowHexError();
    // The row stays in editing: the cell opens again once the refused editor has closed.
    QTimer::singleShot(0, this, [this, row, column] {
        const QModelIndex index = m_model->index(row, column);
        // The row may be gone by the time the timer fires, hence the validity check.
        if (!index.isValid()) return;
        m_grid->setCurrentIndex(index);
        m_grid->edit(index);
    });
}

bool TTransTableEditor::LoadFile(const QString& fileName) {
    // The file is loaded into a local table, so a failed load leaves the grid, the file name and
    // Save as they were.
    TransTable table;
    const int code = LoadTransTable(fileName.toStdString(), table);
    if (code != 0) {
        base::ResultData data;
        data.fileName = fileName.toStdString();
        base::ShowResult(code, base::Buttons::Ok, data, m_prompter, m_texts);
        return false;
    }
    m_fileName = fileName;
    m_lblFile->setText(QFileInfo(fileName).fileName());
    m_model->Clear();
    for (const TransTableEntry& entry : table.entries) {
        const std::string winByte(1, static_cast<char>(entry.WinChar & 0xFF));
        // A zero WinChar shows as an empty cell; any other low byte is converted from the code
        // page into UTF-8.
        const QString winChar = entry.WinChar == 0 ? QString() : QString::fromStdString(media::CodePageToUtf8(winByte));
        // Only the low byte is shown, as two hexadecimal digits: 0x0141 shows as 41.
        const QString phoneChar = QString::fromStdString(CodeToPhoneChar(entry.PhoneCharCode & 0xFF));
        // A refused row gets the hex error, and the remaining entries still load.
        if (!m_model->AppendRow(winChar, phoneChar, entry.Direction)) ShowHexError();
    }
    if (m_model->rowCount() > 0) m_grid->setCurrentIndex(m_model->index(0, TransTableModel::ColPhoneChar));
    m_btnSave->setEnabled(true);
    return true;
}

void TTransTableEditor::ShowNotInCodePage(const QString& character) {
    // No resource number: Russian built in, English with a language file.
    const QString text = m_texts.LanguageLoaded()
                             ? QStringLiteral("The character \"%1\" (U+%2) has no code in the code page Windows-%3: "
                                              "a table can only hold characters of that code page.")
                             : QStringLiteral("Символа «%1» (U+%2) нет в кодовой странице Windows-%3: таблица может "
                                              "содержать только символы этой кодовой страницы.");
    base::Message message;
    message.caption = base::CaptionError(m_texts);
    const QString code =
        QString::number(character.isEmpty() ? 0 : character.at(0).unicode(), 16).toUpper().rightJustified(4, '0');
    // The first arg fills %1 and %2; the second fills %3 with the system code page number.
    message.text = text.arg(character, code).arg(media::SystemCodePage()).toStdString();
    message.icon = base::MessageIcon::Error;
    m_prompter.Show(message);
}

bool TTransTableEditor::SaveFile(const QString& fileName) {
    // An empty grid is never written, and no message is shown.
    if (m_model->rowCount() == 0) return false;
    TransTable table;
    for (const TransRow& row : m_model->Rows()) {
        TransTableEntry entry;
        // Text that is not hexadecimal saves as 0, and only the low byte is kept, so "1234"
        // becomes 0x34.
        entry.PhoneCharCode = PhoneCharToCode(row.phoneChar.toStdString()).value_or(0) & 0xFF;
        std::string winByte;
        // A character the code page lacks would be written as "?", and then every "?" typed would
        // be translated: the table is refused before anything is written.
        if (!row.winChar.isEmpty() && !media::Utf8ToCodePage(row.winChar.left(1).toStdString(), winByte)) {
            ShowNotInCodePage(row.winChar.left(1));
            return false;
        }
        // Only the first character of the Windows cell counts, and an empty cell saves as 0.
        entry.WinChar = winByte.empty() ? 0 : static_cast<std::uint8_t>(winByte[0]);
        entry.Direction = row.direction & 0xFF;
        table.entries.push_back(entry);
    }
    const int code = SaveTransTable(fileName.toStdString(), table);
    if (code != 0) {
        base::ResultData data;
        data.fileName = fileName.toStdString();
        base::ShowResult(code, base::Buttons::Ok, data, m_prompter, m_texts);
        return false;
    }
    return true;
}

void TTransTableEditor::btnLoadClick() {
    const QString fileName = m_chooseFile(false);
    if (!fileName.isEmpty()) LoadFile(fileName);
}

void TTransTableEditor::btnSaveClick() {
    // Without a file name from a load or a Save As, Save does nothing.
    if (!m_fileName.isEmpty()) SaveFile(m_fileName);
}

void TTransTableEditor::btnSaveAsClick() {
    if (m_model->rowCount() == 0) return;
    const QString fileName = m_chooseFile(true);
    if (fileName.isEmpty()) return;
    // The new name is adopted only when the write succeeded, so a failed Save As leaves Save
    // pointing at the old file.
    if (SaveFile(fileName)) {
        m_fileName = fileName;
        m_lblFile->setText(QFileInfo(fileName).fileName());
        m_btnSave->setEnabled(true);
    }
}

void TTransTableEditor::btnClearClick() {
    m_model->Clear();
    // m_fileName is kept, but Save stays off until the next load or Save As.
    m_btnSave->setEnabled(false);
}

void TTransTableEditor::btnAddFromPhonebookClick() {
    if (!m_pickName) return;
    const std::optional<QString> name = m_pickName();
    if (!name) return;
    // Each UTF-16 unit of the picked name becomes a row with an empty Windows cell, the unit's
    // code-page byte as phone code and no direction. Characters missing from the code page are
    // reported one by one and skipped.
    for (const QChar c : *name) {
        std::string byte;
        if (!media::Utf8ToCodePage(QString(c).toStdString(), byte)) {
            ShowNotInCodePage(QString(c));
            continue;
        }
        const std::uint16_t code = byte.empty() ? 0 : static_cast<std::uint8_t>(byte[0]);
        if (!m_model->AppendRow(QString(), QString::fromStdString(CodeToPhoneChar(code)), 0)) ShowHexError();
    }
}

void TTransTableEditor::DeleteCurrentRow() {
    const QModelIndex current = m_grid->currentIndex();
    if (!current.isValid()) return;
    base::Message message;
    message.caption = base::CaptionQuestion(m_texts);
    message.text = m_texts.Text(268);
    message.icon = base::MessageIcon::Question;
    message.buttons = base::Buttons::YesNo;
    message.defaultAnswer = base::Answer::No;
    // Only a Yes answer removes the row; No is the default answer.
    if (m_prompter.Show(message) == base::Answer::Yes) m_model->removeRows(current.row(), 1);
}

bool TTransTableEditor::eventFilter(QObject* watched, QEvent* event) {
    // The grid's own keys: Ctrl+Delete deletes the row, Insert or Down past the end appends one.
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Delete && (key->modifiers() & Qt::ControlModifier)) {
            DeleteCurrentRow();
            return true;
        }
        if (key->key() == Qt::Key_Insert ||
            (key->key() == Qt::Key_Down && m_grid->currentIndex().row() == m_model->rowCount() - 1)) {
            AppendEmptyRow();
            // Returning true keeps the grid from also handling the key.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TTransTableEditor::AppendEmptyRow() {
    // Direction 0 gives the new row no picture, and the translation ignores the row in both
    // directions until a direction is chosen.
    m_model->AppendRow(QString(), QString(), 0);
    const QModelIndex added = m_model->index(m_model->rowCount() - 1, TransTableModel::ColPhoneChar);
    m_grid->setCurrentIndex(added);
    // The phone code cell of the new row opens at once for typing.
    m_grid->edit(added);
}

}  // namespace hd::translation::ui
