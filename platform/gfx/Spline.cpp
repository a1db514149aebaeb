/*
 * Evaluates Catmull-Rom paths and moves them to and from spline chunks. ReadSplineFile has the
 * file's spline chunk passed to ReadSpline, which checks the header and each point before a spline
 * reaches the caller. PointAt turns t into a segment and a position inside it, then blends the
 * four control points around that segment.
 */
#include "gfx/Spline.h"

#include <algorithm>
#include <cmath>

#include "gfx/ChunkIO.h"
#include "gfx/Log.h"
#include "gfx/Stream.h"

namespace gfx {

namespace {

constexpr uint32_t kSplineHeaderBytes = 8;
constexpr uint32_t kPointBytes = 12;

// Catmull-Rom between p1 and p2 at u in [0, 1], p0 and p3 their neighbours.
V3d CatmullRom(V3d p0, V3d p1, V3d p2, V3d p3, float u) {
  const float u2 = u * u, u3 = u2 * u;
  // At u = 0 this reduces to p1 and at u = 1 to p2, so neighbouring segments meet at their shared
  // control point.
  return (p1 * 2.0f + (p2 - p0) * u + (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * u2 +
          (p1 * 3.0f - p0 - p2 * 3.0f + p3) * u3) *
         0.5f;
}

}  // namespace

V3d Spline::PointAt(float t) const {
  const auto n = static_cast<int32_t>(points.size());
  if (n == 0) return {};
  if (n == 1) return points[0];
  const bool closed = type == kSplineClosed;
  const int32_t segments = closed ? n : n - 1;
  // Five open points make 4 segments, so t = 0.4 gives at = 1.6: segment 1, u = 0.6.
  const float at = std::clamp(t, 0.0f, 1.0f) * static_cast<float>(segments);
  // At t = 1 the product equals segments; the cap keeps the last segment, with u = 1.
  const int32_t i = std::min(static_cast<int32_t>(at), segments - 1);
  const float u = at - static_cast<float>(i);
  // Open paths repeat their end points as neighbours, so that they start and end exactly there.
  const auto point = [&](int32_t k) {
    // The remainder of a negative k is negative in C++, hence the second step: k = -1 with n = 4
    // gives 3.
    if (closed) return points[static_cast<size_t>(((k % n) + n) % n)];
    return points[static_cast<size_t>(std::clamp(k, 0, n - 1))];
  };
  return CatmullRom(point(i - 1), point(i), point(i + 1), point(i + 2), u);
}

Spline* ReadSpline(Stream& s, uint32_t chunkSize) {
  LimitGuard guard(s);
  int32_t count = 0, type = 0;
  if (!s.PushLimit(chunkSize) || !s.ReadI32(count) || !s.ReadI32(type)) {
    Log("gfx::ReadSpline: truncated header");
    return nullptr;
  }
  // The count is tested before it sizes the vector, so a corrupt one cannot force a huge
  // allocation.
  if (count < 2 || (type != kSplineOpen && type != kSplineClosed) ||
      !CountFits(s, count, kPointBytes)) {
    Log("gfx::ReadSpline: %d points of type %d refused (%zu bytes left)", count, type, s.Remaining());
    return nullptr;
  }
  auto* spline = new Spline{type, std::vector<V3d>(static_cast<size_t>(count))};
  for (V3d& p : spline->points) {
    if (!s.ReadV3d(p) || !std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
      Log("gfx::ReadSpline: bad point");
      delete spline;
      return nullptr;
    }
  }
  // Skips whatever the chunk holds after its points.
  s.PopLimit();
  return spline;
}

Spline* ReadSplineFile(const char* path) { return ReadFirstChunkOfFile(path, kChunkSpline, ReadSpline); }

bool WriteSpline(Stream& s, const Spline& spline) {
  const auto count = static_cast<uint32_t>(spline.points.size());
  bool ok = s.WriteChunkHeader(kChunkSpline, kSplineHeaderBytes + count * kPointBytes) &&
            s.WriteI32(static_cast<int32_t>(count)) && s.WriteI32(spline.type);
  for (const V3d& p : spline.points) ok = ok && s.WriteV3d(p);
  return ok;
}

}  // namespace gfx
