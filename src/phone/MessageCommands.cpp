#include "phone/MessageCommands.h"

#include "base/ResultText.h"
#include "phone/AnswerParsing.h"
#include "text/CodePage.h"
#include "text/GsmAlphabet.h"
#include "text/GsmPdu.h"
#include "text/TextRoutines.h"
#include "text/Utf8.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace hd::phone {
namespace {

using base::ResultCode;
namespace rc = base::rc;

constexpr int kReadTimeoutMs = 10000;
constexpr std::size_t kReadBufferSize = 20480;
constexpr std::size_t kNoLimit = 1 << 20;
constexpr long kCmsInvalidIndex = 321;

bool Contains(std::string_view text, std::string_view what) { return text.find(what) != std::string_view::npos; }

bool HasEcho(const std::string& answer, const std::string& command) {
    return answer.find(command) != std::string::npos;
}

std::string Bounded(std::string_view text, std::size_t width) {
    return std::string(media::Utf8TruncateBytes(text, width - 1));
}

// strtol on a view: blanks, an optional sign, digits.
long NumberAt(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    long value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        if (value < 100000000) value = value * 10 + (text[i] - '0');
        ++i;
    }
    return negative ? -value : value;
}

// A walk over one header line: quoted fields, commas and numbers. Every step that finds nothing
// makes the header malformed.
class Cursor {
public:
    explicit Cursor(std::string_view text) : m_text(text) {}
    bool Quoted(std::string& out, std::size_t width) {
        const auto open = m_text.find('"', m_pos);
        if (open == std::string_view::npos) return false;
        const auto close = m_text.find('"', open + 1);
        if (close == std::string_view::npos) return false;
        out = Bounded(m_text.substr(open + 1, close - open - 1), width);
        m_pos = close + 1;
        return true;
    }
    bool PassComma() {
        const auto comma = m_text.find(',', m_pos);
        if (comma == std::string_view::npos) return false;
        m_pos = comma + 1;
        return true;
    }
    void Skip(std::size_t n) { m_pos = std::min(m_text.size(), m_pos + n); }
    long Number() const { return NumberAt(m_text.substr(m_pos)); }
    bool NumberAfterComma(long& value) {
        if (!PassComma()) return false;
        value = Number();
        return true;
    }
    std::string_view Rest() const { return m_text.substr(m_pos); }

private:
    std::string_view m_text;
    std::size_t m_pos = 0;
};

std::uint8_t Octet(long value) { return static_cast<std::uint8_t>(value & 0xFF); }

std::string FirstCharacters(const std::string& text, std::size_t count) {
    std::size_t i = 0;
    std::size_t n = 0;
    while (i < text.size() && n < count) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        i = std::min(text.size(), i + len);
        ++n;
    }
    return text.substr(0, i);
}

// Plain (non-UCS2) text of a handset: UTF-8 handsets send UTF-8, the others code-page bytes.
std::string PlainText(std::string_view bytes, const MessageFormat& format) {
    if (format.utf8Texts) return media::Utf8ToAnsi(bytes, kNoLimit);
    return media::CodePageToUtf8(bytes);
}

std::uint8_t RawAt(const std::vector<std::uint8_t>& raw, std::size_t i) { return i < raw.size() ? raw[i] : 0; }

// 7-bit text after a header: one character per septet, the padding septets at the end dropped.
std::string SeptetText(std::span<const std::uint8_t> afterHeader, std::size_t headerOctets) {
    // The text starts at the septet boundary after the header.
    const int fill = static_cast<int>((7 - headerOctets % 7) % 7);
    std::string text = media::UnpackGsmSeptets(afterHeader.data(), afterHeader.size(), fill);
    // Only when the septets fill the octets exactly can the last one be the seven spare bits of
    // a shorter text (zeros, read as '@', or the CR senders should pad with); then it is
    // dropped. Otherwise it is the text's own last character and stays, '@' included.
    const std::size_t bits = afterHeader.size() * 8 - std::min<std::size_t>(afterHeader.size() * 8, fill);
    if (bits % 7 == 0 && text.size() == bits / 7 && !text.empty() && (text.back() == 0 || text.back() == '\r'))
        text.pop_back();
    return media::GsmSeptetsToUtf8(text);
}

// UTF-8 to UTF-16 units; characters beyond the 16-bit plane become surrogate pairs, bytes that
// are no UTF-8 U+FFFD.
std::u16string Utf8ToUtf16Units(std::string_view text) {
    std::u16string units;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    std::size_t i = 0;
    while (i < text.size()) {
        std::uint32_t cp = 0;
        const int n = media::Utf8DecodeChar(bytes + i, text.size() - i, cp);
        if (n <= 0) {
            cp = 0xFFFD;
            ++i;
        } else {
            i += static_cast<std::size_t>(n);
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            units.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            units.push_back(static_cast<char16_t>(cp));
        }
    }
    return units;
}

bool IsConcatenationOrObject(std::uint8_t iei) { return iei == 0 || iei == 8 || (iei >= 10 && iei <= 18); }

}  // namespace

