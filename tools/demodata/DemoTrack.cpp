#include "demodata/DemoTrack.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <system_error>
#include <vector>

#include "demodata/DemoEffects.h"
#include "demodata/DemoEvents.h"
#include "demodata/DemoFiles.h"
#include "demodata/DemoInterfaceGame.h"
#include "demodata/DemoLoadingScreen.h"
#include "demodata/DemoMissile.h"
#include "demodata/DemoPath.h"
#include "demodata/DemoPlacement.h"
#include "demodata/DemoPopup.h"
#include "demodata/DemoPod.h"
#include "demodata/DemoSounds.h"
#include "demodata/DemoVideos.h"
#include "tools/phyfixtures/PhyFixtures.h"
#include "gfx/KitPtr.h"
#include "gfx/Material.h"
#include "gfx/World.h"
#include "modelwriter/ModelWriter.h"

namespace demodata {
namespace {

using gfx::Rgba;
using gfx::V3d;

constexpr float kStraightEnd = 100;  // the straights run from z = -100 to z = 100
constexpr float kBendRadius = 60;    // of the centre line; the straights lie at x = -60 and x = 60
constexpr float kRoadHalfWidth = 8;
constexpr float kWallOffset = 10;  // kerbs run from the road's edge to the walls
constexpr float kWallHeight = 2.5f;
constexpr float kGrassReach = 150;  // beyond the outer wall
constexpr int kStraightSegments = 10;
constexpr int kBendSegments = 16;
static_assert(kTrackOrigin.x == kBendRadius);  // the start straight

constexpr Rgba kRoad[2] = {{62, 62, 70, 255}, {78, 78, 86, 255}};
constexpr Rgba kKerb[2] = {{200, 30, 30, 255}, {235, 235, 235, 255}};
constexpr Rgba kOuterWall[2] = {{40, 70, 170, 255}, {70, 110, 210, 255}};
constexpr Rgba kInnerWall[2] = {{210, 210, 215, 255}, {160, 160, 170, 255}};
constexpr Rgba kGrass[2] = {{58, 132, 58, 255}, {70, 148, 64, 255}};
constexpr Rgba kChequer[2] = {{20, 20, 20, 255}, {245, 245, 245, 255}};
constexpr Rgba kArch{230, 190, 40, 255};
constexpr Rgba kTower{120, 128, 150, 255};

}  // namespace

std::vector<Sample> CentreLine() {
  std::vector<Sample> line;
  const float step = 2 * kStraightEnd / kStraightSegments;
  const auto bend = [&](float centreZ, float fromAngle) {
    for (int i = 0; i < kBendSegments; ++i) {
      const float a = fromAngle + std::numbers::pi_v<float> * static_cast<float>(i) / kBendSegments;
      const V3d outward{std::cos(a), 0, std::sin(a)};
      line.push_back({V3d{0, 0, centreZ} + outward * kBendRadius, outward});
    }
  };
  for (int i = 0; i < kStraightSegments; ++i)
    line.push_back({{kBendRadius, 0, -kStraightEnd + step * static_cast<float>(i)}, {1, 0, 0}});
  bend(kStraightEnd, 0);
  for (int i = 0; i < kStraightSegments; ++i)
    line.push_back({{-kBendRadius, 0, kStraightEnd - step * static_cast<float>(i)}, {-1, 0, 0}});
  bend(-kStraightEnd, std::numbers::pi_v<float>);
  return line;
}

namespace {

// Pre-lit faces, gathered into a world description, and the same faces
// as collision surfaces relative to the world's origin: the ground the pods hover on, and the
// walls and buildings they bump into.
struct Builder {
  modelwriter::WorldSpec spec;
  phys::SurfacePiece ground;
  phys::SurfacePiece solid;
  phys::SurfacePiece* collision = &ground;  // where the next faces go

  void Face(std::initializer_list<V3d> corners, Rgba colour) {
    const auto first = static_cast<uint32_t>(spec.vertices.size());
    const auto firstSolid = static_cast<uint32_t>(collision->vertices.size());
    for (V3d v : corners) {
      spec.vertices.push_back(v);
      spec.prelit.push_back(colour);
      collision->vertices.push_back({v.x - kTrackOrigin.x, v.y - kTrackOrigin.y, v.z - kTrackOrigin.z});
    }
    const auto count = static_cast<uint32_t>(corners.size());
    for (uint32_t i = 1; i + 1 < count; ++i) {
      // One winding: the track is drawn without culling, so a face shows from both sides, and a
      // second winding would draw each of its pixels twice.
      spec.triangles.push_back({{first, first + i, first + i + 1}, 0});
      collision->indices.insert(collision->indices.end(), {firstSolid, firstSolid + i, firstSolid + i + 1});
    }
  }

