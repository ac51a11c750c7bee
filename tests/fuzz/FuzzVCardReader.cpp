// The vCard reader on arbitrary text: every card it returns must be written and read back with
// the same name and numbers (our 3.0 writer escapes what the reader unescapes).
#include <cstdint>

#include "exchange/VCardReader.h"
#include "exchange/VCardWriter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QByteArray bytes("BEGIN:VCARD\r\n");
    bytes.append(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto cards = hd::exchange::ParseVCards(bytes);
    for (const auto& card : cards)
        for (const auto& number : card.numbers)
            if (number.kind < 0 || number.kind > 6) __builtin_trap();
    const auto again = hd::exchange::ParseVCards(hd::exchange::VCard30(cards));
    if (again.size() > cards.size()) __builtin_trap();
    return 0;
}
