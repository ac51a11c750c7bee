/*
 * Saves a decoded EMS item to disk: a picture becomes a 1-bit BMP built octet by octet, and an
 * animation becomes a looping GIF written through giflib. SaveEmsObject picks the format from the
 * item's type and writes to a ".part" file first. It renames that file onto the target only when
 * the write succeeded, so a failed save leaves no partial file under the final name.
 * EmsObjectExtension gives the suffix that matches the format SaveEmsObject will write.
 */
#include "messages/EmsView.h"

#include <gif_lib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace hd::messages {
namespace {

using media::Bitmap;

// Writes the low 16 bits, least significant octet first, as BMP headers require; Put32 builds on
// it as low half then high half.
void Put16(std::vector<std::uint8_t>& out, unsigned v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}
void Put32(std::vector<std::uint8_t>& out, unsigned v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// A 1-bit BMP: palette black, white; rows bottom-up, padded to four octets.
std::vector<std::uint8_t> OneBitBmp(const Bitmap& picture) {
    // Each row is rounded up to whole 32-bit words, for example width 20 gives (20 + 31) / 32 * 4
    // = 4 octets.
    const unsigned rowBytes = static_cast<unsigned>((picture.width + 31) / 32 * 4);
    const unsigned pixelBytes = rowBytes * static_cast<unsigned>(picture.height);
    std::vector<std::uint8_t> out = {'B', 'M'};
    // File size: 14-octet file header, 40-octet info header, 8-octet two-entry palette, then the
    // pixels; the next two fields are reserved, then the pixel offset 62.
    Put32(out, 14 + 40 + 8 + pixelBytes);
    Put32(out, 0);
    Put32(out, 14 + 40 + 8);
    Put32(out, 40);
    Put32(out, static_cast<unsigned>(picture.width));
    Put32(out, static_cast<unsigned>(picture.height));
    Put16(out, 1);
    Put16(out, 1);
    Put32(out, 0);
    Put32(out, pixelBytes);
    // Same resolution for X and Y, then 2 palette colours used and 2 important.
    Put32(out, 2835);
    Put32(out, 2835);
    Put32(out, 2);
    Put32(out, 2);
    // Palette entries are blue, green, red, reserved: index 0 is black and index 1 is white.
    for (const std::uint8_t b : {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0}) out.push_back(b);
    for (int y = picture.height - 1; y >= 0; --y) {
        std::vector<std::uint8_t> row(rowBytes, 0);
        // Any pixel that is not pure black sets its bit and so becomes white; bit 7 of each octet
        // is the leftmost pixel.
        for (int x = 0; x < picture.width; ++x)
            if ((picture.At(x, y) & 0xFFFFFF) != 0) row[static_cast<std::size_t>(x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

bool WriteAll(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    // The stream's state after close reports whether opening, writing or closing failed.
    return static_cast<bool>(out);
}

// An animated GIF of black-on-white frames, white transparent, looping.
bool WriteAnimatedGif(const std::string& path, const std::vector<Bitmap>& frames, int delayCs) {
    if (frames.empty()) return false;
    int error = 0;
    // Passing false asks giflib not to test for an existing file, so any file at the path is
    // overwritten.
    GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
    if (gif == nullptr) return false;
    // Index 0 is white and index 1 is black; index 0 is also the transparent colour set in each
    // frame's control block.
    GifColorType colours[2] = {{255, 255, 255}, {0, 0, 0}};
    ColorMapObject* map = GifMakeMapObject(2, colours);
    const int width = frames.front().width;
    const int height = frames.front().height;
    // All frames use the size of the first; later frames are clipped to it or padded with white.
    bool ok = map != nullptr && EGifPutScreenDesc(gif, width, height, 1, 0, map) == GIF_OK;
    // Version 89a is needed for the loop and graphic-control extensions written below.
    EGifSetGifVersion(gif, true);
    if (ok) {
        // Application extension with sub-block 1 and a loop count of 0 (little-endian), which
        // makes viewers repeat the animation without end.
        unsigned char loop[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
        unsigned char count[] = {1, 0, 0};
        ok = EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
             EGifPutExtensionBlock(gif, sizeof loop, loop) == GIF_OK &&
             EGifPutExtensionBlock(gif, sizeof count, count) == GIF_OK && EGifPutExtensionTrailer(gif) == GIF_OK;
    }
    for (const Bitmap& frame : frames) {
        if (!ok) break;
        // Flags 0x09 set disposal method 2 (restore to background) and the transparency flag; the
        // delay is in hundredths of a second, little-endian.
        unsigned char control[] = {0x09, static_cast<unsigned char>(delayCs & 0xFF),
                                   static_cast<unsigned char>((delayCs >> 8) & 0xFF), 0};  // disposal 2, transparent index 0
        ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, sizeof control, control) == GIF_OK &&
             EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) == GIF_OK;
        std::vector<GifPixelType> line(static_cast<std::size_t>(width));
        for (int y = 0; y < height && ok; ++y) {
            // Only pure-black pixels get index 1; every other colour, and every pixel outside a
            // smaller frame, becomes transparent white.
            for (int x = 0; x < width; ++x)
                line[static_cast<std::size_t>(x)] = x < frame.width && y < frame.height && (frame.At(x, y) & 0xFFFFFF) == 0 ? 1 : 0;
            ok = EGifPutLine(gif, line.data(), width) == GIF_OK;
        }
    }
    // The map and the file are released on every path, and the close result counts even when
    // writing already failed.
    GifFreeMapObject(map);
    return EGifCloseFile(gif, &error) == GIF_OK && ok;
}

}  // namespace

const char* EmsObjectExtension(const EmsItem& item) {
    return item.type == EmsItem::Type::Picture ? ".bmp" : ".gif";
}

// Pictures save only their first frame; an item with no frames saves nothing and returns false.
bool SaveEmsObject(const EmsItem& item, const std::string& path) {
    if (item.frames.empty()) return false;
    // Writing to a side file keeps any existing file at `path` intact until the new content is
    // complete.
    const std::string temporary = path + ".part";
    const bool written = item.type == EmsItem::Type::Picture ? WriteAll(temporary, OneBitBmp(item.frames.front()))
                                                            : WriteAnimatedGif(temporary, item.frames, 25);
    std::error_code ec;
    if (written) std::filesystem::rename(temporary, path, ec);
    if (!written || ec) {
        // Reached when writing or renaming failed: the side file is removed and the caller gets
        // false.
        std::filesystem::remove(temporary, ec);
        return false;
    }
    return true;
}

}  // namespace hd::messages
