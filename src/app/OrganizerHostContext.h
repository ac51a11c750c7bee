#pragma once

#include "app/THandsetDeskForm.h"
#include "organizer/ui/OrganizerContext.h"

#include <functional>
#include <memory>
#include <utility>

namespace hd::app {

// The context the schedule and call history views work in, tied to the main window: its phone
// session, progress window, settings, connection state and dialog list.
std::unique_ptr<organizer::ui::OrganizerContext> MakeOrganizerContext(THandsetDeskForm& window);

// The main window's hooks for `view` over one organizer table: `load` reads it from the phone; the
// others open it (when closed), discard its rows, say whether it is open and count its records.
template <class Table>
ViewHooks OneTableHooks(QWidget* view, Table& table, std::function<base::ResultCode()> load) {
    ViewHooks hooks;
    hooks.widget = view;
    hooks.load = std::move(load);
    hooks.openTable = [&table] {
        if (!table.IsOpen()) table.Open();
    };
    hooks.closeTables = [&table] { table.Close(); };
    hooks.tableOpen = [&table] { return table.IsOpen(); };
    hooks.recordCount = [&table] { return table.IsOpen() ? table.Count() : 0; };
    return hooks;
}

}  // namespace hd::app
