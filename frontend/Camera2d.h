#pragma once

#include "gfx/Vector.h"

class TCamera;
namespace gfx {
struct Brush2d;
struct Path2d;
}  // namespace gfx

// Binds the 2D toolkit to the camera's frame buffer and gives its size; false without one.
bool Bind2dToCamera(TCamera* camera, float* width, float* height);

// Fills the rectangle (device pixels of the bound camera) with one colour on the left corners and
// another on the right ones.
bool FillRect2d(gfx::Path2d* path, gfx::Brush2d* brush, float x, float y, float width, float height, gfx::Rgba left,
                gfx::Rgba right);