std::string Ucs2LeToUtf8(std::span<const std::uint8_t> bytes) {
    std::string out;
    std::uint8_t buffer[8];
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        std::uint32_t unit = static_cast<std::uint32_t>(bytes[i] | (bytes[i + 1] << 8));
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 3 < bytes.size()) {
            const std::uint32_t low = static_cast<std::uint32_t>(bytes[i + 2] | (bytes[i + 3] << 8));
            if (low >= 0xDC00 && low <= 0xDFFF) {
                unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            } else {
                unit = 0xFFFD;
            }
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            unit = 0xFFFD;
        }
        const int n = media::Utf8EncodeChar(unit, buffer, sizeof buffer);
        if (n > 0) out.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(n));
    }
    return out;
}

std::size_t TextOffset(const MessageRecord& record) {
    if (!record.isEms || record.raw.empty()) return 0;
    const std::uint8_t iei = RawAt(record.raw, 1);
    if (iei == 4 || iei == 5) return record.raw.size();
    return std::min<std::size_t>(record.raw.size(), static_cast<std::size_t>(record.raw[0]) + 1);
}

std::string PartText(std::span<const std::uint8_t> raw, int dcs, bool isEms, std::string_view body, bool visible) {
    if (!isEms) return visible ? std::string(body) : std::string();
    if (raw.empty()) return {};
    const std::uint8_t iei = raw.size() > 1 ? raw[1] : 0;
    if (iei == 4 || iei == 5) return {};
    const std::size_t offset = std::min<std::size_t>(raw.size(), static_cast<std::size_t>(raw[0]) + 1);
    switch (CodingOf(dcs)) {
    case kCodingUcs2:
        return Ucs2LeToUtf8(raw.subspan(offset));
    case kCoding7Bit:
        return SeptetText(raw.subspan(offset), offset);
    default:
        return {};
    }
}

bool IsDeliveryReport(std::string_view afterStatus, std::string_view answer, int generation) {
    if (generation == 2) {
        const auto first = afterStatus.find(',');
        if (first == std::string_view::npos) return false;
        const auto second = afterStatus.find(',', first + 1);
        const auto field = afterStatus.substr(first + 1, second == std::string_view::npos ? std::string_view::npos
                                                                                          : second - first - 1);
        return field.find('"') == std::string_view::npos;
    }
    const auto commas = std::count(afterStatus.begin(), afterStatus.end(), ',');
    return commas < 6 && Contains(answer, "\r\nOK\r");
}

