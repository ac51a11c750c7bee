#include "link/IrdaLink.h"

namespace hd::link {

// This system has no IrDA sockets (the kernel's IrDA stack is gone from Linux).
bool IrdaAvailable() { return false; }

std::unique_ptr<IrdaSockets> PlatformIrdaSockets() { return nullptr; }

}  // namespace hd::link
