/*
 * Turns the byte stream from the PC into commands and framed answers. Feed handles each byte in
 * one of three modes: a counted block transfer armed by ExpectData or ExpectStream, prompt data
 * gathered for dataHandler until Ctrl-Z, or an ordinary command line ended by CR. A command line
 * is split by Parse and dispatched by Execute, by name, to the handlers the constructor registers.
 * Every answer leaves through `emit` as Frame renders it. The identity handlers also live here and
 * answer the maker, model, serial, IMSI and firmware queries and other clients' start-up probes.
 */
#include "sim/HandsetSim.h"

#include <algorithm>
#include <cctype>

namespace hd::sim {

HandsetSim::HandsetSim(SimProfile profile, nlohmann::json data)
    : m_profile(std::move(profile)), m_data(std::move(data)) {
    m_row = phone::FindModelRow(m_profile.model, 0);
    // Without a firmware text, one is built from the model: "SGH-E700" loses its dash to become
    // "SGHE700", drops its first three characters to "E700", and ends as "E700XXDC1".
    if (m_profile.firmware.empty()) {
        std::string code = m_profile.model;
        code.erase(std::remove(code.begin(), code.end(), '-'), code.end());
        m_profile.firmware = code.substr(code.size() > 3 ? 3 : 0) + "XXDC1";
    }
    // Register overwrites by name, so a later area replaces an earlier handler for the same
    // command. The peer-probe area comes last so it can fetch the others through HandlerOf.
    RegisterIdentityHandlers(*this);
    RegisterPhonebookHandlers(*this);
    RegisterServiceCentreHandlers(*this);
    RegisterOrganizerHandlers(*this);
    RegisterCallLogHandlers(*this);
    RegisterMediaHandlers(*this);
    RegisterMessageHandlers(*this);
    RegisterFileSystemHandlers(*this);
    RegisterPeerProbeHandlers(*this);
}

// Starts a fresh transfer: bytes gathered for an earlier one are dropped, and so is its piece
// callback.
void HandsetSim::ExpectData(std::size_t count, DataSink sink) {
    m_dataLeft = count;
    m_received.clear();
    m_sink = std::move(sink);
    m_piece = nullptr;
}

void HandsetSim::ExpectStream(std::size_t count, DataSink piece, DataSink sink) {
    ExpectData(count, std::move(sink));
    // The piece callback is set after ExpectData because ExpectData clears m_piece.
    m_piece = std::move(piece);
}

AtCommand HandsetSim::Parse(std::string_view line) {
    AtCommand command;
    command.line = std::string(line);
    std::string_view rest = line;
    // The AT prefix is optional and matched in either case, so "at+cgmi" and "+CGMI" parse alike.
    if (rest.size() >= 2 && std::toupper(static_cast<unsigned char>(rest[0])) == 'A' &&
        std::toupper(static_cast<unsigned char>(rest[1])) == 'T') {
        rest.remove_prefix(2);
    }
    // Only extended commands (+, #, $) get a kind and arguments. For "ATE0" or "ATI3" the whole
    // rest, "E0" or "I3", is the name, and the kind stays Exec.
    if (!rest.empty() && (rest[0] == '+' || rest[0] == '#' || rest[0] == '$')) {
        const auto end = rest.find_first_of("=?");
        command.name = std::string(rest.substr(0, end));
        if (end != std::string_view::npos) {
            std::string_view tail = rest.substr(end);
            // A lone "?" is a query and "=?" is a test. Any other tail is Set, with its first
            // character dropped, so "=1,10" gives args "1,10".
            if (tail == "?") {
                command.kind = AtCommand::Kind::Query;
            } else if (tail == "=?") {
                command.kind = AtCommand::Kind::Test;
            } else {
                command.kind = AtCommand::Kind::Set;
                command.args = std::string(tail.substr(1));
            }
        }
    } else {
        command.name = std::string(rest);
    }
    // Only the name is upper-cased; the args keep their case for the handlers.
    for (char& c : command.name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return command;
}

std::string HandsetSim::Frame(const Reply& reply) {
    std::string out;
    // Each information line is wrapped in CRLF on both sides, so Reply::Line("X") frames as
    // "\r\nX\r\n\r\nOK\r\n". A reply with no lines, no raw bytes and no status frames as an empty
    // string.
    for (const auto& line : reply.lines) out += "\r\n" + line + "\r\n";
    out += reply.raw;
    if (!reply.status.empty()) out += "\r\n" + reply.status + "\r\n";
    return out;
}

Reply HandsetSim::Execute(const AtCommand& command) {
    if (command.name.empty()) return Reply::Ok();  // a bare "AT"
    const auto it = m_handlers.find(command.name);
    // An unknown name gets a plain ERROR rather than a +CME code.
    if (it == m_handlers.end()) return Reply::Error();
    return it->second(*this, command);
}

void HandsetSim::Feed(std::string_view bytes, const std::function<void(std::string_view, bool)>& emit) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Once a fault mutes the handset, the rest of this buffer and all later input are
        // discarded.
        if (muted) return;
        // Data of a block transfer are taken as they come, without echo.
        if (m_dataLeft > 0) {
            // Block data is taken in one slice. Setting i to the slice's last byte lets the loop's
            // ++i resume right after it, so bytes that follow a finished block in the same buffer
            // are read as commands.
            const std::size_t take = std::min(m_dataLeft, bytes.size() - i);
            m_received.append(bytes.substr(i, take));
            m_dataLeft -= take;
            i += take - 1;
            // The piece callback runs only when this buffer ran out with bytes still owed, so at
            // most once per Feed call. With 100 owed and 60 arriving, it sees 60 bytes and 40
            // remain.
            if (m_dataLeft > 0 && m_piece && i + 1 == bytes.size()) {
                const std::string answer = m_piece(*this, m_received);
                if (!answer.empty()) emit(answer, true);
            }
            if (m_dataLeft == 0) {
                // The sink is moved out and both callbacks are cleared before it runs. This way a
                // sink that arms the next transfer keeps it.
                const DataSink sink = std::move(m_sink);
                m_sink = nullptr;
                m_piece = nullptr;
                const std::string answer = sink(*this, m_received);
                m_received.clear();
                if (!answer.empty()) emit(answer, true);
            }
            continue;
        }
        const char c = bytes[i];
        // Echo happens before the prompt check, so prompt data and line ends are echoed too.
        if (echo) emit(std::string_view(&c, 1), false);
        // After a ">" prompt the text up to Ctrl-Z belongs to the command that asked for it.
        if (dataHandler) {
            if (c == '\x1A') {
                // The handler is cleared before it is called, so it may set a new one for a
                // further prompt.
                const auto handler = std::move(dataHandler);
                dataHandler = nullptr;
                const std::string data = std::move(m_dataBytes);
                m_dataBytes.clear();
                emit(Frame(handler(*this, data)), true);
            } else if (c == '\x1B') {
                dataHandler = nullptr;
                m_dataBytes.clear();
                emit(Frame(Reply::Ok()), true);
            } else if (m_dataBytes.size() < 65536) {
                m_dataBytes.push_back(c);
            }
            continue;
        }
        // A second Ctrl-Z after data is not part of the next command.
        if (c == '\n' || c == '\x1A') continue;
        // Anything other than CR goes into the pending line, which is capped at 4096 characters.
        // Extra characters are lost, and the shortened line still runs.
        if (c != '\r') {
            if (m_line.size() < 4096) m_line.push_back(c);
            continue;
        }
        const std::string line = std::move(m_line);
        m_line.clear();
        // A CR with nothing before it, such as a second CR, gets no answer at all.
        if (line.empty()) continue;
        const AtCommand command = Parse(line);
        // With a fault hook installed, the hook decides whether Execute runs at all. Its reply is
        // framed and sent like any other.
        const Reply reply = commandFaults
                                ? commandFaults(*this, command, [this](const AtCommand& c) { return Execute(c); })
                                : Execute(command);
        // If a handler called ExpectData or set dataHandler, that takes effect from the next byte
        // on.
        emit(Frame(reply), true);
    }
}

