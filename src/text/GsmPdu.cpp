/*
 * Builds the pieces of an SMS-SUBMIT PDU: semi-octet packing for numbers, seven-bit septet packing
 * and unpacking for user data, and BuildSubmitPdu, which writes each field as two upper-case hex
 * digits in PDU order. Numbers are stripped of '+', which instead selects type 145, and packed
 * into octets prefilled with 0xFF. The destination is vetted before anything is written, so a
 * refused PDU has empty hex.
 */
#include "text/GsmPdu.h"

#include "base/ResultCode.h"
#include "text/TextRoutines.h"

#include <vector>

namespace hd::media {
namespace {

std::uint8_t SemiOctet(char c) {
    if (c == '*') return 0x0A;
    if (c == '#') return 0x0B;
    return static_cast<std::uint8_t>((c - '0') & 0x0F);
}

std::string WithoutPlus(std::string_view number) {
    std::string digits;
    for (const char c : number) {
        if (c != '+') digits.push_back(c);
    }
    return digits;
}

std::vector<std::uint8_t> PackedNumber(const std::string& digits) {
    // The octets are prefilled with 0xFF so an odd digit count leaves F in the last high nibble:
    // "12345" packs to 21 43 F5.
    std::vector<std::uint8_t> octets((digits.size() + 1) / 2, 0xFF);
    PackSemiOctets(digits, octets);
    return octets;
}

bool DialCharacters(std::string_view number) {
    for (const char c : number) {
        if ((c < '0' || c > '9') && c != '+' && c != '*' && c != '#') return false;
    }
    return true;
}

void PutOctet(std::string& hex, int value) {
    const auto octet = static_cast<std::uint8_t>(value & 0xFF);
    // Masking to one octet makes every numeric field modulo 256, always two hex digits.
    hex += BytesToHex(std::span<const std::uint8_t>(&octet, 1));
}

}  // namespace

void PackSemiOctets(std::string_view digits, std::span<std::uint8_t> out) {
    for (std::size_t i = 0; i < digits.size() && i / 2 < out.size(); ++i) {
        std::uint8_t& octet = out[i / 2];
        const std::uint8_t nibble = SemiOctet(digits[i]);
        octet = (i % 2 == 0) ? static_cast<std::uint8_t>((octet & 0xF0) | nibble)
                             : static_cast<std::uint8_t>((octet & 0x0F) | (nibble << 4));
    }
}

int PackSeptets(std::span<std::uint8_t> out, std::string_view characters, int startBit) {
    long bit = startBit;
    for (const char c : characters) {
        const auto septet = static_cast<std::uint8_t>(c);
        for (int k = 0; k < 7; ++k, ++bit) {
            const auto index = static_cast<std::size_t>(bit / 8);
            // Negative positions and those past the end are skipped, so a septet near either edge
            // may be only partly written.
            if (bit < 0 || index >= out.size()) continue;
            const auto mask = static_cast<std::uint8_t>(1u << (bit % 8));
            // Each bit is set or cleared. For example, septets 0x41 then 0x42 from bit 0 give
            // octets 41 21, and 14 is returned.
            if ((septet >> k) & 1) {
                out[index] |= mask;
            } else {
                out[index] &= static_cast<std::uint8_t>(~mask);
            }
        }
    }
    return startBit + 7 * static_cast<int>(characters.size());
}

std::string UnpackSeptets(std::span<const std::uint8_t> octets, int headerOctets) {
    std::string out;
    const std::size_t totalBits = octets.size() * 8;
    // The value is normalised so a negative header count still gives 0-6. Six header octets start
    // at bit 1, while 0 or 7 start at bit 0.
    const int headerMod = ((headerOctets % 7) + 7) % 7;
    auto bitAt = [&](std::size_t bit) -> int {
        return bit < totalBits ? (octets[bit / 8] >> (bit % 8)) & 1 : 0;
    };
    for (std::size_t bit = static_cast<std::size_t>((7 - headerMod) % 7); bit < totalBits; bit += 7) {
        int septet = 0;
        for (int k = 0; k < 7; ++k) septet |= bitAt(bit + k) << k;
        // A septet starting at bit 2-7 runs into the next octet; one covering bits 0-6 or 1-7
        // stays in a single octet.
        const bool spans = bit % 8 > 1;
        const bool printable = septet >= 0x20 && septet <= 0x7E;
        out.push_back(spans && !printable ? ' ' : static_cast<char>(septet));
    }
    return out;
}

SubmitPdu BuildSubmitPdu(std::span<const std::uint8_t> userData, int udl, int dcs, int pid, int vp, int firstOctet,
                         int destinationType, std::string_view destination, const SubmitPduSettings& settings) {
    SubmitPdu pdu;
    if (!DialCharacters(destination)) {
        pdu.result = base::rc::kBadParameter;
        return pdu;
    }
    const std::string smscDigits = WithoutPlus(settings.smscNumber);
    const auto smsc = PackedNumber(smscDigits);
    // The length counts the type octet too: SMSC "+123" gives 03 91 21F3, and an empty number
    // gives 01 81.
    PutOctet(pdu.hex, static_cast<int>(smsc.size()) + 1);
    PutOctet(pdu.hex, settings.smscNumber.find('+') != std::string::npos ? 145 : 129);
    pdu.hex += BytesToHex(smsc);

    PutOctet(pdu.hex, firstOctet);
    PutOctet(pdu.hex, 0);
    std::size_t destinationOctets = 0;
    if (destination.empty()) {
        PutOctet(pdu.hex, 0x00);
        PutOctet(pdu.hex, 0x81);
    } else {
        const std::string digits = WithoutPlus(destination);
        const auto packed = PackedNumber(digits);
        destinationOctets = packed.size();
        // The destination length is the digit count, not the octet count.
        PutOctet(pdu.hex, static_cast<int>(digits.size()));
        PutOctet(pdu.hex, destination.find('+') != std::string_view::npos ? 145 : destinationType);
        pdu.hex += BytesToHex(packed);
    }
    PutOctet(pdu.hex, settings.protocolIdSwitch == 1 ? pid : 0);
    PutOctet(pdu.hex, dcs);
    PutOctet(pdu.hex, vp);
    PutOctet(pdu.hex, udl);
    pdu.hex += BytesToHex(userData);
    // The eight fixed octets are the first octet, reference, destination length and type, PID,
    // DCS, VP and UDL; the SMSC part is not counted.
    pdu.tpduLength = static_cast<int>(userData.size() + destinationOctets + 8);
    return pdu;
}

}  // namespace hd::media
