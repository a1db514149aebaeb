// A copy of the game's network side in a process of its own, driven by the menu scripts' network
// functions, for the tests over several processes. Argument: the middleware's port. Commands, one
// per line on standard input; answers, log lines and chat lines on standard output, one line each.
//   run <lua>       runs a script chunk                     -> "RAN" or "ERROR <message>"
//   eval <lua>      the value of a script expression       -> "= <value>"
//   name <text>     the local player's name (the profile's)  -> "NAMED"
//   version <n>     the game version this copy presents     -> "VERSIONED"
//   leave           ends the network and the program        -> "LEFT"
// A race without a world, for the race's traffic between stations:
//   init            the race start (the host waits for the others) -> "STARTED <local player>"
//   play            the wait for every station to be ready to play -> "PLAYING"
//   frame           one frame's exchange of events and motion -> "FRAMED"
//   fire <key>      the local pod fires the missile of that key (a module-fired event) -> "FIRED"
//   motion <player> the motion states applied to player's pod since the last ask -> "MOTION <count>"
//   masters <class> the objects of that class this station is the master of -> "MASTERS <count>"
//   players         the player table's stations, players 1 to 8 -> "PLAYERS <s1> ... <s8>"
//   end             the race end                               -> "ENDED"
//   results <ms>    this station's results with that race time, and the wait for the others' -> "RESULTS"
// Unasked: "LOG <line>" for each debug-log line, "CHAT <local 0|1> <line>" for each chat line,
// "EVENT <player> <kind> <c:d>" for each game event the race applies.
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "netdup/NodeReport.h"
#include "Facade/ProductFacade.h"
#include "Network/NetworkSubsystem.h"
#include "ObjDup/DOSelection.h"
#include "ObjDup/DuplicatedObjectStore.h"
#include "ObjDup/GenericSelectionIterator.h"
#include "core/GameState.h"
#include "netgame/NetDupLink.h"
#include "netgame/NetPlayers.h"
#include "netgame/NetRaceHooks.h"
#include "netgame/TNetworkManager.h"
#include "netgame/TNetSessionHandler.h"
#include "os/DebugLogSink.h"
#include "script/TScriptManager.h"
#include "support/TempDir.h"

