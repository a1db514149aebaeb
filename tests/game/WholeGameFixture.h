#pragma once
// The whole program as a user runs it: WinMain on the GL back end in SDL's offscreen driver,
// from its data folder to an injected window close. Every picture the game shows is counted
// on its way to the window, and chosen ones are read back.
#include <gtest/gtest.h>

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/AppState.h"
#include "core/FileInterface.h"
#include "game/GameFrame.h"
#include "game/KeyPlayer.h"
#include "game/WinMain.h"
#include "bfzpack/BfzWriter.h"
#include "game/DemoGame.h"
#include "game/ForwardingDevice.h"
#include "game/ProgramGlobals.h"
#include "gfx/CharsetFont.h"
#include "gfx/Device.h"
#include "gfx/Engine.h"
#include "gfx/FileFunctions.h"
#include "gfx/Raster.h"
#include "gfx/gl/GlDevice.h"
#include "os/Events.h"
#include "physics/TPhyObject.h"
#include "race/TEntity.h"
#include "race/TEntityManager.h"
#include "race/TGameMode.h"
#include "race/TTrack.h"
#include "support/GlyphReader.h"
#include "support/TempDir.h"

// What the test asks of the shown pictures: the picture shown as number captureAt is kept
// (RGBA rows from the top), and a window close is posted once closeAt pictures were shown.
struct ShownPictures {
  int shown = 0;
  int captureAt = 0;
  int closeAt = 0;
  std::vector<uint8_t> picture;
  int width = 0, height = 0;
  int captureAlsoAt = 0;             // a second picture kept, of the same size; 0 none
  std::vector<uint8_t> pictureAlso;
  bool captureEach = false;          // every picture is kept in picture, for onShown to read
  bool raceLoadedAtCapture = false;
  int pressUpAt = 0;              // the picture after which the Up key goes down; 0 never
  float player1Z = 0;             // the player's pod along the start straight at the close
  int closeAfterMs = 0;           // closes the window this long after the race's "go"; 0 never
  // Closes the window as soon as the player's pod is beyond this place on the straight; NaN never.
  // Waiting for the place, not for a time, keeps a slow machine from failing a working game.
  float closeBeyondZ = std::nanf("");
  bool going = false;             // a picture of the race after "go" was shown
  std::chrono::steady_clock::time_point go;
  std::function<void()> onShown;  // called as each picture is shown, before it is counted as closing
};
inline ShownPictures gShown;


// Where the player's pod is along the track's start straight; NaN without one.
inline float Player1Z() {
  TEntity* pod = gTEntityManager ? gTEntityManager->player1 : nullptr;
  if (!pod || !pod->phyObject) return std::nanf("");
  gfx::V3d at;
  pod->phyObject->GetPosition(&at);
  return at.z;
}

// A back end as the game gets it, with an eye on each picture it shows.
class WatchedDevice : public gametest::ForwardingDevice {
 public:
  explicit WatchedDevice(std::unique_ptr<gfx::Device> inner) : ForwardingDevice(std::move(inner)) {}
  bool ShowRaster(const gfx::Raster& raster, bool waitVSync) override {
    if (++gShown.shown == gShown.captureAt || gShown.captureEach) {
      gShown.picture = Inner().ReadRaster(raster);
      gShown.width = raster.width;
      gShown.height = raster.height;
      gShown.raceLoadedAtCapture = gTrack && gTrack->IsLoaded();
    }
    if (gShown.shown == gShown.captureAlsoAt) gShown.pictureAlso = Inner().ReadRaster(raster);
    // Timed from "go", so that a slow race start on a busy machine leaves the race its time.
    if (!gShown.going && gTGameMode && gTrack && gTrack->IsLoaded() && !gTGameMode->countdownActive) {
      gShown.going = true;
      gShown.go = std::chrono::steady_clock::now();
    }
    if (gShown.shown == gShown.pressUpAt) PushKey(SDL_KEYDOWN, SDL_SCANCODE_UP);
    if (gShown.onShown) gShown.onShown();
    const bool late = gShown.closeAfterMs && gShown.going &&
                      std::chrono::steady_clock::now() - gShown.go > std::chrono::milliseconds(gShown.closeAfterMs);
    const bool arrived = Player1Z() > gShown.closeBeyondZ;
    if (gShown.shown == gShown.closeAt || ((late || arrived) && gShown.closeAt == 0)) {
      gShown.closeAt = gShown.shown;
      gShown.player1Z = Player1Z();
      os::PostWindowClose();
    }
    return Inner().ShowRaster(raster, waitVSync);
  }
};

