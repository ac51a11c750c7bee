#pragma once

#include <cstdlib>
#include <string>

#include "link/Link.h"

namespace hd::test {

// The read mode the e2e suites run in: HD_TEST_READ_MODE=cell|auto (auto when unset), so one
// suite is registered once per mode.
inline link::ReadMode TestReadMode() {
    const char* value = std::getenv("HD_TEST_READ_MODE");
    link::ReadMode mode = link::ReadMode::Auto;
    if (value != nullptr) link::ParseReadMode(value, mode);
    return mode;
}

inline std::string TestReadModeName() {
    return link::ReadModeName(TestReadMode());
}

}  // namespace hd::test
