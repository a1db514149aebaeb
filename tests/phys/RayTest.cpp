#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <utility>

#include "KitFixture.h"

namespace {

using namespace physkit_test;

TEST(Rays, ClosestHitWithDistanceAndNormal) {
  phys::Environment env({0, 0, 0});
  phys::Body* floor = Floor(env);
  Cube(env, {0, 0, 3});  // bottom face at z = 2.5
  phys::RayHit hit;
  ASSERT_TRUE(env.CastRay({0, 0, 10}, {0, 0, -1}, 20, {}, &hit));
  EXPECT_NEAR(hit.distance, 6.5f, 0.02);  // the hull's margin is all the slack there is
  ASSERT_TRUE(env.CastRay({10, 0, 10}, {0, 0, -1}, 20, {}, &hit));
  EXPECT_EQ(hit.body, floor);
  EXPECT_NEAR(hit.distance, 10.0f, 1e-4);
  EXPECT_NEAR(hit.normal.z, 1.0f, 1e-5);
  EXPECT_FALSE(env.CastRay({10, 0, 10}, {0, 0, -1}, 9.5f, {}, &hit));
  EXPECT_FALSE(env.CastRay({10, 0, 10}, {0, 0, 1}, 100, {}, &hit));
}

TEST(Rays, LeaveOutGivenBodiesSwitchedOffBodiesAndPhantoms) {
  phys::Environment env({0, 0, 0});
  phys::Body* floor = Floor(env);
  phys::Body* self = Cube(env, {0, 0, 3});
  phys::Body* off = Cube(env, {0, 0, 5});
  off->EnableCollisionDetection(false);
  phys::Body* ghost = Cube(env, {0, 0, 1});
  ghost->ConvertToPhantom(nullptr);
  const phys::Body* exclude[] = {self};
  phys::RayHit hit;
  ASSERT_TRUE(env.CastRay({0, 0, 3}, {0, 0, -1}, 20, exclude, &hit));
  EXPECT_EQ(hit.body, floor);
  EXPECT_NEAR(hit.distance, 3.0f, 1e-4);
}

// A body that stands still keeps its box from step to step, until the game moves it.
TEST(Rays, MeetAStillBodyWhereTheGameLastPutIt) {
  for (const bool frozen : {true, false}) {
    SCOPED_TRACE(frozen ? "frozen" : "unmovable");
    phys::Environment env({0, 0, -9.81f});
    phys::Body* floor = Floor(env);
    phys::Body* cube = Cube(env, {0, 0, 3});
    if (frozen) cube->EnableSimulation(false);
    else cube->SetUnmovable(true);
    double time = 0;
    const auto steps = [&](int count) { env.SimulateUntil(0, time += count * double(phys::Environment::kStepSeconds)); };
    steps(5);
    cube->SetPose({{20, 0, 3}, {}});
    for (const int count : {1, 3}) {
      steps(count);
      phys::RayHit hit;
      ASSERT_TRUE(env.CastRay({20, 0, 10}, {0, 0, -1}, 20, {}, &hit));
      EXPECT_EQ(hit.body, cube);
      ASSERT_TRUE(env.CastRay({0, 0, 10}, {0, 0, -1}, 20, {}, &hit));
      EXPECT_EQ(hit.body, floor);
    }
  }
}

TEST(Rays, ADroppedBodyComesToRestOnATrackMesh) {
  phys::Environment env({0, 0, -9.81f});
  phys::Body* track = Floor(env, "track");
  phys::Body* cube = Cube(env, {2, 3, 4}, 5.0f);
  env.SimulateUntil(4, 0);
  EXPECT_NEAR(cube->Pose().position.z, 0.5f, 0.02);
  EXPECT_LT(phys::Length(cube->LinearVelocity()), 1e-2);
  phys::RayHit hit;
  ASSERT_TRUE(env.CastRay({-7.25f, 11.5f, 42.125f}, {0, 0, -1}, 100, {}, &hit));
  EXPECT_EQ(hit.body, track);
  EXPECT_NEAR(hit.distance, 42.125f, 1e-4);
}

// A bumpy ground of unit cells over [-12, 12]², with a platform over part of it: the ground
// under the platform's edge is met by a ray until it moves over the platform, which is then
// nearer.
phys::CompactSurface Terrain() {
  phys::SurfacePiece ground, platform;
  const auto height = [](float x, float y) { return 0.6f * std::sin(0.7f * x) * std::cos(0.5f * y) + 0.05f * x; };
  for (int j = 0; j <= 24; ++j)
    for (int i = 0; i <= 24; ++i) {
      const float x = float(i - 12), y = float(j - 12);
      ground.vertices.push_back({x, y, height(x, y)});
    }
  for (uint32_t j = 0; j < 24; ++j)
    for (uint32_t i = 0; i < 24; ++i) {
      const uint32_t a = j * 25 + i;
      ground.indices.insert(ground.indices.end(), {a, a + 1, a + 26, a, a + 26, a + 25});
    }
  for (int j = 0; j <= 4; ++j)
    for (int i = 0; i <= 4; ++i) platform.vertices.push_back({2.0f + float(i), -2.0f + float(j), 1.25f});
  for (uint32_t j = 0; j < 4; ++j)
    for (uint32_t i = 0; i < 4; ++i) {
      const uint32_t a = j * 5 + i;
      platform.indices.insert(platform.indices.end(), {a, a + 1, a + 6, a, a + 6, a + 5});
    }
  return {{ground, platform}};
}

// Two upright walls of a few triangles each, for a second mesh the rays cross.
phys::CompactSurface Walls() {
  phys::SurfacePiece walls;
  for (const float x : {-6.0f, 9.0f}) {
    const auto first = static_cast<uint32_t>(walls.vertices.size());
    for (int k = 0; k <= 6; ++k) {
      walls.vertices.push_back({x, -9.0f + 3.0f * float(k), -1.0f});
      walls.vertices.push_back({x + 0.5f, -9.0f + 3.0f * float(k), 2.5f});
    }
    for (uint32_t k = 0; k < 6; ++k) {
      const uint32_t a = first + 2 * k;
      walls.indices.insert(walls.indices.end(), {a, a + 2, a + 3, a, a + 3, a + 1});
    }
  }
  return {{walls}};
}

uint32_t Bits(float f) { return std::bit_cast<uint32_t>(f); }

// A ray cast with its cache over many casts gives what the plain ray gives, bit for bit: the same
// body, distance, point and normal. The rays crawl as hover rays do (over the platform's edge,
// where a nearer triangle appears, and across the pods), jump about so that the cache is left and
// gathered again, and come straight down on the ground's shared edges and corners, where several
// triangles meet the ray at the same distance and the first in the mesh's tree must win.
TEST(Rays, ARayCastWithItsCacheMeetsWhatThePlainRayMeetsBitForBit) {
  phys::Environment env({0, 0, 0});
  phys::BodySettings ground = At({0.25f, -0.5f, 0.125f}, 1, "terrain");
  ground.unmovable = true;
  phys::Body* terrain = env.CreatePolygonBody(ground, Terrain(), phys::ShapeKind::TriangleMesh);
  phys::BodySettings turned = At({0.5f, 0.25f, 0}, 1, "walls");
  turned.pose.orientation = {0, 0, std::sin(0.1f), std::cos(0.1f)};
  turned.unmovable = true;
  phys::Body* walls = env.CreatePolygonBody(turned, Walls(), phys::ShapeKind::TriangleMesh);
  const phys::Body* pods[] = {Cube(env, {-3, 3, 1.75f}), Cube(env, {4.5f, 0.5f, 2.25f}), Cube(env, {-1, -1, 1.5f})};
  const phys::Body* exclude[] = {pods[2]};
  ASSERT_TRUE(terrain && walls);

  struct Path {
    const char* what;
    phys::Vec3 start, step;
    float tilt;  // of the ray's direction, per cast
    bool jumps;  // a new place at each cast
  };
  const Path paths[] = {
      {"crawling over the platform's edge and a pod", {-8, 0.5f, 3}, {0.12f, 0, 0}, 0.002f, false},
      {"crawling across a wall and a pod, tilted", {-11, 3.25f, 2.75f}, {0.15f, 0, 0.002f}, -0.004f, false},
      {"crawling under its own pod", {-2.5f, -2.5f, 3}, {0.025f, 0.025f, 0}, 0.001f, false},
      {"on the ground's shared edges and corners", {-9.75f, 4.5f, 3}, {0.5f, -0.5f, 0}, 0, false},
      {"jumping about", {0, 0, 3}, {}, 0.3f, true},
  };
  int casts = 0, hits = 0, onPods = 0, onPlatform = 0, onWalls = 0;
  uint32_t seed = 12345;
  const auto random = [&] { return float((seed = seed * 1664525u + 1013904223u) >> 8) / float(1 << 24) * 22 - 11; };
  for (const Path& path : paths) {
    SCOPED_TRACE(path.what);
    phys::RayCache cache;
    for (int k = 0; k < 120; ++k) {
      const phys::Vec3 start = path.jumps ? phys::Vec3{random(), random(), 3} : path.start + path.step * float(k);
      const float a = path.jumps ? path.tilt * std::sin(float(k)) : path.tilt * float(k);
      const phys::Vec3 direction{std::sin(a), std::sin(0.5f * a), -std::cos(a)};
      phys::RayHit plain, cached;
      const bool met = env.CastRay(start, direction, 4, exclude, &plain);
      ASSERT_EQ(env.CastRay(start, direction, 4, exclude, &cached, &cache), met) << "cast " << k;
      ++casts;
      if (!met) continue;
      ++hits;
      onPods += std::ranges::count(pods, plain.body);
      onWalls += plain.body == walls;
      onPlatform += plain.body == terrain && start.z - plain.distance * std::cos(a) > 1.2f;
      EXPECT_EQ(cached.body, plain.body) << "cast " << k;
      EXPECT_EQ(Bits(cached.distance), Bits(plain.distance)) << "cast " << k;
      for (const auto& [c, p] : {std::pair{cached.point, plain.point}, std::pair{cached.normal, plain.normal}}) {
        EXPECT_EQ(Bits(c.x), Bits(p.x)) << "cast " << k;
        EXPECT_EQ(Bits(c.y), Bits(p.y)) << "cast " << k;
        EXPECT_EQ(Bits(c.z), Bits(p.z)) << "cast " << k;
      }
    }
  }
  // The table reaches what it is for.
  EXPECT_GT(hits, casts * 3 / 4);
  EXPECT_GT(onPods, 5);
  EXPECT_GT(onPlatform, 20);
  EXPECT_GT(onWalls, 2);
}

}  // namespace
