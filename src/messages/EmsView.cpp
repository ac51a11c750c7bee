/*
 * Turns the stored parts of an EMS or smart message into an ordered list of display items: text
 * runs with their formatting, predefined objects, pictures, animations, logos and picture-message
 * contents. WalkEmsParts walks the information elements of each part's user data header. For each
 * part, a Walker cuts that part's decoded text (from EmsPartText) into runs. It places each object
 * at its character position and flushes the text before it first, so items come out in reading
 * order. Smart messages on ports 5506 and 5514 are joined across the parts their concatenation
 * element announces, and those parts are then skipped. DecodeOtaBitmap and BitPicture turn the OTA
 * and EMS bit layouts into Rgb24 bitmaps.
 */
#include "messages/EmsView.h"

#include "text/GsmAlphabet.h"
#include "text/GsmPdu.h"
#include "text/Utf8.h"

#include <algorithm>

namespace hd::messages {
namespace {

using media::Bitmap;

constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kWhite = 0xFFFFFF;

// `width` x `height` pixels from `bits`, rows one after another without padding, most significant
// bit first; missing bits are clear.
Bitmap BitPicture(const std::uint8_t* bits, std::size_t size, int width, int height) {
    // Starts all white, so bits beyond `size` leave pixels white.
    Bitmap picture(width, height, Bitmap::Format::Rgb24, kWhite);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Bit index runs across rows without padding: at width 16, pixel (3, 1) is bit 19,
            // octet 2, mask 0x80 >> 3 = 0x10.
            const std::size_t bit = static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x);
            if (bit / 8 < size && (bits[bit / 8] & (0x80 >> (bit % 8))) != 0) picture.At(x, y) = kBlack;
        }
    }
    return picture;
}

// A UTF-8 string of UCS2 code units; surrogate pairs joined. A part's stored text keeps the
// handset's little-endian units; the items of a picture message are big-endian as on the air.
std::string Ucs2Text(const std::uint8_t* data, std::size_t size, bool bigEndian) {
    std::u16string units;
    // A trailing odd octet is ignored.
    for (std::size_t i = 0; i + 1 < size; i += 2)
        units.push_back(static_cast<char16_t>(bigEndian ? (data[i] << 8) | data[i + 1] : data[i] | (data[i + 1] << 8)));
    std::string out;
    for (std::size_t i = 0; i < units.size(); ++i) {
        std::uint32_t cp = units[i];
        // A high surrogate followed by a low one forms one code point, for example D83D DE00 gives
        // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            // Unpaired surrogates become U+FFFD.
            cp = 0xFFFD;
        }
        std::uint8_t encoded[4];
        const int n = media::Utf8EncodeChar(cp, encoded, sizeof encoded);
        // A negative result from the encoder appends nothing.
        out.append(reinterpret_cast<const char*>(encoded), static_cast<std::size_t>(std::max(n, 0)));
    }
    return out;
}

// Characters of UTF-8 text from `first` (in characters), `count` of them (all when negative).
std::string Characters(const std::string& text, int first, int count) {
    std::string out;
    int index = 0;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t len = 1;
        const auto c = static_cast<unsigned char>(text[i]);
        // Length comes from the lead octet only; stray continuation octets count as one-octet
        // characters, and a sequence cut by the end of the string is clipped.
        if (c >= 0xF0) len = 4;
        else if (c >= 0xE0) len = 3;
        else if (c >= 0xC0) len = 2;
        len = std::min(len, text.size() - i);
        if (index >= first && (count < 0 || index < first + count)) out.append(text, i, len);
        i += len;
        ++index;
    }
    return out;
}