void DecodeUserData(std::string_view data, const MessageFormat& format, MessageRecord& r) {
    const int variant = format.variant;
    const bool header = (r.firstOctet & kFirstOctetHeader) != 0;
    r.raw.clear();
    // Variant 3 sends "number,bytes": the number, then `length` bytes from after the comma.
    const auto afterComma = [&]() -> std::string_view {
        const auto comma = data.find(',');
        if (comma == std::string_view::npos) return {};
        const std::string_view bytes = data.substr(comma + 1);
        return bytes.substr(0, std::min<std::size_t>(bytes.size(), r.length));
    };
    const auto line = [&]() -> std::string_view {
        if (variant != kVariantRawBytes) return data;
        const auto end = data.find_first_of("\r\n");
        return data.substr(0, end);
    }();
    bool utf8Body = false;
    // Variants 4 and 5 send the header as 16-bit units: after decoding, its octets stand pairwise
    // swapped behind the length octet (element length at 4, part total at 6).
    bool swappedHeader = false;
    if (header) {
        if (variant == kVariantRawBytes) {
            r.raw.push_back(Octet(NumberAt(data)));
            const auto bytes = afterComma();
            r.raw.insert(r.raw.end(), bytes.begin(), bytes.end());
        } else if (variant == kVariantDecoded || variant == kVariantDecodedUcs2) {
            const int scheme = variant == kVariantDecodedUcs2 ? 8 : r.dcs;
            if (scheme == 245) {
                r.raw.assign(line.begin(), line.end());
                r.dcs = 8;
                r.firstOctet &= static_cast<std::uint8_t>(~kFirstOctetHeader);
                utf8Body = true;
            } else if (scheme == 8) {
                const std::u16string units = Utf8ToUtf16Units(line);
                const int decoded = static_cast<int>(units.size() * 2);
                r.raw.assign(static_cast<std::size_t>(decoded) + 1, 0);
                for (std::size_t i = 0; i < units.size(); ++i) {
                    r.raw[1 + 2 * i] = static_cast<std::uint8_t>(units[i] & 0xFF);
                    r.raw[2 + 2 * i] = static_cast<std::uint8_t>(units[i] >> 8);
                }
                const std::uint8_t declared = RawAt(r.raw, 2);
                r.raw[0] = declared > decoded ? 0 : static_cast<std::uint8_t>(declared + 1);
                swappedHeader = true;
            } else {
                r.body = kDamagedEmsBody;
                r.dcs = 0;
                r.firstOctet &= static_cast<std::uint8_t>(~kFirstOctetHeader);
                r.isEms = false;
                r.visible = true;
                r.length = 0;
                return;
            }
        } else if (media::IsHexText(line)) {
            r.raw = media::HexToBytes(line, line.size() / 2);
        } else {
            r.firstOctet &= static_cast<std::uint8_t>(~kFirstOctetHeader);
            r.raw.assign(line.begin(), line.end());
        }
    } else {
        switch (CodingOf(r.dcs)) {
        case kCoding7Bit:
        case kCoding8Bit:
            if (variant == kVariantRawBytes) {
                const auto bytes = afterComma();
                r.raw.assign(bytes.begin(), bytes.end());
            } else {
                r.raw.assign(line.begin(), line.end());
            }
            break;
        case kCodingUcs2:
            if (variant == kVariantUtf8 || variant == kVariantDecoded || variant == kVariantDecodedUcs2) {
                r.raw.assign(line.begin(), line.end());
                utf8Body = true;
            } else if (variant == kVariantRawBytes) {
                const auto bytes = afterComma();
                r.raw.assign(bytes.begin(), bytes.end());
            } else if (format.generation == 1 && media::IsHexText(line)) {
                r.raw = media::HexToBytes(line, line.size() / 2);
            } else {
                r.raw.assign(line.begin(), line.end());
            }
            break;
        default:
            break;
        }
    }

    const bool hasHeader = (r.firstOctet & kFirstOctetHeader) != 0;
    r.isEms = hasHeader;
    std::size_t textStart = 0;
    std::uint8_t iei = 0;
    if (hasHeader) {
        iei = RawAt(r.raw, 1);
        if (iei == 0) {
            r.reference = RawAt(r.raw, 3);
            r.partTotal = RawAt(r.raw, swappedHeader ? 6 : 4);
            r.partNumber = RawAt(r.raw, 5);
        } else if (iei == 8) {
            r.reference = static_cast<std::uint16_t>((RawAt(r.raw, 3) << 8) | RawAt(r.raw, 4));
            r.partTotal = RawAt(r.raw, 5);
            r.partNumber = RawAt(r.raw, 6);
        }
        textStart = (iei == 4 || iei == 5) ? r.raw.size()
                                           : std::min<std::size_t>(r.raw.size(), static_cast<std::size_t>(RawAt(r.raw, 0)) + 1);
    }
    const bool ucs2 = CodingOf(r.dcs) == kCodingUcs2;
    if (ucs2 && !(variant >= kVariantUtf8 && variant <= kVariantDecodedUcs2) && (format.generation == 1 || hasHeader)) {
        media::SwapBytePairs(std::span<std::uint8_t>(r.raw).subspan(textStart));
    }

    if (!hasHeader || IsConcatenationOrObject(iei)) {
        std::string text;
        if (ucs2) {
            if (utf8Body && !hasHeader) {
                text = media::Utf8ToAnsi(std::string_view(reinterpret_cast<const char*>(r.raw.data()), r.raw.size()),
                                         kNoLimit);
            } else {
                text = Ucs2LeToUtf8(std::span<const std::uint8_t>(r.raw).subspan(textStart));
            }
            if (text.empty()) text = kEmsBody;
        } else if (hasHeader) {
            // 7-bit parts of a long message carry readable text after the header; show it.
            if (CodingOf(r.dcs) == kCoding7Bit) {
                text = SeptetText(std::span<const std::uint8_t>(r.raw).subspan(textStart), textStart);
            }
            if (text.empty()) text = kEmsBody;
        } else if (CodingOf(r.dcs) != kCodingReserved) {
            text = PlainText(std::string_view(reinterpret_cast<const char*>(r.raw.data()), r.raw.size()), format);
        }
        r.body = FirstCharacters(text, kBodyCharacters);
    } else {
        r.body = kEmsBody;
        r.visible = false;
    }
    r.length = static_cast<std::uint16_t>(std::min<std::size_t>(r.raw.size(), 0xFFFF));
}

ResultCode ParseMemoryCounts(std::string_view answer, MessageMemoryCounts& counts) {
    const auto at = answer.find("+CPMS:");
    if (at == std::string_view::npos) return rc::kBadAnswer;
    std::string_view rest = answer.substr(at + 6);
    std::uint16_t* fields[3][2] = {{&counts.readUsed, &counts.readTotal},
                                   {&counts.writeUsed, &counts.writeTotal},
                                   {&counts.receiveUsed, &counts.receiveTotal}};
    const auto skipBlanks = [&]() {
        while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    };
    const auto passComma = [&]() {
        const auto comma = rest.find(',');
        if (comma == std::string_view::npos) return false;
        rest.remove_prefix(comma + 1);
        return true;
    };
    const auto clamp = [](long v) { return static_cast<std::uint16_t>(std::clamp<long>(v, 0, 0xFFFF)); };
    for (int pair = 0; pair < 3; ++pair) {
        skipBlanks();
        if (rest.empty() || rest.front() == '\r' || rest.front() == '\n') return pair == 0 ? rc::kBadAnswer : rc::kOk;
        // A memory name, quoted or bare, may lead the pair.
        if (rest.front() == '"' || (rest.front() >= 'A' && rest.front() <= 'Z')) {
            if (rest.front() == '"') {
                const auto close = rest.find('"', 1);
                if (close == std::string_view::npos) return pair == 0 ? rc::kBadAnswer : rc::kOk;
                rest.remove_prefix(close + 1);
            }
            if (!passComma()) return pair == 0 ? rc::kBadAnswer : rc::kOk;
        }
        *fields[pair][0] = clamp(NumberAt(rest));
        const auto comma = rest.find(',');
        const auto lineEnd = rest.find_first_of("\r\n");
        if (comma == std::string_view::npos || comma > lineEnd) return pair == 0 ? rc::kBadAnswer : rc::kOk;
        rest.remove_prefix(comma + 1);
        *fields[pair][1] = clamp(NumberAt(rest));
        if (pair < 2) {
            const auto next = rest.find(',');
            const auto end = rest.find_first_of("\r\n");
            if (next == std::string_view::npos || next > end) return rc::kOk;
            rest.remove_prefix(next + 1);
        }
    }
    return rc::kOk;
}

