#pragma once
#include <cmath>
#include <cstdint>

namespace gfx {

struct V2d {
  float x = 0, y = 0;
  friend bool operator==(const V2d&, const V2d&) = default;
};

struct V3d {
  float x = 0, y = 0, z = 0;
  friend bool operator==(const V3d&, const V3d&) = default;
};

inline V3d operator+(V3d a, V3d b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline V3d operator-(V3d a, V3d b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline V3d operator-(V3d a) { return {-a.x, -a.y, -a.z}; }
inline V3d operator*(V3d a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline V3d operator*(float s, V3d a) { return a * s; }
inline V3d& operator+=(V3d& a, V3d b) { return a = a + b; }
inline V3d& operator-=(V3d& a, V3d b) { return a = a - b; }

inline float Dot(V3d a, V3d b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline V3d Cross(V3d a, V3d b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline float LengthSquared(V3d a) { return Dot(a, a); }
inline float Length(V3d a) { return std::sqrt(LengthSquared(a)); }
inline float Distance(V3d a, V3d b) { return Length(a - b); }
inline bool IsZero(V3d a) { return a.x == 0 && a.y == 0 && a.z == 0; }

// Unit vector along a; a zero vector stays zero.
inline V3d Normalize(V3d a) {
  const float len = Length(a);
  return len > 0 ? a * (1.0f / len) : V3d{};
}

// 8-bit colour as stored in streams and vertex data.
struct Rgba {
  uint8_t red = 0, green = 0, blue = 0, alpha = 0;
  friend bool operator==(const Rgba&, const Rgba&) = default;
};

// Floating-point colour of lights.
struct RgbaReal {
  float red = 0, green = 0, blue = 0, alpha = 0;
};

// Axis-aligned box, maximum first as the kit's streams store it.
struct BBox {
  V3d sup;
  V3d inf;
};

// Grows a box to hold a point.
inline void BBoxAddPoint(BBox& box, V3d p) {
  box.sup = {std::fmax(box.sup.x, p.x), std::fmax(box.sup.y, p.y), std::fmax(box.sup.z, p.z)};
  box.inf = {std::fmin(box.inf.x, p.x), std::fmin(box.inf.y, p.y), std::fmin(box.inf.z, p.z)};
}

struct Sphere {
  V3d center;
  float radius = 0;
};

}  // namespace gfx
