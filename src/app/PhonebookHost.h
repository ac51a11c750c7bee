#pragma once

#include "phonebook/PhonebookStore.h"
#include "phonebook/ui/PhonebookContext.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

namespace hd::phonebook::ui {
class TPhoneBook;
}

namespace hd::app {

class THandsetDeskForm;

// The phonebook inside the main window: owns the tables, creates the phonebook view in the
// client area and registers its loader, table hooks, menu commands (add, edit, delete, copy and
// move, the phonebook file) and the save offer. Keeps the window's PhonebookFromFile and
// PhonebookModified in step with the tables. It must be destroyed before the window.
class PhonebookHost : public QObject {
    Q_OBJECT
public:
    // Asks for a phonebook file name: `save` for the save dialog; "" when cancelled.
    using FileChooser = std::function<QString(bool save, const QString& folder)>;

    explicit PhonebookHost(THandsetDeskForm& window, FileChooser chooseFile = {});
    ~PhonebookHost() override;

    phonebook::PhonebookStore& Store() { return m_store; }
    phonebook::ui::PhonebookContext& Context() { return *m_context; }
    phonebook::ui::TPhoneBook& PhonebookView() const;

    // The menu commands "Загрузить из файла", "Сохранить изменения", "Сохранить как...".
    void LoadFromFileCommand();
    void SaveChangesCommand();
    void SaveAsCommand();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    base::ResultCode LoadFromPhone();
    void TakeSettings();
    void SyncFlags();
    void AfterLoad();
    bool PhonebookVisible() const;

    THandsetDeskForm& m_window;
    FileChooser m_chooseFile;
    // The window's store: one owner for the tables and their flags.
    phonebook::PhonebookStore& m_store;
    std::unique_ptr<phonebook::ui::PhonebookContext> m_context;
    QPointer<phonebook::ui::TPhoneBook> m_view;
};

}  // namespace hd::app
