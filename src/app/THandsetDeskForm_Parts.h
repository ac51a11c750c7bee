#pragma once

// What the files of the main window share: THandsetDeskForm.cpp (construction, settings, shell
// commands, closing), _Frame.cpp (menus, toolbar, group bar, status bar, tray and their texts),
// _Views.cpp (the view registry and menu commands) and _Connection.cpp (connecting, busy mode,
// reloading).

#include "app/THandsetDeskForm.h"

#include <QString>

#include <string>

#ifndef HD_VERSION
#define HD_VERSION "1.0.0.0"
#endif

namespace hd::app::mainwindow {

inline QString FromUtf8(const std::string& text) { return QString::fromStdString(text); }

// Built-in captions of the views, also the titles of their placeholders.
inline constexpr const char* kViewTitles[kViewCount] = {"Телефонная книга", "SMS", "Заметки", "История звонков"};
inline constexpr int kViewTitleRes[kViewCount] = {32, 33, 34, 35};

}  // namespace hd::app::mainwindow
