#pragma once

#include <QObject>

#include <functional>

namespace hd::translation::ui {
class TTransTableEditor;
}

namespace hd::app {

class PhonebookHost;
class THandsetDeskForm;

// The command "Редактор файлов трансляции": opens the editor modally with the phonebook's
// names-only picker and the TransTables folder beside the program.
class TransTableEditorHost : public QObject {
    Q_OBJECT
public:
    TransTableEditorHost(THandsetDeskForm& window, PhonebookHost& phonebook, QString transTablesDir);

    void OpenEditor();
    // Lets a test work the modal editor: called with the editor shown.
    std::function<void(translation::ui::TTransTableEditor&)> onEditorShown;

private:
    THandsetDeskForm& m_window;
    PhonebookHost& m_phonebook;
    QString m_folder;
};

}  // namespace hd::app
