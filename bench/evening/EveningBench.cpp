// A player's evening: the demo game from its main menu to an Arcade race against the computer's
// three pods, its three laps, its result screen and back to the main menu, fifty times in one
// process, as one program run. The game runs on the null back end, its clock moved on by a 60 Hz
// display's refresh period at each picture, and the player's pod is driven by the computer, so
// that every race ends. The resident memory after the 1st, 10th and 50th race, back in the main
// menu, shows whether a long evening grows the program.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <string>

#include "core/AppState.h"
#include "core/FileInterface.h"
#include "core/GameState.h"
#include "frontend/TInterfaceMenu.h"
#include "game/DemoGame.h"
#include "game/ForwardingDevice.h"
#include "game/KeyPlayer.h"
#include "game/LaunchOptions.h"
#include "game/ProgramStart.h"
#include "game/WinMain.h"
#include "gfx/Engine.h"
#include "gfx/FileFunctions.h"
#include "gfx/null/NullDevice.h"
#include "os/Events.h"
#include "race/TEntity.h"
#include "race/TEntityManager.h"
#include "race/TGameMode.h"
#include "race/TTrack.h"
#include "support/FakeClock.h"
#include "support/TempDir.h"

namespace {

constexpr int kRaces = 50;
// A race of the computer's driving takes about two minutes of game time: one that has not ended
// in ten has lost its way, and the evening ends there.
constexpr long kPicturesARaceAtMost = 10 * 60 * 60;

// The resident set of the process, in kB, as the kernel counts it.
long ResidentKb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("VmRSS:")) return std::atol(line.c_str() + 6);
  return 0;
}

// What the player does at each picture, and what the evening measured.
struct Evening {
  testsupport::FakeClock clock;
  long pictures = 0;
  gametest::KeyPlayer keys;
  bool profileMade = false;
  int racesBegun = 0, racesEnded = 0;
  long raceStartPicture = 0;
  bool lost = false;  // a race that did not end
  long residentKb[kRaces + 1] = {};

  static std::string Screen() {
    if (gGameState >= 2) return gTrack && gTrack->IsLoaded() ? "race" : "race start";
    return gTInterfaceMenu ? gTInterfaceMenu->currentInterface : "";
  }

  void OnPicture() {
    keys.OnPicture();
    // 16 or 17 whole milliseconds, never drifting from 1/60 s.
    ++pictures;
    clock.Set(1000 + pictures * 1000 / 60);
    const std::string screen = Screen();
    if (screen == "race") {
      TEntity* pod = gTEntityManager ? gTEntityManager->player1 : nullptr;
      if (pod) pod->flags |= kEntityComputer;
      if (pictures - raceStartPicture > kPicturesARaceAtMost) {
        lost = true;
        os::PostWindowClose();
      }
      return;
    }
    if (!keys.Idle()) return;
    if (screen == "menu_intro") {
      // Back in the main menu after a race.
      if (racesEnded > 0 && racesEnded == racesBegun && residentKb[racesEnded] == 0) residentKb[racesEnded] = ResidentKb();
      if (racesBegun < kRaces) {
        keys.Tap(SDL_SCANCODE_RETURN);  // PLAY
      } else {
        for (int i = 0; i < 4; ++i) keys.Tap(SDL_SCANCODE_DOWN);
        keys.Tap(SDL_SCANCODE_RETURN);  // QUIT
      }
    } else if (screen == "menu_profile") {
      if (profileMade) {
        keys.Tap(SDL_SCANCODE_DOWN);  // the profile made at the first race
      } else {
        keys.Tap(SDL_SCANCODE_RETURN);  // NEW PROFILE, its name typed
        keys.Type("Evening");
        profileMade = true;
      }
      keys.Tap(SDL_SCANCODE_RETURN);
    } else if (screen == "menu_track") {
      keys.Tap(SDL_SCANCODE_RETURN);  // ARCADE, against the computer's three pods
      ++racesBegun;
      raceStartPicture = pictures;
    } else if (screen == "menu_results") {
      if (racesEnded < racesBegun) ++racesEnded;
      keys.Tap(SDL_SCANCODE_RETURN);  // MAIN MENU
    }
  }
};

Evening* gEvening = nullptr;

// The null back end, with the evening's player at each shown picture.
class PlayedDevice : public gametest::ForwardingDevice {
 public:
  explicit PlayedDevice(std::unique_ptr<gfx::Device> inner) : ForwardingDevice(std::move(inner)) {}
  bool ShowRaster(const gfx::Raster& raster, bool waitVSync) override {
    gEvening->OnPicture();
    return Inner().ShowRaster(raster, waitVSync);
  }
};

void BM_APlayersEveningOfFiftyRaces(benchmark::State& state) {
  testsupport::TempDir dir, home;
  gametest::CopyDemoGame(SV_GAME_DIR, dir.Path());
  std::ifstream in(std::filesystem::path(SV_DEMO_STAGE) / "Game.ini");
  const std::string ini((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!gametest::PackStage(SV_DEMO_STAGE, dir.Path(), std::regex_replace(ini, std::regex("NoVideo 0"), "NoVideo 1")))
    return state.SkipWithError("no demo game");
  // The player's saves in a folder of the run's own.
  setenv("XDG_DATA_HOME", home.Path().c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home.Path() / "config").c_str(), 1);
  UsePlayerFolders();
  for (auto _ : state) {
    Evening evening;
    gEvening = &evening;
    gametest::ResetProgramStart();
    gfx::SetDeviceFactory(
        []() -> std::unique_ptr<gfx::Device> { return std::make_unique<PlayedDevice>(gfx::null::CreateNullDevice()); });
    {
      testsupport::ScopedCurrentDir cd(dir.Path());
      WinMain(0);
    }
    gfx::ResetFileFunctions();
    gFileInterface = gfx::GetFileFunctions();
    gEvening = nullptr;
    if (evening.lost || evening.racesEnded < kRaces)
      return state.SkipWithError(("the evening ended after " + std::to_string(evening.racesEnded) + " races").c_str());
    state.counters["races"] = evening.racesEnded;
    state.counters["resident_kb_after_race_1"] = double(evening.residentKb[1]);
    state.counters["resident_kb_after_race_10"] = double(evening.residentKb[10]);
    state.counters["resident_kb_after_race_50"] = double(evening.residentKb[50]);
    state.counters["growth_kb_10_to_50"] = double(evening.residentKb[50] - evening.residentKb[10]);
  }
}
BENCHMARK(BM_APlayersEveningOfFiftyRaces)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  // Headless: SDL's offscreen driver and the sound mixer without a device, unless told otherwise.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("ALSOFT_DRIVERS", "null", 0);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
