/*
 * Small helpers without state for colours, vectors, boxes and the clip distance; a null pointer
 * gives a null or zero result.
 */
#include "render/GraphicsValues.h"

gfx::Rgba* SetRGBA(gfx::Rgba* colour, unsigned char r, unsigned char g, unsigned char b, unsigned char a) {
  if (colour) *colour = {r, g, b, a};
  return colour;
}

float V3dLengthSquared(const gfx::V3d* v) { return v ? gfx::LengthSquared(*v) : 0; }

int BBoxContainsPoint(const gfx::BBox* box, const gfx::V3d* p) {
  if (!box || !p) return 0;
  return box->inf.x < p->x && p->x < box->sup.x && box->inf.y < p->y && p->y < box->sup.y && box->inf.z < p->z &&
                 p->z < box->sup.z
             ? 1
             : 0;
}

float ComputeClipDistance(float base, float detail) {
  // With base 1000, detail 0.25 gives 500 and 1 gives 10000; 0.04 gives 80, raised to 100.
  const float d = detail <= 0.5f ? base * detail * 2 : (detail - 0.5f) * base * 20;
  return d < 100 ? 100 : d;
}
