#include "app/AppSettings.h"

#include <gtest/gtest.h>

namespace hd::app {
namespace {

// Everything the window and the settings dialog write comes back the same: the key names of
// writing and reading agree.
TEST(AppSettings, WrittenKeysReadBackUnchanged) {
    AppSettings out;
    out.link.portName = "/dev/ttyUSB1";
    out.link.portSpeed = 4;
    out.link.commonReadTimeout = 1500;
    out.link.commonWriteTimeout = 2500;
    out.link.comDebug = true;
    out.link.comDelay = 35;
    out.link.smsTimeout = 45;
    out.emsProtocolId = 1;
    out.connectAtStartup = out.loadDataAtStartup = true;
    out.loadMemory = out.loadSim = out.smsLoadMemory = out.smsLoadSim = false;
    out.scheduleLoadMemory = out.callHistoryLoadMemory = false;
    out.phoneBookSearchOptions = 0;
    out.autoDetectMelodyBlock = false;
    out.nameSearchAutoExpand = out.minimize2Tray = out.nonModalDialogs = true;
    out.searchPrefixWhat = "+49";
    out.searchPrefixWith = "0";
    out.reportsPath = "/srv/reports";
    out.maxSmsLenUcs2 = 60;
    out.maxSmsLenAnsi = 150;
    out.smscNumber = "+491720000000";
    out.mediaBlockSize = 3;
    out.lastMediaDir = "/home/u/media";
    out.enableTranslate = true;
    out.translateFileName = "/home/u/cyr.tra";
    out.langFileName = "/somewhere/German.lng";

    base::IniFile ini;
    out.WriteCloseKeys(ini);
    out.WriteDialogKeys(ini);
    AppSettings in;
    in.Read(ini, false);
    EXPECT_EQ(in.link.portName, out.link.portName);
    EXPECT_EQ(in.link.portSpeed, out.link.portSpeed);
    EXPECT_EQ(in.link.commonReadTimeout, out.link.commonReadTimeout);
    EXPECT_EQ(in.link.commonWriteTimeout, out.link.commonWriteTimeout);
    EXPECT_EQ(in.link.comDebug, out.link.comDebug);
    EXPECT_EQ(in.link.comDelay, out.link.comDelay);
    EXPECT_EQ(in.link.smsTimeout, out.link.smsTimeout);
    EXPECT_EQ(in.emsProtocolId, out.emsProtocolId);
    EXPECT_EQ(in.connectAtStartup, out.connectAtStartup);
    EXPECT_EQ(in.loadDataAtStartup, out.loadDataAtStartup);
    EXPECT_EQ(in.loadMemory, out.loadMemory);
    EXPECT_EQ(in.loadSim, out.loadSim);
    EXPECT_EQ(in.smsLoadMemory, out.smsLoadMemory);
    EXPECT_EQ(in.smsLoadSim, out.smsLoadSim);
    EXPECT_EQ(in.scheduleLoadMemory, out.scheduleLoadMemory);
    EXPECT_EQ(in.callHistoryLoadMemory, out.callHistoryLoadMemory);
    EXPECT_EQ(in.phoneBookSearchOptions, out.phoneBookSearchOptions);
    EXPECT_EQ(in.autoDetectMelodyBlock, out.autoDetectMelodyBlock);
    EXPECT_EQ(in.nameSearchAutoExpand, out.nameSearchAutoExpand);
    EXPECT_EQ(in.minimize2Tray, out.minimize2Tray);
    EXPECT_EQ(in.searchPrefixWhat, out.searchPrefixWhat);
    EXPECT_EQ(in.searchPrefixWith, out.searchPrefixWith);
    EXPECT_EQ(in.reportsPath, out.reportsPath);
    EXPECT_EQ(in.nonModalDialogs, out.nonModalDialogs);
    EXPECT_EQ(in.maxSmsLenUcs2, out.maxSmsLenUcs2);
    EXPECT_EQ(in.maxSmsLenAnsi, out.maxSmsLenAnsi);
    EXPECT_EQ(in.smscNumber, out.smscNumber);
    EXPECT_EQ(in.mediaBlockSize, out.mediaBlockSize);
    EXPECT_EQ(in.lastMediaDir, out.lastMediaDir);
    EXPECT_EQ(in.enableTranslate, out.enableTranslate);
    EXPECT_EQ(in.translateFileName, out.translateFileName);
    EXPECT_EQ(in.langFileName, "German.lng");  // the dialog stores the file name only
    EXPECT_EQ(ini.ReadString("init", "LangFileName", ""), "German.lng");
}

}  // namespace
}  // namespace hd::app
