#include "game/WinMain.h"

#include <cstdio>

#include "core/AppState.h"
#include "core/DataPaths.h"
#include "core/DebugLog.h"
#include "game/GameMain.h"
#include "game/MessageLoop.h"
#include "game/Resources.h"
#include "render/TRenderEngine.h"
#include "game/VideoModeSelect.h"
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
}  // namespace

int WinMain(int previousInstance) {
  if (previousInstance) {
    os::ShowMessageBox("error", "Skyvolta 3 is already running...", os::MessageBoxKind::Error);
    return 1;
  }
  DebugLogInit();
  FindDataPaths();
  char title[101];
  LoadStringResource(IDS_APP_TITLE, title, sizeof title);
  auto window = os::Window::Create(title, gWindowWidth, gWindowHeight);
  if (!window) return StartupFailed("no window can be opened (is there a display?)");
  gHWnd = window.get();
  os::SetEventObserver(input::ProcessEvent);

  if (!CreateRenderEngine() || !gTRenderEngine->Open(gHWnd->NativeHandle()))
    return StartupFailed("the graphics kit cannot open on the window");
  if (!ChooseVideoMode()) return StartupFailed("the video mode cannot be set");
  if (gFullScreen) {
    gHWnd->SetPopup(true);
  } else {
    gHWnd->MoveAndResize(0, 0, gWindowWidth, gWindowHeight);
    gHWnd->Show();
  }
  if (!gTRenderEngine->Start()) return StartupFailed("the graphics kit cannot start");
  if (!InitGame()) return StartupFailed("the game's objects cannot be made");
  if (gFullScreen) os::ShowCursor(false);

  const int code = MessageLoop();
  os::SetEventObserver(nullptr);
  gHWnd = nullptr;
  return code;
}