void RegisterIdentityHandlers(HandsetSim& sim) {
    // Builds a handler that answers only the plain form (kind Exec), with one line and OK. Forms
    // like "AT+CGMI?" or "AT+CGMI=?" get ERROR.
    auto text = [](std::string value) {
        return [value](HandsetSim&, const AtCommand& c) {
            return c.kind == AtCommand::Kind::Exec ? Reply::Line(value) : Reply::Error();
        };
    };
    const SimProfile& p = sim.Profile();
    sim.Register("Z", [](HandsetSim& s, const AtCommand&) {
        // ATZ restores the echo setting from echoAtReset rather than always switching echo on.
        s.echo = s.echoAtReset;
        return Reply::Ok();
    });
    sim.Register("+CGMI", text(p.manufacturer));
    sim.Register("+CGMM", text(p.model));
    sim.Register("+CGSN", text(p.imei));
    // With imsiTagged set, the digits follow an "<IMSI>: " label.
    sim.Register("+CIMI", text(p.imsiTagged ? "<IMSI>: " + p.imsi : p.imsi));
    // The firmware answers only to the query the model's row uses.
    if (sim.Model().firmwareQuery == 1) {
        sim.Register("I3", text(p.firmware));
    } else {
        // Models whose firmwareQuery is not 1 answer only +INFO. The model is the quoted second
        // field and the firmware the quoted tenth.
        sim.Register("+INFO", text("+INFO: 1,\"" + p.model + "\",2,3,4,5,6,7,8,\"" + p.firmware + "\""));
    }
    sim.Register("E0", [](HandsetSim& s, const AtCommand&) {
        s.echo = false;
        return Reply::Ok();
    });
    sim.Register("E1", [](HandsetSim& s, const AtCommand&) {
        s.echo = true;
        return Reply::Ok();
    });
    // These probes accept every form. Queries of +CSCS, +CPIN and +CREG get fixed answers;
    // everything else gets a bare OK.
    for (const char* probe : {"+CFUN", "+CMEE", "+CSCS", "+CREG", "+CPIN"}) {
        sim.Register(probe, [](HandsetSim&, const AtCommand& c) {
            if (c.kind == AtCommand::Kind::Query && c.name == "+CSCS") return Reply::Line("+CSCS: \"UTF8\"");
            if (c.kind == AtCommand::Kind::Query && c.name == "+CPIN") return Reply::Line("+CPIN: READY");
            if (c.kind == AtCommand::Kind::Query && c.name == "+CREG") return Reply::Line("+CREG: 0,1");
            return Reply::Ok();
        });
    }
}

}  // namespace hd::sim
