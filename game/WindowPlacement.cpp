#include "game/WindowPlacement.h"

#include <algorithm>

#include "core/AppState.h"
#include "core/DebugLog.h"
#include "core/VideoSettings.h"
#include "game/ConfigIni.h"
#include "os/Window.h"

namespace {
constexpr int kShapeWidth = 4, kShapeHeight = 3;  // the shape the game's screens are made for
constexpr int kDisplayPercent = 80;
}  // namespace

void ChooseWindowSize(int displayWidth, int displayHeight, int savedWidth, int savedHeight, int* width, int* height) {
  if (displayWidth <= 0 || displayHeight <= 0) {
    *width = savedWidth > 0 ? savedWidth : 640;
    *height = savedHeight > 0 ? savedHeight : 480;
    return;
  }
  if (savedWidth > 0 && savedHeight > 0 && savedWidth <= displayWidth && savedHeight <= displayHeight) {
    *width = savedWidth;
    *height = savedHeight;
    return;
  }
  const int across = displayWidth * kDisplayPercent / 100 / kShapeWidth;
  const int down = displayHeight * kDisplayPercent / 100 / kShapeHeight;
  const int unit = std::max(std::min(across, down), 1);
  *width = unit * kShapeWidth;
  *height = unit * kShapeHeight;
}

void PlaceWindow() {
  if (gFullScreen) {
    // The exclusive mode sized the window already.
    gHWnd->SetPopup(true);
    gHWnd->Show();
  } else {
    // A window that nobody sees (SDL's offscreen driver) fits no display: it keeps the size it
    // was made at, the same on every machine.
    int displayWidth = 0, displayHeight = 0, width = 0, height = 0;
    gHWnd->GetDisplaySize(&displayWidth, &displayHeight);
    ChooseWindowSize(displayWidth, displayHeight, gVideoSettings.windowWidth, gVideoSettings.windowHeight, &width,
                     &height);
    if (!os::DrawsUnseen()) gHWnd->ResizeCentred(width, height);
    gHWnd->Show();
    if (gVideoSettings.display == TVideoSettings::kDesktopFullScreen) gHWnd->SetDesktopFullScreen(true);
  }
  TakeDrawableSize();
}

void ToggleFullScreen() {
  if (!gHWnd) return;
  const bool toWindow = gHWnd->IsFullScreen();
  if (toWindow && gFullScreen) {
    // Out of an exclusive mode the display gets its own mode back, and the window its last size.
    gFullScreen = 0;
    gHWnd->SetDesktopFullScreen(false);
    gHWnd->SetPopup(false);
    int displayWidth = 0, displayHeight = 0, width = 0, height = 0;
    gHWnd->GetDisplaySize(&displayWidth, &displayHeight);
    ChooseWindowSize(displayWidth, displayHeight, gVideoSettings.windowWidth, gVideoSettings.windowHeight, &width,
                     &height);
    gHWnd->ResizeCentred(width, height);
  } else if (toWindow) {
    // The window manager restores its own idea of the window's size as full screen ends, at its own
    // pace: the size the player had asks again after it, so the window comes back as it was.
    gHWnd->SetDesktopFullScreen(false);
    if (gVideoSettings.windowWidth > 0 && gVideoSettings.windowHeight > 0)
      gHWnd->ResizeCentred(gVideoSettings.windowWidth, gVideoSettings.windowHeight);
  } else {
    // The window's size is kept as full screen starts, so that a game left in full screen opens
    // its next window at the size the player gave it.
    gHWnd->GetClientSize(&gVideoSettings.windowWidth, &gVideoSettings.windowHeight);
    gHWnd->SetDesktopFullScreen(true);
  }
  gVideoSettings.display = toWindow ? TVideoSettings::kWindow : TVideoSettings::kDesktopFullScreen;
  DebugPrintf("ToggleFullScreen(): %s", toWindow ? "window" : "full screen");
  // F11 may come in a race: its frames do not wait for the disk.
  WriteConfigIniSoon();
  TakeDrawableSize();
}

void TakeDrawableSize() {
  if (!gHWnd) return;
  int width = 0, height = 0;
  gHWnd->GetDrawableSize(&width, &height);
  if (width <= 0 || height <= 0 || (width == gDrawableWidth && height == gDrawableHeight)) return;
  gDrawableWidth = width;
  gDrawableHeight = height;
}

void RememberWindow() {
  if (!gHWnd || gHWnd->IsFullScreen()) return;
  gHWnd->GetClientSize(&gVideoSettings.windowWidth, &gVideoSettings.windowHeight);
  // The program ends: the write is waited for, with one under way.
  WriteConfigIni();
}
