// Stand-in for libFuzzer where it is not linked: feeds the target its seed files (when a folder
// is given) and a fixed sequence of generated inputs (short and long, text-like and binary), so
// every build exercises the parsers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main(int argc, char** argv) {
    const long runs = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 10000;
    long seeds = 0;
    if (argc > 2) {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(argv[2], ec)) {
            std::ifstream in(entry.path(), std::ios::binary);
            const std::string bytes{std::istreambuf_iterator<char>(in), {}};
            LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
            ++seeds;
        }
    }
    static const char* const kPieces[] = {"AT", "\r", "\n", "OK", "ERROR", "+CME ERROR: ", "\"", ",", " ", "+INFO:",
                                          "<IMSI>:", "+CPBR:", "0", "9", "\xff"};
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    auto next = [&]() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    for (long i = 0; i < runs; ++i) {
        std::string input;
        const std::size_t pieces = next() % 40;
        for (std::size_t p = 0; p < pieces; ++p) {
            if (next() % 3 == 0) {
                input.push_back(static_cast<char>(next() & 0xff));
            } else {
                const std::size_t k = next() % (sizeof kPieces / sizeof kPieces[0]);
                input += kPieces[k];
            }
        }
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
    }
    std::printf("%ld seeds and %ld generated inputs run\n", seeds, runs);
    return 0;
}
