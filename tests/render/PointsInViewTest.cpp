/*
 * Checks the filter that picks out of a batch the points whose centres a camera can see.
 * PointsInView() gets the batch and three matrices, and returns a pointer to the points to draw
 * together with their count; the caller lends it a vector for the survivors. One test mixes points
 * inside and outside the view, the other has nothing to drop.
 */
#include <gtest/gtest.h>

#include <vector>

#include "gfx/Projection.h"
#include "gfx/gl/PointsInView.h"

namespace {

gfx::Vertex Point(float x, float y, float z) {
  gfx::Vertex v;
  v.x = x;
  v.y = y;
  v.z = z;
  return v;
}

// A camera at the origin looking along -z, a 90-degree view from 1 to 100 units; the points'
// model frame moved 10 units along x, so that the world matrix counts as well as the others.
struct View {
  gfx::Mat4 world, view;
  // The view reaches as far sideways and upwards as it is deep: at z = -10 it spans -10 to 10.
  // With the shift of 10, model x = -19.9 lands on -9.9 and is kept, while -20.1 lands on -10.1
  // and is dropped.
  gfx::Mat4 projection = gfx::PerspectiveProjection(1, 1, 1, 100);
  View() { world.m[12] = 10; }
};

TEST(PointsInView, KeepsThePointsWhoseCentresLieInTheClipVolumeInTheirOrder) {
  struct Case {
    const char* what;
    gfx::Vertex point;
    bool kept;
  };
  // Model coordinates: x = -10 is straight ahead.
  const Case cases[] = {
      {"ahead", Point(-10, 0, -10), true},
      {"just inside the left edge", Point(-19.9f, 0, -10), true},
      {"just outside the left edge", Point(-20.1f, 0, -10), false},
      {"right of the view", Point(5, 0, -10), false},
      {"above the view", Point(-10, 11, -10), false},
      {"below the view", Point(-10, -11, -10), false},
      {"nearer than the near plane", Point(-10, 0, -0.5f), false},
      {"behind the camera", Point(-10, 0, 10), false},
      {"beyond the far plane", Point(-10, 0, -101), false},
      {"far, in view", Point(-10, 0, -99), true},
  };
  View v;
  std::vector<gfx::Vertex> points;
  for (const Case& c : cases) points.push_back(c.point);
  std::vector<gfx::Vertex> kept;
  // Starts at -1 so that a count never written cannot pass for an empty result.
  int count = -1;
  const gfx::Vertex* drawn = gfx::gl::PointsInView(points.data(), static_cast<int>(points.size()), v.world, v.view,
                                                  v.projection, &kept, &count);
  // Each point is packed into one number, so that one comparison covers both the choice and the
  // order: (-10, 0, -99) becomes -10099. The y is left out, as it is 0 for every point kept.
  std::vector<float> expected, got;
  for (const Case& c : cases)
    if (c.kept) expected.push_back(c.point.x * 1000 + c.point.z);
  // Read before the loop below, which lends out the same vector again and may overwrite what drawn
  // points to.
  for (int i = 0; i < count; ++i) got.push_back(drawn[i].x * 1000 + drawn[i].z);
  EXPECT_EQ(got, expected);
  // Each point alone, so that a failure names its case and a batch with no survivor is covered
  // too.
  for (const Case& c : cases) {
    int one = -1;
    gfx::gl::PointsInView(&c.point, 1, v.world, v.view, v.projection, &kept, &one);
    EXPECT_EQ(one, c.kept ? 1 : 0) << c.what;
  }
}

TEST(PointsInView, HandsBackTheBatchItselfWhenEveryPointIsInView) {
  View v;
  const std::vector<gfx::Vertex> points{Point(-10, 0, -5), Point(-12, 1, -20), Point(-8, -1, -50)};
  std::vector<gfx::Vertex> kept;
  int count = 0;
  // Equal addresses and an empty vector show that nothing was copied.
  EXPECT_EQ(gfx::gl::PointsInView(points.data(), 3, v.world, v.view, v.projection, &kept, &count), points.data());
  EXPECT_EQ(count, 3);
  EXPECT_TRUE(kept.empty());
}

}  // namespace
