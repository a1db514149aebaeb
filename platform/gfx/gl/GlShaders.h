#pragma once
#include <epoxy/gl.h>

namespace gfx::gl {

// The programs that stand in for the fixed-function states the game uses: texture x material
// colour x pre-lit or lit colour, with or without the alpha test and linear fog. Each is built
// with only the steps it needs, so that a program without the alpha test lets the depth test
// run before shading. 0 when it does not build.
GLuint BuildFixedFunctionProgram(bool alphaTest, bool fog);

constexpr int kMaxLights = 8;

}  // namespace gfx::gl
