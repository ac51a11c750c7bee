/*
 * Feeds one arbitrary handset answer to each file-system and camera answer parser. Only the
 * directory listing and the download chunk are checked; the other parsers need only return without
 * crashing.
 */
#include "phone/FileCommands.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    hd::phone::FsPage page;
    hd::phone::ParseDirectoryPage(input, page);
    for (const auto& file : page.files) {
        // Each listed file must have a date of at most 27 characters and a size that is not
        // negative.
        if (file.date.size() > 27 || file.size < 0) __builtin_trap();
    }
    hd::phone::ScanDirectory(input);
    hd::phone::ScanUploadRequest(input);
    hd::phone::FsDownloadHeader header;
    hd::phone::ParseDownloadHeader(input, header);
    // A chunk never reaches past the answer nor past what is left of the file.
    for (const std::size_t left : {std::size_t{0}, std::size_t{7}, size}) {
        std::string_view bytes;
        // The three remainders cover nothing left, a small fixed amount, and as much as the whole
        // answer, so both bounds on the chunk are reached.
        if (hd::phone::ParseDownloadChunk(input, left, bytes)) {
            if (bytes.size() > left || bytes.data() < input.data() || bytes.data() + bytes.size() > input.data() + input.size()) {
                __builtin_trap();
            }
        }
    }
    int block = 0, second = 0;
    // The block and second values are only filled in, never checked.
    hd::phone::ParseFsInfo(input, block, second);
    hd::phone::ParseCameraCount(input);
    hd::phone::ParseCameraList(input);
    return 0;
}
