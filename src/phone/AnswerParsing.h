#pragma once

#include <cstddef>

namespace hd::phone {

// Text scanning on zero-terminated answers, in place. "Nothing" is nullptr.

// Position of the first character after the echoed command and the line ends that follow it;
// nullptr when the command is not in the answer or the text ends first.
const char* AfterEcho(const char* answer, const char* command);
char* AfterEcho(char* answer, const char* command);

// Position just after the first `c` at or after `text` (then past blanks when skipBlanks);
// nullptr when the text ends first.
const char* SkipPast(const char* text, char c, bool skipBlanks);
char* SkipPast(char* text, char c, bool skipBlanks);

// Within the first `length` bytes (or up to the terminating zero), replaces the first carriage
// return, line feed or `stop` by a zero. A stop of '\xff' adds nothing to the two line ends.
inline constexpr char kNoStop = '\xff';
void CutLine(char* text, std::size_t length, char stop = kNoStop);

// Decimal number as the usual conversion reads it: blanks, an optional sign, digits.
long ReadNumber(const char* text);

// Copies at most `width` bytes of `text` into a fixed field, padding with zeros; a text of
// `width` bytes or more fills the field without terminator.
void CopyField(char* field, std::size_t width, const char* text);

}  // namespace hd::phone
