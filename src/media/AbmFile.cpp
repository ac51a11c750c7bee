/*
 * Reads and writes ABM animations in two header layouts, the handset's and the editor's, which
 * ParseAbmHeader tells apart by their first bytes; both hold one delay and a 34-byte description,
 * followed by frames of 16-bit pixels. ReadAbmHeader and LoadAbmFrames read a file and pass its
 * bytes to the parsers. ParseAbmFrames parses the header again to find where the pixels begin.
 * BuildEditorAbm writes the editor layout, which the same parser reads back.
 */
#include "media/AbmFile.h"

#include "text/CodePage.h"
#include "text/Utf8.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace hd::media {
namespace {

constexpr std::size_t kDescriptionBytes = 34;
constexpr std::size_t kPhoneDescriptionAt = 20;
constexpr std::size_t kEditorDescriptionAt = 19;
// 12, so the marker compare and the written marker both include its terminating zero.
constexpr std::size_t kMarkerBytes = sizeof kAbmEditorMarker;  // with its zero

// Little-endian 16-bit value at `at`; the caller keeps at + 1 inside the span.
int U16(std::span<const std::uint8_t> b, std::size_t at) { return b[at] | (b[at + 1] << 8); }

// Stops at the first zero unit, at maxUnits, or at the end of the bytes; a high surrogate followed
// by a low one forms one code point, e.g. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
// 0x1F600.
std::string Utf16LeToUtf8(std::span<const std::uint8_t> bytes, std::size_t maxUnits) {
    std::u16string units;
    for (std::size_t i = 0; i < maxUnits && 2 * i + 1 < bytes.size(); ++i) {
        const char16_t unit = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
        if (unit == 0) break;
        units.push_back(unit);
    }
    std::string out;
    for (std::size_t i = 0; i < units.size(); ++i) {
        std::uint32_t cp = units[i];
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp < 0xE000) {
            cp = 0xFFFD;  // a lone surrogate is no character
        }
        std::uint8_t buffer[6];
        const int n = Utf8EncodeChar(cp, buffer, sizeof buffer);
        if (n > 0) out.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(n));
    }
    return out;
}

// Rounds down to whole 100 ms steps counted in units of 5: a stored 15 gives 300 ms, a stored 12
// gives 200 ms.
int DelayFromByte(int value) { return (value / 5) * 100; }

}  // namespace

bool ParseAbmHeader(std::span<const std::uint8_t> bytes, AbmHeader& header) {
    header = AbmHeader{};
    if (bytes.size() < kAbmProbeBytes) return false;
    // Phone layout: width and height in bytes 0-3, these two signature bytes, frame count in byte
    // 6, a signed delay byte in byte 7, the description from byte 20 and pixels from byte 72.
    if (bytes[4] == 16 && bytes[5] == 2) {
        header.form = kAbmPhone;
        header.width = U16(bytes, 0);
        header.height = U16(bytes, 2);
        header.frames = bytes[6];
        header.delayMs = DelayFromByte(static_cast<std::int8_t>(bytes[7]));
        const auto field = bytes.subspan(kPhoneDescriptionAt, kDescriptionBytes);
        header.rawDescription.assign(field.begin(), field.end());
        header.description = Utf16LeToUtf8(field, kDescriptionBytes / 2);
        return true;
    }
    // Editor layout: marker in bytes 0-11, width and height in bytes 12-15, frame count in byte
    // 17, delay in byte 18, description in bytes 19-52, pixels from byte 53.
    if (std::memcmp(bytes.data(), kAbmEditorMarker, kMarkerBytes) == 0) {
        header.form = kAbmEditor;
        header.width = U16(bytes, 12);
        header.height = U16(bytes, 14);
        header.frames = bytes[17];
        header.delayMs = DelayFromByte(bytes[18]);
        const auto field = bytes.subspan(kEditorDescriptionAt, kDescriptionBytes);
        header.rawDescription.assign(field.begin(), field.end());
        std::string text(field.begin(), field.end());
        // Cuts the text at its first zero; a field with no zero keeps all 34 bytes.
        text.resize(std::strlen(text.c_str()));
        header.description = CodePageToUtf8(text);
        return true;
    }
    return false;
}

