#pragma once
#include "gfx/Frame.h"

// Frame and matrix helpers of the game. They work in scratch storage of their own: window
// thread only.

// Turns the frame so that its at axis (up axis) points at a world position; a target at the
// frame's own position leaves it unchanged.
void FrameLookAt(gfx::Frame* frame, gfx::V3d target);
void FramePointUpAt(gfx::Frame* frame, gfx::V3d target);
// The same on a matrix, the target in the matrix's own space.
void MatrixLookAt(gfx::Matrix* matrix, gfx::V3d target);
void MatrixPointUpAt(gfx::Matrix* matrix, gfx::V3d target);

// A point in the from frame's space expressed in the to frame's space; null frames stand for
// the world, a null point for (0, 0, 0).
gfx::V3d* FrameTransformPoint(gfx::V3d* out, const gfx::V3d* point, gfx::Frame* from, gfx::Frame* to);
gfx::V3d* MatrixTransformPoint(gfx::V3d* out, const gfx::V3d* point, const gfx::Matrix* from, const gfx::Matrix* to);

// Moves the frame to the position (in its parent's space), keeping its orientation.
void FrameSetPosition(gfx::Frame* frame, gfx::V3d position);

// Brings the frame's stored world matrix up to date when its hierarchy is dirty (parents first).
void FrameSyncWorldMatrix(gfx::Frame* frame);
gfx::Matrix* FrameGetWorldMatrix(gfx::Frame* frame);
// The stored world matrix as it stands.
gfx::Matrix* FrameWorldMatrixPtr(gfx::Frame* frame);
// Gives the frame the world matrix (through its parent's space when it has one) and stores it
// as its world matrix at once; returns that matrix.
gfx::Matrix* FrameSetWorldMatrix(gfx::Frame* frame, const gfx::Matrix* world);

// Signed horizontal angle in degrees (-180 to 180) of A's at axis seen in B; null is the world.
float FrameGetHeadingAngle(gfx::Frame* a, gfx::Frame* b);
float MatrixGetHeadingAngle(const gfx::Matrix* a, const gfx::Matrix* b);
