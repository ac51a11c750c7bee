#include <cstdint>
#include <vector>

#include "messages/EmsView.h"

// Input: one octet of coding scheme and one of part count, then the parts' user data cut at
// 0xFF 0xFE markers. Whatever the data, the walk stays inside it and gives consistent pictures.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const int dcs = data[0];
    std::vector<hd::messages::EmsPart> parts(1);
    for (std::size_t i = 2; i < size; ++i) {
        if (data[i] == 0xFF && i + 1 < size && data[i + 1] == 0xFE && parts.size() < 1u + (data[1] & 3)) {
            parts.emplace_back();
            ++i;
            continue;
        }
        parts.back().userData.push_back(data[i]);
    }
    for (auto& part : parts) part.dcs = dcs;
    const auto items = hd::messages::WalkEmsParts(parts);
    for (const auto& item : items) {
        if (item.part < 0 || item.part >= static_cast<int>(parts.size())) __builtin_trap();
        if (item.type == hd::messages::EmsItem::Type::Predefined &&
            (item.predefined < 0 || item.predefined > 14))
            __builtin_trap();
        for (const auto& frame : item.frames) {
            if (frame.width <= 0 || frame.height <= 0 || frame.width > 255 * 8 || frame.height > 255 ||
                frame.pixels.size() !=
                    static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height))
                __builtin_trap();
        }
    }
    hd::media::Bitmap ota;
    if (hd::messages::DecodeOtaBitmap(data, size, ota) &&
        ota.pixels.size() != static_cast<std::size_t>(ota.width * ota.height))
        __builtin_trap();
    return 0;
}
