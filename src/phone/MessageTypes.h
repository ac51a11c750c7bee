#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hd::phone {

// Memory codes of the message commands (the same as the phonebook's).
inline constexpr int kMessageMemorySim = 0;    // "SM"
inline constexpr int kMessageMemoryPhone = 1;  // "ME"

// Widths of the header fields as the handset's record keeps them, terminator included; the
// texts kept are at most width - 1 bytes, cut on a character boundary.
inline constexpr std::size_t kStatusWidth = 20;
inline constexpr std::size_t kAddressWidth = 50;
inline constexpr std::size_t kBodyCharacters = 160;

inline constexpr std::uint8_t kFirstOctetHeader = 64;  // user data header present
inline constexpr const char* kEmsBody = "[EMS]";
inline constexpr const char* kDamagedEmsBody = "[EMS повреждена/EMS is Damaged]";

// Data coding scheme bits 2 and 3.
inline constexpr int kCoding7Bit = 0;
inline constexpr int kCoding8Bit = 1;
inline constexpr int kCodingUcs2 = 2;
inline constexpr int kCodingReserved = 3;
inline int CodingOf(int dcs) { return (dcs >> 2) & 3; }

// One stored message (one part of a long message) as the read commands give it. Texts are UTF-8.
struct MessageRecord {
    std::uint16_t index = 0;
    std::string status;        // "REC READ", "REC UNREAD", "STO UNSENT", "STO SENT"
    std::string address;       // originator (received) or destination
    std::string alpha;
    std::string extraText;
    std::string timeStamp;     // service centre time stamp of a received message
    std::uint8_t addressType = 0;
    std::uint8_t firstOctet = 0;
    std::uint8_t protocolId = 0;
    std::uint8_t dcs = 0;
    std::string serviceCentre;
    std::uint8_t serviceCentreType = 0;
    std::uint16_t reference = 0;
    std::uint8_t partNumber = 0;
    std::uint8_t partTotal = 0;
    std::uint16_t length = 0;  // after decoding: raw.size()
    bool visible = false;      // body holds the part's own text
    std::string body;          // at most 160 characters, or "[EMS]"
    std::vector<std::uint8_t> raw;  // the user data, header included; UCS2 text in little-endian units
    bool isEms = false;        // the user data carries a header
    bool deliveryReport = false;  // a status report ("Delivered"), not a message of its own

    bool Received() const { return status.find("REC ") != std::string::npos; }
};

// "AT+CPMS": used and total of the read, write and receive memories.
struct MessageMemoryCounts {
    std::uint16_t readUsed = 0;
    std::uint16_t readTotal = 0;
    std::uint16_t writeUsed = 0;
    std::uint16_t writeTotal = 0;
    std::uint16_t receiveUsed = 0;
    std::uint16_t receiveTotal = 0;
};

// The model table's message variant: how a handset lays out message data in text mode.
enum MessageVariant : int {
    kVariantHex = 1,           // user data as hexadecimal digits
    kVariantUtf8 = 2,          // plain UCS2 text as UTF-8; after a header, little-endian units in hex
    kVariantRawBytes = 3,      // "length,bytes" with raw bytes; sent data end with two Ctrl-Z
    kVariantDecoded = 4,       // header and UCS2 as 16-bit units in UTF-8; 7/8-bit parts decoded (245)
    kVariantDecodedUcs2 = 5,   // as 4, every part with a header taken as UCS2
};

// How a handset lays out a "+CMGR" answer: HandsetGeneration (1 or 2), the model's message
// variant (1..5, MessageVariant), and whether it speaks UTF-8 (8-bit handsets' plain texts are code-page bytes).
struct MessageFormat {
    int generation = 1;
    int variant = 1;
    bool utf8Texts = false;
};

// SMSSend's actions.
inline constexpr int kSendStoreUnsent = 1;
inline constexpr int kSendSend = 2;
inline constexpr int kSendStoreSent = 3;

// The settings the message commands read.
struct MessageSettings {
    std::string smscNumber;  // sending is refused while it is empty
    int emsProtocolId = 0;   // 1: the given protocol identifier is sent, 0: always 0
};

}  // namespace hd::phone
