/*
 * Writes splines to memory, reads them back and samples the curve, with t running from 0 at the
 * first point to 1 at the end of the path. The refusal test damages single fields of a good chunk,
 * relying on its layout: a 12-byte header, the point count at 12, the type at 16 and the points
 * from 20.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <tuple>
#include <vector>

#include "gfx/Spline.h"
#include "gfx/Stream.h"

namespace {

using namespace gfx;

std::vector<uint8_t> Bytes(const Spline& spline) {
  std::vector<uint8_t> bytes;
  Stream* w = Stream::OpenMemoryWrite(&bytes);
  EXPECT_TRUE(WriteSpline(*w, spline));
  Stream::Close(w);
  return bytes;
}

// Gives null both when no spline chunk is found and when the reader refuses it. The caller owns
// the result.
std::unique_ptr<Spline> ReadSplineFile(const std::vector<uint8_t>& bytes) {
  Stream* r = Stream::OpenMemory(bytes.data(), bytes.size());
  ChunkHeader header;
  Spline* spline = r->FindChunk(kChunkSpline, &header) ? ReadSpline(*r, header.size) : nullptr;
  Stream::Close(r);
  return std::unique_ptr<Spline>(spline);
}

TEST(Splines, AReadSplinePassesThroughItsPointsFromFirstToLast) {
  const Spline arc{kSplineOpen, {{0, 0, 0}, {10, 5, 0}, {20, 0, 0}}};
  const std::unique_ptr<Spline> read = ReadSplineFile(Bytes(arc));
  ASSERT_NE(read, nullptr);
  ASSERT_EQ(read->points.size(), 3u);
  for (auto [t, x, y] : {std::tuple{0.0f, 0.0f, 0.0f}, {0.5f, 10.0f, 5.0f}, {1.0f, 20.0f, 0.0f}}) {
    const V3d p = read->PointAt(t);
    EXPECT_NEAR(p.x, x, 1e-4) << t;
    EXPECT_NEAR(p.y, y, 1e-4) << t;
  }
  // A straight line from (0, 0) to (10, 5) would be at y 2.5 here.
  EXPECT_GT(read->PointAt(0.25f).y, 2.5f) << "the curve bends through its middle point";
  EXPECT_NEAR(read->PointAt(-1).x, 0, 1e-6) << "clamped to the ends";
  EXPECT_NEAR(read->PointAt(7).x, 20, 1e-4);

  const Spline loop{kSplineClosed, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}};
  EXPECT_NEAR(loop.PointAt(1).x, 0, 1e-4) << "a closed path comes back to its first point";
  // Closing the path makes four segments, so half way is two segments on, at (10, 10).
  EXPECT_NEAR(loop.PointAt(0.5f).y, 10, 1e-4);
}

TEST(Splines, AChunkWithoutTwoWholePointsOrAKnownTypeIsRefused) {
  const Spline good{kSplineOpen, {{0, 0, 0}, {1, 2, 3}}};
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<uint8_t> shortPoints = Bytes(good);
  // Drops the last coordinate while the header still claims the full size.
  shortPoints.resize(shortPoints.size() - 4);
  std::vector<uint8_t> bigCount = Bytes(good);
  // Little-endian 0x7FFFFFFF: at 12 bytes a point, the total size would not fit in 32 bits.
  bigCount[12] = 0xFF, bigCount[13] = 0xFF, bigCount[14] = 0xFF, bigCount[15] = 0x7F;
  std::vector<uint8_t> badType = Bytes(good);
  badType[16] = 7;
  std::vector<uint8_t> notFinite = Bytes(good);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Overwrites the first point's x.
  std::memcpy(&notFinite[20], &nan, 4);
  const Case cases[] = {
      {"one point", Bytes(Spline{kSplineOpen, {{0, 0, 0}}})},
      {"points cut short", shortPoints},
      {"a count beyond the chunk", bigCount},
      {"an unknown type", badType},
      {"a point that is no number", notFinite},
      {"no spline chunk", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadSplineFile(c.bytes), nullptr) << c.what;
  // The undamaged bytes still read, so the refusals above come from the edits.
  EXPECT_NE(ReadSplineFile(Bytes(good)), nullptr);
}

}  // namespace
