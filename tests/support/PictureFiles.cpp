/*
 * Writes small picture files for tests. BMPs are assembled byte by byte with little-endian
 * helpers. GIFs are built through giflib from a palette and frame descriptions. Animated GIFs are
 * made by running ImageMagick's convert. Each writer returns whether the file was written
 * successfully.
 */
#include "support/PictureFiles.h"

#include <gif_lib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <utility>

namespace hd::test {
namespace {

// Writes the low byte first; for example, 0x1234 becomes 0x34, 0x12.
void Put16(std::string& out, unsigned v) {
    out.push_back(static_cast<char>(v & 0xff));
    out.push_back(static_cast<char>((v >> 8) & 0xff));
}
void Put32(std::string& out, unsigned v) {
    Put16(out, v & 0xffff);
    Put16(out, v >> 16);
}

}  // namespace

bool WriteBmp24(const std::string& path, int width, int height, const std::vector<std::uint32_t>& pixels) {
    // Each row is padded to a multiple of 4 bytes; for example, width 5 gives 15 bytes, rounded to
    // 16.
    const unsigned rowBytes = (static_cast<unsigned>(width) * 3 + 3) & ~3u;
    const unsigned dataBytes = rowBytes * static_cast<unsigned>(height);
    std::string out = "BM";
    // The file size counts the 14-byte file header, the 40-byte info header and the pixel rows.
    Put32(out, 54 + dataBytes);
    Put32(out, 0);
    // The pixel data starts right after the two headers, at offset 54.
    Put32(out, 54);
    Put32(out, 40);
    Put32(out, static_cast<unsigned>(width));
    // A positive height marks the rows as stored bottom-up, which the loop below follows.
    Put32(out, static_cast<unsigned>(height));
    Put16(out, 1);
    Put16(out, 24);
    // Compression 0 (none), then the data size, the resolution in pixels per metre, and zero
    // palette counts.
    Put32(out, 0);
    Put32(out, dataBytes);
    Put32(out, 2835);
    Put32(out, 2835);
    Put32(out, 0);
    Put32(out, 0);
    for (int y = height - 1; y >= 0; --y) {  // bottom row first
        std::string row;
        for (int x = 0; x < width; ++x) {
            // `pixels` must hold width × height entries, top row first.
            const std::uint32_t p = pixels[static_cast<std::size_t>(y * width + x)];
            // Each pixel is stored as blue, green, red.
            row.push_back(static_cast<char>(p & 0xff));
            row.push_back(static_cast<char>((p >> 8) & 0xff));
            row.push_back(static_cast<char>((p >> 16) & 0xff));
        }
        row.resize(rowBytes, '\0');
        out += row;
    }
    std::ofstream file(path, std::ios::binary);
    file << out;
    return static_cast<bool>(file);
}

bool WriteGif(const std::string& path, int screenWidth, int screenHeight, const std::vector<std::uint32_t>& palette,
              const std::vector<GifFrameSpec>& frames) {
    // The palette size is rounded up to a power of two, at least 2; for example, 5 colours give 8,
    // with the extra entries black.
    int size = 2;
    while (size < static_cast<int>(palette.size())) size *= 2;
    std::vector<GifColorType> colours(static_cast<std::size_t>(size), GifColorType{0, 0, 0});
    for (std::size_t i = 0; i < palette.size(); ++i) {
        // Each 0xRRGGBB entry is split into its parts, and each cast keeps the low byte.
        colours[i] = GifColorType{static_cast<GifByteType>(palette[i] >> 16), static_cast<GifByteType>(palette[i] >> 8),
                                  static_cast<GifByteType>(palette[i])};
    }
    int error = 0;
    // The false argument lets an existing file be overwritten.
    GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
    if (gif == nullptr) return false;
    ColorMapObject* map = GifMakeMapObject(size, colours.data());
    // GIF89 is needed for the graphics control extensions written per frame.
    EGifSetGifVersion(gif, true);
    // The screen uses colour resolution 8, background index 0 and the global map.
    bool ok = EGifPutScreenDesc(gif, screenWidth, screenHeight, 8, 0, map) == GIF_OK;
    for (const GifFrameSpec& f : frames) {
        GraphicsControlBlock gcb{};
        gcb.DisposalMode = DISPOSAL_UNSPECIFIED;
        gcb.DelayTime = f.delayCs;
        // A transparent index of -1 means the frame has no transparent colour.
        gcb.TransparentColor = f.transparentIndex;
        GifByteType ext[4];
        const std::size_t n = EGifGCBToExtension(&gcb, ext);
        // Once `ok` turns false, the `&&` skips every further write, but the file is still closed
        // below.
        ok = ok && EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(n), ext) == GIF_OK;
        // nullptr gives the frame no local palette, so it uses the global one.
        ok = ok && EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, f.interlaced, nullptr) == GIF_OK;
        // An interlaced frame's rows go out in the four passes of the format.
        std::vector<int> order;
        if (f.interlaced) {
            // For example, height 10 goes out as rows 0, 8, 4, 2, 6, 1, 3, 5, 7, 9.
            for (const auto& [first, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}})
                for (int y = first; y < f.height; y += step) order.push_back(y);
        } else {
            for (int y = 0; y < f.height; ++y) order.push_back(y);
        }
        std::vector<GifPixelType> row(static_cast<std::size_t>(f.width));
        for (std::size_t k = 0; k < order.size() && ok; ++k) {
            const int y = order[k];
            // `indices` must hold width × height entries, top row first.
            for (int x = 0; x < f.width; ++x) row[static_cast<std::size_t>(x)] = f.indices[static_cast<std::size_t>(y * f.width + x)];
            ok = EGifPutLine(gif, row.data(), f.width) == GIF_OK;
        }
    }
    // Closing runs even after a failed write, and any failure so far makes the result false.
    ok = EGifCloseFile(gif, &error) == GIF_OK && ok;
    // The map is freed only after the file is closed.
    GifFreeMapObject(map);
    return ok;
}

bool WriteGifByImageMagick(const std::string& path, const std::vector<int>& delaysCs) {
    static const char* const kColours[] = {"red", "lime", "blue", "yellow", "cyan", "magenta"};
    // Each delay is followed by a canvas colour and becomes one frame, with colours cycling after
    // six. `-loop 0` asks for endless looping.
    std::string command = "/usr/bin/convert -size 8x8";
    for (std::size_t i = 0; i < delaysCs.size(); ++i)
        command += " -delay " + std::to_string(delaysCs[i]) + " xc:" + kColours[i % std::size(kColours)];
    command += " -loop 0 '" + path + "'";
    // The write counts as a success only if convert exits with 0 and the file exists.
    return std::system(command.c_str()) == 0 && std::filesystem::exists(path);
}

}  // namespace hd::test
