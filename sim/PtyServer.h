#pragma once

#include "sim/HandsetSim.h"

#include <chrono>
#include <string>

namespace hd::sim {

// Faults a test or benchmark can switch on.
struct Faults {
    int latencyMs = 0;         // pause before each answer
    int baud = 0;              // > 0: pace every byte sent as that line rate would
    bool silent = false;       // read commands, answer nothing (no echo either)
    int garbageBytes = 0;      // noise bytes after each answer
    int dropAfter = -1;        // >= 0: after that many answers, stop answering for good
};

// Serves a HandsetSim on a pseudo-terminal: the handset side is the master; the PC opens the
// slave by its path. The server keeps its own slave descriptor open so the master never sees a
// hang-up when the PC closes the port.
class PtyServer {
public:
    PtyServer(HandsetSim& sim, Faults faults);
    ~PtyServer();
    PtyServer(const PtyServer&) = delete;
    PtyServer& operator=(const PtyServer&) = delete;

    // False when no pseudo-terminal could be made.
    bool Open();
    const std::string& SlavePath() const { return m_slavePath; }
    // Serves until `stopFd` becomes readable and reads end-of-file (or -1: forever).
    void Run(int stopFd);
    // Serves whatever is waiting, for at most timeoutMs; false when stopFd closed.
    bool Step(int stopFd, int timeoutMs);
    // Keeps "<bytes received> <bytes sent>\n" (totals over the line, both ways) in this file,
    // rewritten whenever they change, for measuring what a client costs on the wire.
    void CountInto(std::string path) { m_countsPath = std::move(path); }

private:
    void Send(std::string_view bytes);

    HandsetSim& m_sim;
    Faults m_faults;
    int m_master = -1;
    int m_slave = -1;
    std::string m_slavePath;
    int m_answers = 0;
    unsigned m_noise = 12345;
    std::chrono::steady_clock::time_point m_receiveDue{};
    std::string m_countsPath;
    unsigned long long m_bytesIn = 0;
    unsigned long long m_bytesOut = 0;
    void WriteCounts() const;
};

}  // namespace hd::sim
