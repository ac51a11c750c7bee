#pragma once

#include "base/qt/SmallImages.h"

#include <QIcon>

namespace hd::phonebook::ui {

using base::SmallImage;  // the program's small image list

// Image of a number kind in the editor's grid and the picker tree; kinds without one give an
// empty icon.
QIcon KindImage(int kind);

}  // namespace hd::phonebook::ui
