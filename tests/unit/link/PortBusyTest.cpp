// A port another program holds is reported as busy, with the way out, rather than as a plain
// open failure. The other holder is a real second process on a real pseudo-terminal.
#include "base/ResultCode.h"
#include "base/ResultText.h"
#include "base/TextSource.h"
#include "link/ExchangeLog.h"
#include "link/Link.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace hd::link {
namespace {

class English final : public base::TextSource {
public:
    bool LanguageLoaded() const override { return true; }
    std::string LangText(int) const override { return {}; }
};

// A pseudo-terminal pair; the slave's path is what a user would give as the port.
class Pty {
public:
    Pty() {
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (m_master >= 0 && ::grantpt(m_master) == 0 && ::unlockpt(m_master) == 0) m_path = ::ptsname(m_master);
    }
    ~Pty() {
        if (m_master >= 0) ::close(m_master);
    }
    const std::string& Path() const { return m_path; }

private:
    int m_master = -1;
    std::string m_path;
};

// Another process that opens the port and locks it, as a terminal program or a modem prober
// does; it holds the lock until it is ended.
class Holder {
public:
    explicit Holder(const std::string& path) {
        int ready[2];
        if (::pipe(ready) != 0) return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(ready[0]);
            const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY);
            const char ok = (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0) ? '1' : '0';
            (void)!::write(ready[1], &ok, 1);
            for (;;) ::pause();
        }
        ::close(ready[1]);
        char ok = '0';
        m_locked = ::read(ready[0], &ok, 1) == 1 && ok == '1';
        ::close(ready[0]);
    }
    ~Holder() { End(); }
    void End() {
        if (m_pid <= 0) return;
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }
    bool Locked() const { return m_locked; }

private:
    pid_t m_pid = -1;
    bool m_locked = false;
};

class PortBusyTest : public ::testing::Test {
protected:
    base::ResultCode Open(Link& link, const std::string& port) {
        link.State().connectionType = kConnectionCom;
        return link.OpenLink(port, 115200);
    }
    std::filesystem::path m_logPath = std::filesystem::temp_directory_path() / "hd-port-busy.log";
    ExchangeLog m_log{m_logPath.string(), "test"};
};

TEST_F(PortBusyTest, PortLockedByAnotherProcessIsBusyAndFreedPortOpens) {
    Pty pty;
    ASSERT_FALSE(pty.Path().empty());
    Holder holder(pty.Path());
    ASSERT_TRUE(holder.Locked());

    Link link(m_log);
    EXPECT_EQ(Open(link, pty.Path()), base::rc::kPortBusy);
    EXPECT_FALSE(link.IsLinkOpen());
    const std::string text = base::ResultText(base::rc::kPortBusy, {}, English());
    EXPECT_NE(text.find("another program"), std::string::npos) << text;
    EXPECT_NE(text.find("77-handsetdesk-modemmanager.rules"), std::string::npos) << text;

    // Once the other program lets go, the same port opens: the lock, not the device, was in the way.
    holder.End();
    EXPECT_EQ(Open(link, pty.Path()), base::rc::kOk);
    link.CloseLink();
}

TEST_F(PortBusyTest, SecondCopyOfTheProgramIsToldThePortIsBusy) {
    Pty pty;
    ASSERT_FALSE(pty.Path().empty());
    Link first(m_log);
    ASSERT_EQ(Open(first, pty.Path()), base::rc::kOk);
    Link second(m_log);
    EXPECT_EQ(Open(second, pty.Path()), base::rc::kPortBusy);
    first.CloseLink();
    EXPECT_EQ(Open(second, pty.Path()), base::rc::kOk);
    second.CloseLink();
}

TEST_F(PortBusyTest, OtherOpenFailuresStayPlainOpenErrors) {
    Pty pty;
    Holder holder(pty.Path());
    ASSERT_TRUE(holder.Locked());
    Link busy(m_log);
    ASSERT_EQ(Open(busy, pty.Path()), base::rc::kPortBusy);

    // A missing device after a busy one: the earlier reason must not stick.
    Link link(m_log);
    EXPECT_EQ(Open(link, "/dev/hd-no-such-port"), base::rc::kPortOpen);
    // An opener put in place of the platform's one knows nothing of locks.
    link.SetSerialOpener([](const std::string&, int, int, int) { return std::unique_ptr<Transport>(); });
    EXPECT_EQ(Open(busy, pty.Path()), base::rc::kPortBusy);
    EXPECT_EQ(Open(link, pty.Path()), base::rc::kPortOpen);
}

}  // namespace
}  // namespace hd::link
