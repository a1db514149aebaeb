// One station of a LAN race of the demo in a process of its own, headless (null graphics, no
// sound device), its pod driven by the computer. Arguments: the middleware's port, and the role
// ("host" or "join") followed by options, each a word: "emulate" for the emulation device at 5%
// loss and 100 ms latency, "stations=<n>" for a host that starts the race with n stations (2 by
// default), "name=<name>" for the name of the player's profile ("Ann" hosting, "Bob" joining by
// default), and
// "calm" for a joiner that fires no shots (one that fires waits on the grid and fires up the
// start straight at the host's pod ahead, then follows it and fires at it when it is ahead within
// reach), "target" for a host whose pod stops up the straight until it is hit (30 s at most), and
// "laps=<n>" for a race of n laps (3 by default), and "fps=<n>" for a station whose frames each
// wait for the next of n refreshes a second of the game's clock, as shown full screen on a display
// with vertical sync (none by default: frames as fast as the machine runs them), "unfocused" for a
// station whose window loses the focus at "go" (the window event as the window system sends it),
// "quit" for a player who opens the pause menu with its key a couple of seconds after "go",
// leaves it open a few seconds and chooses QUIT RACE there, and stays in the game, and "late=<s>" for
// a joiner whose race starts and loads that many seconds late (its game's thread busy, as on a slow
// machine).
// It runs the lobby steps and the race on its own and reports, one line each:
//   READY                             at start
//   DEALT                             a joiner heard the host's deal, and starts its race
//   RACING <local pod> <player>       at "go"
//   GO <cluster ms> <race ms>         then, the session's clock when the local pod's race clock
//                                     read 0, and what it reads at this first frame of the race
//   FINISH <race ms> <cluster ms>     the local pod has run its laps: its race clock, and the
//                                     session's clock then
//   UNFOCUSED, QUIT                   the station's window lost the focus, its player quit
//   PAUSE <real ms> <race ms> <m>     the pause menu was open that long: the local pod's race
//                                     clock ran on that much and the pod went that far meanwhile
//   POS <ms> <laps> <player> <x y z>...  every 100 ms: the machine's monotonic time, the local
//                                     pod's laps, then each pod in the race as this station has
//                                     it (player number and position), the local pod first; an
//                                     other's pod dead, hidden or passable here is left out
//   FOLLOWING <distance>              the joiner that fires starts driving, the host's pod that far
//                                     ahead
//   STOPPED, GOING                    the host that is a target stops up the straight, and goes on
//   FIRED                             the local pod's attack module started
//   LOG <line>                        the network race's log lines
//   STATS <cpu ms> <real ms> <sent bytes> <received bytes> <frames>  from "go" to the race's
//                                     end: the process's processor time, the real time, the
//                                     session's traffic and the frames run
//   LOST <datagrams>                  at the race's end: what the emulated line lost so far (0
//                                     without "emulate")
//   RESULT <row> <name> <race time>   the result table at the end (a player who quit waits for the
//                                     finishers' results first), then DONE
//   SCREEN <name>                     the menu screen that follows the race
//   NOTICE <text>                     on the multiplayer screen (the game ended here: its host gone,
//                                     or this station dropped), what the player is told
// and then waits for "leave" (or the end of its input) to end.
#include <time.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>

#include "core/GameState.h"
#include "frontend/TInterfaceMenu.h"
#include "game/LanNode.h"
#include "game/MenuScreen.h"
#include "netdup/LossyLine.h"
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

