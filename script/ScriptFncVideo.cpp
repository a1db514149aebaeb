#include "script/ScriptFncVideo.h"

#include <cstdio>

#include "core/DataPaths.h"
#include "core/DebugLog.h"
#include "core/FileInterface.h"
#include "core/PlainName.h"
#include "frontend/video/VideoPlayback.h"
#include "script/ScriptBinding.h"

namespace {

constexpr size_t kPathSize = 128;

// The file opens through the game's file functions (archives first, then loose files), not as a
// plain file only: the demo's clips are packed, and the player reads them from the archives too.
bool FileThere(const char* path) {
  void* file = gFileInterface->open(path, "rb");
  if (!file) {
    DebugPrintf("setVideo: %s not found, the video is skipped", path);
    return false;
  }
  gFileInterface->close(file);
  return true;
}

// The path of the name in the folder, when the name is plain and the path fits.
bool BuildPath(char (&path)[kPathSize], const char* folder, const char* name, const char* extension) {
  if (!IsPlainName(name)) {
    DebugPrintf("SCRIPT ERROR in setVideo: '%s' is not a file name !", name ? name : "(null)");
    return false;
  }
  const int length = std::snprintf(path, sizeof path, "%s%s%s", folder, name, extension);
  return length > 0 && static_cast<size_t>(length) < sizeof path;
}

}  // namespace

int8_t setVideo(const char* video, const char* sound) {
  char videoPath[kPathSize];
  char soundPath[kPathSize];
  if (!BuildPath(videoPath, gVideoPath, video, ".wmv") || !FileThere(videoPath)) return 0;
  if (sound && (!BuildPath(soundPath, kLocalVideoFolder, sound, ".wav") || !FileThere(soundPath))) return 0;
  if (gVideoDisabled) return 0;
  gVideoQueued = 1;
  std::snprintf(gQueuedVideoName, sizeof gQueuedVideoName, "%s", video);
  std::snprintf(gQueuedSoundName, sizeof gQueuedSoundName, "%s", sound ? sound : "");
  return 1;
}

void setVideoActive(int32_t on) { gVideoDisabled = on != 1; }

void setVideoTextActive(int32_t on) { gVideoTextDisabled = on != 1; }

int8_t getVideoActive() { return gVideoDisabled == 0 ? 1 : 0; }

int8_t getVideoTextActive() { return gVideoTextDisabled == 0 ? 1 : 0; }

void AttachScriptFncVideo() {
  SV_ATTACH_SCRIPT_BODY(setVideo);
  SV_ATTACH_SCRIPT_BODY(setVideoActive);
  SV_ATTACH_SCRIPT_BODY(setVideoTextActive);
  SV_ATTACH_SCRIPT_BODY(getVideoActive);
  SV_ATTACH_SCRIPT_BODY(getVideoTextActive);
}
