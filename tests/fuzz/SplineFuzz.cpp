// A spline file (a jump's path) on arbitrary bytes: read as the track's jumpers read it, then
// followed from end to end. A bad file is refused; a spline taken in has points to follow.
#include <cstdlib>
#include <memory>

#include "FuzzTarget.h"
#include "gfx/Spline.h"
#include "gfx/Stream.h"

std::vector<std::string> FuzzSeeds() {
  std::vector<std::string> seeds;
  for (const gfx::Spline& spline : {gfx::Spline{gfx::kSplineOpen, {{0, 0, 0}, {0, 9, -15}, {0, 0, -30}}},
                                    gfx::Spline{gfx::kSplineClosed, {{1, 2, 3}, {4, 5, 6}}}}) {
    std::vector<uint8_t> bytes;
    gfx::Stream* out = gfx::Stream::OpenMemoryWrite(&bytes);
    if (!gfx::WriteSpline(*out, spline)) std::abort();
    gfx::Stream::Close(out);
    seeds.emplace_back(bytes.begin(), bytes.end());
  }
  return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzz::WriteInput(data, size, "FUZZ.spl");
  const std::unique_ptr<gfx::Spline> spline(gfx::ReadSplineFile(path.c_str()));
  if (!spline) return 0;
  if (spline->points.size() < 2) std::abort();
  for (float t = -0.5f; t <= 1.5f; t += 0.125f) spline->PointAt(t);
  return 0;
}
