#pragma once

#include <QString>

namespace hd::phone {
struct Session;
}

namespace hd::phonebook {

// Whether a number of `kind` with this text may be written to a SIM cell. A SIM cell holds a
// dialling number only: the e-mail (3) and web (6) texts, and texts that are not dialling
// numbers at all, would be stored there as a number; they are left out and reported instead.
bool SimCellTakes(int kind, const QString& number);

// Names and the memory's limit, which counts bytes of what crosses the wire: one a character on
// 8-bit handsets, UTF-8 bytes on the others. NameLimit gives 0 when no limit is known.
int NameLimit(const phone::Session& session, int memory);
int NameBytes(const phone::Session& session, const QString& name);
// The name cut at whole characters until it fits `memory`'s limit, as import cuts names.
QString ShortenedName(const phone::Session& session, int memory, const QString& name);

// What copying to the SIM says before it writes (texts without a language resource number).
inline constexpr const char* kTextSimTakesNumbersOnly =
    "SIM-карта хранит только телефонные номера. Не будут записаны:";
inline constexpr const char* kTextSimKeepsNoKinds =
    "SIM-карта не хранит типы номеров. Станут простыми номерами:";
inline constexpr const char* kTextContinue = "Продолжить?";
// Adding a number of another kind than the first to a SIM that keeps no kinds.
inline constexpr const char* kTextSimKeepsNoKind =
    "SIM-карта не хранит типы номеров: номер можно записать в неё только без типа.";
// A name longer than the memory takes: %1 the name, %2 the limit in bytes, %3 the shortened name.
inline constexpr const char* kTextNameTooLong =
    "Имя \"%1\" длиннее, чем позволяет память (%2 байт). Записать его как \"%3\"?";

}  // namespace hd::phonebook
