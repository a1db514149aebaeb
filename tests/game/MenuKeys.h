#pragma once
// The menus played with the keyboard as a player does, in the player's own folders.
#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "frontend/TBackupPC.h"
#include "frontend/TInterfaceMenu.h"
#include "game/ConfigIni.h"
#include "game/LaunchOptions.h"
#include "game/KeyPlayer.h"
#include "game/WholeGameFixture.h"
#include "support/TypedText.h"

namespace gametest {

inline std::string Screen() { return gTInterfaceMenu ? gTInterfaceMenu->currentInterface : ""; }

// The game as the program's entry sets it up: its saves in the player's folder under
// XDG_DATA_HOME, which the end of the test gives back.
struct PlayersFolders {
  explicit PlayersFolders(const std::filesystem::path& home) {
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    UsePlayerFolders();
  }
  ~PlayersFolders() {
    gSaveFolder = "SAVE";
    gPlayerConfigIni.clear();
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_CONFIG_HOME");
  }
};

}  // namespace gametest
