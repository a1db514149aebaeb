#include "gfx/World.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "gfx/Atomic.h"
#include "gfx/Camera.h"
#include "gfx/Clump.h"
#include "gfx/Frame.h"
#include "gfx/Intersect.h"
#include "gfx/KitPtr.h"
#include "gfx/Light.h"
#include "gfx/Stream.h"
#include "gfx/WorldStream.h"
#include "modelwriter/ModelWriter.h"

namespace {
using gfx::KitPtr;
using gfx::V3d;
using gfx::World;

// A bumpy terrain of n x n quads with two materials, and pre-lit colours.
modelwriter::WorldSpec Terrain(int n, std::vector<gfx::Material*>& materials) {
  modelwriter::WorldSpec spec;
  for (int y = 0; y <= n; ++y)
    for (int x = 0; x <= n; ++x) {
      spec.vertices.push_back({static_cast<float>(x), static_cast<float>(y), std::sin(x * 0.7f) + std::cos(y * 0.3f)});
      spec.prelit.push_back({static_cast<uint8_t>(x), static_cast<uint8_t>(y), 0, 255});
      spec.texCoords.push_back({x * 0.1f, y * 0.1f});
    }
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const auto v = static_cast<uint32_t>(y * (n + 1) + x);
      const uint32_t up = v + static_cast<uint32_t>(n) + 1;
      spec.triangles.push_back({{v, v + 1, up + 1}, 0});
      spec.triangles.push_back({{v, up + 1, up}, static_cast<uint16_t>((x + y) % 2)});
    }
  materials = {gfx::Material::Create(), gfx::Material::Create()};
  materials[1]->color = {1, 2, 3, 4};
  spec.materials = materials;
  return spec;
}

struct Hit {
  float fraction;
  V3d normal;
};

