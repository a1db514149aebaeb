#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/AppState.h"
#include "app/ConfigIni.h"
#include "app/DataPaths.h"
#include "app/Resources.h"
#include "os/DiscDrives.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {
using testsupport::ScopedCurrentDir;
using testsupport::TempDir;

TEST(ReadConfigIni, KeysCommentsAndUnknownTokens) {
  struct Case {
    const char* content;  // null: no file
    int result;
    int device, mode;
  };
  const Case cases[] = {
      {nullptr, 0, -1, -1},
      {"DeviceSelected 1\nVideoModeSelected 5\n", 1, 1, 5},
      {"# DeviceSelected 3\nVideoModeSelected 2\n", 1, -1, 2},
      {"DeviceSelected 0 VideoModeSelected 5 Fullscreen 1\n", 0, 0, 5},
      {"DeviceSelected two VideoModeSelected 5\n", 1, -1, -1},
      {"", 1, -1, -1},
  };
  for (const Case& c : cases) {
    TempDir dir;
    if (c.content) dir.Write("CONFIG.INI", c.content);
    ScopedCurrentDir cd(dir.Path());
    gDeviceSelected = gVideoModeSelected = -1;
    EXPECT_EQ(ReadConfigIni(), c.result) << (c.content ? c.content : "(none)");
    EXPECT_EQ(gDeviceSelected, c.device) << (c.content ? c.content : "(none)");
    EXPECT_EQ(gVideoModeSelected, c.mode) << (c.content ? c.content : "(none)");
  }
  gDeviceSelected = gVideoModeSelected = 0;
}

class DataPaths : public ::testing::Test {
 protected:
  void TearDown() override {
    os::SetDiscRoots(std::nullopt);
    std::strcpy(gDataArchivePath, "BIGFILES\\DATA.BFZ");
    std::strcpy(gVideoPath, "VIDEOS\\");
  }
  TempDir local, disc, other;
  ScopedCurrentDir cd{local.Path()};
  std::string DiscRoot() const { return disc.Path().string() + "/"; }
};

TEST_F(DataPaths, LocalVideosKeepEverythingLocal) {
  local.Write("Videos/Sequence01.wmv", "v");
  disc.Write("BIGFILES/DATA.BFZ", "a");
  os::SetDiscRoots(std::vector<std::string>{DiscRoot()});
  FindDataPaths();
  EXPECT_STREQ(gDataArchivePath, "BIGFILES\\DATA.BFZ");
  EXPECT_STREQ(gVideoPath, "VIDEOS\\");
}

TEST_F(DataPaths, WithALocalArchiveOnlyTheVideosMoveToTheDisc) {
  local.Write("BIGFILES/DATA.BFZ", "local");
  disc.Write("BIGFILES/DATA.BFZ", "disc");
  os::SetDiscRoots(std::vector<std::string>{other.Path().string() + "/", DiscRoot()});
  testsupport::LogCapture log;
  FindDataPaths();
  EXPECT_STREQ(gDataArchivePath, "BIGFILES\\DATA.BFZ");
  EXPECT_EQ(std::string(gVideoPath), DiscRoot() + "VIDEOS\\");
  EXPECT_TRUE(log.Contains("CDRom found on " + DiscRoot()));
}

TEST_F(DataPaths, WithoutALocalArchiveTheDiscServesIt) {
  disc.Write("BIGFILES/DATA.BFZ", "disc");
  os::SetDiscRoots(std::vector<std::string>{DiscRoot()});
  FindDataPaths();
  EXPECT_EQ(std::string(gDataArchivePath), DiscRoot() + "BIGFILES\\DATA.BFZ");
  EXPECT_EQ(std::string(gVideoPath), DiscRoot() + "VIDEOS\\");

  std::strcpy(gDataArchivePath, "BIGFILES\\DATA.BFZ");
  std::strcpy(gVideoPath, "VIDEOS\\");
  os::SetDiscRoots(std::vector<std::string>{other.Path().string() + "/"});  // a disc of something else
  FindDataPaths();
  EXPECT_STREQ(gDataArchivePath, "BIGFILES\\DATA.BFZ");
  EXPECT_STREQ(gVideoPath, "VIDEOS\\");
}

TEST(Resources, StringsOfTheWindow) {
  char text[101];
  EXPECT_EQ(LoadStringResource(IDS_APP_TITLE, text, sizeof text), 9);
  EXPECT_STREQ(text, "skyvolta3");
  EXPECT_EQ(LoadStringResource(IDC_SKYVOLTA3, text, 4), 3);
  EXPECT_STREQ(text, "SKY");
  EXPECT_EQ(LoadStringResource(1, text, sizeof text), 0);
}

}  // namespace
