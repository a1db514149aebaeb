#pragma once
#include <cstdint>

namespace gfx {
class Camera;
struct Raster;
}  // namespace gfx
namespace os {
struct Message;
}
class TGameVideoPlayer;

// The game's cut-scenes: a video queued by name (setVideo), played by the menu interface's next
// step through one player at a time, while the message loop runs no frames.

// Videos are switched off (Game.ini "NoVideo", the scripts, the saved options): nothing is queued
// or played.
extern int gVideoDisabled;
// The subtitles of the cut-scenes are off (an option of the saved data); set by every start of a
// player.
extern int gVideoTextDisabled;
// The intro sequence's step (0 to 6), advanced by the menu frames; the menu reads it to know when
// the display mode changes around a video.
extern int8_t gIntroStep;

// The queued video: its name and its sound's name (empty when none), for the menu interface.
extern int32_t gVideoQueued;
extern char gQueuedVideoName[128];
extern char gQueuedSoundName[128];

// The playing player, null when none; the camera and frame buffer the next video is drawn on.
extern TGameVideoPlayer* gVideoPlayer;
extern gfx::Camera* gVideoTargetCamera;
extern gfx::Raster* gVideoTargetRaster;

// Plays "<gVideoPath><video>.wmv", with "VIDEOS\<sound>.wav" when a sound is named, on the target
// camera; false (logged) when videos are off, a video is being started, or it cannot start.
bool PlayVideo(const char* video, const char* sound);
// Stops and deletes the playing player and clears gVideoPlaying.
void StopVideo();
// Every window message while a video plays: the player's wake-ups bring it on; its end and a
// closed window stop it.
void HandleVideoMessage(const os::Message& message);
// The playing player's state: 3 stopped, 2 paused, 1 running, 0 when none is open.
int GetVideoPlayerState();