FinalResult FinalResultOf(std::string_view answer) {
    FinalResult result;
    // The last line that is not empty; a line break of either kind ends a line.
    std::size_t end = answer.size();
    // A second terminator (variant 3) may be echoed after the result: it is no line.
    while (end > 0 && (answer[end - 1] == '\r' || answer[end - 1] == '\n' || answer[end - 1] == '\x1A')) --end;
    std::size_t start = end;
    while (start > 0 && answer[start - 1] != '\r' && answer[start - 1] != '\n') --start;
    const std::string_view line = answer.substr(start, end - start);
    result.lineStart = start;
    if (line == "OK") {
        result.kind = FinalResult::Kind::Ok;
    } else if (line.rfind("+CMS ERROR:", 0) == 0 || line.rfind("+CME ERROR:", 0) == 0) {
        result.kind = FinalResult::Kind::Error;
        result.code = NumberAt(line.substr(11));
    } else if (line == "ERROR") {
        result.kind = FinalResult::Kind::Error;
    }
    return result;
}

namespace {

// The data of a "+CMGR" answer: they start after the header line's one line end and run up to
// the line end before the final result line; a text keeps its own line breaks, leading and
// trailing ones included.
std::string_view DataOf(std::string_view answer, std::size_t headerEnd, std::size_t finalLineStart) {
    std::size_t dataStart = headerEnd;
    if (answer.substr(dataStart, 2) == "\r\n") dataStart += 2;
    else if (dataStart < answer.size()) ++dataStart;
    std::size_t dataEnd = std::max(dataStart, finalLineStart);
    // The final line is preceded by its own line end and by the blank line after the data.
    for (const std::string_view tail : {std::string_view("\r\n\r\n"), std::string_view("\r\n")}) {
        if (dataEnd >= dataStart + tail.size() && answer.substr(dataEnd - tail.size(), tail.size()) == tail) {
            dataEnd -= tail.size();
            break;
        }
    }
    return answer.substr(dataStart, dataEnd - dataStart);
}

}  // namespace

