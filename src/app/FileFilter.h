#pragma once

#include <QString>

namespace hd::app {

// Turns a filter of the form "All files (*.*)|*.*|Language files (*.lng)|*.lng" into the form
// of Qt's file dialogs; "*.*" means every file, with or without an extension. `selected`
// (1-based, as the filters count) receives that entry's Qt text.
QString QtFileFilter(const QString& filter, int selectedIndex = 0, QString* selected = nullptr);

}  // namespace hd::app
