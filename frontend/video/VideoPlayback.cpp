#include "frontend/video/VideoPlayback.h"

#include "core/AppState.h"
#include "os/Events.h"

int gVideoDisabled = 0;
int gVideoTextDisabled = 0;

int setVideo(const char*, const char*) { return 0; }

void HandleVideoMessage(const os::Message& message) {
  if (message.kind == os::MessageKind::kDestroyed) StopVideo();
}

void StopVideo() { gVideoPlaying = 0; }

int GetVideoPlayerState() { return 0; }
