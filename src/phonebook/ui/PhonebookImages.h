#pragma once

#include <QIcon>

namespace hd::phonebook::ui {

// The pictures of the program's small image list that the phonebook windows use, by their
// index in that list: 0 phone memory (also a mobile number), 1 SIM, 4 home, 5 work, 12 e-mail,
// 19 a contact. Other indices give an empty icon.
QIcon SmallImage(int index);

// Image of a number kind in the editor's grid and the picker tree; kinds without one give an
// empty icon.
QIcon KindImage(int kind);

}  // namespace hd::phonebook::ui
