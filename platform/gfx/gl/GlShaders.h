#pragma once
#include <epoxy/gl.h>

namespace gfx::gl {

// The one program that stands in for the fixed-function states the game uses: texture x
// material colour x pre-lit or lit colour, alpha test, linear fog. 0 when it does not build.
GLuint BuildFixedFunctionProgram();

constexpr int kMaxLights = 8;

}  // namespace gfx::gl
