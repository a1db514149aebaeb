#pragma once
#include <cstdint>

// The cut-scene script functions; the frame's intro sequence queues its videos through setVideo.

// Queues "<gVideoPath><video>.wmv" (with "VIDEOS\<sound>.wav" when a sound is named) for the menu
// interface's next step: 1 when both files are there and videos are on, else 0. Names must be
// plain file names.
int8_t setVideo(const char* video, const char* sound);
// Videos, and their subtitles, are on only when `on` is exactly 1.
void setVideoActive(int32_t on);
void setVideoTextActive(int32_t on);
int8_t getVideoActive();
int8_t getVideoTextActive();
