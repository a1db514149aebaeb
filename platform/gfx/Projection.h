#pragma once
#include "gfx/Device.h"
#include "gfx/Matrix.h"

namespace gfx {

// The kit's matrix as a 4x4 one.
Mat4 ToMat4(const Matrix& m);

// World to eye space for a camera whose frame has the world matrix m (columns right, up, at,
// position). The camera looks along its at axis with its up axis up; the kit's right axis points
// to the left of the picture, as in every right-handed frame looking along +z.
Mat4 ViewFromCameraMatrix(const Mat4& m);

// Eye space to clip space. The view window is the half width and half height of the picture at
// distance 1 (perspective) or in world units (parallel).
Mat4 PerspectiveProjection(float viewWindowX, float viewWindowY, float nearClip, float farClip);
Mat4 ParallelProjection(float viewWindowX, float viewWindowY, float nearClip, float farClip);

// The depth in [-1, 1] at which a point at that distance in front of the camera lands.
float DepthAtDistance(const Mat4& projection, float distance);

}  // namespace gfx
