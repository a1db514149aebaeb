#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

// What the command line asks of the program.
struct TLaunchOptions {
  enum class TAction { kRun, kHelp, kVersion, kFail };
  TAction action = TAction::kRun;
  std::string dataFolder;       // --data DIR; empty: found from the program's place
  int32_t demoRaceFrames = 0;   // --demo-race FRAMES; 0: the game as it is played
  std::string error;            // kFail: what was wrong, for standard error
};

// Frames the demo race runs before the program quits, started straight in the race; 0 plays the
// game normally. Lets an installation be checked without a player (SDL's offscreen driver).
extern int32_t gDemoRaceFrames;

TLaunchOptions ParseLaunchOptions(int argc, const char* const* argv);

// The text of --help: how the program starts, and where the player's files go.
std::string LaunchHelp();

// The version --version prints.
const char* LaunchVersion();

// The data folder: the one given, else the program's own folder when it holds the main archive
// (a build's game folder), else the install's data folder relative to the program's.
std::filesystem::path FindDataFolder(const std::string& given, const std::filesystem::path& programFolder);

// Makes the data folder the current directory, which the game's paths are relative to. False,
// with the reason in `error`, when it cannot be read or holds no main archive (BIGFILES\DATA.BFZ),
// or one that is damaged (its header and table are read as the game reads them).
bool EnterDataFolder(const std::filesystem::path& folder, std::string* error);

// Points the saves and config.ini at the player's own folders, out of the data folder (the
// current directory). TakePlayersFiles brings over the saves an earlier run kept there.
void UsePlayerFolders();
