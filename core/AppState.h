#pragma once
#include <atomic>
#include <cstdint>

namespace os {
class Window;
}

// The main window and the state the entry point, the message loop and the video player share.
extern os::Window* gHWnd;
extern int32_t gWindowWidth;
extern int32_t gWindowHeight;
// The pixels the window shows the picture on, kept up to date as the player resizes the window or
// switches full screen.
extern int32_t gDrawableWidth;
extern int32_t gDrawableHeight;
extern int32_t gFullScreen;
extern int32_t gDeviceSelected;
extern int32_t gVideoModeSelected;
// The share of the window's pixels the race's 3D scene is drawn with, in percent (50 to 100); the
// menus and the in-game display are always drawn at the window's size.
extern int32_t gRenderScale;
// Below half the window's size the race is too coarse to drive.
constexpr int32_t kMinRenderScale = 50;
extern int32_t gAppActive;       // the window has the focus
extern int32_t gQuitRequested;   // the window is gone, or a script asked to quit
extern int32_t gVideoPlaying;    // a cut-scene plays: no frame runs
// Set by the video player's own thread when the player asks to skip the video.
extern std::atomic<int32_t> gVideoSkipRequested;
