#include "media/AbmFile.h"
#include "media/PicturePacker.h"

#include <cstdint>
#include <span>
#include <vector>

// The ABM readers take any bytes; what they accept must hold every frame it announces, and the
// packer must cope with whatever pixels come out.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Half the inputs get the phone signature so the frame reader is reached, not only refused.
    std::vector<std::uint8_t> copy(data, data + size);
    if (size >= 64 && (data[0] & 1) != 0) {
        copy[4] = 16;
        copy[5] = 2;
    }
    const std::span<const std::uint8_t> bytes(copy);
    hd::media::AbmHeader header;
    if (hd::media::ParseAbmHeader(bytes, header) && header.description.size() > 3 * 34) __builtin_trap();
    hd::media::AbmFrames frames;
    if (hd::media::ParseAbmFrames(bytes, frames) == 0) {
        if (static_cast<int>(frames.frames.size()) != header.frames) __builtin_trap();
        std::size_t pixels = 0;
        for (const auto& f : frames.frames) pixels += f.pixels.size();
        if (pixels * 2 > size) __builtin_trap();
        // The packer clears a 64 K colour index per frame: a few frames exercise it as well as 255.
        if (pixels <= 4096 && frames.frames.size() <= 8) hd::media::PackFrameList(frames.frames);
    }
    return 0;
}
