#pragma once

#include "media/Bitmap.h"

#include <cstdint>
#include <string>
#include <vector>

namespace hd::messages {

// One part of a message as stored: its user data (octet 0 the header length) and its data coding
// scheme.
struct EmsPart {
    std::vector<std::uint8_t> userData;
    int dcs = 0;
};

// Text formatting of an EMS text piece.
struct EmsFormat {
    int fontSize = 10;  // 12 large, 8 small
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    bool operator==(const EmsFormat&) const = default;
};

// What the view shows, in order: text pieces and objects.
struct EmsItem {
    enum class Type { Text, Picture, Animation, Predefined };
    Type type = Type::Text;
    std::string text;  // UTF-8, for Text
    EmsFormat format;
    // Object kind for saving: 5 OTA bitmap, 13 predefined animation, 14/15 animations, 16/17/18
    // pictures.
    int objectKind = 0;
    int position = 0;                   // the text position the object stands before (a text: where it starts)
    int port = 0;                       // 5506 or 5514 for what a smart message showed
    int part = 0;                       // which part it came from
    std::vector<media::Bitmap> frames;  // one picture, or the animation's frames (black on white)
    int predefined = 0;                 // 0..14 for predefined animations
};

// Walks the parts' headers and texts as the EMS tab shows them. Every length inside the user data
// is checked against what is left, so a damaged message gives what can be shown and never reads
// past its data. A smart message (operator logo or picture message) present in one part only is
// read from that part alone; a one-part operator logo without the version character is read in
// the layout a single message carries (network codes, then the bitmap).
std::vector<EmsItem> WalkEmsParts(const std::vector<EmsPart>& parts);

// The text of one part as the view reads it (after the header; UCS2 in the stored little-endian
// order, or unpacked septets).
std::string EmsPartText(const EmsPart& part);

// An OTA bitmap (info field, optional extension octets, size, depth, pixels); false when it is
// to be hidden or too short.
bool DecodeOtaBitmap(const std::uint8_t* data, std::size_t size, media::Bitmap& bitmap);

// "Сохранить в файл" for a shown object: pictures as 1-bit BMP files, animations as GIF files
// (white transparent, each frame with the animation's 250 ms). False when nothing was written
// (a predefined animation has no frames of the message's own, or the file cannot be written);
// a failed write leaves no partial file.
bool SaveEmsObject(const EmsItem& item, const std::string& path);
// The file extension SaveEmsObject writes for the item (".bmp" or ".gif").
const char* EmsObjectExtension(const EmsItem& item);

}  // namespace hd::messages
