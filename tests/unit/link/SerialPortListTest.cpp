#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "link/SerialPortList.h"

namespace hd::test {
namespace {

namespace fs = std::filesystem;

// A private "/dev": pseudo-terminals stand in for the serial devices (they answer termios), a
// plain file for a legacy ttyS node without a UART behind it.
class SerialPortListTest : public ::testing::Test {
  protected:
    void SetUp() override {
        m_dev = fs::temp_directory_path() / ("hd_dev_" + std::to_string(::getpid()));
        fs::remove_all(m_dev);
        fs::create_directories(m_dev / "serial" / "by-id");
    }
    void TearDown() override {
        for (const int fd : m_fds) ::close(fd);
        fs::remove_all(m_dev);
    }
    // A device node named `name` that answers termios.
    void Terminal(const std::string& name) {
        int master = -1;
        int slave = -1;
        char path[128] = {};
        ASSERT_EQ(::openpty(&master, &slave, path, nullptr, nullptr), 0);
        m_fds.push_back(master);
        m_fds.push_back(slave);
        fs::create_symlink(path, m_dev / name);
    }
    fs::path m_dev;
    std::vector<int> m_fds;
};

TEST_F(SerialPortListTest, ListsLinksWithTheirDeviceThenTheOtherPortsInOrder) {
    Terminal("ttyUSB0");
    Terminal("ttyUSB1");
    Terminal("ttyS10");
    Terminal("ttyS2");
    Terminal("ttyACM0");
    std::ofstream(m_dev / "ttyS0") << "";  // no UART: it does not answer
    std::ofstream(m_dev / "rfcomm0") << "";
    std::ofstream(m_dev / "ttyprintk") << "";  // not a serial port name
    fs::create_symlink("../../ttyUSB1", m_dev / "serial" / "by-id" / "usb-Prolific_Technology-if00-port0");
    fs::create_symlink("../../ttyUSB9", m_dev / "serial" / "by-id" / "usb-Gone-if00");  // device unplugged

    const auto ports = link::ListSerialPorts(m_dev.string());
    std::vector<std::string> names;
    for (const auto& p : ports) names.push_back(p.port);
    const std::string d = m_dev.string();
    EXPECT_EQ(names, (std::vector<std::string>{d + "/serial/by-id/usb-Prolific_Technology-if00-port0",
                                               d + "/ttyUSB0", d + "/ttyACM0", d + "/ttyS2", d + "/ttyS10",
                                               d + "/rfcomm0"}));
    ASSERT_FALSE(ports.empty());
    // The link is shown with the device it leads to (the pseudo-terminal behind ttyUSB1 here).
    EXPECT_EQ(ports[0].description.rfind("usb-Prolific_Technology-if00-port0 → /dev/pts/", 0), 0u)
        << ports[0].description;
    EXPECT_EQ(ports[1].description, d + "/ttyUSB0");
}

TEST_F(SerialPortListTest, NoPortsIsAnEmptyList) {
    EXPECT_TRUE(link::ListSerialPorts(m_dev.string()).empty());
    EXPECT_TRUE(link::ListSerialPorts((m_dev / "missing").string()).empty());
}

}  // namespace
}  // namespace hd::test
