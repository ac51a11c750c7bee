/*
 * Binds the translation-table editor command to a modal editor that picks names through the
 * phonebook view, creating the tables folder first if it is missing.
 */
#include "app/TransTableEditorHost.h"

#include "app/PhonebookHost.h"
#include "app/THandsetDeskForm.h"
#include "phonebook/ui/TPhoneBook.h"
#include "phonebook/ui/TPhoneSelectTree.h"
#include "translation/ui/TTransTableEditor.h"

#include <QDir>
#include <QTimer>

namespace hd::app {

TransTableEditorHost::TransTableEditorHost(THandsetDeskForm& window, PhonebookHost& phonebook, QString transTablesDir)
    : m_window(window), m_phonebook(phonebook), m_folder(std::move(transTablesDir)) {
    window.SetCommand("miTransTableEditor", [this] { OpenEditor(); });
}

void TransTableEditorHost::OpenEditor() {
    QDir().mkpath(m_folder);
    translation::ui::TTransTableEditor editor(m_window.Texts(), m_window.Prompter(), m_folder, &m_window);
    editor.SetNamePicker([this]() -> std::optional<QString> {
        return m_phonebook.PhonebookView().Picker()->PickName();
    });
    // The zero-delay timer fires once exec() has started the editor's own loop; the editor lives
    // on the stack, so it is valid until exec() returns.
    if (onEditorShown) QTimer::singleShot(0, &editor, [this, &editor] { onEditorShown(editor); });
    editor.exec();
}

}  // namespace hd::app
