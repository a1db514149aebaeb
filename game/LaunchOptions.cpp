/*
 * Turns the command line into a TLaunchOptions, chooses and enters the data folder, and points the
 * save and settings paths at the player's own folders. Parsing touches no global state and
 * failures come back as text, so printing and exiting stay with the caller. FindDataFolder only
 * picks a path; EnterDataFolder proves it usable and changes the process's current directory, so
 * it has to run before any of the game's relative paths are opened. UsePlayerFolders has to run
 * before InitGame, which makes the folder named by gSaveFolder.
 */
#include "game/LaunchOptions.h"

#include <dirent.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <string_view>

#include "core/TBfzArchive.h"
#include "frontend/TBackupPC.h"
#include "game/ConfigIni.h"
#include "input/InputSystem.h"
#include "os/Path.h"
#include "os/PlayerFolders.h"

// MessageLoop compares this with its frame count after each frame; ParseLaunchOptions returns its
// number in the options and leaves this one alone.
int32_t gDemoRaceFrames = 0;

namespace {

// The folder name under the player's data and config roots. LaunchHelp also spells it out in its
// text, so a change here needs one there.
constexpr std::string_view kProgram = "skyvolta3";

// Starts from fresh options, so whatever was parsed before the bad word is dropped.
TLaunchOptions Failed(std::string why) {
  TLaunchOptions options;
  options.action = TLaunchOptions::TAction::kFail;
  options.error = std::move(why);
  return options;
}

// The backslash is an ordinary character in a file name here, so the path must pass through
// ResolvePath before the system sees it.
std::string MainArchivePath(const std::filesystem::path& folder) {
  return os::ResolvePath((folder / "BIGFILES\\DATA.BFZ").string());
}

bool HoldsMainArchive(const std::filesystem::path& folder) { return access(MainArchivePath(folder).c_str(), R_OK) == 0; }

// What is wrong with the folder's main archive, read as the game reads it, its header and its
// table; empty when nothing is. An interrupted copy leaves it empty or cut short, and a game
// started on that showed a black window or a track of holes.
std::string MainArchiveFault(const std::filesystem::path& folder) {
  TBfzArchive archive;
  if (!archive.Load(MainArchivePath(folder).c_str())) return archive.Failure();
  return archive.TableFault();
}

}  // namespace

TLaunchOptions ParseLaunchOptions(int argc, const char* const* argv) {
  TLaunchOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view word = argv[i];
    // An option's value follows it, or its '='.
    const size_t equals = word.find('=');
    // Only the first '=' splits: "--data=a=b" gives the name "--data" and the value "a=b". Without
    // one, substr takes the whole word.
    const std::string_view name = word.substr(0, equals);
    std::string_view value;
    const bool takesValue = name == "--data" || name == "--demo-race";
    if (takesValue) {
      if (equals != std::string_view::npos) {
        value = word.substr(equals + 1);
      } else if (i + 1 < argc) {
        // Stepping i keeps the value from being read as an option on the next turn, even when it
        // starts with a dash.
        value = argv[++i];
      } else {
        return Failed("option " + std::string(name) + " needs a value");
      }
    } else if (equals != std::string_view::npos) {
      return Failed("option " + std::string(name) + " takes no value");
    }
    if (name == "--help" || name == "-h") {
      // Parsing goes on, so a later bad word still fails, and of --help and --version the last one
      // wins.
      options.action = TLaunchOptions::TAction::kHelp;
    } else if (name == "--version") {
      options.action = TLaunchOptions::TAction::kVersion;
    } else if (name == "--data") {
      // "--data=" gets this far with an empty value, which FindDataFolder would take for no folder
      // given.
      if (value.empty()) return Failed("option --data needs a folder");
      options.dataFolder = value;
    } else if (name == "--demo-race") {
      int32_t frames = 0;
      const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), frames);
      // Each test catches its own case: "99999999999" overflows and sets error, "12x" stops with
      // end at the x, and "0" or "-5" parses but is below 1.
      if (error != std::errc() || end != value.data() + value.size() || frames < 1)
        return Failed("option --demo-race needs a number of frames from 1 on, not '" + std::string(value) + "'");
      options.demoRaceFrames = frames;
    } else {
      return Failed("unknown option '" + std::string(word) + "'");
    }
  }
  return options;
}