ResultCode ParseMessageAnswer(std::string_view answer, const MessageFormat& format, MessageRecord& r) {
    // Only "invalid index" means an empty slot; any other refusal (a SIM that is busy or failing)
    // would otherwise pass for a gap, and a load would end "complete" without the messages after it.
    // Only the final result line counts: a text may hold "OK" or "+CMS ERROR: 321" lines of its own.
    const FinalResult final = FinalResultOf(answer);
    if (final.kind == FinalResult::Kind::Error)
        return final.code == kCmsInvalidIndex ? kMessageSlotEmpty : rc::kBadAnswer;
    if (final.kind != FinalResult::Kind::Ok) return rc::kBadAnswer;
    const auto at = answer.find("+CMGR:");
    if (at == std::string_view::npos || at >= final.lineStart) return rc::kBadAnswer;
    const std::uint16_t index = r.index;
    r = MessageRecord{};
    r.index = index;
    const auto headerEnd = std::min(answer.size(), answer.find_first_of("\r\n", at));
    const std::string_view headerLine = answer.substr(at + 6, headerEnd - at - 6);
    Cursor c(headerLine);
    if (!c.Quoted(r.status, kStatusWidth)) return rc::kBadAnswer;
    const bool received = r.Received();
    const std::string_view afterStatus = answer.substr(at + 6 + (headerLine.size() - c.Rest().size()));
    const bool delivery = received && IsDeliveryReport(afterStatus, answer, format.generation);
    long n = 0;
    if (format.generation == 2) {
        if (!c.Quoted(r.address, kAddressWidth)) return rc::kBadAnswer;
        if (delivery) {
            if (!c.NumberAfterComma(n)) return rc::kBadAnswer;
            r.addressType = Octet(n);
        }
        if (!c.Quoted(r.alpha, kAddressWidth)) return rc::kBadAnswer;
        if (!c.PassComma()) return rc::kBadAnswer;
        if (received && !c.Quoted(r.timeStamp, kAddressWidth)) return rc::kBadAnswer;
        if (!delivery) {
            if (received && !c.PassComma()) return rc::kBadAnswer;
            r.addressType = Octet(c.Number());
            if (!c.NumberAfterComma(n)) return rc::kBadAnswer;
            r.firstOctet = Octet(n);
            if (!c.NumberAfterComma(n)) return rc::kBadAnswer;
            r.protocolId = Octet(n);
            if (!c.NumberAfterComma(n)) return rc::kBadAnswer;
            r.dcs = Octet(n);
            if (format.variant == kVariantRawBytes && !received && !c.Quoted(r.timeStamp, kAddressWidth)) return rc::kBadAnswer;
            if (!c.Quoted(r.serviceCentre, kAddressWidth)) return rc::kBadAnswer;
            if (!c.NumberAfterComma(n)) return rc::kBadAnswer;
            r.serviceCentreType = Octet(n);
        }
        r.reference = 1;
        r.partNumber = 1;
        r.partTotal = 1;
    } else {
        if (!c.Quoted(r.address, kAddressWidth)) return rc::kBadAnswer;
        if (!c.Quoted(r.alpha, kAddressWidth)) return rc::kBadAnswer;
        c.Skip(1);
        if (!c.Quoted(r.extraText, kAddressWidth)) return rc::kBadAnswer;
        if (!delivery) {
            if (!c.PassComma() || !c.PassComma()) return rc::kBadAnswer;
            if (received) {
                if (!c.Quoted(r.timeStamp, kAddressWidth) || !c.PassComma()) return rc::kBadAnswer;
            }
            r.addressType = Octet(c.Number());
            if (!c.NumberAfterComma(n)) return rc::kBadAnswer;
            r.firstOctet = Octet(n);
            if (!c.NumberAfterComma(n)) return rc::kBadAnswer;
            r.protocolId = Octet(n);
            if (!c.NumberAfterComma(n)) return rc::kBadAnswer;
            r.dcs = Octet(n);
            if (!c.Quoted(r.serviceCentre, kAddressWidth)) return rc::kBadAnswer;
            if (!c.NumberAfterComma(n)) return rc::kBadAnswer;
            r.serviceCentreType = Octet(n);
            if (!c.NumberAfterComma(n)) return rc::kBadAnswer;
            r.reference = static_cast<std::uint16_t>(n & 0xFFFF);
            if (!c.NumberAfterComma(n)) return rc::kBadAnswer;
            r.partNumber = Octet(n);
            if (!c.NumberAfterComma(n)) return rc::kBadAnswer;
            r.partTotal = Octet(n);
        }
    }
    if (delivery) {
        r.firstOctet = 4;
        r.protocolId = 0;
        r.dcs = 0;
    }

    const std::string_view data = DataOf(answer, headerEnd, final.lineStart);
    const std::string_view dataLine = data;

    if (format.generation == 2) {
        if (format.variant == kVariantRawBytes) {
            // The data end with their line end and the blank line before the final "OK".
            const auto comma = data.find(',');
            if (comma != std::string_view::npos)
                r.length = static_cast<std::uint16_t>(std::min<std::size_t>(data.size() - comma - 1, 0xFFFF));
        } else {
            std::size_t length = dataLine.size();
            if (r.firstOctet & kFirstOctetHeader) length /= 2;
            r.length = static_cast<std::uint16_t>(std::min<std::size_t>(length, 0xFFFF));
        }
    } else {
        if (!delivery && c.NumberAfterComma(n)) r.length = static_cast<std::uint16_t>(std::clamp<long>(n, 0, 0xFFFF));
        if (format.variant == kVariantDecoded && !delivery)
            r.length = static_cast<std::uint16_t>(std::max<std::size_t>(r.length, std::min<std::size_t>(data.size(), 0xFFFF)));
    }
    r.visible = true;
    if (delivery) {
        r.deliveryReport = true;
        r.length = 9;
        DecodeUserData("Delivered", format, r);
        return rc::kOk;
    }
    DecodeUserData(format.variant == kVariantRawBytes ? data : dataLine, format, r);
    return rc::kOk;
}

bool AnswerIsProvablyWhole(std::string_view answer, const MessageFormat& format) {
    if (format.variant == kVariantRawBytes) return false;  // raw bytes may hold any line
    MessageRecord record;
    if (ParseMessageAnswer(answer, format, record) != rc::kOk || record.deliveryReport) return false;
    const FinalResult final = FinalResultOf(answer);
    const auto at = answer.find("+CMGR:");
    const auto headerEnd = std::min(answer.size(), answer.find_first_of("\r\n", at));
    const std::string_view header = answer.substr(at, headerEnd - at);
    // The header's last field is the length the handset declares for the data.
    const auto comma = header.rfind(',');
    if (comma == std::string_view::npos || comma + 1 >= header.size()) return false;
    const std::string_view digits = header.substr(comma + 1);
    if (digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string_view::npos) return false;
    const long declared = std::strtol(std::string(digits).c_str(), nullptr, 10);
    if (declared <= 0) return false;
    const std::string_view data = DataOf(answer, headerEnd, final.lineStart);
    // A text cut at a line "OK" of its own lacks at least that line (four characters), so its
    // count falls short of the declared length. Only a count whose unit is certain for the data's
    // coding proves the answer whole; any other answer waits for the rest.
    const long bytes = static_cast<long>(data.size());
    if ((record.firstOctet & kFirstOctetHeader) != 0 || CodingOf(record.dcs) == kCodingUcs2)
        return media::IsHexText(data) && bytes == 2 * declared;  // two digits an octet, no "OK" line
    if (CodingOf(record.dcs) == kCoding8Bit) return bytes == declared;
    if (CodingOf(record.dcs) != kCoding7Bit) return false;
    // 7-bit text: the handset declares the octets its septets pack into.
    long characters = 0;
    for (const char c : data)
        if (!format.utf8Texts || (static_cast<unsigned char>(c) & 0xC0) != 0x80) ++characters;
    return (characters * 7 + 7) / 8 == declared;
}

