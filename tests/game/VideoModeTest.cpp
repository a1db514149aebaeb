#include <gtest/gtest.h>

#include <cstdlib>

#include "core/AppState.h"
#include "game/VideoModeSelect.h"
#include "gfx/Engine.h"
#include "gfx/null/NullDevice.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {
using testsupport::ScopedCurrentDir;
using testsupport::TempDir;

const gfx::MemoryFunctions kMemory{std::malloc, std::free, std::realloc, std::calloc};
constexpr uint32_t kFull = gfx::kVideoModeExclusive;

// The kit opened on the null back end over a mode table of the test's own.
class VideoModes : public ::testing::Test {
 protected:
  void Open(std::vector<gfx::SubSystem> table) {
    gfx::SetDeviceFactory(gfx::null::CreateNullDevice);
    gfx::SetVideoModeTable(std::move(table));
    ASSERT_TRUE(gfx::EngineInit(&kMemory));
    ASSERT_TRUE(gfx::EngineOpen(nullptr));
    gFullScreen = 0;
    gWindowWidth = 640;
    gWindowHeight = 480;
    gDeviceSelected = gVideoModeSelected = 0;
  }
  void TearDown() override {
    gfx::EngineClose();
    gfx::EngineTerm();
    gfx::SetVideoModeTable({});
    gFullScreen = 0;
    gWindowWidth = 640;
    gWindowHeight = 480;
  }
  TempDir dir;
  ScopedCurrentDir cd{dir.Path()};
};

TEST_F(VideoModes, WithoutConfigTheDeepestFullScreen640x480Wins) {
  Open({{"Display", {{1024, 768, 32, 0}, {640, 480, 16, kFull}, {640, 480, 32, kFull}, {800, 600, 32, kFull},
                     {640, 480, 32, kFull}}}});
  ASSERT_EQ(ChooseVideoMode(), 1);
  EXPECT_EQ(gVideoModeSelected, 2);
  EXPECT_EQ(gfx::EngineGetCurrentVideoMode(), 2);
  EXPECT_EQ(gFullScreen, 1);
  EXPECT_EQ(gWindowWidth, 640);
  EXPECT_EQ(gWindowHeight, 480);
}

TEST_F(VideoModes, WithoutAFullScreen640x480TheCurrentModeStaysWindowed) {
  Open({{"Display", {{1024, 768, 32, 0}, {800, 600, 32, kFull}, {640, 480, 32, 0}}}});
  ASSERT_EQ(SelectDefaultVideoMode(), 1);
  EXPECT_EQ(gVideoModeSelected, 0);
  EXPECT_EQ(gFullScreen, 0);
  EXPECT_EQ(gWindowWidth, 640);
}

TEST_F(VideoModes, AnUnknownTokenInConfigGivesTheDefaultMode) {
  dir.Write("config.ini", "DeviceSelected 0 VideoModeSelected 0 Fullscreen 1\n");
  Open({{"Display", {{1024, 768, 32, 0}, {640, 480, 32, kFull}}}});
  ASSERT_EQ(ChooseVideoMode(), 1);
  EXPECT_EQ(gVideoModeSelected, 1);
  EXPECT_EQ(gFullScreen, 1);
}

TEST_F(VideoModes, ConfigChoosesDeviceAndModeAndAModeThatIsGoneGivesTheDefault) {
  dir.Write("config.ini", "DeviceSelected 1\nVideoModeSelected 1\n");
  Open({{"First", {{1024, 768, 32, 0}}}, {"Second", {{800, 600, 32, 0}, {1280, 1024, 32, kFull}}}});
  ASSERT_EQ(ChooseVideoMode(), 1);
  EXPECT_EQ(gfx::EngineGetCurrentSubSystem(), 1);
  EXPECT_EQ(gFullScreen, 1);
  EXPECT_EQ(gWindowWidth, 1280);
  EXPECT_EQ(gWindowHeight, 1024);
  gfx::EngineClose();
  gfx::EngineTerm();

  // Saved with a monitor that had more modes (or devices) than this one.
  for (const char* config : {"DeviceSelected 0\nVideoModeSelected 5\n", "DeviceSelected 3\nVideoModeSelected 0\n"}) {
    dir.Write("config.ini", config);
    Open({{"First", {{1024, 768, 32, 0}, {640, 480, 32, kFull}}}});
    testsupport::LogCapture log;
    EXPECT_EQ(ChooseVideoMode(), 1) << config;
    EXPECT_EQ(gfx::EngineGetCurrentVideoMode(), 1) << config;
    EXPECT_EQ(gFullScreen, 1) << config;
    EXPECT_TRUE(log.Contains("of config.ini cannot be set, the default mode is taken")) << config;
    gfx::EngineClose();
    gfx::EngineTerm();
  }
}

}  // namespace
