// Line queries against a generated world of 200,000 triangles: through the world's
// bounding-volume tree, and by a scan of every triangle for comparison. The ratio of the two
// rates shows what the tree saves.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "gfx/Intersect.h"
#include "gfx/KitPtr.h"
#include "gfx/Material.h"
#include "gfx/World.h"
#include "modelwriter/ModelWriter.h"

namespace {

constexpr int kSide = 317;  // 316 x 316 quads, two triangles each: 199,712 triangles

struct Track {
  modelwriter::WorldSpec spec;
  gfx::KitPtr<gfx::World> world;
  std::vector<std::pair<gfx::V3d, gfx::V3d>> segments;

  Track() {
    gfx::Material* material = gfx::Material::Create();
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) {
        const float fx = static_cast<float>(x) * 0.3f, fy = static_cast<float>(y) * 0.3f;
        spec.vertices.push_back({fx, fy, 3 * std::sin(fx * 0.2f) * std::cos(fy * 0.3f)});
      }
    for (uint32_t y = 0; y + 1 < kSide; ++y)
      for (uint32_t x = 0; x + 1 < kSide; ++x) {
        const uint32_t v = y * kSide + x, up = v + kSide;
        spec.triangles.push_back({{v, v + 1, up + 1}, 0});
        spec.triangles.push_back({{v, up + 1, up}, 0});
      }
    spec.materials = {material};
    world.reset(modelwriter::BuildWorld(spec, 2000));
    gfx::Material::Destroy(material);
    std::mt19937 random(1);
    std::uniform_real_distribution<float> across(0, 100);
    for (int i = 0; i < 1024; ++i) {
      // Hover rays: short segments down through the ground.
      const gfx::V3d a{across(random), across(random), 5};
      segments.push_back({a, a + gfx::V3d{0.5f, 0.5f, -10}});
    }
  }
};

Track& TheTrack() {
  static Track track;
  return track;
}

void BM_WorldLineQuery(benchmark::State& state) {
  Track& t = TheTrack();
  // The first query builds the world's tree; that is loading, not querying.
  t.world->ForAllLineIntersections(t.segments[0].first, t.segments[0].second, [](const gfx::WorldLineHit&) { return true; });
  size_t i = 0, hits = 0;
  for (auto _ : state) {
    const auto& [a, b] = t.segments[i++ % t.segments.size()];
    t.world->ForAllLineIntersections(a, b, [&](const gfx::WorldLineHit&) {
      ++hits;
      return true;
    });
  }
  benchmark::DoNotOptimize(hits);
  state.counters["triangles"] = static_cast<double>(t.spec.triangles.size());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WorldLineQuery);

void BM_BruteForceScan(benchmark::State& state) {
  Track& t = TheTrack();
  size_t i = 0, hits = 0;
  for (auto _ : state) {
    const auto& [a, b] = t.segments[i++ % t.segments.size()];
    for (const modelwriter::WorldTriangle& tri : t.spec.triangles) {
      float f;
      if (gfx::IntersectLineTriangle(a, b - a, t.spec.vertices[tri.vertex[0]], t.spec.vertices[tri.vertex[1]],
                                     t.spec.vertices[tri.vertex[2]], 1e-20f, f) &&
          f >= 0 && f <= 1)
        ++hits;
    }
  }
  benchmark::DoNotOptimize(hits);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BruteForceScan)->Unit(benchmark::kMillisecond);

}  // namespace