int CharacterCount(const std::string& text) {
    int n = 0;
    // Counts octets that are not continuation octets; this matches Characters for well-formed
    // UTF-8, which PlaceText relies on.
    for (const char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

EmsFormat FormatOf(int bits) {
    EmsFormat f;
    // Bits 2 and 3 choose the size (1 is 12, 2 is 8, 0 or 3 is 10) and bits 4 to 7 the styles, so
    // 0x14 gives size 12 in bold.
    const int size = (bits >> 2) & 3;
    f.fontSize = size == 1 ? 12 : (size == 2 ? 8 : 10);
    f.bold = (bits & 0x10) != 0;
    f.italic = (bits & 0x20) != 0;
    f.underline = (bits & 0x40) != 0;
    f.strikeOut = (bits & 0x80) != 0;
    return f;
}

// Per-part cursor that emits text runs and objects into the shared item list in position order.
struct Walker {
    std::vector<EmsItem>& items;
    std::string text;
    int placed = 0;  // characters of `text` already placed
    EmsFormat current;
    int part = 0;

    // Positions are character indices into `text`; `format` applies to the whole run emitted.
    void PlaceText(int upTo, const EmsFormat& format) {
        const int total = CharacterCount(text);
        // Clamping makes a position behind what was already placed emit nothing, and a position
        // past the end stop at the end.
        upTo = std::clamp(upTo, placed, total);
        if (upTo > placed) {
            EmsItem item;
            item.type = EmsItem::Type::Text;
            item.text = Characters(text, placed, upTo - placed);
            // Line breaks become spaces, so a run always stays on one line.
            for (char& c : item.text)
                if (c == '\r' || c == '\n') c = ' ';
            item.format = format;
            item.position = placed;
            item.part = part;
            items.push_back(std::move(item));
        }
        placed = std::max(placed, upTo);
    }
    void PlaceObject(EmsItem item, int position) {
        // Text before the object goes out first in the current format, so the object follows it in
        // the list.
        PlaceText(position, current);
        item.position = position;
        item.part = part;
        items.push_back(std::move(item));
    }
};

// The data after each part's header, for smart messages spread over parts: the parts from
// `first`, as many as the concatenation element of the first says (or this one alone).
std::vector<std::uint8_t> JoinSmartData(const std::vector<EmsPart>& parts, std::size_t first, std::size_t count) {
    std::vector<std::uint8_t> joined;
    // Stops at the last stored part when fewer parts exist than were announced; empty parts add
    // nothing.
    for (std::size_t k = first; k < parts.size() && k < first + count; ++k) {
        const auto& ud = parts[k].userData;
        if (ud.empty()) continue;
        // Skips the header length octet and the header itself; a header claiming more than the
        // data leaves nothing from that part.
        const std::size_t start = std::min<std::size_t>(ud.size(), static_cast<std::size_t>(ud[0]) + 1);
        joined.insert(joined.end(), ud.begin() + static_cast<std::ptrdiff_t>(start), ud.end());
    }
    return joined;
}

// The number of parts the concatenation element of a header announces; 1 without one.
std::size_t AnnouncedParts(const std::vector<std::uint8_t>& ud) {
    if (ud.empty()) return 1;
    const std::size_t end = std::min<std::size_t>(ud.size(), static_cast<std::size_t>(ud[0]) + 1);
    // Each element is id, length, data; an element running past the header ends the search.
    for (std::size_t i = 1; i + 1 < end;) {
        const int id = ud[i];
        const std::size_t len = ud[i + 1];
        if (i + 2 + len > end) break;
        // Element 0 (8-bit reference) keeps the total at its second data octet and element 8
        // (16-bit reference) at its third; an announced total of 0 counts as 1.
        if (id == 0 && len >= 3) return std::max<std::size_t>(1, ud[i + 3]);
        if (id == 8 && len >= 4) return std::max<std::size_t>(1, ud[i + 4]);
        i += len + 2;
    }
    return 1;
}

}  // namespace

bool DecodeOtaBitmap(const std::uint8_t* data, std::size_t size, Bitmap& bitmap) {
    // OTA bitmap layout: info octet, optional extension octets, width, height, depth, then rows
    // without padding.
    if (size < 1) return false;
    const int info = data[0];
    // Info bit 0x40 set is rejected: such data is not decoded.
    if ((info & 0x40) != 0) return false;
    std::size_t i = 1;
    while (i < size && (data[i] & 0x80) != 0) ++i;  // extension octets
    // Info bit 0x10 selects 16-bit width and height, big-endian.
    const bool wide = (info & 0x10) != 0;
    const std::size_t sizeBytes = wide ? 2 : 1;
    // The sizes and the depth octet must all be present before the pixel data.
    if (i + 2 * sizeBytes + 1 > size) return false;
    const int width = wide ? (data[i] << 8) | data[i + 1] : data[i];
    const int height = wide ? (data[i + sizeBytes] << 8) | data[i + sizeBytes + 1] : data[i + sizeBytes];
    i += 2 * sizeBytes + 1;  // and the depth
    // Even with 16-bit fields, sizes are limited to 1..255.
    if (width <= 0 || height <= 0 || width > 255 || height > 255) return false;
    bitmap = BitPicture(data + i, size - i, width, height);
    return true;
}

std::string EmsPartText(const EmsPart& part) {
    const auto& ud = part.userData;
    if (ud.empty()) return {};
    // Octet 0 is the header length; with no octets after the header there is no text.
    const std::size_t headerEnd = static_cast<std::size_t>(ud[0]) + 1;
    if (headerEnd >= ud.size()) return {};
    // When the first element is application port addressing (4 or 5), the body is port data rather
    // than text.
    if (ud.size() > 1 && ud[0] > 0 && (ud[1] == 4 || ud[1] == 5)) return {};
    const std::uint8_t* body = ud.data() + headerEnd;
    const std::size_t size = ud.size() - headerEnd;
    // Bits 2 and 3 of the data coding scheme: 2 is UCS2, 1 is 8-bit data, anything else is the
    // 7-bit default alphabet.
    const int coding = (part.dcs >> 2) & 3;
    if (coding == 2) return Ucs2Text(body, size, false);
    if (coding == 1) {
        // 8-bit data: one character per octet.
        std::string text;
        std::uint8_t buffer[8];
        for (std::size_t i = 0; i < size; ++i) {
            const int n = media::Utf8EncodeChar(body[i], buffer, sizeof buffer);
            if (n > 0) text.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(n));
        }
        return text;
    }
    // The text starts at the septet boundary after the header; only whole septets are characters.
    const std::size_t fill = (7 - (headerEnd * 8) % 7) % 7;
    // For example a 6-octet header is 48 bits, and 48 % 7 = 6, so 1 fill bit is skipped before the
    // first septet.
    const std::string septets = media::UnpackGsmSeptets(body, size, static_cast<int>(fill));
    // Septets are letters of the GSM default alphabet: 0 is '@', 0x7B is 'ä'.
    return media::GsmSeptetsToUtf8(septets);
}

