#pragma once

#include <QByteArray>
#include <vector>

#include "exchange/VCardContact.h"

namespace hd::exchange {

// Reads every card of a vCard 2.1 or 3.0 text (several per file allowed): folded lines,
// quoted-printable values with their soft line breaks, CHARSET parameters (UTF-8, the Windows
// code pages 1250-1252, Latin-1; without one UTF-8, or the system code page when the bytes are
// not UTF-8), 3.0 escapes and both TYPE spellings. The name is FN, else N's parts. TEL gives
// kind 4 (FAX), 0 (CELL), 1 (WORK), 2 (HOME) or 5 in that order of precedence; EMAIL 3; URL 6.
// Cards with neither a name nor a number are dropped.
std::vector<VCardContact> ParseVCards(const QByteArray& data);

// A dialling number as the phone keeps it: only digits, with a '+' kept in first place.
QString DiallingDigits(const QString& number);

}  // namespace hd::exchange
