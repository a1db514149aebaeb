#include "demodata/DemoEffects.h"

#include <cmath>
#include <filesystem>
#include <numbers>
#include <system_error>

#include "gfx/Clump.h"
#include "gfx/Frame.h"
#include "gfx/KitPtr.h"
#include "gfx/Material.h"
#include "modelwriter/ModelWriter.h"

namespace demodata {
namespace {

constexpr int kRingSegments = 24;
constexpr float kRingInner = 3.2f;
constexpr float kRingOuter = 3.8f;

// An annulus around the z axis, faced both ways so that it shows from above and below.
modelwriter::MeshSpec RingMesh() {
  modelwriter::MeshSpec mesh;
  for (int i = 0; i < kRingSegments; ++i) {
    const float angle = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / kRingSegments;
    const float c = std::cos(angle), s = std::sin(angle);
    mesh.vertices.push_back({kRingInner * c, kRingInner * s, 0});
    mesh.vertices.push_back({kRingOuter * c, kRingOuter * s, 0});
  }
  mesh.prelit.assign(mesh.vertices.size(), {255, 255, 255, 255});
  for (int i = 0; i < kRingSegments; ++i) {
    const auto in0 = static_cast<uint16_t>(2 * i), out0 = static_cast<uint16_t>(2 * i + 1);
    const auto in1 = static_cast<uint16_t>(2 * ((i + 1) % kRingSegments)), out1 = static_cast<uint16_t>(in1 + 1);
    for (const gfx::Triangle& t : {gfx::Triangle{{in0, out0, out1}, 0}, gfx::Triangle{{in0, out1, in1}, 0},
                                   gfx::Triangle{{in0, out1, out0}, 0}, gfx::Triangle{{in0, in1, out1}, 0}})
      mesh.triangles.push_back(t);
  }
  return mesh;
}

// The pod shadow's mesh: a 6 x 6 grid under the pod (x across, y along, its top +z) carrying the
// shadow camera's picture. The camera sees only the middle of the demo pod from 1.8 above, so
// the grid spreads that picture a little beyond the pod's outline, where the chase view sees it.
modelwriter::MeshSpec ShadowMesh() {
  modelwriter::MeshSpec mesh;
  mesh.texCoords.emplace_back();
  constexpr float kHalfWidth = 1.9f, kHalfLength = 2.6f;
  for (int j = 0; j < 6; ++j) {
    for (int i = 0; i < 6; ++i) {
      const float u = static_cast<float>(i) / 5, v = static_cast<float>(j) / 5;
      // The camera's right axis points to the left of its picture.
      mesh.vertices.push_back({kHalfWidth - 2 * kHalfWidth * u, kHalfLength - 2 * kHalfLength * v, 0});
      mesh.texCoords[0].push_back({u, v});
    }
  }
  mesh.prelit.assign(mesh.vertices.size(), {255, 255, 255, 255});
  for (int j = 0; j < 5; ++j) {
    for (int i = 0; i < 5; ++i) {
      const auto a = static_cast<uint16_t>(j * 6 + i), b = static_cast<uint16_t>(a + 1), c = static_cast<uint16_t>(a + 6),
                 d = static_cast<uint16_t>(a + 7);
      mesh.triangles.push_back({{a, c, b}, 0});
      mesh.triangles.push_back({{b, c, d}, 0});
      mesh.triangles.push_back({{a, b, c}, 0});
      mesh.triangles.push_back({{b, d, c}, 0});
    }
  }
  return mesh;
}

// The flare's strip: ten vertices, two per place of the trail, named in order by the first ten
// indices of its triangles.
modelwriter::MeshSpec FlareMesh() {
  modelwriter::MeshSpec mesh;
  mesh.texCoords.emplace_back();
  for (int k = 0; k < 10; ++k) {
    mesh.vertices.push_back({0, 0, 0});
    mesh.texCoords[0].push_back({static_cast<float>(k % 2), static_cast<float>(k / 2) / 4});
  }
  mesh.prelit.assign(mesh.vertices.size(), {255, 240, 200, 255});
  const uint16_t order[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 8, 7};
  for (int t = 0; t < 4; ++t) mesh.triangles.push_back({{order[3 * t], order[3 * t + 1], order[3 * t + 2]}, 0});
  for (uint16_t k = 0; k + 3 < 10; k += 2) {
    mesh.triangles.push_back({{k, static_cast<uint16_t>(k + 1), static_cast<uint16_t>(k + 3)}, 0});
    mesh.triangles.push_back({{k, static_cast<uint16_t>(k + 3), static_cast<uint16_t>(k + 2)}, 0});
  }
  return mesh;
}

// A flat double-faced quad of the given half sizes in the x-y plane, its texture spread once over
// it: the lens effects' pane, one unit before the race camera's lens and a little wider than the
// view there.
modelwriter::MeshSpec PaneMesh(float halfWidth, float halfHeight) {
  modelwriter::MeshSpec mesh;
  mesh.texCoords.emplace_back();
  const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  for (const auto& c : corners) {
    mesh.vertices.push_back({c[0] * halfWidth, c[1] * halfHeight, 0});
    mesh.texCoords[0].push_back({(c[0] + 1) / 2, (1 - c[1]) / 2});
  }
  mesh.prelit.assign(mesh.vertices.size(), {255, 255, 255, 255});
  mesh.triangles = {{{0, 1, 2}, 0}, {{0, 2, 3}, 0}, {{0, 2, 1}, 0}, {{0, 3, 2}, 0}};
  return mesh;
}

// The checkpoint's arrow: a flat double-faced arrow in the x-y plane pointing along -x, its tip
// at the origin, three units long and two high.
modelwriter::MeshSpec ArrowMesh() {
  modelwriter::MeshSpec mesh;
  mesh.vertices = {{0, 0, 0}, {1.2f, 1, 0}, {1.2f, -1, 0}, {1.2f, 0.4f, 0}, {3, 0.4f, 0}, {3, -0.4f, 0}, {1.2f, -0.4f, 0}};
  mesh.prelit.assign(mesh.vertices.size(), {255, 255, 255, 255});
  for (const gfx::Triangle& t : {gfx::Triangle{{0, 1, 2}, 0}, gfx::Triangle{{3, 4, 5}, 0}, gfx::Triangle{{3, 5, 6}, 0}}) {
    mesh.triangles.push_back(t);
    mesh.triangles.push_back({{t.vertex[0], t.vertex[2], t.vertex[1]}, 0});
  }
  return mesh;
}

bool WriteMesh(const std::filesystem::path& path, const modelwriter::MeshSpec& mesh, const char* material,
               const char* atomic) {
  gfx::KitPtr<gfx::Clump> clump(gfx::Clump::Create());
  clump->SetFrame(gfx::Frame::Create());
  gfx::KitPtr<gfx::Material> paint(modelwriter::BuildMaterial(material, {255, 255, 255, 255}));
  gfx::Geometry* geometry = modelwriter::BuildGeometry(mesh, {paint.get()});
  modelwriter::AddAtomic(*clump, clump->GetFrame(), geometry, atomic);
  gfx::Geometry::Destroy(geometry);
  return modelwriter::WriteClumpFile(path.c_str(), *clump);
}

}  // namespace

bool WriteDemoEffects(const std::string& folder) {
  const std::filesystem::path sfx = std::filesystem::path(folder) / "SFX";
  std::error_code error;
  std::filesystem::create_directories(sfx, error);
  if (error) return false;
  return WriteMesh(sfx / "spawn_ring.dff", RingMesh(), "spawn_glow", "ring") &&
         WriteMesh(sfx / "shadow.dff", ShadowMesh(), "shadow", "shadow") &&
         WriteMesh(sfx / "flare.dff", FlareMesh(), "flare", "flare") &&
         WriteMesh(sfx / "camquad.dff", PaneMesh(0.8f, 0.6f), "lens", "lens") &&
         WriteMesh(sfx / "arrow.dff", ArrowMesh(), "arrow", "arrow");
}

}  // namespace demodata
