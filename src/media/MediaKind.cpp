/*
 * Maps a media kind to its file-dialog patterns. Both JPEG kinds share one pattern, and kinds with
 * no files of their own, such as kKindNone and kKindDirPicture, give an empty string.
 */
#include "media/MediaKind.h"

namespace hd::media {

const char* KindPatterns(MediaKind kind) {
    switch (kind) {
    case kKindJpegAsIs:
    case kKindJpeg: return "*.jpg;*.jpeg;";
    case kKindAbm: return "*.abm;";
    case kKindGif: return "*.gif;";
    case kKindBmp: return "*.bmp;";
    case kKindMmf: return "*.mmf;";
    case kKindIMelody: return "*.imy;";
    case kKindMidi: return "*.mid;*.midi;";
    default: return "";
    }
}

}  // namespace hd::media
