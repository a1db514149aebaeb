#pragma once
#include "gfx/Vector.h"

// Stores the four bytes; a null colour is left alone.
gfx::Rgba* SetRGBA(gfx::Rgba* colour, unsigned char r, unsigned char g, unsigned char b, unsigned char a);
float V3dLengthSquared(const gfx::V3d* v);
// 1 when minimum < point < maximum on all three axes.
int BBoxContainsPoint(const gfx::BBox* box, const gfx::V3d* point);
// The clip distance for a detail setting from 0 to 1: base x s x 2 up to 0.5, then
// (s - 0.5) x base x 20; never below 100.
float ComputeClipDistance(float base, float detail);