// What a scan of every triangle of the world description finds along the segment.
std::vector<float> Scan(const modelwriter::WorldSpec& spec, V3d a, V3d b) {
  std::vector<float> out;
  for (const modelwriter::WorldTriangle& t : spec.triangles) {
    float f;
    if (gfx::IntersectLineTriangle(a, b - a, spec.vertices[t.vertex[0]], spec.vertices[t.vertex[1]],
                                   spec.vertices[t.vertex[2]], 1e-20f, f) &&
        f >= 0 && f <= 1)
      out.push_back(f);
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<float> Query(World& w, V3d a, V3d b) {
  std::vector<float> out;
  w.ForAllLineIntersections(a, b, [&](const gfx::WorldLineHit& h) {
    out.push_back(h.fraction);
    return true;
  });
  return out;
}

KitPtr<World> ReadWorldBack(const std::string& bytes) {
  gfx::Stream* s = gfx::Stream::OpenMemory(bytes.data(), bytes.size());
  gfx::ChunkHeader h;
  KitPtr<World> w;
  if (s->FindChunk(gfx::kChunkWorld, &h)) w.reset(gfx::ReadWorld(*s));
  gfx::Stream::Close(s);
  return w;
}

class Worlds : public ::testing::Test {
 protected:
  void SetUp() override { spec = Terrain(20, materials); }
  void TearDown() override {
    for (gfx::Material* m : materials) gfx::Material::Destroy(m);
  }
  std::vector<gfx::Material*> materials;
  modelwriter::WorldSpec spec;
};

TEST_F(Worlds, AWrittenWorldAnswersLineQueriesLikeItsTriangles) {
  KitPtr<World> built(modelwriter::BuildWorld(spec, 50));
  ASSERT_TRUE(built);
  EXPECT_GT(built->Sectors().size(), 8u);
  EXPECT_EQ(built->Planes().size(), built->Sectors().size() - 1);
  const std::string bytes = modelwriter::WorldBytes(*built);
  KitPtr<World> read = ReadWorldBack(bytes);
  ASSERT_TRUE(read);
  EXPECT_EQ(modelwriter::WorldBytes(*read), bytes);
  EXPECT_EQ(read->Sectors().size(), built->Sectors().size());
  EXPECT_EQ(read->Materials().size(), 2u);
  EXPECT_EQ(read->Origin(), built->Origin());
  EXPECT_EQ(read->BoundingBox().sup, built->BoundingBox().sup);

  std::mt19937 random(7);
  std::uniform_real_distribution<float> across(-2, 22), height(-4, 4);
  for (int i = 0; i < 300; ++i) {
    const V3d a{across(random), across(random), height(random)};
    const V3d b = i % 3 ? V3d{across(random), across(random), height(random)} : a + V3d{0, 0, -10};
    const std::vector<float> expected = Scan(spec, a, b);
    for (World* w : {built.get(), read.get()}) {
      const std::vector<float> got = Query(*w, a, b);
      ASSERT_EQ(got.size(), expected.size()) << i;
      for (size_t k = 0; k < got.size(); ++k) EXPECT_NEAR(got[k], expected[k], 1e-5f);
    }
  }
}

// Lines asking for their first triangle, as a shadow's rays do frame after frame: right with no
// hint, with the hint the query before gave back, and with a hint that names the farthest
// triangle the line meets, which the query must see past.
TEST_F(Worlds, NearestLineQueriesFindTheFirstTriangleWhateverTheirHints) {
  KitPtr<World> w(modelwriter::BuildWorld(spec, 50));
  std::mt19937 random(11);
  std::uniform_real_distribution<float> across(-2, 22), height(-4, 4), spread(-6, 6);
  int seenPast = 0;
  for (int line = 0; line < 600; ++line) {
    // Steep lines from above, as a shadow's; long, nearly level ones over the bumps, which meet
    // several triangles.
    const bool steep = line % 2;
    const V3d start{across(random), across(random), steep ? 4.0f : height(random) / 2};
    const V3d end = start + (steep ? V3d{spread(random), spread(random), -8 + spread(random)}
                                   : V3d{3 * spread(random), 3 * spread(random), spread(random) / 3});
    const std::vector<float> expected = Scan(spec, start, end);
    gfx::WorldLineHit hit;
    int32_t farthest = -1;
    ASSERT_EQ(w->NearestLineIntersection(end, start, hit, &farthest), !expected.empty());
    if (expected.size() > 1) ++seenPast;
    int32_t hint = -1;  // none, then the one the first query gave back, then the farthest
    for (int round = 0; round < 3; ++round) {
      if (round == 2) hint = farthest;
      SCOPED_TRACE(::testing::Message() << "line " << line << " round " << round << " hint " << hint);
      ASSERT_EQ(w->NearestLineIntersection(start, end, hit, &hint), !expected.empty());
      EXPECT_EQ(hint >= 0, !expected.empty());
      if (!expected.empty()) {
        EXPECT_NEAR(hit.fraction, expected.front(), 1e-5f);
      }
    }
  }
  EXPECT_GT(seenPast, 20);  // lines that meet the terrain more than once
}

// A shadow's fans of lines from one point, asked together: each line gets the first triangle it
// meets whatever its hint (none, the one the fan gave back, the farthest it meets), and, asked
// to, the fan stops at its first line that meets nothing.
TEST_F(Worlds, AFanOfLinesFindsEachLinesFirstTriangleAsLinesAskedAlone) {
  KitPtr<World> w(modelwriter::BuildWorld(spec, 50));
  std::mt19937 random(13);
  std::uniform_real_distribution<float> across(2, 18), height(-1, 1), spread(-6, 6);
  constexpr size_t kLines = 36;
  int seenPast = 0;
  for (int fan = 0; fan < 40; ++fan) {
    // Steep lines from above, as a shadow's, and long, nearly level ones over the bumps, which
    // meet several triangles; the middle one points up and meets nothing.
    const bool steep = fan % 2;
    const V3d start{across(random), across(random), steep ? 4.0f : height(random)};
    std::vector<V3d> ends;
    for (size_t i = 0; i < kLines; ++i)
      ends.push_back(start + (steep ? V3d{spread(random), spread(random), -8 + spread(random)}
                                    : V3d{3 * spread(random), 3 * spread(random), spread(random) / 3}));
    ends[kLines / 2] = start + V3d{0, 0, 8};
    std::vector<std::vector<float>> expected;
    size_t firstMiss = kLines;
    for (size_t i = 0; i < kLines; ++i) {
      expected.push_back(Scan(spec, start, ends[i]));
      if (expected.back().empty()) firstMiss = std::min(firstMiss, i);
    }
    std::vector<int32_t> hints(kLines, -1);
    std::vector<gfx::WorldLineHit> hits(kLines);
    for (int round = 0; round < 4; ++round) {
      SCOPED_TRACE(::testing::Message() << "fan " << fan << " round " << round);
      if (round == 2)
        for (size_t i = 0; i < kLines; ++i) {
          w->NearestLineIntersection(ends[i], start, hits[i], &hints[i]);
          if (expected[i].size() > 1) ++seenPast;
        }
      const bool untilOneMeetsNone = round == 3;
      if (untilOneMeetsNone) std::fill(hints.begin() + long(firstMiss) + 1, hints.end(), -7);
      w->NearestLineIntersections(start, ends, hits, hints, untilOneMeetsNone);
      for (size_t i = 0; i < kLines; ++i) {
        if (untilOneMeetsNone && i > firstMiss) {
          EXPECT_EQ(hints[i], -7) << "line " << i << " comes after the first that meets nothing";
          continue;
        }
        ASSERT_EQ(hints[i] >= 0, !expected[i].empty()) << "line " << i;
        if (!expected[i].empty()) {
          EXPECT_NEAR(hits[i].fraction, expected[i].front(), 1e-5f) << "line " << i;
        }
      }
    }
  }
  EXPECT_GT(seenPast, 100);  // lines whose hint named a triangle beyond their first
}

TEST_F(Worlds, HitsCarryTheirTriangleSectorAndMaterial) {
  KitPtr<World> w(modelwriter::BuildWorld(spec, 50));
  int calls = 0;
  w->ForAllLineIntersections({6.25f, 5.75f, 10}, {6.25f, 5.75f, -10}, [&](const gfx::WorldLineHit& h) {
    ++calls;
    const gfx::Triangle& t = h.sector->triangles[static_cast<size_t>(h.triangle.index)];
    EXPECT_EQ(h.triangle.vertices[0], &h.sector->vertices[t.vertex[0]]);
    EXPECT_EQ(h.material, w->Materials()[t.material]);
    EXPECT_EQ(h.material->color, (gfx::Rgba{1, 2, 3, 4}));  // the upper triangle of quad (6, 5)
    EXPECT_NEAR(gfx::Length(h.triangle.normal), 1, 1e-5f);
    EXPECT_EQ(h.sector->prelit[t.vertex[0]].red, 6);
    EXPECT_GT(h.fraction, 0.4f);
    return false;  // stop at the first
  });
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(Query(*w, {5, 5, 10}, {5, 5, 10}).empty());  // a zero-length segment meets nothing
}

TEST_F(Worlds, VisibilitySetsFollowTheViewSector) {
  KitPtr<World> w(modelwriter::BuildWorld(spec, 100));
  const auto n = w->Sectors().size();
  ASSERT_GE(n, 4u);
  EXPECT_FALSE(w->HasVisibility());
  w->SetViewPosition({1, 1, 0});
  EXPECT_TRUE(w->IsSectorVisible(w->Sectors()[n - 1]));
  // Each sector sees itself and the next one.
  for (size_t i = 0; i < n; ++i) {
    gfx::WorldSector* s = w->Sectors()[i];
    s->visibility.assign((n + 7) / 8, 0);
    for (size_t j : {i, (i + 1) % n}) s->visibility[j / 8] |= static_cast<uint8_t>(1 << (j % 8));
  }
  KitPtr<World> read = ReadWorldBack(modelwriter::WorldBytes(*w));
  ASSERT_TRUE(read);
  EXPECT_TRUE(read->HasVisibility());
  for (size_t i = 0; i < n; ++i) {
    const gfx::WorldSector* s = read->Sectors()[i];
    read->SetViewPosition((s->box.sup + s->box.inf) * 0.5f);
    ASSERT_EQ(read->SectorAt((s->box.sup + s->box.inf) * 0.5f), s);
    for (size_t j = 0; j < n; ++j)
      EXPECT_EQ(read->IsSectorVisible(read->Sectors()[j]), j == i || j == (i + 1) % n) << i << " " << j;
  }
}

TEST_F(Worlds, TruncatedOrInconsistentStreamsFailCleanly) {
  for (gfx::Material* m : materials) gfx::Material::Destroy(m);
  spec = Terrain(4, materials);
  KitPtr<World> w(modelwriter::BuildWorld(spec, 8));
  w->Sectors()[0]->visibility.assign((w->Sectors().size() + 7) / 8, 0xFF);
  const std::string bytes = modelwriter::WorldBytes(*w);
  for (size_t n = 0; n < bytes.size(); ++n) EXPECT_FALSE(ReadWorldBack(bytes.substr(0, n))) << n;
  for (uint32_t hostile : {0xFFFFFFFFu, 0x7FFFFFFFu, 3u}) {
    for (size_t at = 12; at + 4 <= bytes.size(); at += 4) {
      std::string bad = bytes;
      for (int i = 0; i < 4; ++i) bad[at + static_cast<size_t>(i)] = static_cast<char>(hostile >> (8 * i));
      KitPtr<World> r = ReadWorldBack(bad);  // either way, without a crash or an over-read
      if (r) Query(*r, {1, 1, 5}, {1, 1, -5});
    }
  }
  // Sector counts that disagree with the tree.
  std::string bad = bytes;
  bad[12 + 12 + 4 + 12 + 12] ^= 1;  // number of plane sections
  EXPECT_FALSE(ReadWorldBack(bad));
}

TEST(WorldContents, AtomicsClumpsLightsAndCamerasComeAndGo) {
  KitPtr<World> w(World::Create({{10, 10, 10}, {0, 0, 0}}));
  EXPECT_EQ(w->Sectors().size(), 1u);
  EXPECT_EQ(w->Origin(), (V3d{0, 0, 0}));
  KitPtr<gfx::Clump> clump(gfx::Clump::Create());
  clump->SetFrame(gfx::Frame::Create());
  gfx::Atomic* a = modelwriter::AddAtomic(*clump, clump->GetFrame(), nullptr, nullptr);
  gfx::Light* light = gfx::Light::Create(gfx::Light::Type::Ambient);
  clump->AddLight(light);
  w->AddClump(clump.get());
  EXPECT_EQ(a->GetWorld(), w.get());
  EXPECT_EQ(light->GetWorld(), w.get());
  int clumps = 0;
  w->ForAllClumps([&](gfx::Clump* c) {
    w->RemoveClump(c);  // removing while walking is allowed
    ++clumps;
    return true;
  });
  EXPECT_EQ(clumps, 1);
  EXPECT_EQ(a->GetWorld(), nullptr);
  w->AddAtomic(a);
  gfx::Camera* camera = gfx::Camera::Create();
  w->AddCamera(camera);
  gfx::Atomic::Destroy(a);  // leaves the world and the clump
  EXPECT_TRUE(w->Atomics().empty());
  EXPECT_TRUE(clump->Atomics().empty());
  w.reset();  // the camera outlives its world
  EXPECT_EQ(camera->GetWorld(), nullptr);
  gfx::Camera::Destroy(camera);
}

TEST(AtomicLines, TheLineMeetsTheAtomicWhereItsFramePutsIt) {
  gfx::Geometry* box = modelwriter::BuildGeometry(modelwriter::BoxMesh({-1, -1, -1}, {1, 1, 1}), {});
  KitPtr<gfx::Clump> clump(gfx::Clump::Create());
  clump->SetFrame(gfx::Frame::Create());
  clump->GetFrame()->Translate({10, 0, 0}, gfx::CombineOp::Replace);
  gfx::Atomic* a = modelwriter::AddAtomic(*clump, clump->GetFrame(), box, nullptr);
  gfx::Geometry::Destroy(box);
  std::vector<float> fractions;
  gfx::ForAllAtomicLineIntersections(*a, {0, 0.5f, 0.25f}, {20, 0.5f, 0.25f}, [&](const gfx::CollisionTriangle& t, float f) {
    fractions.push_back(f);
    EXPECT_NEAR(std::fabs(t.normal.x), 1, 1e-6f);  // model space: the faces across x
    return true;
  });
  std::sort(fractions.begin(), fractions.end());
  ASSERT_EQ(fractions.size(), 2u);
  EXPECT_NEAR(fractions[0], 0.45f, 1e-6f);
  EXPECT_NEAR(fractions[1], 0.55f, 1e-6f);
}

}  // namespace