namespace {

using netduptest::Report;

// The chunk's error, or empty.
std::string RunChunk(lua_State* L, const std::string& text) {
  const int top = lua_gettop(L);
  std::string error;
  if (luaL_loadstring(L, text.c_str()) != LUA_OK || lua_pcall(L, 0, 0, 0) != LUA_OK)
    error = lua_tostring(L, -1) ? lua_tostring(L, -1) : "?";
  lua_settop(L, top);
  return error;
}

bool gRacing = false;
uint32_t gMotion[kNetMaxPlayers + 1] = {};

void InstallRaceHooks() {
  gNetRaceHooks.raceLoaded = [] { return gRacing; };
  gNetRaceHooks.applyEvent = [](const TGameEvent& e) {
    const uint64_t value = static_cast<uint64_t>(static_cast<uint32_t>(e.values[2])) |
                           static_cast<uint64_t>(static_cast<uint32_t>(e.values[3])) << 32;
    Report("EVENT " + std::to_string(e.player) + " " + std::to_string(e.kind) + " " + std::to_string(value));
  };
  gNetRaceHooks.localPodState = [](float state[10]) {
    for (int i = 0; i < 10; ++i) state[i] = i == 9 ? 1.0f : 0.0f;
    return gRacing;
  };
  gNetRaceHooks.applyMotion = [](uint8_t player, uint64_t missile, const float*, float, float) {
    if (!missile && player <= kNetMaxPlayers) ++gMotion[player];
  };
}

uint32_t Masters(uint32_t classID) {
  DuplicatedObjectStore* store = gNetSessionHandler ? gNetSessionHandler->link->GetStore() : nullptr;
  if (!store) return 0;
  uint32_t count = 0;
  const DOSelection masters(store, DOSelection::MASTERS, std::make_shared<ClassIDFilter>(classID));
  for (auto walk = masters.CreateIterator(); !walk->EndReached(); walk->GotoNext()) ++count;
  return count;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  // A killed station is found failed within a few seconds, not the game's half minute.
  gNetSilenceTimeoutMs = 5000;
  // Every station of the test on this machine's loopback, on the test's port.
  ProductFacade::SetHostName("127.0.0.1");
  if (!NetworkSubsystem::SetDefaultPort(static_cast<uint16_t>(std::atoi(argv[1])))) return 2;
  os::SetDebugLogSink([](std::string_view line) {
    std::string text(line);
    while (!text.empty() && text.back() == '\n') text.pop_back();
    Report("LOG " + text);
  });
  gNetChatCallback = [](const char* line, int32_t local) { Report("CHAT " + std::to_string(local) + " " + line); };
  testsupport::TempDir dir;
  std::filesystem::current_path(dir.Path());
  auto scripts = std::make_unique<TScriptManager>();
  lua_State* L = scripts->State();
  InstallRaceHooks();
  Report("READY");
  for (std::string line; std::getline(std::cin, line);) {
    const size_t space = line.find(' ');
    const std::string command = line.substr(0, space);
    const std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
    if (command == "run") {
      const std::string error = RunChunk(L, rest);
      Report(error.empty() ? "RAN" : "ERROR " + error);
    } else if (command == "eval") {
      const std::string error = RunChunk(L, "__result = tostring(" + rest + ")");
      lua_getglobal(L, "__result");
      Report(error.empty() ? "= " + std::string(lua_tostring(L, -1)) : "ERROR " + error);
      lua_pop(L, 1);
    } else if (command == "name") {
      CopyNetText(gNetLocalName, kNetNameMax, rest.c_str());
      Report("NAMED");
    } else if (command == "version") {
      gNetGameVersion = static_cast<uint32_t>(std::strtoul(rest.c_str(), nullptr, 10));
      Report("VERSIONED");
    } else if (command == "init") {
      TNetworkManager::gameInit();
      Report("STARTED " + std::to_string(gNetLocalPlayer));
    } else if (command == "play") {
      TNetworkManager::readyToPlay(1);
      gRacing = true;
      gGameState = 2;
      Report("PLAYING");
    } else if (command == "frame") {
      TNetworkManager::update();
      Report("FRAMED");
    } else if (command == "fire") {
      const uint64_t key = std::strtoull(rest.c_str(), nullptr, 10);
      TGameEvent fired;
      fired.kind = kGameEventModuleFired;
      fired.values[0] = gNetLocalPlayer;
      fired.values[2] = static_cast<int32_t>(static_cast<uint32_t>(key));
      fired.values[3] = static_cast<int32_t>(static_cast<uint32_t>(key >> 32));
      TNetworkManager::addEvent(fired);
      Report("FIRED");
    } else if (command == "motion") {
      const int player = std::atoi(rest.c_str());
      Report("MOTION " + std::to_string(player >= 0 && player <= kNetMaxPlayers ? std::exchange(gMotion[player], 0u) : 0));
    } else if (command == "masters") {
      Report("MASTERS " + std::to_string(Masters(static_cast<uint32_t>(std::strtoul(rest.c_str(), nullptr, 10)))));
    } else if (command == "players") {
      std::string stations;
      {
        std::lock_guard lock(gNetTablesLock);
        for (uint32_t station : gNetStations) stations += " " + std::to_string(station);
      }
      Report("PLAYERS" + stations);
    } else if (command == "results") {
      TNetworkManager::sendLocalResults(std::atoi(rest.c_str()));
      Report("RESULTS");
    } else if (command == "end") {
      TNetworkManager::endGame();
      gRacing = false;
      gGameState = 1;
      Report("ENDED");
    } else if (command == "leave") {
      break;
    }
  }
  TNetworkManager::terminate();
  scripts.reset();
  std::filesystem::current_path("/");
  Report("LEFT");
  return 0;
}
