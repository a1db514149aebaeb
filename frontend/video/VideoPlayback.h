#pragma once

namespace os {
struct Message;
}

// The cut-scene side of the front end, as far as the frame and the message loop use it. No
// video player exists yet: nothing is ever queued or played, so gVideoPlaying stays 0.

// Set by Game.ini "NoVideo": videos are neither queued nor played.
extern int gVideoDisabled;
// The subtitles of the cut-scenes are off (an option of the saved data).
extern int gVideoTextDisabled;

// Queues "<gVideoPath><video>.wmv" (with "VIDEOS\<sound>.wav" when a sound is named) for the
// menu interface's next update; non-zero when queued.
int setVideo(const char* video, const char* sound);
// Every window message while a video plays; a closed window stops the video.
void HandleVideoMessage(const os::Message& message);
void StopVideo();
// The playing player's state: 3 stopped, 2 paused, 1 running, 0 when none is open.
int GetVideoPlayerState();
