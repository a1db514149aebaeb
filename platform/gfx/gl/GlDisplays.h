#pragma once
#include <SDL2/SDL.h>

#include <vector>

#include "gfx/Device.h"

namespace gfx::gl {

// The displays SDL reports, each with its windowed mode first and its full-screen modes after.
std::vector<SubSystem> QuerySdlDisplays();

// Sizes the window for the mode and switches full screen on or off.
bool ApplySdlVideoMode(SDL_Window* window, const VideoMode& mode);

}  // namespace gfx::gl
