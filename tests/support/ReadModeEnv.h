#pragma once

#include "link/Link.h"

#include <cstdlib>
#include <string>

namespace hd::test {

// The read mode the e2e suites run in: HD_TEST_READ_MODE=cell|auto (auto when unset), so one
// suite is registered once per mode. Header-only: the CLI suites link no library of ours.
inline std::string TestReadModeName() {
    const char* value = std::getenv("HD_TEST_READ_MODE");
    return value != nullptr && std::string(value) == "cell" ? "cell" : "auto";
}

inline link::ReadMode TestReadMode() {
    return TestReadModeName() == "cell" ? link::ReadMode::Cell : link::ReadMode::Auto;
}

}  // namespace hd::test
