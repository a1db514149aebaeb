#pragma once
#include <cstdint>
#include <vector>

#include "gfx/Vector.h"

namespace gfx {

class Stream;

constexpr uint32_t kChunkSpline = 0x0C;
// Spline types: the path ends at its last point, or comes back to its first.
constexpr int32_t kSplineOpen = 1;
constexpr int32_t kSplineClosed = 2;

// A path through control points. Its stream chunk holds the point count, the type and the
// points (three floats each).
struct Spline {
  int32_t type = kSplineOpen;
  std::vector<V3d> points;

  // The point at t from 0 (the first control point) to 1 (the last, or the first again on a
  // closed path); the curve passes through every control point on the way.
  V3d PointAt(float t) const;
};

// Reads a spline chunk whose header was just read (FindChunk): at least two points, an open or
// closed type, every point there. Null, with a log line, for anything else.
Spline* ReadSpline(Stream& stream, uint32_t chunkSize);
// The first spline chunk of the file; null when the file cannot be opened or holds none.
Spline* ReadSplineFile(const char* path);
// Writes a whole spline chunk, header included.
bool WriteSpline(Stream& stream, const Spline& spline);

}  // namespace gfx
