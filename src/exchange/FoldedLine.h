#pragma once

#include <QByteArray>

namespace hd::exchange {

// A vCard 3.0/4.0 or iCalendar content line folded at 75 octets without splitting a UTF-8
// sequence, each continuation starting with a space; the result ends in CR LF.
QByteArray Folded(const QByteArray& line);

}  // namespace hd::exchange
