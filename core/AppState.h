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
extern int32_t gFullScreen;
extern int32_t gDeviceSelected;
extern int32_t gVideoModeSelected;
extern int32_t gAppActive;       // the window has the focus
extern int32_t gQuitRequested;   // the window is gone, or a script asked to quit
extern int32_t gVideoPlaying;    // a cut-scene plays: no frame runs
// Set by the video player's own thread when the player asks to skip the video.
extern std::atomic<int32_t> gVideoSkipRequested;