// The joiner's shots, a second apart at least, each when the host's pod is ahead within reach.
// Where the two pods are depends on each station's pace, which a loaded machine slows at will: a
// station whose frames take long plays in slow motion, and one that loads the track more than
// 15 s after the other starts its race that much later (the host waits no longer for it). So the
// joiner that fires waits on the grid until the host's pod is kLead units ahead of it on the
// start straight, having just started or come round a lap later, fires at it there, and follows
// it once it has gone on; a host that is its target stands up the straight until it is hit.
constexpr int kShots = 6;
constexpr float kLead = 25.0f;
// Ahead within reach: between these distances, within about 25 degrees of the pod's course. Farther
// shots meet the track's gate and blocks on their way.
constexpr float kReachMin = 10.0f, kReachMax = 45.0f, kAheadCos = 0.9f;
// From the grid, shots go up the start straight, where nothing stands in their way.
constexpr float kLeadReach = 120.0f;
// The host that is the joiner's target stops that far up the straight, until it is hit or the
// time is up.
constexpr float kTargetStop = 15.0f;
constexpr int64_t kTargetWaitMs = 30000;
// The longest the joiner waits for the host's pod to go ahead, in real time: a lap of the host's
// in slow motion.
constexpr int64_t kLeadWaitMs = 90000;
// The player who quits opens the pause menu that long after "go", and quits once it has been open
// for the second time, in real time.
constexpr int64_t kPauseAfterMs = 2000;
constexpr int64_t kPausedForMs = 2500;

// The staged file with the first "from" in it replaced; false when it has none.
bool Replace(const std::filesystem::path& file, const std::string& from, const std::string& to) {
  std::ifstream in(file, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t at = text.find(from);
  if (at == std::string::npos) return false;
  text.replace(at, from.size(), to);
  std::ofstream(file, std::ios::binary) << text;
  return true;
}

// The demo's data; its Arcade mode does nothing, so that the game waits at its start until the
// network race begins; the network race runs that many laps.
bool WriteGame(const std::filesystem::path& dir, int laps) {
  bool edited = true;
  const bool written = lannode::WriteGame(
      dir, "StartInterface 0\nNoVideo 1\nDisplayInfo 0\nCompteARebourd 1\n", [&](const std::filesystem::path& stage) {
        std::ofstream(stage / "SCRIPTS" / "Arcade.lua", std::ios::binary)
            << "Arcade = {}\nfunction Arcade.Init(self) end\n"
               "function Arcade.Update(self) end\nfunction Arcade.End(self) end\n";
        const std::string n = std::to_string(laps);
        edited = Replace(stage / "CIRCUITS" / "Demo" / "Demolua.lua", "SetNbLap(3)", "SetNbLap(" + n + ")") &&
                 Replace(stage / "SCRIPTS" / "Network.lua", "GetPodCurrentLap(\"Player1\") >= 3",
                         "GetPodCurrentLap(\"Player1\") >= " + n);
      });
  return written && edited;
}

// A missile of the other station hit this station's pod.
std::atomic<bool> gHit{false};

bool Interesting(const std::string& line) {
  if (line.find("hit entity") != std::string::npos) gHit = true;
  for (const char* word : {"issile", "NetPlayer", "Game started", "All results", "results", "station", "GETFLAG",
                           "hit entity", "BOUM", "dead", "module", "endGame", "Waiting", "race went"})
    if (line.find(word) != std::string::npos) return true;
  return false;
}

// The line of the moment: each pod as this station has it, the local one first.
std::string PodsLine(TEntityPod* local) {
  char line[64];
  const auto stamp = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch());
  std::snprintf(line, sizeof line, "POS %lld %d", static_cast<long long>(stamp.count()), local->laps);
  std::string text = line;
  const auto add = [&](const TEntity* pod) {
    float state[10] = {};
    if (!pod->phyObject || !pod->phyObject->GetNetworkState(state)) return;
    std::snprintf(line, sizeof line, " %d %.2f %.2f %.2f", NetPodPlayer(pod->name.c_str()), state[0], state[1], state[2]);
    text += line;
  };
  add(local);
  for (auto* n = gTEntityManager->pods.head; n; n = n->next) {
    const TEntity* pod = n->value;
    const bool inRace = !pod->dead && pod->visible && pod->phyObject && pod->phyObject->IsCollisionDetectionEnabled();
    if (pod != local && pod->kind == kEntityPod && inRace) add(pod);
  }
  return text;
}

