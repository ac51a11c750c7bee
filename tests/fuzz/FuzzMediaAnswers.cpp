/*
 * Runs the media store answer parsers over arbitrary text and drives the upload receive window
 * across it. It checks that list item names stay at most 49 characters and that the window's text
 * stays below its capacity.
 */
#include "phone/MediaCommands.h"
#include "phone/UploadReceiveBuffer.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    // The store answer gets the command echo in front and is parsed for both generations.
    for (int generation : {1, 2}) {
        hd::phone::ParseStoreInfo("AT+MELR?\r" + input, "AT+MELR?\r", "+MELR", generation);
    }
    long value = 0;
    hd::phone::ParseNthNumber(input, "+MEXW", 6, value);
    std::string name;
    int itemSize = 0;
    if (hd::phone::ParseListItem(input, "+MELR", name, itemSize) && name.size() > 49) __builtin_trap();
    hd::phone::ScanUploadAnswer(input, ',');
    hd::phone::ScanUploadAnswer(input, '>');
    hd::phone::ParseUploadSlot(input);
    // The upload's window over a long answer stream.
    hd::phone::UploadReceiveBuffer buffer;
    for (int round = 0; round < 4; ++round) {
        for (const char c : input) {
            // Four rounds push the input four times into one buffer, alternating the second
            // argument between 8 and 1, so the window must keep dropping old text.
            buffer.Add(c, round % 2 == 0 ? 8 : 1);
            if (buffer.Text().size() >= hd::phone::UploadReceiveBuffer::kCapacity) __builtin_trap();
        }
        hd::phone::ScanUploadTail(buffer.Text());
    }
    return 0;
}