  void Box(V3d lo, V3d hi, Rgba colour) {
    const auto at = [&](int i) { return V3d{(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z}; };
    static constexpr int kFaces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                         {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& f : kFaces) Face({at(f[0]), at(f[1]), at(f[2]), at(f[3])}, colour);
  }

  // One stretch of road from a to b with its kerbs, walls and grass on both sides.
  void Segment(const Sample& a, const Sample& b, int parity) {
    const auto across = [](const Sample& s, float offset, float height = 0) {
      return s.point + s.outward * offset + V3d{0, height, 0};
    };
    Face({across(a, -kRoadHalfWidth), across(a, kRoadHalfWidth), across(b, kRoadHalfWidth), across(b, -kRoadHalfWidth)},
         kRoad[parity]);
    for (float side : {-1.0f, 1.0f}) {
      const float road = side * kRoadHalfWidth, wall = side * kWallOffset;
      Face({across(a, road), across(a, wall), across(b, wall), across(b, road)}, kKerb[parity]);
      collision = &solid;
      Face({across(a, wall), across(a, wall, kWallHeight), across(b, wall, kWallHeight), across(b, wall)},
           side > 0 ? kOuterWall[parity] : kInnerWall[parity]);
      collision = &ground;
    }
    const float outer = kWallOffset + kGrassReach;
    Face({across(a, kWallOffset), across(a, outer), across(b, outer), across(b, kWallOffset)}, kGrass[parity]);
    // The infield is convex: a fan from its middle fills it.
    Face({V3d{0, 0, 0}, across(a, -kWallOffset), across(b, -kWallOffset)}, kGrass[1 - parity]);
  }

  void StartLine() {
    // Squares of 2 units, two rows deep, across the road's 16 units.
    const float x0 = kBendRadius - kRoadHalfWidth;
    for (int row = 0; row < 2; ++row)
      for (int column = 0; column < 8; ++column) {
        const float x = x0 + 2.0f * static_cast<float>(column), z = 2.0f * static_cast<float>(row);
        Face({{x, 0.02f, z}, {x + 2, 0.02f, z}, {x + 2, 0.02f, z + 2}, {x, 0.02f, z + 2}}, kChequer[(row + column) & 1]);
      }
    const float inner = kBendRadius - kWallOffset - 3, outer = kBendRadius + kWallOffset + 3;
    collision = &solid;
    Box({inner, 0, -0.5f}, {inner + 2, 8, 0.5f}, kArch);
    Box({outer - 2, 0, -0.5f}, {outer, 8, 0.5f}, kArch);
    Box({inner, 7, -0.5f}, {outer, 8.5f, 0.5f}, kArch);
  }

  void Towers() {
    collision = &solid;
    Box({-4, 0, -64}, {4, 30, -56}, kTower);
    Box({-24, 0, -4}, {-16, 22, 4}, kTower);
    Box({-4, 0, 56}, {4, 36, 64}, kTower);
  }
};

Builder BuildDemoTrack() {
  Builder builder;
  const std::vector<Sample> line = CentreLine();
  for (size_t i = 0; i < line.size(); ++i) builder.Segment(line[i], line[(i + 1) % line.size()], static_cast<int>(i & 1));
  builder.StartLine();
  builder.Towers();
  return builder;
}

// A part of the track's collision file holding one surface, placed so that its vertices land
// where the world's are.
phyfixtures::ColPart TrackPart(const char* name, const phys::SurfacePiece& piece, int hoverFlag) {
  phyfixtures::ColPart part;
  part.hoverFlag = hoverFlag;
  part.kind = -1;  // flat road
  part.name = name;
  part.min = part.max = piece.vertices.front();
  for (const phys::Vec3& v : piece.vertices) {
    part.min = {std::min(part.min.x, v.x), std::min(part.min.y, v.y), std::min(part.min.z, v.z)};
    part.max = {std::max(part.max.x, v.x), std::max(part.max.y, v.y), std::max(part.max.z, v.z)};
  }
  part.surface = phys::SerializeCompactSurface({{piece}});
  return part;
}


}  // namespace

gfx::World* BuildDemoTrackWorld() {
  Builder builder = BuildDemoTrack();
  gfx::KitPtr<gfx::Material> material(modelwriter::BuildMaterial("demo_track", {255, 255, 255, 255}));
  builder.spec.materials = {material.get()};
  gfx::World* world = modelwriter::BuildWorld(builder.spec, 256);
  if (world) world->SetOrigin(kTrackOrigin);
  return world;
}

bool WriteDemoData(const std::string& folder) {
  const std::filesystem::path track = std::filesystem::path(folder) / "CIRCUITS" / "Demo";
  std::error_code error;
  std::filesystem::create_directories(track, error);
  if (error) return false;
  gfx::KitPtr<gfx::World> world(BuildDemoTrackWorld());
  if (!world || !modelwriter::WriteWorldFile((track / "Demobsp.bsp").c_str(), *world)) return false;
  const Builder builder = BuildDemoTrack();
  // An unmovable track under a gravity along the world's -y.
  const std::string params = phyfixtures::IniText({{"Friction", "0.6"},
                                                   {"Elasticite", "0.1"},
                                                   {"FlagDImmobilite", "1"},
                                                   {"GraviteY", "-9.81"}});
  return WriteDemoPod(folder) && WriteDemoSounds(folder) && WriteDemoInterfaceGame(folder) &&
         WriteDemoLoadingScreen(folder) &&
         WriteDemoEffects(folder) && WriteDemoPopup(folder) && WriteDemoMissile(folder) && WriteDemoEvents(folder) &&
         WriteDemoVideos(folder) &&
         WriteFile(track / "Demo.INI", params) &&
         WriteFile(track / "DemomgrA.MGR", DemoPlacementFile()) &&
         // A network SOLO race of the Arcade family places the same objects.
         WriteFile(track / "DemomgrAS.MGR", DemoPlacementFile()) &&
         WriteFile(track / "Demoche.che", DemoPathFile()) &&
         WriteFile(track / "Democol.col", phyfixtures::ColFile({TrackPart("Demo_ground", builder.ground, 1),
                                                                TrackPart("Demo_walls", builder.solid, 0)}));
}

}  // namespace demodata
