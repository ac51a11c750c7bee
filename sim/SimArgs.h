#pragma once

#include <string>
#include <vector>

namespace hd::sim {

// Base64 text to bytes; characters outside the alphabet (padding, line breaks) are skipped.
std::string Base64Decode(const std::string& text);

// A command's arguments split at commas outside double quotes; quoted fields lose their quotes.
std::vector<std::string> SplitArgs(const std::string& args);

}  // namespace hd::sim
