#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/AppState.h"
#include "core/FileInterface.h"
#include "core/TBfzFileSystem.h"
#include "core/FrameTime.h"
#include "game/GameFrame.h"
#include "game/GameMain.h"
#include "game/LaunchOptions.h"
#include "game/MessageLoop.h"
#include "core/Timer.h"
#include "game/WinMain.h"
#include "render/TRenderEngine.h"
#include "gfx/Engine.h"
#include "bfzpack/BfzWriter.h"
#include "frontend/TBackupPC.h"
#include "frontend/TInterfaceMenu.h"
#include "gfx/FileFunctions.h"
#include "gfx/null/NullDevice.h"
#include "frontend/video/VideoPlayback.h"
#include "os/Events.h"
#include "os/MessageBox.h"
#include "physics/TPhyWorld.h"
#include "race/TEntity.h"
#include "race/TEntityManager.h"
#include "race/TGameMode.h"
#include "script/TScriptManager.h"
#include "game/ForwardingDevice.h"
#include "game/GameFixture.h"
#include "support/LogCapture.h"

namespace {
using gametest::Game;

TEST(FrameTime, SamplesAloneUntilTheWindowIsFullThenTheMean) {
  gFrameTimeSampleCount = 0;
  AddFrameTimeSample(0.020f, 2);
  EXPECT_FLOAT_EQ(gFrameTime, 0.020f);
  AddFrameTimeSample(0.040f, 2);
  EXPECT_FLOAT_EQ(gFrameTime, 0.040f);
  AddFrameTimeSample(0.020f, 2);
  EXPECT_FLOAT_EQ(gFrameTime, 0.030f);
  // In network play the window grows to 16: the newest samples stand alone until it is full.
  AddFrameTimeSample(0.100f, 16);
  EXPECT_FLOAT_EQ(gFrameTime, 0.100f);
  EXPECT_EQ(gFrameTimeSampleCount, 3);
  EXPECT_EQ(gFrameTimeWindow, 16);
}

// A frame that took longer (a slow machine, a stall) moves the game on by a tenth of a second.
TEST(FrameTime, AFrameCountsATenthOfASecondAtMost) {
  gFrameTimeSampleCount = 0;
  AddFrameTimeSample(3.6f, 2);
  EXPECT_FLOAT_EQ(gFrameTime, 0.1f);
  AddFrameTimeSample(0.02f, 2);
  AddFrameTimeSample(3.6f, 2);
  EXPECT_FLOAT_EQ(gFrameTime, 0.06f);
}

TEST_F(Game, FirstFrameReadsGameIniAndEntersTheMenus) {
  WriteData("StartInterface 1\nNoVideo 1\nDisplayInfo 1\nDrawInterfaceGame 0\n");
  ASSERT_EQ(InitGame(), 1);
  EXPECT_NE(gTScriptManager, nullptr);
  EXPECT_NE(gTPhyWorld, nullptr);
  EXPECT_TRUE(std::filesystem::is_directory(dir.Path() / "Save"));
  GameFrame();
  EXPECT_EQ(gGameState, 1);
  ASSERT_NE(gTInterfaceMenu, nullptr);
  EXPECT_STREQ(gTInterfaceMenu->requestedInterface, "menu_intro");
  EXPECT_EQ(gVideoDisabled, 1);
  EXPECT_EQ(gDisplayInfo, 1);
  EXPECT_EQ(gHideInterfaceGame, 1);
  // With videos off every intro step is skipped in the first menu frame, which goes on at once.
  GameFrame();
  EXPECT_EQ(gIntroStep, 6);
  EXPECT_STREQ(gTInterfaceMenu->requestedInterface, "");
}

TEST_F(Game, WithoutStartInterfaceTheStateWaitsForTheArcadeRace) {
  WriteData("DisplayInfo 0\n");
  ASSERT_EQ(InitGame(), 1);
  GameFrame();
  TInterfaceMenu* menu = gTInterfaceMenu;
  ASSERT_NE(menu, nullptr);
  GameFrame();
  EXPECT_EQ(gGameState, 0);
  EXPECT_EQ(gTInterfaceMenu, menu);  // made once
  EXPECT_EQ(gDisplayInfo, 0);
  // Each such frame starts an Arcade mode; without an Arcade script nothing starts the race.
  ASSERT_NE(gTGameMode, nullptr);
  EXPECT_EQ(gTGameMode->modeCode, 2);
  EXPECT_EQ(gTGameMode->modeScript, nullptr);
  delete gTGameMode;
  gTGameMode = nullptr;
}

// An installed game keeps its saves in the player's folder, made with every folder above it on
// first use (a name outside ASCII included), and makes none in its data.
TEST_F(Game, StartUpMakesThePlayersSaveFolderAndNoneInTheData) {
  WriteData("StartInterface 1\nNoVideo 1\n");
  testsupport::TempDir home;
  const std::filesystem::path saves = home.Path() / "Jos\xc3\xa9/.local/share/skyvolta3/SAVE";
  gSaveFolder = saves.string();
  const int started = InitGame();
  gSaveFolder = "SAVE";
  ASSERT_EQ(started, 1);
  EXPECT_TRUE(std::filesystem::is_directory(saves));
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "Save"));
}

