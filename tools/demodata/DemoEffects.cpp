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

}  // namespace

bool WriteDemoEffects(const std::string& folder) {
  const std::filesystem::path sfx = std::filesystem::path(folder) / "SFX";
  std::error_code error;
  std::filesystem::create_directories(sfx, error);
  if (error) return false;
  gfx::KitPtr<gfx::Clump> clump(gfx::Clump::Create());
  clump->SetFrame(gfx::Frame::Create());
  gfx::KitPtr<gfx::Material> glow(modelwriter::BuildMaterial("spawn_glow", {255, 255, 255, 255}));
  gfx::Geometry* geometry = modelwriter::BuildGeometry(RingMesh(), {glow.get()});
  modelwriter::AddAtomic(*clump, clump->GetFrame(), geometry, "ring");
  gfx::Geometry::Destroy(geometry);
  return modelwriter::WriteClumpFile((sfx / "spawn_ring.dff").c_str(), *clump);
}

}  // namespace demodata
