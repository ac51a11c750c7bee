/*
 * Holds the two steps the command functions share: RunCommand turns an escaping exception into a
 * logged, shown kUnexpected, and Exchange runs one exchange expecting "OK" into a zeroed buffer.
 */
#include "phone/Session.h"

#include <exception>
#include <vector>

namespace hd::phone {

base::ResultCode RunCommand(Session& session, std::string_view name, const std::function<base::ResultCode()>& body,
                            const std::function<void(const std::string& what)>& onFailure) {
    std::string what;
    try {
        return body();
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
        what = "unknown exception";
    }
    if (session.link.State().comDebug) {
        auto& log = session.link.Log();
        log.LogWrite(name);
        log.LogWrite(":\r\n");
        log.LogWrite(what);
        log.LogWrite("\r\n");
    }
    // Runs before the box, so a command's extra log lines follow the name record.
    if (onFailure) onFailure(what);
    session.prompter.ShowException(what);
    return base::rc::kUnexpected;
}

base::ResultCode Exchange(Session& session, std::string_view command, std::size_t capacity, std::string& answer,
                          std::string_view stop, bool stopAtOnce, std::uint8_t expectedCount) {
    std::vector<char> buffer(capacity, 0);
    std::size_t length = 0;
    const base::ResultCode result =
        session.link.ExchangeCOM(command, "OK", expectedCount, stop, stopAtOnce, buffer.data(), capacity, length);
    // The received bytes are kept even when the exchange failed.
    answer.assign(buffer.data(), length);
    return result;
}

}  // namespace hd::phone
