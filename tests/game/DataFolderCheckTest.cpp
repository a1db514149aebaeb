// The installed program's first check: a data folder without the game's main archive, or with a
// damaged one, is one line on standard error and a failed exit, before any window opens or any
// player's file is touched.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "support/TempDir.h"

extern char** environ;

namespace {

struct TRun {
  bool ended = false;
  int status = 0;
  std::string said;  // standard error
};

// The installed program started with the words given, its player's folders under `home`; it gets
// a few seconds, as a game that opened on a folder without data ran on for ever.
TRun RunProgram(std::vector<std::string> words, const std::filesystem::path& home) {
  TRun run;
  const std::filesystem::path said = home / "stderr.txt";
  words.insert(words.begin(), SV_GAME_DIR "/skyvolta3");
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::string driver = "SDL_VIDEODRIVER=offscreen";
  std::string dataHome = "XDG_DATA_HOME=" + (home / "data").string();
  std::string configHome = "XDG_CONFIG_HOME=" + (home / "config").string();
  std::vector<char*> env{driver.data(), dataHome.data(), configHome.data()};
  for (char** variable = environ; *variable; ++variable) env.push_back(*variable);
  env.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, said.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t program = 0;
  const int spawned = posix_spawn(&program, argv[0], &actions, nullptr, argv.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return run;
  pid_t ended = 0;
  for (int waited = 0; (ended = waitpid(program, &run.status, WNOHANG)) == 0 && waited < 200; ++waited) usleep(50000);
  if (ended == 0) {
    kill(program, SIGKILL);
    waitpid(program, &run.status, 0);
  }
  run.ended = ended == program && WIFEXITED(run.status);
  std::ifstream in(said);
  run.said.assign(std::istreambuf_iterator<char>(in), {});
  return run;
}

// Ended by itself within its seconds with status 1 and one line on standard error that starts
// with `start` and holds `what`, before any player's file was touched; alone and in a demo race.
void ExpectRefusedWithOneLine(const std::filesystem::path& folder, const std::string& start, const std::string& what) {
  testsupport::TempDir home;
  const std::string data = "--data=" + folder.string();
  for (const std::vector<std::string>& words :
       {std::vector<std::string>{data}, std::vector<std::string>{data, "--demo-race", "5"}}) {
    const TRun run = RunProgram(words, home.Path());
    ASSERT_TRUE(run.ended) << "still running after 10 s, or killed: " << words.size() << " words: " << run.said;
    EXPECT_EQ(WEXITSTATUS(run.status), 1) << words.size() << " words: " << run.said;
    EXPECT_EQ(std::count(run.said.begin(), run.said.end(), '\n'), 1) << run.said;
    EXPECT_EQ(run.said.rfind(start, 0), 0u) << run.said;
    EXPECT_NE(run.said.find(what), std::string::npos) << run.said;
    EXPECT_FALSE(std::filesystem::exists(home.Path() / "data/skyvolta3")) << "no player's file is touched";
  }
}

TEST(DataFolderCheck, AFolderWithoutTheMainArchiveEndsTheProgramWithOneLineBeforeAnyWindow) {
  testsupport::TempDir empty;
  empty.Write("Documents/letter.txt", "not the game's");
  ExpectRefusedWithOneLine(empty.Path(), "skyvolta3: the data folder '" + empty.Path().string() + "' holds no game data",
                           "BIGFILES/DATA.BFZ");
}

// What an interrupted or damaged copy of the game's data leaves: each is one line that names the
// archive and what is wrong with it, where the game showed a black window for ever, said "no race"
// and succeeded, or played with missing files and said nothing.
TEST(DataFolderCheck, ADamagedMainArchiveEndsTheProgramWithOneLineThatSaysWhatIsWrong) {
  std::ifstream in(SV_GAME_DIR "/BIGFILES/DATA.BFZ", std::ios::binary);
  const std::string whole((std::istreambuf_iterator<char>(in)), {});
  ASSERT_GT(whole.size(), 40000u);
  std::string garbage(700, '\0');
  std::mt19937 random(7);
  for (char& byte : garbage) byte = static_cast<char>(random());
  const struct {
    const char* name;
    std::string bytes;
    const char* said;
  } cases[] = {
      {"empty", "", "it is empty"},
      {"garbage", garbage, "not an archive"},
      {"cut to 20 kB", whole.substr(0, 20000), "cut short"},
      {"cut in half", whole.substr(0, whole.size() / 2), "cut short"},
      {"a folder", "", "it is not a file"},
  };
  for (const auto& damaged : cases) {
    SCOPED_TRACE(damaged.name);
    testsupport::TempDir data;
    const std::filesystem::path archive = data.Path() / "BIGFILES/DATA.BFZ";
    if (std::string_view(damaged.name) == "a folder") {
      std::filesystem::create_directories(archive);
    } else {
      data.Write("BIGFILES/DATA.BFZ", damaged.bytes);
    }
    ExpectRefusedWithOneLine(data.Path(), "skyvolta3: the game's main archive '" + archive.string() + "' cannot be used: ",
                             damaged.said);
  }
}

}  // namespace
