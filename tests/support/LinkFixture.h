/*
 * Opens a Link on a scripted transport before each test and offers one helper that runs a single
 * command exchange on it. SetUp installs a sleep function that only records the requested
 * milliseconds in `sleeps`, and a serial opener that builds the transport and keeps a plain
 * pointer to it in `port`. It then opens the link. Exchange queues the reply on `port`, calls
 * ExchangeCOM, and returns the code together with the answer bytes.
 */
#pragma once

#include "link/ExchangeLog.h"
#include "link/Link.h"
#include "link/ScriptedTransport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace hd::test {

// A link opened on a scripted transport, with instant sleeps that are recorded.
class LinkFixture : public ::testing::Test {
protected:
    void SetUp() override {
        link.SetSleep([this](int ms) { sleeps.push_back(ms); });
        link.SetSerialOpener([this](const std::string&, int, int, int) {
            auto transport = std::make_unique<link::ScriptedTransport>();
            // The unique_ptr is handed back to the link's opener call, so `port` owns nothing. It
            // stays null if the link never calls the opener.
            port = transport.get();
            return transport;
        });
        link.State().comDelay = 0;
        // A non-zero code stops SetUp here, so the test body does not run on a link that is not
        // open.
        ASSERT_EQ(link.OpenLink("COM1", 115200), 0);
    }

    struct Result {
        int code;
        std::string answer;
    };

    Result Exchange(const std::string& command, const std::string& reply, const std::string& expected = "OK",
                    int count = 1, const std::string& stop = "", bool stopAtOnce = false, std::size_t capacity = 512) {
        // An empty reply queues nothing, so the exchange reads only what an earlier call left
        // queued.
        if (!reply.empty()) port->QueueReply(reply);
        std::vector<char> buffer(capacity, 0);
        std::size_t length = 0;
        // The count is narrowed to 8 bits, so a value of 256 arrives as 0.
        const int code = link.ExchangeCOM(command, expected, static_cast<std::uint8_t>(count), stop, stopAtOnce,
                                          buffer.data(), capacity, length);
        // Only `length` bytes are taken from the zero-filled buffer, so unused capacity never
        // reaches the answer.
        return {code, std::string(buffer.data(), length)};
    }

    link::ExchangeLog log{"", "1.0.0.0"};
    link::Link link{log};
    link::ScriptedTransport* port = nullptr;
    std::vector<int> sleeps;
};

}  // namespace hd::test
