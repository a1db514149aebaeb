#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/AppState.h"
#include "core/PlayerNotices.h"
#include "core/VideoSettings.h"
#include "game/ConfigIni.h"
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
    ResetVideoSettings();
    gPlayerConfigIni.clear();
    gFullScreen = 0;
    gWindowWidth = 640;
    gWindowHeight = 480;
  }
  TempDir dir;
  ScopedCurrentDir cd{dir.Path()};
};

// Nobody chose an exclusive mode: the display keeps its own, and the game opens in a window.
TEST_F(VideoModes, WithoutAChoiceTheGameOpensInAWindowWhateverModesTheDisplayHas) {
  struct Case {
    const char* config;  // null: no file
    std::vector<gfx::SubSystem> table;
  };
  const Case cases[] = {
      {nullptr, {{"Display", {{1024, 768, 32, 0}, {640, 480, 16, kFull}, {640, 480, 32, kFull}}}}},
      {nullptr, {{"Display", {{1024, 768, 32, 0}, {800, 600, 32, kFull}}}}},
      {"DeviceSelected 0 VideoModeSelected 1 Fullscreen 1\n", {{"Display", {{1024, 768, 32, 0}, {640, 480, 32, kFull}}}}},
      {"DeviceSelected 0\nVideoModeSelected 0\n", {{"Display", {{1024, 768, 32, 0}, {640, 480, 32, kFull}}}}},
  };
  for (const Case& c : cases) {
    if (c.config) dir.Write("config.ini", c.config);
    Open(c.table);
    ASSERT_EQ(ChooseVideoMode(), 1) << (c.config ? c.config : "(none)");
    EXPECT_EQ(gfx::EngineGetCurrentVideoMode(), 0) << (c.config ? c.config : "(none)");
    EXPECT_EQ(gFullScreen, 0) << (c.config ? c.config : "(none)");
    EXPECT_EQ(gWindowWidth, 640) << (c.config ? c.config : "(none)");
    gfx::EngineClose();
    gfx::EngineTerm();
  }
}

// A full-screen mode the display no longer has gives the desktop's full screen, is said on standard
// error and on the menus' foot, and the player's config.ini keeps the desktop's full screen, so that
// the next start neither asks for the mode again nor says it again.
TEST_F(VideoModes, TheChosenExclusiveModeIsSetAndOneTheDisplayNoLongerHasGivesTheDesktopsFullScreenSaid) {
  const std::vector<gfx::SubSystem> table = {
      {"First", {{1024, 768, 32, 0}}},
      {"Second", {{800, 600, 32, 0}, {1280, 1024, 16, kFull}, {1280, 1024, 32, kFull}, {1024, 768, 32, kFull}}}};
  struct Case {
    const char* config;
    int device, mode;  // the mode in force; -1 for none
    int width, height;  // the window's size for it
    const char* told;  // what the player is told of a mode that is gone
  };
  const Case cases[] = {
      {"DeviceSelected 1\nVideoModeSelected 2\n", 1, 2, 1280, 1024, nullptr},
      {"DeviceSelected 1\nDisplay 2\nModeWidth 1280\nModeHeight 1024\n", 1, 2, 1280, 1024, nullptr},
      {"DeviceSelected 1\nDisplay 2\nModeWidth 1024\nModeHeight 768\n", 1, 3, 1024, 768, nullptr},
      // Saved with a monitor that had more modes (or devices) than this one.
      {"DeviceSelected 1\nVideoModeSelected 9\n", 1, -1, 640, 480, "the full-screen mode number 9"},
      {"DeviceSelected 1\nDisplay 2\nModeWidth 1920\nModeHeight 1080\n", 1, -1, 640, 480,
       "the full-screen mode 1920x1080"},
      {"DeviceSelected 3\nDisplay 2\nModeWidth 1280\nModeHeight 1024\n", 0, -1, 640, 480,
       "the full-screen mode 1280x1024"},
  };
  gPlayerConfigIni = (dir.Path() / "config.ini").string();
  for (const Case& c : cases) {
    dir.Write("config.ini", c.config);
    Open(table);
    testsupport::LogCapture log;
    testing::internal::CaptureStderr();
    ASSERT_EQ(ChooseVideoMode(), 1) << c.config;
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(gfx::EngineGetCurrentSubSystem(), c.device) << c.config;
    EXPECT_EQ(gfx::EngineGetCurrentVideoMode(), c.mode < 0 ? 0 : c.mode) << c.config;
    EXPECT_EQ(gFullScreen, c.mode < 0 ? 0 : 1) << c.config;
    // The chosen mode's own size, from the table: not read back from the engine, which would pass
    // whatever mode was set.
    EXPECT_EQ(gWindowWidth, c.width) << c.config;
    EXPECT_EQ(gWindowHeight, c.height) << c.config;
    EXPECT_EQ(gVideoSettings.display,
              c.mode < 0 ? TVideoSettings::kDesktopFullScreen : TVideoSettings::kExclusiveFullScreen)
        << c.config;
    const std::string told =
        c.told ? std::string(c.told) + " is not one this display offers: the game runs full screen over the desktop instead"
               : "";
    EXPECT_EQ(said, c.told ? "skyvolta3: " + told + "\n" : "") << c.config;
    // And on the menus' foot, which only the notices reach.
    EXPECT_EQ(PendingNotices(), c.told ? std::vector<std::string>{told} : std::vector<std::string>{}) << c.config;
    while (!PendingNotices().empty()) DropOldestNotice();
    if (c.told) {
      // The next start takes the desktop's full screen without a word.
      gfx::EngineClose();
      gfx::EngineTerm();
      Open(table);
      testing::internal::CaptureStderr();
      ASSERT_EQ(ChooseVideoMode(), 1) << c.config;
      EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.config;
      EXPECT_TRUE(PendingNotices().empty()) << c.config;
      EXPECT_EQ(gVideoSettings.display, TVideoSettings::kDesktopFullScreen) << c.config;
    }
    gfx::EngineClose();
    gfx::EngineTerm();
    gFullScreen = 0;
    gWindowWidth = 640;
    gWindowHeight = 480;
  }
}

// However the full screen was chosen, by an older config.ini's mode index or by its size, the
// player who chooses a window on the VIDEO screen gets a window at the next start.
TEST_F(VideoModes, AWindowChosenAfterAFullScreenModeIsAWindowAtTheNextStart) {
  const std::vector<gfx::SubSystem> table = {{"Display", {{1024, 768, 32, 0}, {800, 600, 32, kFull}}}};
  TempDir config;
  gPlayerConfigIni = (config.Path() / "skyvolta3/config.ini").string();
  for (const char* chosen : {"DeviceSelected 0\nVideoModeSelected 1\n", "Display 2\nModeWidth 800\nModeHeight 600\n"}) {
    config.Write("skyvolta3/config.ini", chosen);
    Open(table);
    ASSERT_EQ(ChooseVideoMode(), 1) << chosen;
    EXPECT_EQ(gFullScreen, 1) << chosen;
    gVideoSettings.display = TVideoSettings::kWindow;  // the VIDEO screen's WINDOW
    ASSERT_EQ(WriteConfigIni(), 1);
    gfx::EngineClose();
    gfx::EngineTerm();
    ResetVideoSettings();
    Open(table);
    ASSERT_EQ(ChooseVideoMode(), 1) << chosen;
    EXPECT_EQ(gfx::EngineGetCurrentVideoMode(), 0) << chosen;
    EXPECT_EQ(gFullScreen, 0) << chosen;
    gfx::EngineClose();
    gfx::EngineTerm();
  }
  gPlayerConfigIni.clear();
}

}  // namespace
