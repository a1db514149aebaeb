// The processor time the game takes while the player leaves its menus, or its pause popup, alone:
// the game's own program on an X server of its own (Xvfb, SDL's x11 driver, Mesa's software GL) in a
// 1280 x 720 window, its share of one core over ten seconds (utime and stime of the process and
// every thread of it, from /proc).
#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/TempDir.h"
#include "support/XServer.h"

namespace {

constexpr int kWidth = 1280, kHeight = 720;
constexpr auto kMeasured = std::chrono::seconds(10);

// Processor time of the process so far, in seconds.
double ProcessorSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), {});
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::stol(field);
    if (i == 15) stime = std::stol(field);
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The game started on the server, in its player's folders under home, with its window at 1280 x
// 720; the key is typed that long after its window shows. Its share of a core while it is left
// alone after that.
void MeasureIdle(benchmark::State& state, std::vector<std::string> arguments, const std::string& key,
                 std::chrono::seconds keyAfter) {
  testsupport::XServer x(kWidth, kHeight, false);
  if (!x.Running()) {
    state.SkipWithError(testsupport::XServer::kMissing);
    return;
  }
  testsupport::TempDir home;
  home.Write("config/skyvolta3/config.ini", "WindowWidth 1280\nWindowHeight 720\n");
  std::filesystem::create_directories(home.Path() / "runtime");
  std::filesystem::permissions(home.Path() / "runtime", std::filesystem::perms::owner_all);
  std::vector<std::string> env = {"DISPLAY=" + x.Display(), "XAUTHORITY=" + x.Authority(), "SDL_VIDEODRIVER=x11",
                                  "ALSOFT_DRIVERS=null",
                                  "XDG_DATA_HOME=" + (home.Path() / "data").string(),
                                  "XDG_CONFIG_HOME=" + (home.Path() / "config").string(),
                                  "XDG_RUNTIME_DIR=" + (home.Path() / "runtime").string(), "HOME=" + home.Path().string()};
  if (const char* path = std::getenv("PATH")) env.push_back(std::string("PATH=") + path);
  arguments.insert(arguments.begin(), SV_GAME_DIR "/skyvolta3");
  std::vector<char*> argv, envp;
  for (std::string& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t game = -1;
  if (posix_spawn(&game, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) {
    state.SkipWithError("the game cannot be started");
    return;
  }
  const std::string window = "xdotool search --sync --onlyvisible --name '^Skyvolta 3$'";
  x.Run("timeout 60 " + window);
  std::this_thread::sleep_for(keyAfter);
  x.Run(window + " windowfocus --sync keydown " + key + " sleep 0.1 keyup " + key);
  std::this_thread::sleep_for(std::chrono::seconds(3));  // past the frames that answer the keys
  for (auto _ : state) {
    const double before = ProcessorSeconds(game);
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(kMeasured);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds);
    state.counters["core_share_percent"] = 100 * (ProcessorSeconds(game) - before) / seconds;
  }
  kill(game, SIGTERM);
  waitpid(game, nullptr, 0);
}

// The main menu, its intro skipped with Escape.
void BM_MainMenuLeftAlone(benchmark::State& state) { MeasureIdle(state, {}, "Escape", std::chrono::seconds(2)); }

// The demo race, paused with Escape once its countdown is over: its popup over the still race.
void BM_PausePopupLeftAlone(benchmark::State& state) {
  MeasureIdle(state, {"--demo-race", "1000000"}, "Escape", std::chrono::seconds(8));
}

BENCHMARK(BM_MainMenuLeftAlone)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_PausePopupLeftAlone)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