// The installation check's option starts the race at once, whatever Game.ini's start switch says.
TEST_F(Game, TheDemoRaceOptionStartsTheArcadeRaceInsteadOfTheMenus) {
  WriteData("StartInterface 1\nNoVideo 1\n");
  ASSERT_EQ(InitGame(), 1);
  gDemoRaceFrames = 5;
  GameFrame();
  gDemoRaceFrames = 0;
  EXPECT_EQ(gGameState, 0);
  ASSERT_NE(gTGameMode, nullptr);
  EXPECT_EQ(gTGameMode->modeCode, 2);
  delete gTGameMode;
  gTGameMode = nullptr;
}

TEST_F(Game, AMenuFrameRunsTheMenuSetsEntities) {
  WriteData("StartInterface 1\nNoVideo 1\n", {{"SCRIPTS\\Button.lua", "Button = {Update = function(self) QuitGame() end}"}});
  ASSERT_EQ(InitGame(), 1);
  GameFrame();
  GameFrame();  // "menu_intro" is not in the data: an empty set
  ASSERT_NE(gTInterfaceMenu->interfaceManager, nullptr);
  TEntity* button = gTInterfaceMenu->interfaceManager->CreateEntity(3, "Button", nullptr, "Button", 0);
  button->scriptObject = gTScriptManager->CreateScriptObject("Button", nullptr);
  GameFrame();
  EXPECT_EQ(gQuitRequested, 1);
}

TEST_F(Game, FrameTimesComeFromTheFrameStopwatch) {
  WriteData("StartInterface 1\n");
  ASSERT_EQ(InitGame(), 1);
  gFrameStopwatch.Start();
  clock.Advance(50);
  GameFrame();
  EXPECT_FLOAT_EQ(gFrameTime, 0.050f);
  clock.Advance(20);
  GameFrame();
  clock.Advance(40);
  GameFrame();
  EXPECT_FLOAT_EQ(gFrameTime, 0.030f);
}

TEST_F(Game, FocusLostTwicePausesOnceAndResumeSkipsThePause) {
  WriteData("StartInterface 1\n");
  ASSERT_EQ(InitGame(), 1);
  GameFrame();
  gFrameStopwatch.Start();
  gTInterfaceMenu->timer.Start();
  clock.Advance(10);
  WndProc({os::MessageKind::kFocusLost, 0});
  WndProc({os::MessageKind::kFocusLost, 0});
  EXPECT_EQ(gPaused, 1);
  EXPECT_EQ(gAppActive, 0);
  clock.Advance(5000);
  WndProc({os::MessageKind::kFocusGained, 0});
  EXPECT_EQ(gPaused, 0);
  clock.Advance(10);
  EXPECT_EQ(gFrameStopwatch.Elapsed(), 20);
  EXPECT_EQ(gTInterfaceMenu->timer.Elapsed(), 20);
  WndProc({os::MessageKind::kFocusGained, 0});  // a resume without a pause changes nothing
  EXPECT_EQ(gFrameStopwatch.Elapsed(), 20);
}

TEST_F(Game, ExitInTheMenusLeavesEveryGlobalNullAndLaterMessagesAreHarmless) {
  WriteData("StartInterface 1\n");
  ASSERT_EQ(InitGame(), 1);
  GameFrame();
  testsupport::LogCapture log;
  WndProc({os::MessageKind::kDestroyed, 0});
  EXPECT_EQ(gQuitRequested, 1);
  EXPECT_EQ(gTInterfaceMenu, nullptr);
  EXPECT_EQ(gTScriptManager, nullptr);
  EXPECT_EQ(gTPhyWorld, nullptr);
  EXPECT_TRUE(log.Contains("Fin d'exectution du jeu normal"));
  WndProc({os::MessageKind::kFocusLost, 0});
  WndProc({os::MessageKind::kFocusGained, 0});
  os::Message m{};
  ASSERT_TRUE(os::PeekMessage(m));
  EXPECT_EQ(m.kind, os::MessageKind::kQuit);
}

