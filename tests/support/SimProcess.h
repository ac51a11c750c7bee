#pragma once

#include <string>
#include <vector>

namespace hd::test {

// handsetsim as a child process: started with the given options, its pseudo-terminal path read
// from its first output line; closing its standard input ends it.
class SimProcess {
public:
    explicit SimProcess(const std::vector<std::string>& options);
    ~SimProcess();
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    bool Started() const { return !m_path.empty(); }
    const std::string& Path() const { return m_path; }
    // Ends the simulator and returns its exit status.
    int Stop();

private:
    int m_pid = -1;
    int m_stdin = -1;
    std::string m_path;
};

// Runs a program to completion with `input` on its stdin; returns its exit status and what it
// printed on stdout and stderr.
struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
};
RunResult RunProgram(const std::vector<std::string>& argv, const std::string& input = {});

// Runs handsetdesk-cli on the simulator's port: `handsetdesk-cli --port PATH args...`.
RunResult RunCli(const SimProcess& sim, std::vector<std::string> args, const std::string& input = {});

}  // namespace hd::test
