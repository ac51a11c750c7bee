// The view registry: the views' widgets in the client area, their loaders and filters, and the
// menu commands other parts of the program provide.
#include "app/THandsetDeskForm.h"

#include "app/TGroupBar.h"
#include "app/THandsetDeskForm_Parts.h"

#include <QAction>
#include <QMenu>
#include <QStackedWidget>

namespace hd::app {

using mainwindow::kViewTitles;

namespace {

// Memory filter values handed to a view's setMemoryFilter. OnGroupItemClicked maps the Where
// group's item 0 to everywhere (-1), item 1 to phone (1) and any other item to SIM (0).
constexpr int kMemoryEverywhere = -1;
constexpr int kMemoryPhone = 1;
constexpr int kMemorySim = 0;

}  // namespace

// Stores a view's hooks. The stack changes only when a non-null widget that differs from the
// current one arrives: the old widget is taken out of the stack, which does not delete it, and the
// new one is added. A null widget leaves the stack as it is, and ViewWidget then falls back to the
// placeholder. If the view is the one on screen, its widget is shown again so the swap takes
// effect at once.
void THandsetDeskForm::SetView(View view, ViewHooks hooks) {
    auto& slot = m_views[static_cast<std::size_t>(view)];
    const bool visible = m_currentView == view;
    if (hooks.widget && hooks.widget != slot.widget) {
        if (slot.widget) m_stack->removeWidget(slot.widget);
        m_stack->addWidget(hooks.widget);
    }
    slot = std::move(hooks);
    if (visible) m_stack->setCurrentWidget(ViewWidget(view));
}

// Returns the registered widget, or the view's placeholder while none is set.
QWidget* THandsetDeskForm::ViewWidget(View view) const {
    const auto& hooks = m_views[static_cast<std::size_t>(view)];
    return hooks.widget ? hooks.widget : m_placeholders[static_cast<std::size_t>(view)];
}

// The view index doubles as the Control group's item index. openTable runs for every view except
// the phonebook, and before its widget is brought forward. Each menu named below must exist in
// m_menus, or value() yields null. Only the current view's own menu stays enabled. The Where
// filter shows for the phonebook and SMS, the What filter only for call history.
void THandsetDeskForm::ShowView(View view) {
    m_currentView = view;
    const int index = static_cast<int>(view);
    m_groupBar->SelectItem(kGroupControl, index);
    const auto& hooks = m_views[static_cast<std::size_t>(view)];
    if (view != View::Phonebook && hooks.openTable) hooks.openTable();
    m_stack->setCurrentWidget(ViewWidget(view));
    auto enable = [this](const char* menu, bool on) {
        m_menus.value(menu)->setEnabled(on);
        m_menus.value(menu)->menuAction()->setEnabled(on);
    };
    enable("mnuPhonebook", view == View::Phonebook);
    enable("mnuSMS", view == View::Messages);
    enable("mnuSchedule", view == View::Schedule);
    m_groupBar->SetGroupVisible(kGroupWhere, view == View::Phonebook || view == View::Messages);
    m_groupBar->SetGroupVisible(kGroupWhat, view == View::CallHistory);
}

// Control items are cast straight to View, so item order must match the enum. Where clicks are
// dropped unless the phonebook or SMS is current; for example, item 2 sends kMemorySim (0) to that
// view's filter. What items go unchanged to the call-history filter. A missing filter hook makes a
// click do nothing.
void THandsetDeskForm::OnGroupItemClicked(int group, int item) {
    if (group == kGroupControl) {
        ShowView(static_cast<View>(item));
    } else if (group == kGroupWhere) {
        if (m_currentView != View::Phonebook && m_currentView != View::Messages) return;
        const int memory = item == 0 ? kMemoryEverywhere : item == 1 ? kMemoryPhone : kMemorySim;
        if (const auto& filter = Hooks(m_currentView).setMemoryFilter) filter(memory);
    } else if (group == kGroupWhat) {
        if (const auto& filter = Hooks(View::CallHistory).setCallFilter) filter(item);
    }
}

// Returns the loader's result. A view with no loader counts as success and logs a warning only on
// the first call per view; m_notedMissingLoaders remembers which views were reported.
base::ResultCode THandsetDeskForm::RunLoader(View view) {
    const auto& hooks = m_views[static_cast<std::size_t>(view)];
    if (hooks.load) return hooks.load();
    const int index = static_cast<int>(view);
    if (!m_notedMissingLoaders.contains(index)) {
        m_notedMissingLoaders.insert(index);
        qWarning("loading \"%s\" from the phone is not implemented yet; skipped", kViewTitles[index]);
    }
    return base::rc::kOk;
}

// Stores the handler under the action's object name, for the form's shell commands to find.
void THandsetDeskForm::SetCommand(const QString& actionName, std::function<void()> handler) {
    m_commands.insert(actionName, std::move(handler));
}

QAction* THandsetDeskForm::Action(const QString& objectName) const { return m_actions.value(objectName); }

QMenu* THandsetDeskForm::Menu(const QString& objectName) const { return m_menus.value(objectName); }

// The Settings action is enabled exactly while a dialog function is held, so passing an empty
// function disables it. miSettings must already be in m_actions.
void THandsetDeskForm::SetSettingsDialog(std::function<bool(int& connectionType)> dialog) {
    m_settingsDialog = std::move(dialog);
    m_actions.value("miSettings")->setEnabled(static_cast<bool>(m_settingsDialog));
}

// Dialogs are recorded only while m_hasDialogList is set, and null pointers are ignored.
void THandsetDeskForm::RegisterDialog(QWidget* dialog) {
    if (m_hasDialogList && dialog) m_dialogList.emplace_back(dialog);
}

}  // namespace hd::app