TEST_F(Game, TheLoopRunsFramesUntilTheWindowCloses) {
  WriteData("StartInterface 1\nNoVideo 1\n");
  ASSERT_EQ(InitGame(), 1);
  // A close arrives while the loop runs; the loop ends the game and returns 0.
  std::thread closer([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    os::PostWindowClose();
  });
  gQuitRequested = 0;
  EXPECT_EQ(MessageLoop(), 0);
  closer.join();
  EXPECT_EQ(gTInterfaceMenu, nullptr);
}

// The installation check quits by itself after its frames, as a closed window would end the game.
TEST_F(Game, TheDemoRaceOptionEndsTheLoopAfterItsFrames) {
  WriteData("StartInterface 1\nNoVideo 1\n");
  ASSERT_EQ(InitGame(), 1);
  // Without the option's end the loop would run on: a close after a long while unblocks it.
  std::mutex mutex;
  std::condition_variable ended;
  bool done = false, closed = false;
  std::thread watchdog([&] {
    std::unique_lock lock(mutex);
    if (!ended.wait_for(lock, std::chrono::seconds(60), [&] { return done; })) {
      closed = true;
      os::PostWindowClose();
    }
  });
  gQuitRequested = 0;
  gDemoRaceFrames = 3;
  testing::internal::CaptureStdout();
  const int code = MessageLoop();
  const std::string out = testing::internal::GetCapturedStdout();
  gDemoRaceFrames = 0;
  {
    std::lock_guard lock(mutex);
    done = true;
  }
  ended.notify_one();
  watchdog.join();
  EXPECT_EQ(code, 0);
  EXPECT_FALSE(closed) << "the loop ran on past its frames";
  EXPECT_EQ(gTInterfaceMenu, nullptr);
  // Without an Arcade script no race began, which its last line says.
  EXPECT_EQ(out, "skyvolta3: demo race: 3 frames, no race\n");
}

}  // namespace

namespace {

// A second copy says so on standard error, and in a box where there is a display to show one.
TEST(WinMain, ASecondCopySaysSoAndStops) {
  std::string shown;
  auto previous = os::SetMessageBoxHandler([&](std::string_view c, std::string_view t) {
    shown = std::string(c) + "|" + std::string(t);
  });
  std::vector<std::pair<const char*, std::string>> kept;
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
    const char* value = std::getenv(name);
    if (value) kept.emplace_back(name, value);
    unsetenv(name);
  }
  for (const bool display : {false, true}) {
    if (display) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    shown.clear();
    testing::internal::CaptureStderr();
    EXPECT_EQ(WinMain(1), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "skyvolta3: Skyvolta 3 is already running...\n") << display;
    EXPECT_EQ(shown, display ? "error|Skyvolta 3 is already running..." : "") << display;
  }
  unsetenv("SDL_VIDEODRIVER");
  for (const auto& [name, value] : kept) setenv(name, value.c_str(), 1);
  os::SetMessageBoxHandler(std::move(previous));
}

// The null back end, whose first shown picture closes the window as a user would.
class ClosingDevice : public gametest::ForwardingDevice {
 public:
  ClosingDevice() : ForwardingDevice(gfx::null::CreateNullDevice()) {}
  bool ShowRaster(const gfx::Raster& raster, bool waitVSync) override {
    if (!closed_) os::PostWindowClose();
    closed_ = true;
    return Inner().ShowRaster(raster, waitVSync);
  }

 private:
  bool closed_ = false;
};

TEST(WinMain, RunsOnTheOffscreenDriverUntilTheWindowIsClosed) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  testsupport::TempDir dir;
  testsupport::ScopedCurrentDir cd(dir.Path());
  bfz::BfzWriter data;
  data.Add("Game.ini", "StartInterface 1\nNoVideo 1\nDisplayInfo 1\n");
  data.Write(dir.Path() / "BIGFILES/DATA.BFZ");
  gGameState = 0;
  // The user closes the window once the game shows its first picture.
  gfx::SetDeviceFactory([]() -> std::unique_ptr<gfx::Device> { return std::make_unique<ClosingDevice>(); });
  EXPECT_EQ(WinMain(0), 0);
  EXPECT_EQ(gGameState, 1);
  EXPECT_EQ(gTInterfaceMenu, nullptr);
  EXPECT_EQ(gHWnd, nullptr);
  EXPECT_EQ(gTRenderEngine, nullptr);
  EXPECT_EQ(gfx::GetEngineState(), gfx::EngineState::kNone);
  gfx::ResetFileFunctions();
  gFileInterface = gfx::GetFileFunctions();
}

}  // namespace
