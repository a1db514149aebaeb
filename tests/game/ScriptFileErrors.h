#pragma once
// The game's own scripts run without an error: the game only logs one, so a test that plays the
// game's data watches the log for an error raised in one of its script files.
#include <string_view>

namespace gametest {

// An error raised in a script file of the game's data: its chunk names the file ("lua error:
// SCRIPTS\Arcade.lua:26: ..."), where Lua that a test runs itself has no such name.
inline bool IsScriptFileError(std::string_view line) {
  return line.find("lua error:") != std::string_view::npos && line.find(".lua:") != std::string_view::npos;
}

}  // namespace gametest
