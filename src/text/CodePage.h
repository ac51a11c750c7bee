#pragma once

#include <string>
#include <string_view>

namespace hd::media {

// The "system code page": text is Unicode (UTF-8) in memory, and this codec
// converts only at 8-bit boundaries (translation tables, .tra/.qtx/.sch files, language files in
// the code page, the native-charset vCard). Windows-1251 unless set otherwise; 1250, 1251 and
// 1252 are supported. Process-wide, set once at start-up.
void SetSystemCodePage(int codePage);  // an unsupported number leaves the current one
int SystemCodePage();
bool IsSupportedCodePage(int codePage);

// Every byte maps: unassigned positions (e.g. 0x98 in 1251) give U+FFFD.
std::string CodePageToUtf8(std::string_view bytes);
// False when a character has no byte in the code page ('?' written for it); a malformed UTF-8
// sequence counts as such a character.
bool Utf8ToCodePage(std::string_view utf8, std::string& out);

// The same with an explicit code page (an unsupported one behaves as 1251).
std::string CodePageToUtf8(std::string_view bytes, int codePage);
bool Utf8ToCodePage(std::string_view utf8, std::string& out, int codePage);

}  // namespace hd::media
