/*
 * Gives the shared window and player state its starting values: 640 x 480, windowed, full render
 * scale, active, no video.
 */
#include "core/AppState.h"

os::Window* gHWnd = nullptr;
int32_t gWindowWidth = 640;
int32_t gWindowHeight = 480;
int32_t gRenderScale = 100;
int32_t gDrawableWidth = 640;
int32_t gDrawableHeight = 480;
int32_t gFullScreen = 0;
int32_t gDeviceSelected = 0;
int32_t gVideoModeSelected = 0;
int32_t gAppActive = 1;
int32_t gVideoPlaying = 0;
std::atomic<int32_t> gVideoSkipRequested{0};
