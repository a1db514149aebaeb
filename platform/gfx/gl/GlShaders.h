#pragma once
#include <epoxy/gl.h>

namespace gfx::gl {

// What a program's fragments do besides material colour x pre-lit or lit colour.
constexpr int kAlphaTestFeature = 1, kFogFeature = 2, kTexturedFeature = 4, kEnvMappedFeature = 8,
              kPointSpritesFeature = 16, kBumpMappedFeature = 32, kProgramVariants = 64;

// The programs that stand in for the fixed-function states the game uses. Each is built with
// only the steps its features need: a software rasteriser pays for every sample and branch a
// fragment could take, and a program without the alpha test lets the depth test run before
// shading. 0 when it does not build.
GLuint BuildFixedFunctionProgram(int features);
// The program that lays a texture over the whole of the bound frame buffer, sampled by the
// sampler bound to unit 0; 0 when it does not build.
GLuint BuildStretchProgram();

constexpr int kMaxLights = 8;

}  // namespace gfx::gl
