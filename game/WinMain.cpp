#include "game/WinMain.h"

#include <cstdio>
#include <string>

#include "core/AppState.h"
#include "core/DataPaths.h"
#include "core/DebugLog.h"
#include "game/GameMain.h"
#include "game/LaunchOptions.h"
#include "game/MessageLoop.h"
#include "game/Resources.h"
#include "render/TRenderEngine.h"
#include "game/VideoModeSelect.h"
#include "game/WindowPlacement.h"
#include "input/InputEvents.h"
#include "os/Events.h"
#include "os/MessageBox.h"
#include "os/Window.h"

namespace {
// A failed start-up says why on standard error and ends with a non-zero code.
int StartupFailed(const char* step) {
  std::fprintf(stderr, "skyvolta3: start-up failed: %s\n", step);
  return 1;
}

// A game that nobody can see is no game: it says so at once rather than run unseen. The demo race
// of an installation check may run so.
int NoDisplay(const std::string& reason) {
  std::fprintf(stderr, "skyvolta3: %s; start it in a desktop session (SDL_VIDEODRIVER=offscreen runs it unseen)\n",
               reason.c_str());
  return 1;
}
}  // namespace

int WinMain(int previousInstance) {
  if (previousInstance) {
    // Said on the terminal as well: the box of a copy started from one may open out of sight.
    constexpr const char* kAlreadyRunning = "Skyvolta 3 is already running...";
    std::fprintf(stderr, "skyvolta3: %s\n", kAlreadyRunning);
    std::string noDisplay;
    if (os::DisplayNamed(&noDisplay)) os::ShowMessageBox("error", kAlreadyRunning, os::MessageBoxKind::Error);
    return 1;
  }
  std::string noDisplay;
  if (gDemoRaceFrames > 0 && !os::DisplayNamed(&noDisplay)) os::AskForUnseenDriver();
  if (!os::DisplayNamed(&noDisplay)) return NoDisplay(noDisplay);
  DebugLogInit();
  FindDataPaths();
  char title[101];
  LoadStringResource(IDS_APP_TITLE, title, sizeof title);
  auto window = os::Window::Create(title, gWindowWidth, gWindowHeight);
  if (!window) return StartupFailed("no window can be opened (is there a display?)");
  if (!os::DisplayReached(&noDisplay)) return NoDisplay(noDisplay);
  gHWnd = window.get();
  os::SetEventObserver(input::ProcessEvent);

  if (!CreateRenderEngine() || !gTRenderEngine->Open(gHWnd->NativeHandle()))
    return StartupFailed("the graphics kit cannot open on the window");
  if (!ChooseVideoMode()) return StartupFailed("the video mode cannot be set");
  PlaceWindow();
  if (!gTRenderEngine->Start()) return StartupFailed("the graphics kit cannot start");
  if (!InitGame()) return StartupFailed("the game's objects cannot be made");
  if (gFullScreen) os::ShowCursor(false);

  const int code = MessageLoop();
  RememberWindow();
  os::SetEventObserver(nullptr);
  gHWnd = nullptr;
  return code;
}
