/*
 * Starts, stops and ends cut-scenes through the single player held in gVideoPlayer. PlayVideo
 * creates and runs it, HandleVideoMessage passes it window messages and watches for its end, and
 * StopVideo closes and deletes it. gVideoPlaying tells the rest of the game whether a video is on,
 * and two busy flags turn away nested starts and stops.
 */
#include "frontend/video/VideoPlayback.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "core/AppState.h"
#include "core/DataPaths.h"
#include "core/DebugLog.h"
#include "frontend/video/TGameVideoPlayer.h"
#include "os/Events.h"
#include "os/Window.h"

int gVideoDisabled = 0;
int gVideoTextDisabled = 0;
int8_t gIntroStep = 0;
int32_t gVideoQueued = 0;
char gQueuedVideoName[128] = {};
char gQueuedSoundName[128] = {};
TGameVideoPlayer* gVideoPlayer = nullptr;
gfx::Camera* gVideoTargetCamera = nullptr;
gfx::Raster* gVideoTargetRaster = nullptr;

namespace {

// A second of black between the end of a video and what follows.
constexpr auto kEndPause = std::chrono::milliseconds(1000);

bool gPlayVideoBusy = false;
bool gStopVideoBusy = false;

void StopAfterEnd() {
  StopVideo();
  std::this_thread::sleep_for(kEndPause);
  // Left alone if a player with a nonzero state exists after the pause.
  if (!gVideoPlayer || gVideoPlayer->GetState() == 0) gVideoPlaying = 0;
}

}  // namespace

bool PlayVideo(const char* video, const char* sound) {
  if (gVideoDisabled || !video) return false;
  char path[300];
  char soundPath[300];
  std::snprintf(path, sizeof path, "%s%s.wmv", gVideoPath, video);
  if (sound) std::snprintf(soundPath, sizeof soundPath, "%s%s.wav", kLocalVideoFolder, sound);
  if (gFullScreen) os::ShowCursor(false);
  if (gPlayVideoBusy) return false;
  gPlayVideoBusy = true;
  gVideoPlayer = new TGameVideoPlayer;
  gVideoTextDisabled = 1;
  // soundPath is filled only when a sound is named, so null is passed otherwise.
  if (!gVideoPlayer->OpenOnRaster(path, sound ? soundPath : nullptr, gFullScreen, gVideoTargetCamera,
                                  gVideoTargetRaster)) {
    DebugPrintf("ERROR in PlayVideo(%s): the video cannot be played", path);
    delete gVideoPlayer;
    gVideoPlayer = nullptr;
    // Each way out after the flag is set must clear it, or later videos would be refused.
    gPlayVideoBusy = false;
    return false;
  }
  const bool running = gVideoPlayer->Run();
  if (running) {
    gVideoPlaying = 1;
  } else {
    // Also deletes the player, so a failed start leaves gVideoPlayer null.
    StopVideo();
    gVideoPlaying = 0;
  }
  gPlayVideoBusy = false;
  return running;
}

void StopVideo() {
  // gVideoPlayer stays set until the delete is done; a nested call during Close would otherwise
  // close and delete the same player again.
  if (gStopVideoBusy) return;
  gStopVideoBusy = true;
  if (gVideoPlayer) {
    gVideoPlayer->Close();
    delete gVideoPlayer;
  }
  gVideoPlayer = nullptr;
  gVideoPlaying = 0;
  gStopVideoBusy = false;
}

void HandleVideoMessage(const os::Message& message) {
  if (gVideoPlayer) {
    const int result = gVideoPlayer->HandleMessage(message);
    if (result == 1 || result == 2 || result == 4) {
      StopAfterEnd();
      // Leaves here so that a closing window's message does not stop and pause a second time.
      return;
    }
  }
  if (message.kind == os::MessageKind::kDestroyed) StopAfterEnd();
}

int GetVideoPlayerState() { return gVideoPlayer ? gVideoPlayer->GetState() : 0; }
