/*
 * Scans zero-terminated modem answers in place: finding the text after an echoed command or after
 * a given character, cutting a line at its end, reading a decimal number and filling fixed-width
 * fields. Each const version does the work, and its non-const overload casts the result back so
 * writable buffers yield writable positions.
 */
#include "phone/AnswerParsing.h"

#include <cstdlib>
#include <cstring>

namespace hd::phone {

const char* AfterEcho(const char* answer, const char* command) {
    if (answer == nullptr || command == nullptr) return nullptr;
    const char* at = std::strstr(answer, command);
    if (at == nullptr) return nullptr;
    at += std::strlen(command);
    while (*at == '\r' || *at == '\n') ++at;
    return *at == 0 ? nullptr : at;
}

char* AfterEcho(char* answer, const char* command) {
    return const_cast<char*>(AfterEcho(static_cast<const char*>(answer), command));
}

const char* SkipPast(const char* text, char c, bool skipBlanks) {
    if (text == nullptr) return nullptr;
    const char* at = std::strchr(text, c);
    // A zero character is refused even though strchr would find the terminator for it.
    if (at == nullptr || c == 0) return nullptr;
    ++at;
    if (skipBlanks) {
        while (*at == ' ') ++at;
        if (*at == 0) return nullptr;
    }
    return at;
}

char* SkipPast(char* text, char c, bool skipBlanks) {
    return const_cast<char*>(SkipPast(static_cast<const char*>(text), c, skipBlanks));
}

void CutLine(char* text, std::size_t length, char stop) {
    if (text == nullptr) return;
    for (std::size_t i = 0; i < length && text[i] != 0; ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n' || (stop != kNoStop && c == stop)) {
            text[i] = 0;
            return;
        }
    }
}

long ReadNumber(const char* text) { return text == nullptr ? 0 : std::strtol(text, nullptr, 10); }

void CopyField(char* field, std::size_t width, const char* text) {
    std::size_t n = 0;
    if (text != nullptr) {
        while (n < width && text[n] != 0) {
            field[n] = text[n];
            ++n;
        }
    }
    // When the text fills the width, n equals width and nothing is padded, so no terminator is
    // written.
    std::memset(field + n, 0, width - n);
}

}  // namespace hd::phone