// --- Commands ---------------------------------------------------------------------------

ResultCode InitSMS(Session& session) {
    return RunCommand(session, "InitSMS", [&]() -> ResultCode {
        for (const std::string command : {"AT+CMGF=1\r", "AT+CSDH=1\r"}) {
            std::string answer;
            const ResultCode result = Exchange(session, command, 100, answer);
            if (result != rc::kOk) return result;
            if (!Contains(answer, "\r\nOK\r") || !HasEcho(answer, command)) return rc::kBadAnswer;
        }
        return rc::kOk;
    });
}

ResultCode SMSSelectMedia(Session& session, int memory, MessageMemoryCounts& counts) {
    return RunCommand(session, "SMSSelectMedia", [&]() -> ResultCode {
        if (!session.link.IsLinkOpen()) return rc::kNotOpen;
        const std::string command =
            memory == kMessageMemorySim ? "AT+CPMS=\"SM\",\"SM\",\"SM\"\r" : "AT+CPMS=\"ME\",\"ME\",\"ME\"\r";
        std::string answer;
        const ResultCode result = Exchange(session, command, 100, answer);
        if (result != rc::kOk) return result;
        if (!Contains(answer, "\r\nOK\r") || !HasEcho(answer, command) || !Contains(answer, "+CPMS:"))
            return rc::kBadAnswer;
        return ParseMemoryCounts(answer, counts);
    });
}

std::size_t TerminatorIn(std::string_view payload) { return payload.find_first_of("\x1A\x1B"); }

