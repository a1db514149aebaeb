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
// and then waits for "leave" (or the end of its input) to end.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "Facade/ProductFacade.h"
#include "Network/LinkSettings.h"
#include "Network/NetworkSubsystem.h"
#include "bfzpack/BfzWriter.h"
#include "core/GameState.h"
#include "demodata/DemoTrack.h"
#include "game/GameFrame.h"
#include "game/GameMain.h"
#include "game/ProgramStart.h"
#include "gfx/Engine.h"
#include "gfx/null/NullDevice.h"
#include "netdup/NodeReport.h"
#include "netgame/NetPlayers.h"
#include "netgame/NetRaceState.h"
#include "netgame/TNetworkManager.h"
#include "os/Clock.h"
#include "os/DebugLogSink.h"
#include "os/Events.h"
#include "physics/TPhyObject.h"
#include "race/TEntityManager.h"
#include "race/TEntityPod.h"
#include "race/TPodModule.h"
#include "render/TRenderEngine.h"
#include "script/ScriptFncPodCreation.h"
#include "script/TScriptManager.h"
#include "support/TempDir.h"

namespace {

using netduptest::Report;
using Clock = std::chrono::steady_clock;

// The demo's data; its Arcade mode does nothing, so that the game waits at its start until the
// network race begins.
bool WriteGame(const std::filesystem::path& dir) {
  const std::filesystem::path stage = dir / "stage";
  std::filesystem::copy(SV_DEMO_DATA, stage, std::filesystem::copy_options::recursive);
  std::ofstream(stage / "Game.ini", std::ios::binary) << "StartInterface 0\nNoVideo 1\nDisplayInfo 0\nCompteARebourd 1\n";
  std::ofstream(stage / "SCRIPTS" / "Arcade.lua", std::ios::binary)
      << "Arcade = {}\nfunction Arcade.Init(self) end\nfunction Arcade.Update(self) end\nfunction Arcade.End(self) end\n";
  bfz::BfzWriter data;
  bfz::AddFolder(data, stage);
  std::filesystem::create_directories(dir / "BIGFILES");
  const bool written = data.Write(dir / "BIGFILES/DATA.BFZ") && demodata::WriteDemoData(dir.string());
  std::filesystem::remove_all(stage);
  return written;
}

std::string Lua(const std::string& expression) {
  lua_State* L = gTScriptManager->State();
  std::string value;
  if (luaL_dostring(L, ("return tostring(" + expression + ")").c_str()) != LUA_OK)
    value = std::string("ERROR ") + lua_tostring(L, -1);
  else
    value = lua_tostring(L, -1);
  lua_settop(L, 0);
  return value;
}

const Clock::time_point gStart = Clock::now();
int64_t RealMs() { return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - gStart).count(); }

// The game's clock runs at twice the real one's pace on both stations, so that they race at the
// same pace and the race takes half the time.
constexpr int64_t kPace = 2;

void Frame() {
  os::SetFakeTimeMs(1000 + static_cast<uint64_t>(kPace * RealMs()));
  GameFrame();
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

// Polls the expression between frames until it reads "1"; false after the limit.
bool FramesUntil(const std::string& expression, int seconds) {
  const Clock::time_point end = Clock::now() + std::chrono::seconds(seconds);
  while (Clock::now() < end) {
    if (Lua(expression) == "1") return true;
    Frame();
  }
  return false;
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
    if (!host && shots < 3 && now >= nextShot && local->moduleState == kModuleReady) {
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
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const std::string options = argv[2];
  const bool host = options.rfind("host", 0) == 0;
  ProductFacade::SetHostName("127.0.0.1");
  if (!NetworkSubsystem::SetDefaultPort(static_cast<uint16_t>(std::atoi(argv[1])))) return 2;
  const bool emulate = options.find("emulate") != std::string::npos;
  if (emulate) {
    NetworkSubsystem::EnableEmulation();
    NetworkSubsystem::SetWindowSize(1024);
  }
  setenv("ALSOFT_DRIVERS", "null", 1);
  os::SetDebugLogSink([](std::string_view line) {
    std::string text(line);
    while (!text.empty() && text.back() == '\n') text.pop_back();
    if (Interesting(text)) Report("LOG " + text);
  });
  testsupport::TempDir dir;
  std::filesystem::current_path(dir.Path());
  if (!WriteGame(dir.Path())) return 2;
  if (!os::StartEvents()) return 2;
  gametest::ResetProgramStart();
  os::SetFakeTimeMs(1000);
  gfx::SetDeviceFactory(gfx::null::CreateNullDevice);
  if (CreateRenderEngine() != 1 || gTRenderEngine->Open(nullptr) != 1 || gTRenderEngine->Start() != 1) return 2;
  if (InitGame() != 1) return 2;
  GameFrame();  // the first frame: texts, settings, the menus' objects
  Lua("initNetwork()");
  if (emulate) {
    LinkSettings* in = NetworkSubsystem::GetInputLinkSettings();
    LinkSettings* out = NetworkSubsystem::GetOutputLinkSettings();
    if (in && out) {
      in->SetQueueCapacity(1 << 20);
      out->SetLatency(100);
      in->SetLossProbability(0.05);
    }
  }
  Report("READY");
  const int result = Race(host);
  if (result != 0) Report("FAILED " + std::to_string(result));
  for (std::string line; std::getline(std::cin, line) && line != "leave";) {
  }
  ExitGame();
  os::StopEvents();
  std::_Exit(result);
}
