// The program's command line, and where it finds its data before any window opens.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bfzpack/BfzWriter.h"
#include "game/LaunchOptions.h"
#include "support/TempDir.h"

namespace {
using Action = TLaunchOptions::TAction;

// Puts a program name in front, as main receives it, so a row lists only what the player types.
// The vector is taken by value and changed freely. It has no null pointer after its last word,
// unlike main's argv, so parsing has to stop at the count.
TLaunchOptions Parse(std::vector<const char*> words) {
  words.insert(words.begin(), "skyvolta3");
  return ParseLaunchOptions(static_cast<int>(words.size()), words.data());
}

TEST(LaunchOptions, EachOptionAndEachMistake) {
  struct Case {
    std::vector<const char*> words;
    Action action;
    const char* dataFolder;
    int32_t frames;
    const char* error;  // a part of the message, for kFail
  };
  // An option's value may follow as the next word or after an equals sign, and both forms are
  // tried. A frame count has to be a whole number from 1 that fits int32_t: 99999999999 is above
  // 2147483647 and is refused, not wrapped. Failing rows also expect the folder and the frame
  // count at their defaults.
  const Case cases[] = {
      {{}, Action::kRun, "", 0, ""},
      {{"--help"}, Action::kHelp, "", 0, ""},
      {{"-h"}, Action::kHelp, "", 0, ""},
      {{"--version"}, Action::kVersion, "", 0, ""},
      {{"--data", "/opt/game data"}, Action::kRun, "/opt/game data", 0, ""},
      {{"--data=/srv/sv3", "--demo-race", "240"}, Action::kRun, "/srv/sv3", 240, ""},
      {{"--demo-race=3"}, Action::kRun, "", 3, ""},
      {{"--fullscreen"}, Action::kFail, "", 0, "unknown option '--fullscreen'"},
      {{"data"}, Action::kFail, "", 0, "unknown option 'data'"},
      {{"--data"}, Action::kFail, "", 0, "--data needs a value"},
      {{"--data="}, Action::kFail, "", 0, "--data needs a folder"},
      {{"--version=2"}, Action::kFail, "", 0, "--version takes no value"},
      {{"--demo-race", "0"}, Action::kFail, "", 0, "from 1 on, not '0'"},
      {{"--demo-race", "-5"}, Action::kFail, "", 0, "not '-5'"},
      {{"--demo-race", "12x"}, Action::kFail, "", 0, "not '12x'"},
      {{"--demo-race", "99999999999"}, Action::kFail, "", 0, "not '99999999999'"},
      // A mistake after a question is still a mistake: nothing runs on a half-understood line.
      {{"--help", "--bogus"}, Action::kFail, "", 0, "unknown option '--bogus'"},
  };
  for (const Case& c : cases) {
    // The rows share the same checks, so the rebuilt command line tells which row failed.
    std::string line;
    for (const char* word : c.words) line += std::string(word) + " ";
    const TLaunchOptions options = Parse(c.words);
    EXPECT_EQ(options.action, c.action) << line;
    EXPECT_EQ(options.dataFolder, c.dataFolder) << line;
    EXPECT_EQ(options.demoRaceFrames, c.frames) << line;
    // Only a part of the message has to match; an empty part is found at position 0 of any
    // message.
    EXPECT_NE(options.error.find(c.error), std::string::npos) << line << ": " << options.error;
  }
}

TEST(LaunchOptions, HelpNamesEveryOptionAndThePlayersFolders) {
  setenv("XDG_DATA_HOME", "/data/home", 1);
  setenv("XDG_CONFIG_HOME", "/config/home", 1);
  // The folders are read from the environment during this call, so both variables are set before
  // it. The text is kept in a string, so they can be unset before the checks.
  const std::string help = LaunchHelp();
  unsetenv("XDG_DATA_HOME");
  unsetenv("XDG_CONFIG_HOME");
  for (const char* part : {"--data DIR", "--demo-race FRAMES", "--help", "--version", "/data/home/skyvolta3/SAVE",
                           "/config/home/skyvolta3/config.ini", "skyvolta3.lock"})
    EXPECT_NE(help.find(part), std::string::npos) << part;
}

// A build's game folder holds its data beside the program; an install keeps it in its games'
// share folder, apart from the player's own share/skyvolta3; a folder given on the command line
// wins over both.
TEST(DataFolder, BesideTheProgramElseTheInstallsGamesShareFolderUnlessGiven) {
  testsupport::TempDir build, prefix;
  build.Write("BIGFILES/DATA.BFZ", "archive");
  EXPECT_EQ(FindDataFolder("", build.Path()), build.Path());
  // Nothing is written under prefix, so this answer is worked out from the program's folder alone:
  // from games up to prefix, then down to share/games/skyvolta3.
  EXPECT_EQ(FindDataFolder("", prefix.Path() / "games"), prefix.Path() / "share/games/skyvolta3");
  EXPECT_EQ(FindDataFolder("/elsewhere", build.Path()), "/elsewhere");
}

TEST(DataFolder, OnlyAFolderThatCanBeReadAndHoldsTheMainArchiveIsEntered) {
  testsupport::TempDir dir, empty;
  // The working directory belongs to the whole process, so it is kept here to check that a refusal
  // leaves it alone and to restore it at the end.
  const std::filesystem::path before = std::filesystem::current_path();
  const std::filesystem::path file = dir.Write("not-a-folder", "x");
  for (const std::filesystem::path& bad : {dir.Path() / "missing", file}) {
    std::string error;
    EXPECT_FALSE(EnterDataFolder(bad, &error)) << bad;
    EXPECT_NE(error.find("'" + bad.string() + "' cannot be read"), std::string::npos) << error;
    EXPECT_NE(error.find("--data DIR"), std::string::npos) << error;
    EXPECT_EQ(std::filesystem::current_path(), before);
  }
  std::string error;
  EXPECT_FALSE(EnterDataFolder(empty.Path(), &error));
  EXPECT_NE(error.find("'" + empty.Path().string() + "' holds no game data"), std::string::npos) << error;
  EXPECT_EQ(std::filesystem::current_path(), before);
  // A well-formed archive with one entry, where FindDataFolder above was content with a file of
  // plain text.
  bfz::BfzWriter archive;
  archive.Add("CONFIG.INI", "[Game]\n");
  dir.Write("bigfiles/data.bfz", archive.Bytes());  // found whatever its case, as every game path
  EXPECT_TRUE(EnterDataFolder(dir.Path(), &error)) << error;
  // The system reports the working directory with symbolic links resolved, so the expected path is
  // resolved too; a temporary folder reached through a link would otherwise differ.
  EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(dir.Path()));
  // Later tests in this process would otherwise resolve relative paths inside this test's
  // temporary folder.
  std::filesystem::current_path(before);
}

}  // namespace