namespace {

constexpr int kSettleMs = 40;

// The exchange ends at the first line that reads "OK" or begins with the stop text, which may
// be a line of the message text. Whatever the handset still sends belongs to the same answer:
// take it until the line falls silent for a moment.
void ReadRestOfAnswer(Session& session, std::string& answer, std::size_t capacity, int readMs) {
    session.link.SetLinkTimeouts(kSettleMs, session.link.State().commonWriteTimeout);
    while (answer.size() + 1 < capacity) {
        std::uint8_t byte = 0;
        std::size_t got = 0;
        session.link.LinkRead(&byte, 1, got);
        if (got == 0) break;
        answer.push_back(static_cast<char>(byte));
    }
    session.link.SetLinkTimeouts(readMs, session.link.State().commonWriteTimeout);
}

// The 7-bit text of a deliver or submit PDU without a header (hexadecimal as "+CMGR" gives it in
// PDU mode); false for another coding, a header, or a PDU that does not hold together.
bool SeptetTextOfPdu(std::string_view hex, std::string& text) {
    if (hex.size() % 2 != 0 || !media::IsHexText(hex)) return false;
    const std::vector<std::uint8_t> pdu = media::HexToBytes(hex, hex.size() / 2);
    std::size_t at = 0;
    const auto has = [&](std::size_t n) { return at + n <= pdu.size(); };
    if (!has(1)) return false;
    at += 1 + pdu[0];  // service centre
    if (!has(1)) return false;
    const std::uint8_t first = pdu[at++];
    const int type = first & 3;
    if (type > 1 || (first & kFirstOctetHeader) != 0) return false;
    if (type == 1) ++at;  // message reference
    if (!has(2)) return false;
    at += 2 + (pdu[at] + 1) / 2;  // address: digit count, type, digits
    if (!has(2)) return false;
    const std::uint8_t dcs = pdu[at + 1];
    at += 2;
    if (CodingOf(dcs) != kCoding7Bit) return false;
    if (type == 0) {
        at += 7;  // service centre time stamp
    } else {
        const int validity = (first >> 3) & 3;
        at += validity == 0 ? 0 : validity == 2 ? 1 : 7;
    }
    if (!has(1)) return false;
    const std::size_t septets = pdu[at++];
    if (pdu.size() - at < (septets * 7 + 7) / 8) return false;
    std::string values = media::UnpackGsmSeptets(pdu.data() + at, pdu.size() - at, 0);
    if (values.size() < septets) return false;
    values.resize(septets);
    text = media::GsmSeptetsToUtf8(values);
    return true;
}

// An 8-bit handset gives a 7-bit text in text mode in its code page, with "?" for a character
// the code page lacks ("é", "¡", Greek capitals). Where the text has a "?", the slot is read
// again in PDU mode (if the handset takes it) and the text taken from the septets, when it
// differs from the code-page text only where that has "?".
void RestoreCodePageLosses(Session& session, int index, MessageRecord& record) {
    if (CodingOf(record.dcs) != kCoding7Bit || record.isEms || record.deliveryReport ||
        record.body.find('?') == std::string::npos)
        return;
    std::string answer;
    if (Exchange(session, "AT+CMGF=0\r", 100, answer) != rc::kOk || FinalResultOf(answer).kind != FinalResult::Kind::Ok) {
        Exchange(session, "AT+CMGF=1\r", 100, answer);
        return;
    }
    char command[32];
    std::snprintf(command, sizeof command, "AT+CMGR=%d\r", index);
    std::string pdu;
    const ResultCode read = Exchange(session, command, kReadBufferSize, pdu, "+CMS ERROR");
    std::string back;
    Exchange(session, "AT+CMGF=1\r", 100, back);
    if (read != rc::kOk || FinalResultOf(pdu).kind != FinalResult::Kind::Ok) return;
    const auto header = pdu.find("+CMGR:");
    if (header == std::string::npos) return;
    // The PDU is the next line that is not empty.
    const auto line = pdu.find_first_not_of("\r\n", pdu.find_first_of("\r\n", header));
    if (line == std::string::npos) return;
    const auto end = pdu.find_first_of("\r\n", line);
    std::string text;
    if (!SeptetTextOfPdu(std::string_view(pdu).substr(line, end == std::string::npos ? std::string::npos : end - line), text))
        return;
    // Characters as their UTF-8 byte runs.
    const auto characters = [](const std::string& utf8) {
        std::vector<std::string> out;
        for (const char c : utf8) {
            if (out.empty() || (static_cast<unsigned char>(c) & 0xC0) != 0x80) out.emplace_back();
            out.back().push_back(c);
        }
        return out;
    };
    const std::string whole = FirstCharacters(text, kBodyCharacters);
    const std::vector<std::string> have = characters(record.body);
    const std::vector<std::string> found = characters(whole);
    if (have.size() != found.size()) return;
    for (std::size_t k = 0; k < have.size(); ++k)
        if (have[k] != found[k] && have[k] != "?") return;
    record.body = whole;
}

ResultCode ReadMessage(Session& session, const char* name, int& index, int highest, MessageRecord& record) {
    return RunCommand(session, name, [&]() -> ResultCode {
        if (!session.link.IsLinkOpen()) return rc::kNotOpen;
        auto& state = session.link.State();
        session.link.SetLinkTimeouts(kReadTimeoutMs, state.commonWriteTimeout);
        struct Restore {
            Session& s;
            ~Restore() { s.link.SetLinkTimeouts(s.link.State().commonReadTimeout, s.link.State().commonWriteTimeout); }
        } restore{session};
        const MessageFormat format{session.handsetGeneration, session.Model().messageVariant,
                                   session.Model().textEncoding == kEncodingUtf8};
        for (int i = index; i <= highest; ++i) {
            char command[32];
            std::snprintf(command, sizeof command, "AT+CMGR=%d\r", i);
            std::string answer;
            index = i;
            const ResultCode result = Exchange(session, command, kReadBufferSize, answer, "+CMS ERROR");
            if (result != rc::kOk) return result;
            const auto echo = answer.find(command);
            if (echo == std::string::npos) return rc::kBadAnswer;
            if (!AnswerIsProvablyWhole(std::string_view(answer).substr(echo + std::strlen(command)), format))
                ReadRestOfAnswer(session, answer, kReadBufferSize, kReadTimeoutMs);
            // A record counts only with its final result line: an answer cut short parses as a
            // message with half its text.
            record.index = static_cast<std::uint16_t>(i);
            const ResultCode parsed =
                ParseMessageAnswer(std::string_view(answer).substr(echo + std::strlen(command)), format, record);
            if (parsed == kMessageSlotEmpty) continue;
            if (parsed != rc::kOk) {
                record.raw.clear();
                return parsed;
            }
            if (!format.utf8Texts) RestoreCodePageLosses(session, i, record);
            index = i;
            return rc::kOk;
        }
        return rc::kSmsNotFound;
    });
}

}  // namespace

ResultCode SMSGetEntryInfo(Session& session, int& index, int highest, MessageRecord& record) {
    return ReadMessage(session, "SMSGetEntryInfo", index, highest, record);
}

ResultCode SMSGetEntryInfo1(Session& session, int& index, int highest, MessageRecord& record) {
    return ReadMessage(session, "SMSGetEntryInfo1", index, highest, record);
}

ResultCode SMSSetFlags(Session& session, const MessageSettings& settings, int firstOctet, int validity,
                       int protocolId, int dcs) {
    return RunCommand(session, "SMSSetFlags", [&]() -> ResultCode {
        if (!session.link.IsLinkOpen()) return rc::kNotOpen;
        char command[64];
        std::snprintf(command, sizeof command, "AT+CSMP=%d,%d,%d,%d\r", firstOctet & 0xFF, validity & 0xFF,
                      settings.emsProtocolId == 1 ? protocolId & 0xFF : 0, dcs & 0xFF);
        std::string answer;
        const ResultCode result = Exchange(session, command, 100, answer);
        if (result != rc::kOk) return result;
        if (!Contains(answer, "\r\nOK\r") || !HasEcho(answer, command)) return rc::kBadAnswer;
        return rc::kOk;
    });
}

bool SMSPduModeAccepted(Session& session) {
    const ResultCode result = RunCommand(session, "SMSPduModeAccepted", [&]() -> ResultCode {
        if (!session.link.IsLinkOpen()) return rc::kNotOpen;
        std::string answer;
        ResultCode exchanged = Exchange(session, "AT+CMGF=0\r", 100, answer);
        const bool accepted = exchanged == rc::kOk && FinalResultOf(answer).kind == FinalResult::Kind::Ok;
        std::string back;
        exchanged = Exchange(session, "AT+CMGF=1\r", 100, back);
        return accepted ? rc::kOk : rc::kBadAnswer;
    });
    return result == rc::kOk;
}