bool ReadAbmHeader(const std::string& path, AbmHeader& header) {
    header = AbmHeader{};
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::uint8_t bytes[kAbmProbeBytes];
    in.read(reinterpret_cast<char*>(bytes), sizeof bytes);
    // A file shorter than the probe size is not taken as an ABM.
    if (static_cast<std::size_t>(in.gcount()) < sizeof bytes) return false;
    return ParseAbmHeader(bytes, header);
}

base::ResultCode ParseAbmFrames(std::span<const std::uint8_t> bytes, AbmFrames& frames) {
    frames = AbmFrames{};
    AbmHeader header;
    if (!ParseAbmHeader(bytes, header)) return base::rc::kFileFormat;
    const std::size_t start = header.form == kAbmEditor ? kAbmEditorHeader : kAbmPhoneHeader;
    // Two bytes per pixel; e.g. 128 x 128 frames take 32768 bytes each, so an editor file
    // announcing 10 frames needs at least 53 + 327680 bytes.
    const std::size_t frameBytes = static_cast<std::size_t>(header.width) * static_cast<std::size_t>(header.height) * 2;
    if (bytes.size() < start + frameBytes * static_cast<std::size_t>(header.frames)) return base::rc::kFileFormat;
    frames.width = header.width;
    frames.height = header.height;
    frames.delayMs = header.delayMs;
    for (int f = 0; f < header.frames; ++f) {
        Bitmap bitmap(header.width, header.height, Bitmap::Format::Rgb565);
        const std::size_t at = start + static_cast<std::size_t>(f) * frameBytes;
        for (std::size_t p = 0; p < bitmap.pixels.size(); ++p) {
            // Each pixel is a little-endian 16-bit word, kept as is in the Rgb565 form.
            bitmap.pixels[p] = static_cast<std::uint32_t>(bytes[at + 2 * p] | (bytes[at + 2 * p + 1] << 8));
        }
        frames.frames.push_back(std::move(bitmap));
    }
    return base::rc::kOk;
}

base::ResultCode LoadAbmFrames(const std::string& path, AbmFrames& frames) {
    frames = AbmFrames{};
    std::ifstream in(path, std::ios::binary);
    if (!in) return base::rc::kFileOpen;
    // Reads the whole file; a stream error while reading counts as an unreadable file, not as a
    // bad format.
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return base::rc::kFileOpen;
    return ParseAbmFrames(bytes, frames);
}

std::vector<std::uint8_t> BuildEditorAbm(const std::vector<Bitmap>& frames, int delayMs,
                                         const std::string& description) {
    // The size comes from the first frame; an empty list gives a 0 x 0 header and no pixels.
    const int width = frames.empty() ? 0 : frames.front().width;
    const int height = frames.empty() ? 0 : frames.front().height;
    std::vector<std::uint8_t> out(kMarkerBytes, 0);
    std::memcpy(out.data(), kAbmEditorMarker, kMarkerBytes);
    out.push_back(static_cast<std::uint8_t>(width & 0xff));
    out.push_back(static_cast<std::uint8_t>((width >> 8) & 0xff));
    out.push_back(static_cast<std::uint8_t>(height & 0xff));
    out.push_back(static_cast<std::uint8_t>((height >> 8) & 0xff));
    out.push_back(16);
    // Only the low byte of the count is stored, so 256 frames would be written as 0.
    out.push_back(static_cast<std::uint8_t>(frames.size() & 0xff));
    // Delay in units of 20 ms (ms x 0.05): 300 ms is stored as 15 and read back as 300, while 250
    // ms is stored as 12 and read back as 200.
    out.push_back(static_cast<std::uint8_t>(static_cast<int>(delayMs * 0.05) & 0xff));
    std::string text;
    // An empty description is written as "No Name"; after conversion the text is cut, or padded
    // with zeros, to 33 bytes and a zero is added, so the field is exactly 34 bytes and the header
    // 53.
    Utf8ToCodePage(description.empty() ? std::string("No Name") : description, text);
    text.resize(kDescriptionBytes - 1);  // always zero-terminated within the field
    text.push_back('\0');
    out.insert(out.end(), text.begin(), text.end());
    // Each frame is taken by copy, so converting it to 16 bits leaves the caller's bitmaps
    // unchanged.
    for (Bitmap frame : frames) {
        ToRgb565(frame);
        CopyRgb565Pixels(frame, out);
    }
    return out;
}

}  // namespace hd::media
