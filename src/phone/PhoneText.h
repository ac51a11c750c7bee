#pragma once

#include "phone/Session.h"

#include <string>
#include <string_view>

namespace hd::phone {

// Handset text to in-memory UTF-8 by the model's text encoding: 8-bit handsets' bytes go through
// the translation table and the system code page; UTF-8 handsets' text is kept up to the first
// bad sequence.
std::string TextFromPhone(const Session& session, std::string_view wire);
// UTF-8 text (from a UTF-8 handset) kept up to its first bad sequence.
std::string Utf8FromPhone(std::string_view wire);
// In-memory UTF-8 to the handset's encoding; false when a character has no byte on an 8-bit
// handset (it is sent as '?').
bool TextToPhone(const Session& session, std::string_view text, std::string& wire);

// Drops the last character of a UTF-8 text.
void DropLastCharacter(std::string& text);

}  // namespace hd::phone
