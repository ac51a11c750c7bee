// The answer scan of both exchange primitives on arbitrary handset bytes, with a small buffer so
// the bound is exercised.
#include "link/Link.h"
#include "link/ScriptedTransport.h"

#include <cstdint>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    hd::link::ExchangeLog log("", "0");
    hd::link::Link link(log);
    hd::link::ScriptedTransport* port = nullptr;
    link.SetSleep([](int) {});
    link.SetSerialOpener([&](const std::string&, int, int, int) {
        auto t = std::make_unique<hd::link::ScriptedTransport>();
        port = t.get();
        return t;
    });
    link.State().comDelay = 0;
    if (link.OpenLink("COM1", 9600) != 0) return 0;
    const std::string reply(reinterpret_cast<const char*>(data), size);
    const std::uint8_t count = size > 0 ? static_cast<std::uint8_t>(data[0] % 3) : 1;
    char buffer[64];
    std::size_t length = 0;
    port->QueueReply(reply);
    link.ExchangeCOM("AT+CPBR=1\r", "OK", count, "ERROR", size % 2 == 0, buffer, sizeof buffer, length);
    if (length >= sizeof buffer || buffer[length] != 0) __builtin_trap();
    port->QueueReply(reply);
    link.ExchangeCOM1("AT#X\r", "OK", count, "ERROR", buffer, sizeof buffer, length);
    if (length >= sizeof buffer || buffer[length] != 0) __builtin_trap();
    return 0;
}
