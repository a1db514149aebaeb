// One station of a LAN race of the demo in a process of its own, headless (null graphics, no
// sound device), its pod driven by the computer. Arguments: the middleware's port, and the role
// ("host" or "join"), followed by " emulate" for the emulation device at 5% loss and 100 ms
// latency.
// It runs the lobby steps and the race on its own and reports, one line each:
//   READY                             at start
//   RACING <local pod> <player>       at "go"
//   POS <ms> <x y z> <x y z> <laps>   every 100 ms: the machine's monotonic time, the local pod,
//                                     the other pod, the local pod's laps
//   FIRED                             the local pod's attack module started
//   LOG <line>                        the network race's log lines
//   RESULT <row> <name> <race time>   the result table at the end, then DONE
//   SCREEN <name>                     the menu screen that follows the race
// and then waits for "leave" (or the end of its input) to end.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "core/GameState.h"
#include "frontend/TInterfaceMenu.h"
#include "game/LanNode.h"
#include "netgame/NetPlayers.h"
#include "netgame/NetRaceState.h"
#include "netgame/TNetworkManager.h"
#include "physics/TPhyObject.h"
#include "race/TEntityManager.h"
#include "race/TEntityPod.h"
#include "race/TPodModule.h"
#include "script/ScriptFncPodCreation.h"

namespace {

using lannode::Clock;
using lannode::Frame;
using lannode::FramesUntil;
using lannode::Lua;
using lannode::RealMs;
using netduptest::Report;

// The joiner's shots, a second apart. Which of them reach the host's pod depends on how far
// ahead it is, and so on how far apart the two stations started: of three only the last used to
// hit, of six three or four do.
constexpr int kShots = 6;

// The demo's data; its Arcade mode does nothing, so that the game waits at its start until the
// network race begins.
bool WriteGame(const std::filesystem::path& dir) {
  return lannode::WriteGame(dir, "StartInterface 0\nNoVideo 1\nDisplayInfo 0\nCompteARebourd 1\n",
                            [](const std::filesystem::path& stage) {
                              std::ofstream(stage / "SCRIPTS" / "Arcade.lua", std::ios::binary)
                                  << "Arcade = {}\nfunction Arcade.Init(self) end\n"
                                     "function Arcade.Update(self) end\nfunction Arcade.End(self) end\n";
                            });
}

bool Interesting(const std::string& line) {
  for (const char* word : {"issile", "NetPlayer", "Game started", "All results", "results", "station", "GETFLAG",
                           "hit entity", "dead", "module", "endGame"})
    if (line.find(word) != std::string::npos) return true;
  return false;
}

void Position(const TEntity* pod, float out[3]) {
  float state[10] = {};
  if (pod && pod->phyObject) pod->phyObject->GetNetworkState(state);
  for (int i = 0; i < 3; ++i) out[i] = state[i];
}

TEntityPod* OtherPod() {
  for (auto* n = gTEntityManager->pods.head; n; n = n->next)
    if (n->value != gTEntityManager->player1 && n->value->kind == kEntityPod) return static_cast<TEntityPod*>(n->value);
  return nullptr;
}

// The local pod races by itself: the computer drives it along the path, without a brain of its
// own to choose modules, so that only the test's shots fly.
void DriveByComputer(TEntityPod* pod) { pod->flags |= kEntityComputer; }

int Race(bool host) {
  if (host) {
    CopyNetText(gNetLocalName, kNetNameMax, "Ann");
    if (Lua("createGame('Demo', '2', '', 'ARCADE', 'SOLO', 'LAN', '0', '0', '0', '1')") != "1") return 3;
    Report("HOSTED");
    if (!FramesUntil("getNetNbConnectedPlayers() == 2 and playersReady() and 1 or 0", 60)) return 4;
  } else {
    if (!FramesUntil("getFirstGame('ALL', 'SOLO', 'LAN', 0) == 1 and joinGame(0, 'Bob', '', '') or 0", 60)) return 3;
    Report("JOINED");
    Lua("clientReadyToPlay()");
    if (!FramesUntil("masterReadyToRegister()", 60)) return 4;
  }
  Lua("StartModeNetASOLO()");
  // The race start, with its waits for the other station.
  while (gGameState == 7 && (!gTEntityManager || !gTEntityManager->player1)) Frame();
  if (!gTEntityManager || !gTEntityManager->player1) return 5;
  auto* local = static_cast<TEntityPod*>(gTEntityManager->player1);
  DriveByComputer(local);
  bool racing = false;
  int64_t nextReport = 0, nextShot = 0;
  int shots = 0;
  int64_t nextHeal = 0;
  while (gGameState == 7) {
    Frame();
    if (gGameState != 7 || !gTEntityManager) break;
    if (!racing && gNetRacing && !local->raceClock.stopped) {
      racing = true;
      Report("RACING " + local->name + " " + std::to_string(gNetLocalPlayer));
      nextShot = RealMs() + 1500;
    }
    if (!racing) continue;
    const int64_t now = RealMs();
    // The race is about finishing: a pod hit too often is healed before it would explode.
    if (now >= nextHeal) {
      NotifyToEntity(local->name.c_str(), 35, -1);
      nextHeal = now + 250;
    }
    if (now >= nextReport) {
      float a[3], b[3];
      Position(local, a);
      Position(OtherPod(), b);
      char line[160];
      // The machine's monotonic clock, which the other station's process reads too.
      const auto stamp = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch());
      std::snprintf(line, sizeof line, "POS %lld %.2f %.2f %.2f %.2f %.2f %.2f %d",
                    static_cast<long long>(stamp.count()), a[0],
                    a[1], a[2], b[0], b[1], b[2], local->laps);
      Report(line);
      nextReport = now + 100;
    }
    // The joiner, behind on the grid, fires its attack module a few times at the pod ahead.
    if (!host && shots < kShots && now >= nextShot && local->moduleState == kModuleReady) {
      if (local->activeModule != kModuleAttack) {
        local->ChangeModule(kModuleAttack);
      } else {
        local->TriggerModule();
        Report("FIRED");
        ++shots;
      }
      nextShot = now + 1000;
    }
  }
  // The race is over: the results, ranked as every station ranks them.
  for (int row = 0; Lua(row == 0 ? "getFirstResult()" : "getNextResult()") == "1"; ++row)
    Report("RESULT " + std::to_string(row) + " " + Lua("getResultPlayerName()") + " " + Lua("getResultTime()"));
  Report("DONE");
  // The game goes on to the network race's result screen.
  for (int i = 0; i < 50 && !(gTInterfaceMenu && gGameState == 1 && gTInterfaceMenu->currentInterface[0]); ++i) Frame();
  if (gTInterfaceMenu) Report(std::string("SCREEN ") + gTInterfaceMenu->currentInterface);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (!lannode::SetUpStation(argc, argv, Interesting)) return 2;
  const std::string options = argv[2];
  const bool host = options.rfind("host", 0) == 0;
  testsupport::TempDir dir;
  if (!WriteGame(dir.Path()) || !lannode::StartGame(dir.Path())) return 2;
  Lua("initNetwork()");
  if (options.find("emulate") != std::string::npos) lannode::EmulateLine();
  Report("READY");
  const int result = Race(host);
  if (result != 0) Report("FAILED " + std::to_string(result));
  for (std::string line; std::getline(std::cin, line) && line != "leave";) {
  }
  ExitGame();
  os::StopEvents();
  std::_Exit(result);
}