inline std::unique_ptr<gfx::Device> CreateWatchedGlDevice() {
  return std::make_unique<WatchedDevice>(gfx::gl::CreateGlDevice());
}

class WholeGame : public ::testing::Test {
 protected:
  // The globals as at program start: each case is one run of the program.
  void SetUp() override {
    gShown = {};
    gametest::ResetProgramStart();
    gfx::SetDeviceFactory(CreateWatchedGlDevice);
  }
  void TearDown() override {
    gfx::ResetFileFunctions();
    gFileInterface = gfx::GetFileFunctions();
  }

  // Runs the program in the data folder until the close that follows picture closeAt.
  int Run(int captureAt, int closeAt) {
    testsupport::ScopedCurrentDir cd(dir.Path());
    gShown.captureAt = captureAt;
    gShown.closeAt = closeAt;
    return WinMain(0);
  }

  // Runs the program in the data folder, what it writes on standard error going to that file; its
  // exit code.
  int RunWritingErrorsTo(const std::filesystem::path& errors) {
    std::fflush(stderr);
    const int saved = dup(2);
    const int file = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(file, 2);
    int status;
    {
      testsupport::ScopedCurrentDir cd(dir.Path());
      status = WinMain(0);
    }
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    close(file);
    return status;
  }

  // The program's end leaves no object, no window and no graphics kit behind.
  static void ExpectEverythingEnded() {
    gametest::ExpectEveryGlobalNull();
    EXPECT_EQ(gHWnd, nullptr);
    EXPECT_EQ(gfx::GetEngineState(), gfx::EngineState::kNone);
  }

  // RGB of the kept picture at (x, y from the top).
  static std::vector<int> Pixel(int x, int y) {
    const size_t at = (static_cast<size_t>(y) * gShown.width + x) * 4;
    return {gShown.picture[at], gShown.picture[at + 1], gShown.picture[at + 2]};
  }
  static bool Near(const std::vector<int>& rgb, const std::vector<int>& want) {
    for (size_t i = 0; i < 3; ++i)
      if (std::abs(rgb[i] - want[i]) > 3) return false;
    return true;
  }

  // Reads the debug character set's text back from the kept picture: each 8 x 8 cell from
  // (x, y) on, its glyph one pixel in from the left, lit where the picture is not black.
  static std::string ReadDebugText(int x, int y, int cells) {
    const std::string text = testsupport::ReadGlyphs(
        [](int px, int py) {
          const std::vector<int> p = Pixel(px, py);
          return p[0] + p[1] + p[2] > 150;
        },
        static_cast<float>(x + 1), static_cast<float>(y), 1, gfx::kCharsetCellWidth, cells);
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }

  // The demo game exactly as the build packs it beside the program.
  void CopyDemoGame() { gametest::CopyDemoGame(SV_GAME_DIR, dir.Path()); }

  // The demo game started straight in its race, with the debug display and without its clips, as the cases that look
  // at the race want it; edit may change the staged data before it is packed.
  void CopyDemoRace(const std::function<void(const std::filesystem::path&)>& edit = {}) {
    ASSERT_TRUE(gametest::CopyDemoRace(SV_GAME_DIR, SV_DEMO_STAGE, dir.Path(), true, edit));
  }

  testsupport::TempDir dir;
};
