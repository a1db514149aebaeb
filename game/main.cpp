// skyvolta3: the game. It runs in its data folder, where every path it reads is relative to the
// current directory; what it writes goes to the player's own folders.
#include <cstdio>
#include <string>

#include "game/LaunchOptions.h"
#include "game/PlayersSaves.h"
#include "game/WinMain.h"
#include "os/PlayerFolders.h"

int main(int argc, char** argv) {
  const TLaunchOptions options = ParseLaunchOptions(argc, argv);
  switch (options.action) {
    case TLaunchOptions::TAction::kHelp: std::fputs(LaunchHelp().c_str(), stdout); return 0;
    case TLaunchOptions::TAction::kVersion: std::printf("skyvolta3 %s\n", LaunchVersion()); return 0;
    case TLaunchOptions::TAction::kFail:
      std::fprintf(stderr, "skyvolta3: %s\nTry 'skyvolta3 --help'.\n", options.error.c_str());
      return 2;
    case TLaunchOptions::TAction::kRun: break;
  }
  // Before any window opens, so that a wrong folder is one line on the terminal.
  std::string error;
  if (!EnterDataFolder(FindDataFolder(options.dataFolder, os::ProgramFolder()), &error)) {
    std::fprintf(stderr, "skyvolta3: %s\n", error.c_str());
    return 1;
  }
  UsePlayerFolders();
  gDemoRaceFrames = options.demoRaceFrames;
  return WinMain(TakePlayersFiles() ? 0 : 1);
}
