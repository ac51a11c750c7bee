#pragma once

#include "base/TextSource.h"

#include <QString>

namespace hd::phonebook::ui {

// Resource n as the windows show it: the language's text when one is loaded, else built in.
inline QString Res(const base::TextSource& texts, int n) { return QString::fromStdString(texts.Text(n)); }

}  // namespace hd::phonebook::ui
