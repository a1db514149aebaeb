#pragma once
// An X server of the test's own (Xvfb) on a display nobody else uses, with a small window manager
// (evilwm) when the test needs what a desktop does with windows: sizes asked from outside, full
// screen, decorations. Keys reach the focused window through the server (xdotool), as a player's
// do. Only clients given its authority file (XAUTHORITY) reach it. Without Xvfb the server is not
// running and the test skips, saying so.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "support/TempDir.h"
#include "support/XAuthority.h"

extern char** environ;

namespace testsupport {

class XServer {
 public:
  XServer(int width, int height, bool windowManager) {
    if (!OnPath("Xvfb") || !OnPath("xdotool") || !WriteXAuthority(Authority())) return;
    // Displays from 100 up, away from the desktops' own and from a server another test of this
    // machine started at the same time: a display whose socket another process holds is skipped.
    for (int attempt = 0; attempt < 20 && display_.empty(); ++attempt) {
      const int number = 100 + (static_cast<int>(getpid()) * 7 + attempt * 37) % 800;
      if (StartServer(number, width, height) && Run("xdotool getmouselocation") == 0) break;
      display_.clear();
      Stop();
    }
    if (display_.empty()) return;
    if (windowManager) {
      // evilwm asks for a font; the cursor font is the one every X server has.
      wm_ = Spawn({"evilwm", "-fn", "cursor"}, true);
      for (int i = 0; i < 200 && Run("xdotool get_desktop") != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
  }
  ~XServer() { Stop(); }
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  // What a test that needs this server says when it skips.
  static constexpr const char* kMissing = "Xvfb, evilwm or xdotool is not installed (scripts/packages.txt lists them)";
  bool Running() const { return !display_.empty() && (wm_ > 0 || !wmWanted_) && OnPath("xdotool"); }
  const std::string& Display() const { return display_; }
  // The file whose cookie the server asks of its clients.
  std::string Authority() const { return (folder_.Path() / "xauthority").string(); }

  // A shell command with DISPLAY on this server, left to run beside the test (keys held while the
  // game's frames go on).
  void Start(const std::string& command) const {
    std::system(("(" + Environment() + " " + command + ") >/dev/null 2>&1 &").c_str());
  }

  // A shell command with DISPLAY on this server; its exit status.
  int Run(const std::string& command) const {
    const int status = std::system((Environment() + " " + command + " >/dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  std::string Environment() const { return "DISPLAY=" + display_ + " XAUTHORITY=" + Authority(); }

  // Xvfb on that display, its screen of that size; true once it takes clients.
  bool StartServer(int number, int width, int height) {
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0) return false;
    const int written = dup(ready[1]);  // without close-on-exec: Xvfb says there when it is ready
    close(ready[1]);
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    xvfb_ = Spawn({"Xvfb", ":" + std::to_string(number), "-displayfd", std::to_string(written), "-screen", "0", screen,
                   "-nolisten", "tcp", "-auth", Authority()},
                  false);
    close(written);
    pollfd wait{ready[0], POLLIN, 0};
    char said[16] = {};
    const bool up = xvfb_ > 0 && poll(&wait, 1, 20000) == 1 && read(ready[0], said, sizeof said - 1) > 0;
    close(ready[0]);
    if (up) display_ = ":" + std::to_string(number);
    return up;
  }

  static bool OnPath(const char* program) {
    return std::system(("command -v " + std::string(program) + " >/dev/null 2>&1").c_str()) == 0;
  }

  pid_t Spawn(std::vector<std::string> words, bool onDisplay) {
    if (onDisplay) wmWanted_ = true;
    if (onDisplay && !OnPath(words[0].c_str())) return -1;
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
      if (std::string(*e).rfind("DISPLAY=", 0) != 0 && std::string(*e).rfind("XAUTHORITY=", 0) != 0) env.push_back(*e);
    if (onDisplay) {
      env.push_back("DISPLAY=" + display_);
      env.push_back("XAUTHORITY=" + Authority());
    }
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
  }

  void Stop() {
    for (pid_t* pid : {&wm_, &xvfb_}) {
      if (*pid <= 0) continue;
      kill(*pid, SIGTERM);
      waitpid(*pid, nullptr, 0);
      *pid = -1;
    }
  }

  TempDir folder_;
  pid_t xvfb_ = -1, wm_ = -1;
  bool wmWanted_ = false;
  std::string display_;
};

}  // namespace testsupport
