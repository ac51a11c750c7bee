#include "phone/PhoneText.h"

#include "text/Utf8.h"
#include "translation/TransTable.h"

namespace hd::phone {

namespace {
// No text of the phonebook or message commands comes near this; it only keeps the limit out of
// the way of Utf8ToAnsi's character count.
constexpr std::size_t kNoCharacterLimit = 1 << 20;
const translation::TransTable kNoTable{};
}  // namespace

std::string Utf8FromPhone(std::string_view wire) { return media::Utf8ToAnsi(wire, kNoCharacterLimit); }

std::string TextFromPhone(const Session& session, std::string_view wire) {
    if (session.Model().textEncoding == kEncodingUtf8) return Utf8FromPhone(wire);
    return translation::TextFromPhone(session.transTable ? *session.transTable : kNoTable, wire);
}

bool TextToPhone(const Session& session, std::string_view text, std::string& wire) {
    if (session.Model().textEncoding == kEncodingUtf8) {
        wire.assign(text);
        return true;
    }
    bool lossless = true;
    wire = translation::TextToPhone(session.transTable ? *session.transTable : kNoTable, text, &lossless);
    return lossless;
}

void DropLastCharacter(std::string& text) {
    if (text.empty()) return;
    std::size_t end = text.size() - 1;
    // Step back over continuation bytes to the start of the last character.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    text.resize(end);
}

}  // namespace hd::phone
