// The installed program's first check: a data folder without the game's main archive is one line
// on standard error and a failed exit, before any window opens or any player's file is touched.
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
#include <string>
#include <vector>

#include "support/TempDir.h"

extern char** environ;

namespace {

TEST(DataFolderCheck, AFolderWithoutTheMainArchiveEndsTheProgramWithOneLineBeforeAnyWindow) {
  testsupport::TempDir empty, home;
  empty.Write("Documents/letter.txt", "not the game's");
  const std::filesystem::path said = home.Path() / "stderr.txt";
  const std::string data = "--data=" + empty.Path().string();
  const std::string dataHome = "XDG_DATA_HOME=" + (home.Path() / "data").string();
  const std::string configHome = "XDG_CONFIG_HOME=" + (home.Path() / "config").string();
  for (const std::vector<std::string>& words :
       {std::vector<std::string>{data}, std::vector<std::string>{data, "--demo-race", "5"}}) {
    std::vector<std::string> line{SV_GAME_DIR "/skyvolta3"};
    line.insert(line.end(), words.begin(), words.end());
    std::vector<char*> argv;
    for (std::string& word : line) argv.push_back(word.data());
    argv.push_back(nullptr);
    std::vector<char*> env;
    for (char** variable = environ; *variable; ++variable) env.push_back(*variable);
    std::string driver = "SDL_VIDEODRIVER=offscreen";
    std::string dataHomeCopy = dataHome, configHomeCopy = configHome;
    env.insert(env.begin(), {driver.data(), dataHomeCopy.data(), configHomeCopy.data()});
    env.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, said.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t program = 0;
    ASSERT_EQ(posix_spawn(&program, argv[0], &actions, nullptr, argv.data(), env.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    // A game that opened on a folder without data ran on for ever: it gets a few seconds.
    int status = 0;
    pid_t ended = 0;
    for (int waited = 0; (ended = waitpid(program, &status, WNOHANG)) == 0 && waited < 200; ++waited) usleep(50000);
    if (ended == 0) {
      kill(program, SIGKILL);
      waitpid(program, &status, 0);
      FAIL() << "the program still ran after 10 s";
    }
    std::ifstream in(said);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    ASSERT_TRUE(WIFEXITED(status)) << text;
    EXPECT_NE(WEXITSTATUS(status), 0) << words.size() << " words: " << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
    EXPECT_EQ(text.rfind("skyvolta3: the data folder '" + empty.Path().string() + "' holds no game data", 0), 0u)
        << text;
    EXPECT_NE(text.find("BIGFILES/DATA.BFZ"), std::string::npos) << text;
    EXPECT_FALSE(std::filesystem::exists(home.Path() / "data/skyvolta3")) << "no player's file is touched";
  }
}

}  // namespace
