// A copy of the game's network side in a process of its own, driven by the menu scripts' network
// functions, for the tests over several processes. Argument: the middleware's port. Commands, one
// per line on standard input; answers, log lines and chat lines on standard output, one line each.
//   run <lua>       runs a script chunk                     -> "RAN" or "ERROR <message>"
//   eval <lua>      the value of a script expression       -> "= <value>"
//   name <text>     the local player's name (the profile's)  -> "NAMED"
//   version <n>     the game version this copy presents     -> "VERSIONED"
//   leave           ends the network and the program        -> "LEFT"
// Unasked: "LOG <line>" for each debug-log line, "CHAT <local 0|1> <line>" for each chat line.
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "netdup/NodeReport.h"
#include "Facade/ProductFacade.h"
#include "Network/NetworkSubsystem.h"
#include "netgame/NetPlayers.h"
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

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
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