int64_t CpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// The station's options, from the role's words.
struct TOptions {
  bool host = false;
  int stations = 2;
  std::string name;
  bool calm = false;
  int laps = 3;
  bool target = false;
  bool emulate = false;
  bool unfocused = false;
  bool quits = false;
  int lateMs = 0;
};

TOptions ReadOptions(const std::string& role) {
  TOptions o;
  std::istringstream words(role);
  for (std::string word; words >> word;) {
    if (word == "host") o.host = true;
    else if (word == "calm") o.calm = true;
    else if (word == "target") o.target = true;
    else if (word == "emulate") o.emulate = true;
    else if (word == "unfocused") o.unfocused = true;
    else if (word == "quit") o.quits = true;
    else if (word.rfind("stations=", 0) == 0) o.stations = std::atoi(word.c_str() + 9);
    else if (word.rfind("name=", 0) == 0) o.name = word.substr(5);
    else if (word.rfind("laps=", 0) == 0) o.laps = std::atoi(word.c_str() + 5);
    else if (word.rfind("late=", 0) == 0) o.lateMs = std::atoi(word.c_str() + 5) * 1000;
    else if (word.rfind("fps=", 0) == 0) lannode::gDisplayRate = std::atoi(word.c_str() + 4);
  }
  if (o.name.empty()) o.name = o.host ? "Ann" : "Bob";
  return o;
}

// The local pod races by itself: the computer drives it along the path, without a brain of its
// own to choose modules, so that only the test's shots fly.
void DriveByComputer(TEntityPod* pod) { pod->flags |= kEntityComputer; }

// The pod's position and velocity as this station has it.
bool Motion(const TEntity* pod, float state[10]) {
  return pod && pod->phyObject && pod->phyObject->GetNetworkState(state);
}

// The other station's pod as this station has it: whether it is ahead of the local pod on the start
// straight (which runs along +z from the grid) by kLead units, and whether it is ahead within reach
// of a shot.
struct TTarget {
  float distance = 0;
  bool leads = false;
  bool inReach = false;
};

TTarget Target(const TEntityPod* local, int player) {
  TTarget target;
  char name[16];
  NetPodName(player, name);
  float own[10], other[10];
  if (!Motion(local, own) || !Motion(gTEntityManager->GetPod(name), other)) return target;
  const float dx = other[0] - own[0], dz = other[2] - own[2];
  target.distance = std::sqrt(dx * dx + dz * dz);
  target.leads = std::fabs(dx) < 12.0f && dz > kLead && dz < kLeadReach;
  const float speed = std::sqrt(own[3] * own[3] + own[5] * own[5]);
  target.inReach = target.distance > kReachMin && target.distance < kReachMax && speed > 1.0f &&
                   (dx * own[3] + dz * own[5]) > kAheadCos * target.distance * speed;
  return target;
}

