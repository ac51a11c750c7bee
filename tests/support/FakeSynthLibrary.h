#pragma once

#include "media/playback/SynthModule.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace hd::test {

// A SMAF synthesizer library of the tests' own: no real one exists for this platform. Each call
// is recorded as "Name(arg,...)"; a value passed by address is recorded as its value (-1 for none).
struct FakeSynth {
    static std::vector<std::string> calls;
    static std::vector<std::uint8_t> emuArea;  // the five bytes ending at the address the emulator got
    static int loadResult;                     // what MaSound_Load gives (non-zero: accepted)
    static const std::set<std::string> kPlainTable;  // the 14 names of "ma3syn.dll"
    static void Reset();
};

// Libraries by file name, each exporting the listed names of the fake library.
class FakeSynthLoader final : public media::playback::ModuleLoader {
public:
    std::map<std::string, std::set<std::string>> libraries;
    std::vector<std::string> asked;
    std::unique_ptr<media::playback::SynthModule> Load(const std::string& fileName) override;
};

}  // namespace hd::test
