#pragma once

#include "base/Prompter.h"
#include "base/TextSource.h"
#include "translation/ui/TransTableModel.h"

#include <QDialog>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QTableView;

namespace hd::translation::ui {

// "Редактор таблиц перекодировки": creates and changes .tra files on a copy of its own; the
// table the program translates with is never touched.
class TTransTableEditor : public QDialog {
    Q_OBJECT
public:
    // Asks for a file to load (save = false) or to save to (true, overwrite confirmed); empty
    // when cancelled. The default shows the system's file dialogs.
    using FileChooser = std::function<QString(bool save)>;
    // The phonebook's names-only picker: the chosen contact's name, or nothing on cancel.
    using NamePicker = std::function<std::optional<QString>()>;

    // `folder` is where the dialogs start ("TransTables" beside the program).
    TTransTableEditor(const base::TextSource& texts, base::Prompter& prompter, QString folder,
                      QWidget* parent = nullptr);

    void SetFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }
    void SetNamePicker(NamePicker picker) { m_pickName = std::move(picker); }

    // The buttons' actions.
    void btnLoadClick();
    void btnSaveClick();
    void btnSaveAsClick();
    void btnClearClick();
    void btnAddFromPhonebookClick();

    // Loads `fileName` into the grid (what "Загрузить таблицу" does after the file dialog).
    bool LoadFile(const QString& fileName);
    // Writes the grid to `fileName`; nothing happens for an empty grid. False on failure
    // (already shown) or when nothing was written.
    bool SaveFile(const QString& fileName);

    TransTableModel* Model() const { return m_model; }
    QTableView* Grid() const { return m_grid; }
    QString FileName() const { return m_fileName; }

    // Ctrl+Delete on the grid asks "Удалить этот символ?" and deletes the current row.
    void DeleteCurrentRow();
    // A new row at the end, its phone code in editing.
    void AppendEmptyRow();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString Res(int n) const;
    QString DefaultChooseFile(bool save);
    void ShowHexError();
    // Names a character the system code page has no byte for.
    void ShowNotInCodePage(const QString& character);
    void OnPostRefused(int row, int column);

    const base::TextSource& m_texts;
    base::Prompter& m_prompter;
    QString m_folder;
    QString m_fileName;  // the file last loaded or saved as
    TransTableModel* m_model = nullptr;
    QTableView* m_grid = nullptr;
    QLabel* m_lblFile = nullptr;
    QPushButton* m_btnSave = nullptr;
    FileChooser m_chooseFile;
    NamePicker m_pickName;
};

}  // namespace hd::translation::ui
