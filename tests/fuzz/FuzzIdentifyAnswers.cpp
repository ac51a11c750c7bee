/*
 * Runs the identification answer parsers and the shared scanning helpers over arbitrary text. They
 * take writable buffers, so each gets its own copy, and the results go into one 20-character
 * field.
 */
#include "phone/AnswerParsing.h"
#include "phone/IdentifyCommands.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    char field[20];
    bool done = false;
    {
        std::string a = input;
        hd::phone::ParseManufacturerOrModel(a.data(), "AT+CGMI\r", field);
    }
    {
        std::string a = input;
        hd::phone::ParseInfoFirmware(a.data(), field);
    }
    {
        std::string a = input;
        hd::phone::ParseImsi(a.data(), field, done);
    }
    {
        std::string a = input;
        // CutLine runs only when SkipPast finds a comma in the copy.
        if (hd::phone::SkipPast(a.c_str(), ',', true) != nullptr) hd::phone::CutLine(a.data(), a.size(), '"');
        (void)hd::phone::ReadNumber(a.c_str());
    }
    return 0;
}