std::string LaunchHelp() {
  const std::string saves = (os::PlayerDataFolder(kProgram) / "SAVE").string();
  const std::string config = (os::PlayerConfigFolder(kProgram) / "config.ini").string();
  return "Usage: skyvolta3 [--data DIR] [--demo-race FRAMES]\n"
         "       skyvolta3 --help | --version\n"
         "\n"
         "Starts the game in a window (one copy per player at a time).\n"
         "\n"
         "  --data DIR          read the game's data from DIR, the folder that holds BIGFILES/DATA.BFZ;\n"
         "                      by default the program's own folder when it holds that, else\n"
         "                      " SV_DATA_FROM_PROGRAM " from the program's folder (an installed game)\n"
         "  --demo-race FRAMES  start straight in the demo race and quit after FRAMES frames with a line\n"
         "                      saying how far the race got, to check an installation (without a\n"
         "                      display: SDL_VIDEODRIVER=offscreen)\n"
         "  --help              show this text and quit\n"
         "  --version           show the version and quit\n"
         "\n"
         "The data folder is only read. The player's own files:\n"
         "  saves and best times  " + saves + "\n"
         "                        ($XDG_DATA_HOME/skyvolta3/SAVE, ~/.local/share when unset)\n"
         "  settings              " + config + "\n"
         "                        ($XDG_CONFIG_HOME/skyvolta3, ~/.config when unset); until it exists,\n"
         "                        the data folder's config.ini is read\n"
         "  pad mappings          gamecontrollerdb.txt in the same folder, beside SDL's own list\n"
         "                        and SDL_GAMECONTROLLERCONFIG\n"
         "  single-copy lock      skyvolta3.lock beside the saves' folder\n"
         "Saves an earlier run kept in the data folder's SAVE are copied to the player's folder\n"
         "once, when it does not exist yet.\n";
}

const char* LaunchVersion() { return SV_VERSION; }

std::filesystem::path FindDataFolder(const std::string& given, const std::filesystem::path& programFolder) {
  // A given folder is returned unchecked, with no fallback to the others; EnterDataFolder reports
  // what is wrong with it.
  if (!given.empty()) return given;
  if (HoldsMainArchive(programFolder)) return programFolder;
  // Folds ".." by text alone, without asking the disk: "/opt/bin" with "../data" becomes
  // "/opt/data".
  return (programFolder / SV_DATA_FROM_PROGRAM).lexically_normal();
}

bool EnterDataFolder(const std::filesystem::path& folder, std::string* error) {
  DIR* listing = opendir(folder.c_str());
  // A folder without the game's data would run a game of nothing: a black window for ever.
  if (listing && !HoldsMainArchive(folder)) {
    closedir(listing);
    *error = "the data folder '" + folder.string() + "' holds no game data (no readable BIGFILES/DATA.BFZ); " +
             "give the folder of the game's data with --data DIR";
    return false;
  }
  // With no listing both archive checks are skipped, which keeps opendir's errno for the message
  // below.
  const std::string fault = listing ? MainArchiveFault(folder) : "";
  if (!fault.empty()) {
    closedir(listing);
    *error = "the game's main archive '" + MainArchivePath(folder) + "' cannot be used: " + fault +
             "; copy the game's data again, or give its folder with --data DIR";
    return false;
  }
  if (!listing || chdir(folder.c_str()) != 0) {
    *error = "the data folder '" + folder.string() + "' cannot be read (" + std::strerror(errno) +
             "); give the folder of the game's data with --data DIR";
    // Closed only after the message is built, since closedir may overwrite the errno that strerror
    // reads.
    if (listing) closedir(listing);
    return false;
  }
  closedir(listing);
  return true;
}

void UsePlayerFolders() {
  const std::filesystem::path saves = os::PlayerDataFolder(kProgram) / "SAVE";
  // Being a full path, it no longer equals "SAVE", so InitGame makes this folder as it stands.
  gSaveFolder = saves.string();
  gPlayerConfigIni = (os::PlayerConfigFolder(kProgram) / "config.ini").string();
  input::SetPadMappingFile((os::PlayerConfigFolder(kProgram) / "gamecontrollerdb.txt").string());
}
