#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace hd::media {

// Packs digits two to an octet, the first in the low nibble, into out[0 .. (count+1)/2). Only
// the nibbles of the digits are written, so a caller that filled `out` with 0xFF gets F in the
// last high nibble for an odd count. '*' and '#' give A and B; every other character gives
// (character - '0') & 0x0F. Octets beyond `out` are not written.
void PackSemiOctets(std::string_view digits, std::span<std::uint8_t> out);

// GSM 7-bit packing: character k takes the seven bits from bit start + 7k, least significant
// bit first; every other bit of `out` (those below the start bit too) is kept. Bits beyond
// `out` are not written. Returns start + 7 x count.
int PackSeptets(std::span<std::uint8_t> out, std::string_view characters, int startBit);

// The reverse, for the user data after a header of `headerOctets` octets: starts at bit
// (7 - headerOctets mod 7) mod 7 and takes seven bits while the bit position is below
// octets.size() x 8 (bits past the end read as 0). A septet that spans two octets and is not a
// printable character (0x20-0x7E) becomes a space; septets starting at bit 0 or 1 of an octet
// are taken as they are. One character per septet.
std::string UnpackSeptets(std::span<const std::uint8_t> octets, int headerOctets);

// The settings BuildSubmitPdu reads: the service-centre number and the protocol-identifier
// switch (the given PID is used only when it is 1).
struct SubmitPduSettings {
    std::string smscNumber;
    int protocolIdSwitch = 0;
};

struct SubmitPdu {
    std::string hex;       // upper-case hexadecimal text of the whole PDU, SMSC part first
    int tpduLength = 0;    // octets after the SMSC part: what the send command is given
    // 0, or 8 (bad parameter) when the destination holds a character that has no semi-octet;
    // hex is then empty and nothing may be sent.
    int result = 0;
};

// An SMS-SUBMIT PDU: SMSC part (length = digit octets + 1, type 145 when the number holds '+'
// else 129, digits without '+'); first octet; message reference 0; destination (digit count,
// type 145 when it holds '+' else `destinationType`, digits without '+'), or 00 81 when the
// destination is empty; PID (only with the switch on, else 0); DCS; VP; UDL; the user data.
// Numeric arguments are taken modulo 256. A destination with anything but digits, '+', '*' and
// '#' is refused (result 8): packed, such a character would silently become another digit.
SubmitPdu BuildSubmitPdu(std::span<const std::uint8_t> userData, int udl, int dcs, int pid, int vp, int firstOctet,
                         int destinationType, std::string_view destination, const SubmitPduSettings& settings);

}  // namespace hd::media
