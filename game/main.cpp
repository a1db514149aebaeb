// skyvolta3: the game. It runs in its data folder, where every path it reads is relative to the
// current directory; what it writes goes to the player's own folders.
#include <cstdio>
#include <string>

#include "game/LaunchOptions.h"
#include "game/PlayersSaves.h"
#include "game/WinMain.h"
#include "os/MessageBox.h"
#include "os/PlayerFolders.h"
#include "os/Window.h"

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
  const os::InstanceLockResult lock = TakePlayersFiles(&error);
  if (lock == os::InstanceLockResult::kUnavailable) {
    std::fprintf(stderr, "skyvolta3: %s\n", error.c_str());
    // A player who started the game from the desktop's menu sees no terminal.
    std::string noDisplay;
    if (os::DisplayNamed(&noDisplay)) os::ShowMessageBox("error", error, os::MessageBoxKind::Error);
    return 1;
  }
  return WinMain(lock == os::InstanceLockResult::kHeldByAnother ? 1 : 0);
}
