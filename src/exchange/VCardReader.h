#pragma once

#include <QByteArray>
#include <vector>

#include "exchange/DroppedValue.h"
#include "exchange/VCardContact.h"

namespace hd::exchange {

// Reads every card of a vCard 2.1, 3.0 or 4.0 text (several per file allowed; a byte-order mark
// in front, UTF-16 included, is taken off): folded lines, quoted-printable values with their
// soft line breaks, CHARSET parameters (UTF-8, the Windows code pages 1250-1252, KOI8-R,
// Latin-1; without one UTF-8, or the system code page when the bytes are not UTF-8), 3.0/4.0
// escapes, both TYPE spellings and 4.0 "tel:" URIs. The name is FN, else N's parts. TEL gives
// kind 4 (FAX), 0 (CELL), 1 (WORK), 2 (HOME) or 5 in that order of precedence; EMAIL 3; URL 6.
// Numbers keep '+', '*' and '#' (see SplitDialString). Cards with neither a name nor a number
// are dropped. `dropped` receives every value left out or changed: properties the phone keeps no
// place for, extensions, texts that are no dialling number, and a card cut off before its
// END:VCARD (the cards before it are read).
std::vector<VCardContact> ParseVCards(const QByteArray& data, DroppedValues* dropped = nullptr);

// A written phone number split into what the phone dials and an extension. Spacing and the
// separators - . ( ) / [ ] go; digits, '*', '#' and a leading '+' stay. An extension ("ext. 23",
// "x23", "доб. 23", a ',' or 'p'/'w' pause, a tel: URI's ";ext=") is kept apart. `valid` is
// false when anything else is left (letters of a vanity number, a text) or nothing to dial.
struct DialString {
    QString number;
    QString extension;
    bool valid = false;
};
DialString SplitDialString(const QString& text);

// The dialling part of a number: SplitDialString's `number`, or for a text it cannot read, its
// digits, '*' and '#' with a '+' kept in first place (the address book's numbers).
QString DiallingDigits(const QString& number);

}  // namespace hd::exchange
