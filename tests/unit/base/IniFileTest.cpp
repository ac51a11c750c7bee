#include "base/IniFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace hd::test {
namespace {

TEST(IniFile, ReadsAsTheProfileFunctionsDo) {
    base::IniFile ini;
    ini.LoadFromText("\xEF\xBB\xBF[Init]\r\nportname = COM3 \r\nPortSpeed=$10\r\nBad=12a\r\nFlag=1\r\n"
                     "Quoted=\"a b\"\r\nPortName=COM9\r\n; comment\r\n[Other]\nPortName=X\n");
    EXPECT_EQ(ini.ReadString("init", "PortName", ""), "COM3");
    EXPECT_EQ(ini.ReadInteger("INIT", "portspeed", 0), 16);
    EXPECT_EQ(ini.ReadInteger("init", "Bad", 7), 7);
    EXPECT_EQ(ini.ReadInteger("init", "Missing", -2), -2);
    EXPECT_TRUE(ini.ReadBool("init", "Flag", false));
    EXPECT_EQ(ini.ReadString("init", "Quoted", ""), "a b");
    EXPECT_EQ(ini.ReadString("other", "PortName", ""), "X");
}

TEST(IniFile, SavesAndReadsBack) {
    const auto path = std::filesystem::temp_directory_path() / "hd_ini_test.ini";
    base::IniFile ini(path.string());
    ini.WriteString("init", "PortName", "/dev/ttyUSB0");
    ini.WriteInteger("init", "COMDelay", -5);
    ini.WriteBool("MainForm", "Maximized", true);
    ASSERT_TRUE(ini.Save());
    base::IniFile back(path.string());
    ASSERT_TRUE(back.Load());
    EXPECT_EQ(back.ReadString("init", "PortName", ""), "/dev/ttyUSB0");
    EXPECT_EQ(back.ReadInteger("init", "COMDelay", 0), -5);
    EXPECT_TRUE(back.ReadBool("MainForm", "Maximized", false));
    EXPECT_FALSE(std::filesystem::exists(path.string() + ".tmp"));
    std::filesystem::remove(path);
}

// Blanks at either end and enclosing quotes would be lost on the next read unless written quoted.
TEST(IniFile, ValuesKeepTheirBlanksAndQuotesThroughAWrite) {
    const std::vector<std::string> values = {"Transfer data to: ", "  lead", "\"quoted\"", "'single'", "\"",
                                             "a \"b\" c", "plain", ""};
    base::IniFile ini;
    for (std::size_t i = 0; i < values.size(); ++i) ini.WriteString("S", std::to_string(i), values[i]);
    base::IniFile back;
    ASSERT_TRUE(back.LoadFromText(ini.ToText()));
    for (std::size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(back.ReadString("S", std::to_string(i), "?"), values[i]) << i;
    // What others wrote reads as before.
    ASSERT_TRUE(back.LoadFromText("[S]\r\nk=plain text\r\n"));
    EXPECT_EQ(back.ToText(), "[S]\r\nk=plain text\r\n");
}

}  // namespace
}  // namespace hd::test
