#pragma once

#include <string>

#include "base/IniFile.h"

namespace hd::app {

// Stores a view's layout (column widths, splitters) into the settings file at `path` when the main
// window closes. The file is read again first, so keys written since start-up by others stay as
// they are.
template <class View>
void StoreViewLayout(const std::string& path, const View& view) {
    base::IniFile ini(path);
    ini.Load();
    view.StoreLayout(ini);
    ini.Save();
}

}  // namespace hd::app
