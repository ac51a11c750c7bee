#pragma once

// Fixtures that start handsetsim for a test: in a temporary folder of the test's own, from a data
// file written there, driven through the command line (SimCliTest) or through a session of the
// program's side of the cable opened on its pseudo-terminal (SimSessionTest).

#include <gtest/gtest.h>

#include <QString>
#include <QTemporaryDir>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "base/Prompter.h"
#include "support/ClientSession.h"
#include "support/SimProcess.h"

namespace hd::test {

template <class Base = ::testing::Test>
class SimCliTest : public Base {
  protected:
    // Writes `data` as a simulator's data file into the test folder and returns its path.
    std::string WriteData(const nlohmann::json& data, const QString& name = QStringLiteral("phone.json")) {
        EXPECT_TRUE(dir.isValid());
        const std::string path = dir.filePath(name).toStdString();
        std::ofstream(path) << data.dump();
        return path;
    }
    // Starts the simulator with these options; one started before ends once the new one runs.
    void StartSim(const std::vector<std::string>& options) {
        ASSERT_TRUE(dir.isValid());
        sim = std::make_unique<SimProcess>(options);
        ASSERT_TRUE(sim->Started());
    }
    // handsetdesk-cli --port SIM args...
    RunResult Cli(std::vector<std::string> args) const { return RunCli(*sim, std::move(args)); }

    QTemporaryDir dir;
    std::unique_ptr<SimProcess> sim;
};

// Questions are answered Yes; sleeps return at once unless the test sets its own. The link is
// closed before the simulator ends.
template <class Base = ::testing::Test>
class SimSessionTest : public SimCliTest<Base>, public ClientSession {
  protected:
    SimSessionTest() : ClientSession(true) {
        link.SetSleep([](int) {});
    }
    ~SimSessionTest() override { link.CloseLink(); }

    // Starts the simulator with these options and opens the link on it at 115200 Bd (a link
    // open on a simulator before is closed first by the caller).
    void Connect(const std::vector<std::string>& options) {
        ASSERT_NO_FATAL_FAILURE(this->StartSim(options));
        ASSERT_EQ(link.OpenLink(this->sim->Path(), 115200), 0);
    }

    base::NullProgress progress;
};

}  // namespace hd::test
