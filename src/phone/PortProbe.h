#pragma once

#include <optional>
#include <string>

#include "link/Link.h"

namespace hd::phone {

// Asks the device at `port` who it is, on a link of its own that is closed again before
// returning: one ATZ and one identification at the given speed, with the time-outs and delay of
// `settings`. The model text when a Samsung handset answered; nothing otherwise (the port does
// not open, stays silent, answers garbage or names another maker).
std::optional<std::string> ProbeSamsungPort(const std::string& port, int speed,
                                            const link::LinkSettings& settings);

}  // namespace hd::phone