// Items carry the index of the part they came from; parts joined into one smart message all report
// the first of them.
std::vector<EmsItem> WalkEmsParts(const std::vector<EmsPart>& parts) {
    std::vector<EmsItem> items;
    for (std::size_t p = 0; p < parts.size(); ++p) {
        const auto& ud = parts[p].userData;
        // Each part gets a fresh walker, so formatting does not carry over from one part to the
        // next.
        Walker walker{items, EmsPartText(parts[p]), 0, EmsFormat{}, static_cast<int>(p)};
        if (ud.empty()) continue;
        // Elements are read only up to the header end or the data end, whichever comes first.
        const std::size_t end = std::min<std::size_t>(ud.size(), static_cast<std::size_t>(ud[0]) + 1);
        bool stop = false;
        // Stays at `p` unless a smart message takes further parts.
        std::size_t consumedTo = p;
        for (std::size_t i = 1; i + 1 < end && !stop;) {
            const int id = ud[i];
            const std::size_t len = ud[i + 1];
            const std::uint8_t* d = ud.data() + i + 2;
            // An element running past the header is damage: nothing more is read from it.
            if (i + 2 + len > end) break;
            EmsItem object;
            switch (id) {
                case 4:
                    // 8-bit port addressing: the rest of the header is not read.
                    stop = true;
                    break;
                case 5: {
                    // Destination port from the first two data octets; only 5506 (logo) and 5514
                    // (picture message) are decoded, and any other port ends the header walk.
                    const int port = len >= 2 ? (d[0] << 8) | d[1] : -1;
                    if (port != 5506 && port != 5514) {
                        stop = true;
                        break;
                    }
                    // The smart payload is the data of all announced parts joined, and those parts
                    // are skipped by the outer loop afterwards.
                    const std::size_t count = AnnouncedParts(ud);
                    const auto joined = JoinSmartData(parts, p, count);
                    consumedTo = std::min(parts.size(), p + count) - 1;
                    stop = true;
                    // A logo sent in one message carries no version: the network's codes (three
                    // octets) come straight after the header, then the bitmap.
                    if (port == 5506 && count == 1 && !joined.empty() && joined[0] != '0') {
                        Bitmap logo;
                        if (joined.size() > 3 && DecodeOtaBitmap(joined.data() + 3, joined.size() - 3, logo)) {
                            object.type = EmsItem::Type::Picture;
                            object.objectKind = 5;
                            object.port = 5506;
                            object.frames.push_back(std::move(logo));
                            walker.PlaceObject(std::move(object), 0);
                        }
                        break;
                    }
                    // Past this point the payload must start with version '0'; anything else gives
                    // no item.
                    if (joined.empty() || joined[0] != '0') break;
                    if (port == 5506) {
                        // Version, country and network codes and a line feed come before the bitmap.
                        Bitmap logo;
                        // Skips version '0', three code octets and the line feed.
                        if (joined.size() > 5 && DecodeOtaBitmap(joined.data() + 5, joined.size() - 5, logo)) {
                            object.type = EmsItem::Type::Picture;
                            object.objectKind = 5;
                            object.port = 5506;
                            object.frames.push_back(std::move(logo));
                            walker.PlaceObject(std::move(object), 0);
                        }
                        break;
                    }
                    // A picture message: items of type, 16-bit length and data after the version.
                    for (std::size_t k = 1; k + 3 <= joined.size();) {
                        // Each item is a type octet, a 16-bit big-endian length and its data.
                        const int type = joined[k];
                        const std::size_t itemLength = (static_cast<std::size_t>(joined[k + 1]) << 8) | joined[k + 2];
                        const std::size_t from = k + 3;
                        // An item claiming more than remains is read only as far as the data goes.
                        const std::size_t available = std::min(itemLength, joined.size() - from);
                        if (type == 1) {
                            EmsItem textItem;
                            textItem.type = EmsItem::Type::Text;
                            textItem.text = Ucs2Text(joined.data() + from, available, true);
                            textItem.part = static_cast<int>(p);
                            items.push_back(std::move(textItem));
                        } else if (type == 2) {
                            Bitmap picture;
                            if (DecodeOtaBitmap(joined.data() + from, available, picture)) {
                                EmsItem pictureItem;
                                pictureItem.type = EmsItem::Type::Picture;
                                pictureItem.objectKind = 5;
                                pictureItem.port = 5514;
                                pictureItem.part = static_cast<int>(p);
                                pictureItem.frames.push_back(std::move(picture));
                                items.push_back(std::move(pictureItem));
                            }
                        } else if (type != 0 && (type < 3 || type > 6)) {
                            // Types 0 and 3 to 6 are passed over; any other unknown type ends the
                            // item list.
                            break;
                        }
                        // Advances by the declared length, so a truncated last item ends the loop.
                        k = from + itemLength;
                    }
                    break;
                }
                case 10: {
                    if (len < 3) break;
                    // Data: start position, length in characters, format bits.
                    const EmsFormat format = FormatOf(d[2]);
                    // With a length, only that range takes the new format and the current format
                    // stays; for example start 5 length 3 gives characters 0 to 4 as before, then
                    // 5 to 7 in the new format.
                    if (d[1] > 0) {
                        walker.PlaceText(d[0], walker.current);
                        walker.PlaceText(d[0] + d[1], format);
                    } else {
                        // With length 0, the new format applies from the start position on, until
                        // changed again.
                        walker.PlaceText(d[0], walker.current);
                        walker.current = format;
                    }
                    break;
                }
                case 13:
                    if (len < 2) break;
                    object.type = EmsItem::Type::Predefined;
                    object.objectKind = 13;
                    // Numbers above 14 show as predefined object 0.
                    object.predefined = d[1] > 14 ? 0 : d[1];
                    walker.PlaceObject(std::move(object), d[0]);
                    break;
                case 14:
                case 15: {
                    const int side = id == 14 ? 16 : 8;
                    // A 16 x 16 frame is 32 octets and an 8 x 8 frame 8, after one position octet;
                    // complete data for id 14 is 1 + 4 x 32 = 129 octets.
                    const std::size_t frameBytes = static_cast<std::size_t>(side * side / 8);
                    if (len < 1) break;
                    object.type = EmsItem::Type::Animation;
                    object.objectKind = id;
                    for (std::size_t f = 0; f < 4; ++f) {
                        const std::size_t offset = 1 + f * frameBytes;
                        const std::size_t have = offset < len ? std::min(frameBytes, len - offset) : 0;
                        // Frames missing from short data come out blank, and the pointer is
                        // clamped so it never passes the element's end.
                        object.frames.push_back(BitPicture(d + std::min(offset, len), have, side, side));
                    }
                    walker.PlaceObject(std::move(object), d[0]);
                    break;
                }
                case 16:
                case 17: {
                    if (len < 1) break;
                    // After the position octet: 32 x 32 takes 128 octets, 16 x 16 takes 32.
                    const int side = id == 16 ? 32 : 16;
                    object.type = EmsItem::Type::Picture;
                    object.objectKind = id;
                    object.frames.push_back(BitPicture(d + 1, len - 1, side, side));
                    walker.PlaceObject(std::move(object), d[0]);
                    break;
                }
                case 18: {
                    // A picture without rows or columns has nothing to show or save.
                    if (len < 3 || d[1] == 0 || d[2] == 0) break;
                    object.type = EmsItem::Type::Picture;
                    object.objectKind = 18;
                    // The width is given in octets and the height in rows, so d[1] = 2 gives 16
                    // pixels across.
                    object.frames.push_back(BitPicture(d + 3, len - 3, d[1] * 8, d[2]));
                    walker.PlaceObject(std::move(object), d[0]);
                    break;
                }
                default:
                    break;  // concatenation, sounds and others: nothing to show
            }
            i += len + 2;
        }
        // Text after the last object or format change goes out in the format then current.
        walker.PlaceText(CharacterCount(walker.text), walker.current);
        // The loop's ++p then resumes after the parts a smart message consumed.
        p = consumedTo;
    }
    return items;
}

}  // namespace hd::messages
