#pragma once
#include <cstdint>

// The full-screen video-mode change: stops the kit and starts it again in that mode, rebuilding
// the worlds, cameras, texts and effects. fullRestart also forgets the player saves' list.
// Always 1; in a window nothing changes. Subsystems reach it through gGameTop.
int StopAndRestart(int32_t width, int32_t height, int32_t depth, int32_t fullRestart);
