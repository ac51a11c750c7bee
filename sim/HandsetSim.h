#pragma once

#include "phone/ModelTable.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace hd::sim {

// Who the simulated handset says it is.
struct SimProfile {
    std::string model = "SGH-E700";
    std::string manufacturer = "SAMSUNG";
    std::string firmware;  // empty: derived from the model text
    std::string imei = "350123456789012";
    std::string imsi = "250011234567890";
    bool imsiTagged = false;  // answer "+CIMI" as "<IMSI>: digits"
};

// One command line as the handset parsed it: "AT+CPBR=1,10" has name "+CPBR", kind Set,
// args "1,10"; "ATI3" has name "I3", kind Exec.
struct AtCommand {
    enum class Kind { Exec, Query, Test, Set };
    std::string line;
    std::string name;
    Kind kind = Kind::Exec;
    std::string args;
};

// What the handset answers: information lines, then the final result line.
struct Reply {
    std::vector<std::string> lines;
    std::string status = "OK";  // "OK", "ERROR", "+CME ERROR: n"; empty: no final line
    std::string raw;            // bytes sent as they are, before the final line (media, data)

    static Reply Ok() { return {}; }
    static Reply Error() { return Reply{{}, "ERROR", {}}; }
    static Reply Cme(int n) { return Reply{{}, "+CME ERROR: " + std::to_string(n), {}}; }
    static Reply Line(std::string text) { return Reply{{std::move(text)}, "OK", {}}; }
};

class HandsetSim;
using Handler = std::function<Reply(HandsetSim&, const AtCommand&)>;
// Receives the raw bytes a command announced (a block upload) once they have all arrived, and
// returns what the handset then sends (nothing: it stays silent).
using DataSink = std::function<std::string(HandsetSim&, std::string_view data)>;

// Media store faults, each switched on from the command line.
struct MediaFaults {
    bool crcError = false;     // the next upload's data fail their CRC check (once)
    bool storeFull = false;    // every upload header is refused with "NOMEMORY"
    long dropAfterBytes = -1;  // >= 0: the next upload stops answering after that many data bytes (once)
};

// Directory file-system faults, each switched on from the command line.
struct FileFaults {
    bool crcError = false;     // downloads announce a CRC-32 that does not match their bytes
    long dropAfterBytes = -1;  // >= 0: a transfer falls silent after that many data bytes
};

// The handset's command interpreter, without any I/O: bytes in, echo and framed answers out.
// Areas (identity, phonebook, ...) register their handlers by command name.
class HandsetSim {
public:
    HandsetSim(SimProfile profile, nlohmann::json data);

    // Feeds bytes from the PC; `emit` receives the echo (isAnswer false) and each answer.
    void Feed(std::string_view bytes, const std::function<void(std::string_view bytes, bool isAnswer)>& emit);
    // Frames a reply as the handset sends it.
    static std::string Frame(const Reply& reply);
    static AtCommand Parse(std::string_view line);

    void Register(const std::string& name, Handler handler) { m_handlers[name] = std::move(handler); }
    // The handler registered under the name (empty when none), for a handler that wraps another.
    Handler HandlerOf(const std::string& name) const {
        const auto it = m_handlers.find(name);
        return it == m_handlers.end() ? Handler() : it->second;
    }

    const SimProfile& Profile() const { return m_profile; }
    int ModelRow() const { return m_row; }
    const phone::ModelInfo& Model() const { return phone::ModelRow(m_row); }
    nlohmann::json& Data() { return m_data; }

    bool echo = true;
    bool echoAtReset = true;  // the stored profile that ATZ restores
    MediaFaults mediaFaults;
    FileFaults fileFaults;

    // After the current command, the next `count` bytes are data for `sink`, not commands.
    void ExpectData(std::size_t count, DataSink sink);
    // As ExpectData, and `piece` answers each part that arrives while bytes are still owed (a
    // transfer the handset paces by asking for more).
    void ExpectStream(std::size_t count, DataSink piece, DataSink sink);

    // Set by a command that answered with a prompt (">"): the bytes up to Ctrl-Z go to it instead
    // of the command interpreter, and its reply is sent after them. Esc drops the data.
    std::function<Reply(HandsetSim&, const std::string& data)> dataHandler;

    // Set by a fault that leaves the handset dead: nothing more is read, echoed or answered.
    bool muted = false;
    // When set, each command line is answered through it; it runs the command by `execute`.
    std::function<Reply(HandsetSim&, const AtCommand&, const std::function<Reply(const AtCommand&)>& execute)> commandFaults;

private:
    Reply Execute(const AtCommand& command);

    SimProfile m_profile;
    nlohmann::json m_data;
    int m_row = 0;
    std::string m_line;
    std::string m_dataBytes;
    std::map<std::string, Handler> m_handlers;
    std::size_t m_dataLeft = 0;
    std::string m_received;
    DataSink m_sink;
    DataSink m_piece;
};

// Identification and the start-up probes other AT clients send.
void RegisterIdentityHandlers(HandsetSim& sim);
// "+CPBS", "+CPBR", "+CPBW" over the SIM and phone memories of the data's "phonebook" object.
void RegisterPhonebookHandlers(HandsetSim& sim);
// "+CSCA": the message service centre address in the data's "smsc" object.
void RegisterServiceCentreHandlers(HandsetSim& sim);
// The organizer of the data's "organizer" object, in the model's organizer variant.
void RegisterOrganizerHandlers(HandsetSim& sim);
// The three call lists of the data's "calls" object, in the model's call-log form.
void RegisterCallLogHandlers(HandsetSim& sim);
// Melody and picture slots of the data's "media" object, with the block upload.
void RegisterMediaHandlers(HandsetSim& sim);
// "+CMGF", "+CSDH", "+CPMS", "+CMGR", "+CSMP", "+CMGW", "+CMGS", "+CMGD" over the data's "messages".
void RegisterMessageHandlers(HandsetSim& sim);
// The directory tree of the data's "files" object ("+FS..." commands) and the camera's photos.
void RegisterFileSystemHandlers(HandsetSim& sim);
// What other AT clients ask beyond our command set; registered last, as it wraps the others.
void RegisterPeerProbeHandlers(HandsetSim& sim);

}  // namespace hd::sim
