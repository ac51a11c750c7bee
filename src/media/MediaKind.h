#pragma once

#include <cstdint>

namespace hd::media {

// Kind of a media file. The numbers are also those of the models' lists of supported kinds and
// of the upload commands, so they are fixed.
using MediaKind = std::uint16_t;

inline constexpr MediaKind kKindNone = 0;
inline constexpr MediaKind kKindJpegAsIs = 99;   // listed by a model that takes JPEG unchanged
inline constexpr MediaKind kKindAbm = 100;
inline constexpr MediaKind kKindJpeg = 106;
inline constexpr MediaKind kKindDirPicture = 109; // listed by directory file systems only
inline constexpr MediaKind kKindGif = 110;
inline constexpr MediaKind kKindBmp = 112;
inline constexpr MediaKind kKindMmf = 302;
inline constexpr MediaKind kKindIMelody = 303;
inline constexpr MediaKind kKindMidi = 306;

// Picture kinds a file can be (ABM, JPEG, a directory handset's picture, GIF, BMP) and melody
// kinds (SMAF, iMelody, MIDI). 99 is a model's listing, never a file's kind.
constexpr bool IsPictureKind(MediaKind kind) {
    return kind == kKindAbm || kind == kKindJpeg || kind == kKindDirPicture || kind == kKindGif || kind == kKindBmp;
}
constexpr bool IsMelodyKind(MediaKind kind) { return kind == kKindMmf || kind == kKindIMelody || kind == kKindMidi; }

// The file-dialog patterns of a kind ("*.gif;"), empty for kinds without files of their own.
const char* KindPatterns(MediaKind kind);

}  // namespace hd::media
