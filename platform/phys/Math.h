#pragma once

namespace phys {

// Plain records of the kit's interface: vectors, rotations and poses in world or body space.
struct Vec3 {
  float x = 0, y = 0, z = 0;
};

// A unit rotation quaternion.
struct Quat {
  float x = 0, y = 0, z = 0, w = 1;
};

struct Transform {
  Vec3 position;
  Quat orientation;
};

inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator-(Vec3 a) { return {-a.x, -a.y, -a.z}; }
inline Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 Cross(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float Length(Vec3 v);
// v scaled to unit length; a vector shorter than 1e-5 is returned unchanged.
Vec3 Normalized(Vec3 v);

// Rotation of a vector by q, and by its inverse.
Vec3 Rotate(Quat q, Vec3 v);
Vec3 InverseRotate(Quat q, Vec3 v);
// Point conversions between body space and world space of a pose.
Vec3 ToWorld(const Transform& t, Vec3 bodyPoint);
Vec3 ToBody(const Transform& t, Vec3 worldPoint);

// The rotation that takes the body's x, y and z axes to the three given world axes
// (the rows of a graphics matrix), and back.
Quat QuatFromAxes(Vec3 xAxis, Vec3 yAxis, Vec3 zAxis);
void AxesFromQuat(Quat q, Vec3* xAxis, Vec3* yAxis, Vec3* zAxis);

}  // namespace phys