int Race(const TOptions& options) {
  const bool host = options.host;
  if (host) {
    const std::string stations = std::to_string(options.stations);
    if (Lua("createGame('Demo', '" + stations + "', '', 'ARCADE', 'SOLO', 'LAN', '0', '0', '0', '1')") != "1") return 3;
    Report("HOSTED");
    if (!FramesUntil("getNetNbConnectedPlayers() == " + stations + " and playersReady() and 1 or 0", 120)) return 4;
  } else {
    if (!FramesUntil("getFirstGame('ALL', 'SOLO', 'LAN', 0) == 1 and joinGame(0, GetPlayerName(), '', '') or 0", 120))
      return 3;
    Report("JOINED");
    // A join that failed (under load, over the lossy line) started the network afresh, on a clean
    // line: the race goes over the emulated line of the session that joined.
    if (options.emulate) lannode::EmulateLine();
    Lua("clientReadyToPlay()");
    if (!FramesUntil("masterReadyToRegister()", 120)) return 4;
    Report("DEALT");
    // A slow machine: the game's own thread busy that long, the network's threads answering.
    std::this_thread::sleep_for(std::chrono::milliseconds(options.lateMs));
  }
  Lua("StartModeNetASOLO()");
  // The race start, with its waits for the other station.
  while (gGameState == 7 && (!gTEntityManager || !gTEntityManager->player1)) Frame();
  if (!gTEntityManager || !gTEntityManager->player1) return 5;
  auto* local = static_cast<TEntityPod*>(gTEntityManager->player1);
  // The joiner that fires waits on the grid for the host's pod to go ahead.
  const bool fires = !host && !options.calm;
  bool driving = !fires;
  if (driving) DriveByComputer(local);
  bool racing = false;
  int64_t nextReport = 0, nextShot = 0;
  int shots = 0;
  int64_t nextHeal = 0;
  int64_t cpuStart = 0, realStart = 0;
  uint32_t sentStart = 0, receivedStart = 0;
  int64_t frames = 0;
  float gridZ = 0;
  int64_t stopAt = 0;
  bool resumed = false;
  lannode::Keys keys;
  int64_t pausedAt = 0;
  int32_t raceAtPause = 0;
  float podAtPause[10] = {};
  bool quit = false;
  bool finished = false;
  while (gGameState == 7) {
    keys.Step();
    Frame();
    if (gGameState != 7 || !gTEntityManager) break;
    if (!racing && gNetRacing && !local->raceClock.stopped) {
      racing = true;
      Report("RACING " + local->name + " " + std::to_string(gNetLocalPlayer));
      const int32_t raced = local->raceClock.Elapsed();
      Report("GO " + std::to_string(NetClusterTime() - raced / lannode::kPace) + " " + std::to_string(raced));
      nextShot = RealMs() + 1500;
      cpuStart = CpuMs();
      realStart = RealMs();
      NetTrafficBytes(&sentStart, &receivedStart);
      float own[10];
      if (Motion(local, own)) gridZ = own[2];
      if (options.unfocused) {
        os::PostFocusChange(false);
        Report("UNFOCUSED");
      }
    }
    if (!racing) continue;
    ++frames;
    const int64_t now = RealMs();
    if (!finished && local->laps >= options.laps) {
      finished = true;
      Report("FINISH " + std::to_string(local->raceClock.Elapsed()) + " " + std::to_string(NetClusterTime()));
    }
    // The player who quits does so from the pause menu, which it first leaves open a while.
    if (options.quits && !quit) {
      const bool open = gTInterfaceMenu && gTInterfaceMenu->HasPopup();
      if (!open && pausedAt == 0 && keys.Idle() && now - realStart > kPauseAfterMs) keys.Tap(SDL_SCANCODE_ESCAPE);
      if (open && pausedAt == 0) {
        pausedAt = now;
        raceAtPause = local->raceClock.Elapsed();
        Motion(local, podAtPause);
      }
      if (open && pausedAt != 0 && keys.Idle() && now - pausedAt > kPausedForMs) {
        float pod[10] = {};
        Motion(local, pod);
        const float moved = std::hypot(pod[0] - podAtPause[0], pod[1] - podAtPause[1], pod[2] - podAtPause[2]);
        Report("PAUSE " + std::to_string(now - pausedAt) + " " + std::to_string(local->raceClock.Elapsed() - raceAtPause) +
               " " + std::to_string(static_cast<int>(moved)));
        keys.Tap(SDL_SCANCODE_DOWN);  // QUIT RACE
        keys.Tap(SDL_SCANCODE_RETURN);
        Report("QUIT");
        quit = true;
      }
    }
    // The race is about finishing: a pod hit too often is healed before it would explode.
    if (now >= nextHeal) {
      NotifyToEntity(local->name.c_str(), 35, -1);
      nextHeal = now + 250;
    }
    if (now >= nextReport) {
      Report(PodsLine(local));
      nextReport = now + 100;
    }
    // The host that is the target stops up the straight until it is hit.
    if (host && options.target && !resumed) {
      float own[10];
      if (stopAt == 0 && Motion(local, own) && own[2] > gridZ + kTargetStop) {
        local->flags &= ~kEntityComputer;
        stopAt = now;
        Report("STOPPED");
      }
      if (stopAt != 0 && (gHit || now - stopAt > kTargetWaitMs)) {
        DriveByComputer(local);
        resumed = true;
        Report("GOING");
      }
    }
    if (!fires) continue;
    const TTarget target = Target(local, 1);
    // From the grid the joiner fires up the straight; it follows once the host's pod has gone on.
    if (!driving && ((shots > 0 && !target.leads) || now - realStart > kLeadWaitMs)) {
      DriveByComputer(local);
      driving = true;
      Report("FOLLOWING " + std::to_string(static_cast<int>(target.distance)));
    }
    // The joiner fires its attack module a few times at the host's pod when it is ahead within reach.
    if (shots < kShots && now >= nextShot && local->moduleState == kModuleReady) {
      if (local->activeModule != kModuleAttack) {
        local->ChangeModule(kModuleAttack);
        nextShot = now + 1000;
      } else if (driving ? target.inReach : target.leads) {
        local->TriggerModule();
        Report("FIRED");
        ++shots;
        nextShot = now + 1000;
      }
    }
  }
  // The race is over: what it cost this station, and the results, ranked as every station ranks
  // them.
  uint32_t sent = 0, received = 0;
  NetTrafficBytes(&sent, &received);
  Report("STATS " + std::to_string(CpuMs() - cpuStart) + " " + std::to_string(RealMs() - realStart) + " " +
         std::to_string(sent - sentStart) + " " + std::to_string(received - receivedStart) + " " +
         std::to_string(frames));
  Report("LOST " + std::to_string(netduptest::LostSoFar()));
  // A player who quit sees the ranking once the finishers' results are in: every row but its own
  // with a race time.
  const auto timed = [] {
    int rows = 0, times = 0;
    for (int row = 0; Lua(row == 0 ? "getFirstResult()" : "getNextResult()") == "1"; ++row, ++rows)
      times += Lua("getResultTime()") != "-";
    return rows > 0 && times >= rows - 1;
  };
  for (const int64_t until = RealMs() + 120000; quit && !timed() && RealMs() < until;) Frame();
  for (int row = 0; Lua(row == 0 ? "getFirstResult()" : "getNextResult()") == "1"; ++row)
    Report("RESULT " + std::to_string(row) + " " + Lua("getResultPlayerName()") + " " + Lua("getResultTime()"));
  Report("DONE");
  // The game goes on to the network race's result screen.
  for (int i = 0; i < 50 && !(gTInterfaceMenu && gGameState == 1 && gTInterfaceMenu->currentInterface[0]); ++i) Frame();
  if (gTInterfaceMenu) Report(std::string("SCREEN ") + gTInterfaceMenu->currentInterface);
  if (gTInterfaceMenu && std::string(gTInterfaceMenu->currentInterface) == "Menu_Multi")
    Report("NOTICE " + Lua(gametest::MenuScreenObject() + ".notice"));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (!lannode::SetUpStation(argc, argv, Interesting)) return 2;
  const std::string role = argv[2];
  const TOptions options = ReadOptions(role);
  testsupport::TempDir dir;
  // The player who quits does so by the keys, which a window takes.
  if (!WriteGame(dir.Path(), options.laps) || !lannode::StartGame(dir.Path(), options.quits)) return 2;
  // The player's profile, whose name the network takes, as the multiplayer screens have it.
  Lua("SetPlayerName('" + options.name + "')");
  Lua("initNetwork()");
  if (options.emulate) lannode::EmulateLine();
  Report("READY");
  const int result = Race(options);
  if (result != 0) Report("FAILED " + std::to_string(result));
  for (std::string line; std::getline(std::cin, line) && line != "leave";) {
  }
  ExitGame();
  os::StopEvents();
  std::_Exit(result);
}