ResultCode SMSSend(Session& session, const MessageSettings& settings, int action, std::string_view data,
                   int pduLength, int& errorNumber, const std::string& number, int numberType, int format) {
    return RunCommand(session, "SMSSend", [&]() -> ResultCode {
        if (!session.link.IsLinkOpen()) return rc::kNotOpen;
        errorNumber = 0;
        if (settings.smscNumber.empty()) return rc::kBadSmsc;
        if (action != kSendStoreUnsent && action != kSendSend && action != kSendStoreSent) return rc::kBadParameter;
        const bool pduMode = format < 0 ? session.Model().messageFormatVariant == 1 : format == 0;
        const int variant = session.Model().messageVariant;
        auto& state = session.link.State();
        // Text mode ends the data with Ctrl-Z and cancels it with Esc: such a byte inside the
        // payload would send or store a cut or empty message.
        if (!pduMode && TerminatorIn(data) != std::string_view::npos) return rc::kBadParameter;

        const std::string mode = pduMode ? "AT+CMGF=0\r" : "AT+CMGF=1\r";
        std::string answer;
        ResultCode result = Exchange(session, mode, 500, answer);
        if (result != rc::kOk) return result;
        if (!Contains(answer, "\r\nOK\r") || !HasEcho(answer, mode)) return rc::kBadAnswer;

        char command[160];
        // The number goes between quotes; a quote or a line end in it would end the command early.
        std::string quotedNumber;
        for (const char ch : number) {
            if (ch != '"' && static_cast<unsigned char>(ch) >= 0x20 && quotedNumber.size() < 60) quotedNumber.push_back(ch);
        }
        if (pduMode) {
            if (action == kSendSend) std::snprintf(command, sizeof command, "AT+CMGS=%d\r", pduLength);
            else std::snprintf(command, sizeof command, "AT+CMGW=%d,%d\r", pduLength, action == kSendStoreUnsent ? 2 : 3);
        } else if (action == kSendSend) {
            std::snprintf(command, sizeof command, "AT+CMGS=\"%s\",%d\r", quotedNumber.c_str(), numberType);
        } else {
            std::snprintf(command, sizeof command, "AT+CMGW=\"%s\",%d,\"%s\"\r", quotedNumber.c_str(), numberType,
                          action == kSendStoreUnsent ? "STO UNSENT" : "STO SENT");
        }
        // The handset answers with a prompt, not a final line: the exchange ends at the prompt's
        // "> " (a refusal still ends when the line falls silent).
        result = Exchange(session, command, 500, answer, ">", true);
        if (result != rc::kOk) return result;
        const auto echo = answer.find(command);
        if (echo == std::string::npos || answer.find('>', echo) == std::string::npos) return rc::kBadAnswer;

        std::string payload(data);
        payload.push_back('\x1A');
        if (variant == kVariantRawBytes) payload.push_back('\x1A');
        const int readMs = action == kSendSend ? state.smsTimeout * 1000 : state.commonReadTimeout;
        session.link.SetLinkTimeouts(readMs, state.commonWriteTimeout);
        result = Exchange(session, payload, payload.size() + 500, answer, "+CMS ERROR");
        if (result == rc::kOk) ReadRestOfAnswer(session, answer, payload.size() + 500, readMs);
        session.link.SetLinkTimeouts(state.commonReadTimeout, state.commonWriteTimeout);
        if (result != rc::kOk) return result;
        // The handset echoes the data, line breaks and any "OK" of the text included; only the
        // final result line after the echo tells what became of the message.
        const auto echoEnd = answer.find('\x1A');
        const std::string_view tail =
            std::string_view(answer).substr(echoEnd == std::string::npos ? 0 : echoEnd + 1);
        const FinalResult final = FinalResultOf(tail);
        if (final.kind == FinalResult::Kind::Ok) return rc::kOk;
        if (final.kind == FinalResult::Kind::Error) errorNumber = static_cast<int>(final.code);
        return rc::kBadAnswer;
    });
}

ResultCode SMSDelete(Session& session, int index) {
    return RunCommand(session, "SMSDelete", [&]() -> ResultCode {
        if (!session.link.IsLinkOpen()) return rc::kNotOpen;
        char command[32];
        std::snprintf(command, sizeof command, "AT+CMGD=%d\r", index);
        std::string answer;
        const ResultCode result = Exchange(session, command, 50, answer);
        if (result != rc::kOk) return result;
        // An empty slot ("invalid index") means the message is gone already; any other refusal
        // leaves it on the handset and must not be reported as deleted.
        if (!HasEcho(answer, command)) return rc::kBadAnswer;
        const FinalResult final = FinalResultOf(answer);
        if (final.kind == FinalResult::Kind::Error && final.code == kCmsInvalidIndex) return rc::kOk;
        return final.kind == FinalResult::Kind::Ok ? rc::kOk : rc::kBadAnswer;
    });
}

}  // namespace hd::phone
