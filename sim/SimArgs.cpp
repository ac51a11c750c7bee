/*
 * Provides argument helpers for handlers: a Base64 decoder that takes six bits per alphabet
 * character and emits each full byte, and a comma splitter that respects double quotes.
 */
#include "sim/SimArgs.h"

namespace hd::sim {

std::string Base64Decode(const std::string& text) {
    static const std::string kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    unsigned value = 0;
    int bits = 0;
    for (const char c : text) {
        const std::size_t d = kAlphabet.find(c);
        if (d == std::string::npos) continue;
        value = (value << 6) | static_cast<unsigned>(d);
        bits += 6;
        // Each full byte leaves a few bits behind for the next one; "TWE=" decodes to "Ma", with
        // '=' skipped.
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((value >> bits) & 0xff));
        }
    }
    return out;
}

std::vector<std::string> SplitArgs(const std::string& args) {
    // Starts with one field, so an empty string gives one empty field and "1,,2" gives three
    // fields.
    std::vector<std::string> fields(1);
    bool inQuotes = false;
    for (const char c : args) {
        if (c == '"') {
            inQuotes = !inQuotes;
        } else if (c == ',' && !inQuotes) {
            fields.emplace_back();
        } else {
            fields.back().push_back(c);
        }
    }
    return fields;
}

}  // namespace hd::sim
