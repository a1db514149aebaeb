#pragma once
#include <memory>

#include "gfx/Device.h"

namespace gfx::gl {

// The OpenGL 3.3 core back end on an SDL window. Open takes an SDL_Window made with the
// OpenGL flag, or null to draw in a hidden window of its own.
std::unique_ptr<Device> CreateGlDevice();

}  // namespace gfx::gl
