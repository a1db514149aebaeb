// The game's window on a real X server as a player meets it: its size, resizing, full screen with
// F11 and Alt+Enter, a full-screen mode chosen in config.ini, the VIDEO screen's choices kept for
// the next start, and a clear word when there is no display at all.
#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>

#include "core/VideoSettings.h"
#include "game/MenuKeys.h"
#include "game/WholeGameFixture.h"
#include "os/Window.h"
#include "support/LogCapture.h"
#include "support/XServer.h"

namespace {
using gametest::Screen;
using testsupport::XServer;

constexpr const char* kFindWindow = "xdotool search --name '^Skyvolta 3$'";

class WholeGameWindow : public WholeGame {
 protected:
  void TearDown() override {
    // SDL keeps its video for the process once the GL back end started it; the next case may want
    // another driver or display.
    while (SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    unsetenv("DISPLAY");
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    WholeGame::TearDown();
  }
  // The game's SDL window on this X server.
  static void UseX(const XServer& x) {
    setenv("DISPLAY", x.Display().c_str(), 1);
    setenv("XAUTHORITY", x.Authority().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    unsetenv("WAYLAND_DISPLAY");
    setenv("ALSOFT_DRIVERS", "null", 1);
  }
  static std::string ConfigIni(const std::filesystem::path& home) {
    std::ifstream in(home / "config/skyvolta3/config.ini");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

struct ClientSize {
  int width = 0, height = 0;
  bool fullScreen = false;
};

ClientSize WindowNow() {
  ClientSize size;
  if (!gHWnd) return size;
  gHWnd->GetClientSize(&size.width, &size.height);
  size.fullScreen = gHWnd->IsFullScreen();
  return size;
}

// One thing the player does to the window, and what the game must show for it.
struct WindowStep {
  const char* what;
  std::string command;  // run against the X server beside the game
  int width, height;
  bool fullScreen;
};

TEST_F(WholeGameWindow, TheWindowResizesAndSwitchesFullScreenWithF11AndAltEnterWhileTheMainMenuStaysPut) {
  XServer x(1280, 720, true);
  if (!x.Running()) GTEST_SKIP() << XServer::kMissing;
  UseX(x);
  CopyDemoGame();
  testsupport::TempDir home;
  gametest::PlayersFolders players(home.Path());
  // Each key is held a tenth of a second, as a player's finger does, while the frames go on. A key
  // typed at the very moment the window manager has switched the window in or out of full screen
  // never reaches the window (neither its key-down nor its key-up comes to the program): like a
  // player, the key comes a fifth of a second after the window has its new size.
  auto key = [](const char* keys) {
    return std::string(kFindWindow) + " windowfocus --sync sleep 0.2 keydown " + keys + " sleep 0.1 keyup " + keys;
  };
  const std::vector<WindowStep> steps = {
      {"opens in the middle of the screen at the largest 4:3 size in 80 % of it", "", 768, 576, false},
      {"resized by the player", std::string(kFindWindow) + " windowsize --sync 900 600", 900, 600, false},
      {"F11: full screen", key("F11"), 1280, 720, true},
      {"F11 again: the window as it was", key("F11"), 900, 600, false},
      {"Alt+Enter: full screen", key("alt+Return"), 1280, 720, true},
      {"Alt+Enter again: the window", key("alt+Return"), 900, 600, false},
  };
  size_t step = 0;
  bool acted = false;
  std::vector<std::string> screens, failures;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  int settledPictures = 0;
  gShown.onShown = [&] {
    const std::string screen = gVideoPlaying ? "video" : gGameState == 1 ? Screen() : "race";
    if (screens.empty() || screens.back() != screen) screens.push_back(screen);
    if (std::chrono::steady_clock::now() > deadline) {
      const ClientSize at = WindowNow();
      failures.push_back(std::string(step < steps.size() ? steps[step].what : "the menu after the last step") +
                         " (the window at " + std::to_string(at.width) + "x" + std::to_string(at.height) +
                         (at.fullScreen ? ", full screen" : "") + ", drawing " + std::to_string(gDrawableWidth) + "x" +
                         std::to_string(gDrawableHeight) + ")");
      os::PostWindowClose();
      return;
    }
    if (screen != "menu_intro") return;
    if (step == steps.size()) {
      // Frames go on after the last switch: an Enter taken by the menus would have opened a screen.
      if (++settledPictures == 10) os::PostWindowClose();
      return;
    }
    const WindowStep& s = steps[step];
    // Each key is typed once.
    if (!acted && !s.command.empty()) x.Start(s.command);
    acted = true;
    const ClientSize now = WindowNow();
    if (now.width == s.width && now.height == s.height && now.fullScreen == s.fullScreen &&
        gDrawableWidth == s.width && gDrawableHeight == s.height) {
      ++step;
      acted = false;
      deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    }
  };
  {
    testsupport::ScopedCurrentDir cd(dir.Path());
    testsupport::LogCapture log;
    EXPECT_EQ(WinMain(0), 0) << x.Display() << " " << x.Run("xdotool get_desktop") << " " << [&] {
      std::string all;
      for (const auto& line : log.Lines()) all += line + "\n";
      return all;
    }();
  }
  gShown.onShown = nullptr;
  EXPECT_EQ(failures, std::vector<std::string>{}) << "the window did not follow: " << WindowNow().width;
  EXPECT_EQ(step, steps.size());
  EXPECT_EQ(screens, (std::vector<std::string>{"video", "menu_intro"}));
  // The next start opens the window at the size the player left it.
  const std::string config = ConfigIni(home.Path());
  EXPECT_NE(config.find("WindowWidth 900\nWindowHeight 600\n"), std::string::npos) << config;
  EXPECT_NE(config.find("Display 0\n"), std::string::npos) << config;
}

// A full-screen mode the player chose is shown; one the display no longer has gives the full screen
// the player asked for, over the desktop, shown.
TEST_F(WholeGameWindow, AChosenFullScreenModeIsShownAndOneTheDisplayLacksGivesTheDesktopsFullScreen) {
  XServer x(1280, 720, true);
  if (!x.Running()) GTEST_SKIP() << XServer::kMissing;
  UseX(x);
  CopyDemoGame();
  struct Case {
    const char* config;
    ClientSize expected;
  };
  const Case cases[] = {
      {"DeviceSelected 0\nVideoModeSelected 1\n", {1280, 720, true}},
      {"DeviceSelected 0\nDisplay 2\nModeWidth 1920\nModeHeight 1200\n", {1280, 720, true}},
  };
  for (const Case& c : cases) {
    testsupport::TempDir home;
    gametest::PlayersFolders players(home.Path());
    home.Write("config/skyvolta3/config.ini", c.config);
    gametest::ResetProgramStart();
    gShown = {};
    bool visible = false;
    ClientSize seen;
    gShown.onShown = [&] {
      visible = x.Run("xdotool search --onlyvisible --name '^Skyvolta 3$'") == 0;
      seen = WindowNow();
      if (visible || gShown.shown == 20) os::PostWindowClose();
    };
    {
      testsupport::ScopedCurrentDir cd(dir.Path());
      EXPECT_EQ(WinMain(0), 0) << c.config;
    }
    gShown.onShown = nullptr;
    EXPECT_TRUE(visible) << c.config;
    EXPECT_EQ(seen.width, c.expected.width) << c.config;
    EXPECT_EQ(seen.height, c.expected.height) << c.config;
    EXPECT_EQ(seen.fullScreen, c.expected.fullScreen) << c.config;
    gFullScreen = 0;
    gWindowWidth = 640;
    gWindowHeight = 480;
  }
}

// No display to open, or only SDL's drivers that show nothing: one line on standard error and a
// non-zero end, before any window or picture.
TEST_F(WholeGameWindow, WithoutADisplayTheGameSaysSoInOneLineAndEndsBeforeAnyWindow) {
  CopyDemoGame();
  struct Case {
    const char* display;  // null: unset
    const char* says;
  };
  const Case cases[] = {
      {nullptr, "neither DISPLAY nor WAYLAND_DISPLAY is set"},
      {":59999", "no display could be reached"},  // nothing there: SDL falls back on its offscreen driver
  };
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const std::string keptRuntime = runtime ? runtime : "";
  for (const Case& c : cases) {
    while (SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("WAYLAND_DISPLAY");
    if (c.display) {
      setenv("DISPLAY", c.display, 1);
    } else {
      unsetenv("DISPLAY");
    }
    gametest::ResetProgramStart();
    gShown = {};
    gShown.closeAt = 1;  // a game that runs unseen ends at its first picture
    testsupport::TempDir errors;
    // A desktop session has its runtime folder; without one SDL's look for Wayland speaks up too.
    setenv("XDG_RUNTIME_DIR", errors.Path().c_str(), 1);
    const std::filesystem::path file = errors.Path() / "stderr.txt";
    const int status = RunWritingErrorsTo(file);
    std::ifstream in(file);
    const std::string said((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(status, 0) << c.says;
    EXPECT_EQ(gShown.shown, 0) << c.says;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_EQ(said.rfind("skyvolta3: ", 0), 0u) << said;
    EXPECT_NE(said.find(c.says), std::string::npos) << said;
    if (runtime) {
      setenv("XDG_RUNTIME_DIR", keptRuntime.c_str(), 1);
    } else {
      unsetenv("XDG_RUNTIME_DIR");
    }
  }
}

// The VIDEO screen, reached from the options with the keys: each choice is kept in the player's
// config.ini at once, and the next start takes them.
TEST_F(WholeGameWindow, TheVideoScreensChoicesAreKeptInThePlayersConfigForTheNextStart) {
  // A display with modes of its own to choose from, and a window manager for the full screen that
  // the next start opens in.
  XServer x(1280, 720, true);
  if (!x.Running()) GTEST_SKIP() << XServer::kMissing;
  UseX(x);
  CopyDemoGame();
  testsupport::TempDir home;
  gametest::PlayersFolders players(home.Path());
  gametest::KeyPlayer keys;
  std::vector<std::string> screens;
  bool exclusive = false, chosen = false;
  std::string exclusiveConfig;
  gShown.onShown = [&] {
    keys.OnPicture();
    if (gShown.shown == 3000) os::PostWindowClose();
    const std::string screen = gVideoPlaying ? "video" : Screen();
    if (screens.empty() || screens.back() != screen) screens.push_back(screen);
    if (!keys.Idle()) return;
    if (screen == "menu_intro" && !chosen) {
      for (int i = 0; i < 3; ++i) keys.Tap(SDL_SCANCODE_DOWN);
      keys.Tap(SDL_SCANCODE_RETURN);  // OPTIONS
    } else if (screen == "menu_options" && !chosen) {
      for (int i = 0; i < 3; ++i) keys.Tap(SDL_SCANCODE_DOWN);
      keys.Tap(SDL_SCANCODE_RETURN);  // VIDEO
    } else if (screen == "menu_video" && !exclusive) {
      exclusive = true;
      keys.Tap(SDL_SCANCODE_RIGHT);  // DISPLAY: FULL SCREEN
      keys.Tap(SDL_SCANCODE_RIGHT);  // DISPLAY: FULL SCREEN in the display's first own mode
    } else if (screen == "menu_video" && !chosen) {
      chosen = true;
      exclusiveConfig = ConfigIni(home.Path());
      keys.Tap(SDL_SCANCODE_LEFT);  // DISPLAY: FULL SCREEN
      keys.Tap(SDL_SCANCODE_DOWN);
      keys.Tap(SDL_SCANCODE_RIGHT);  // VSYNC: OFF
      keys.Tap(SDL_SCANCODE_DOWN);
      keys.Tap(SDL_SCANCODE_RIGHT);  // FRAME CAP: 30
      keys.Tap(SDL_SCANCODE_DOWN);
      keys.Tap(SDL_SCANCODE_LEFT);   // RENDER SCALE: 90 %
      keys.Tap(SDL_SCANCODE_LEFT);   // 80 %
    } else if (chosen) {
      os::PostWindowClose();  // closed from the VIDEO screen, not left through BACK
    }
  };
  {
    testsupport::ScopedCurrentDir cd(dir.Path());
    EXPECT_EQ(WinMain(0), 0);
  }
  gShown.onShown = nullptr;
  EXPECT_EQ(screens, (std::vector<std::string>{"video", "menu_intro", "menu_options", "menu_video"}));
  // The display's own mode was kept with its size, both sides of it.
  EXPECT_NE(exclusiveConfig.find("Display 2\n"), std::string::npos) << exclusiveConfig;
  for (const char* side : {"ModeWidth 0\n", "ModeHeight 0\n"})
    EXPECT_EQ(exclusiveConfig.find(side), std::string::npos) << side << " in\n" << exclusiveConfig;
  const std::string config = ConfigIni(home.Path());
  for (const char* line : {"Display 1\n", "VSync 0\n", "FrameCap 30\n", "RenderScale 80\n"})
    EXPECT_NE(config.find(line), std::string::npos) << line << " in\n" << config;

  // The next start: full screen over the desktop, its pictures paced as chosen.
  gametest::ResetProgramStart();
  gShown = {};
  ResetVideoSettings();
  TVideoSettings atStart;
  int32_t renderScaleAtStart = 0;
  gShown.onShown = [&] {
    atStart = gVideoSettings;
    renderScaleAtStart = gRenderScale;
    os::PostWindowClose();
  };
  {
    testsupport::ScopedCurrentDir cd(dir.Path());
    EXPECT_EQ(WinMain(0), 0);
  }
  gShown.onShown = nullptr;
  EXPECT_EQ(atStart.display, TVideoSettings::kDesktopFullScreen);
  EXPECT_EQ(atStart.vsync, 0);
  EXPECT_EQ(atStart.frameCap, 30);
  EXPECT_EQ(renderScaleAtStart, 80);
}

// The tests' X servers take only clients that hold their cookie: another local account, which
// could otherwise read the game's pictures and type its keys, is refused.
TEST(TestXServer, TakesOnlyClientsThatHoldItsAuthority) {
  const XServer x(320, 240, false);
  if (!x.Running()) GTEST_SKIP() << XServer::kMissing;
  EXPECT_EQ(x.Run("xdotool getmouselocation"), 0);
  const int status = std::system(("DISPLAY=" + x.Display() + " XAUTHORITY=/dev/null xdotool getmouselocation >/dev/null 2>&1").c_str());
  EXPECT_NE(status, 0) << "a client without the cookie reached the server";
}

}  // namespace
