#pragma once

#include <QIcon>

namespace hd::base {

// The pictures of the program's small image list, by their index in that list: 0 phone memory
// (also a mobile number), 1 SIM, 4 home, 5 work, 12 e-mail, 19 a contact. Other indices give an
// empty icon.
QIcon SmallImage(int index);

}  // namespace hd::base
