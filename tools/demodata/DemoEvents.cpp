#include "demodata/DemoEvents.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "demodata/DemoFiles.h"
#include "demodata/DemoTrack.h"
#include "gfx/Clump.h"
#include "gfx/Frame.h"
#include "gfx/Geometry.h"
#include "gfx/KitPtr.h"
#include "gfx/Material.h"
#include "gfx/Spline.h"
#include "gfx/Stream.h"
#include "gfx/UserData.h"
#include "modelwriter/ModelWriter.h"
#include "tools/phyfixtures/PhyFixtures.h"

namespace demodata {
namespace {

using placementwriter::PlacementRecord;

// A one-box object: its model, collision box and parameters.
struct DemoObject {
  const char* model;
  gfx::V3d min, max;
  gfx::Rgba colour;
  const char* immobile;
};

constexpr DemoObject kObjects[] = {
    {"rock", {-0.8f, -0.8f, -0.8f}, {0.8f, 0.8f, 0.8f}, {120, 90, 60, 255}, "0"},
    {"mill", {-4, -0.5f, -0.5f}, {4, 0.5f, 0.5f}, {240, 200, 40, 255}, "0"},
    {"millpivot", {-0.3f, -0.3f, -0.3f}, {0.3f, 0.3f, 0.3f}, {80, 80, 80, 255}, "1"},
    {"slider", {-1, -1, -1}, {1, 1, 1}, {200, 60, 200, 255}, "0"},
    {"gate", {-8, -1.5f, -0.5f}, {8, 1.5f, 0.5f}, {60, 200, 220, 255}, "1"},
    {"post", {-0.2f, -0.5f, -0.2f}, {0.2f, 5.5f, 0.2f}, {230, 230, 235, 255}, "1"},
};

bool WriteObject(const std::filesystem::path& folder, const DemoObject& o) {
  gfx::KitPtr<gfx::Clump> clump(gfx::Clump::Create());
  clump->SetFrame(gfx::Frame::Create());
  gfx::KitPtr<gfx::Material> paint(modelwriter::BuildMaterial("event_paint", {255, 255, 255, 255}));
  AddBox(*clump, paint.get(), o.model, o.min, o.max, o.colour);
  // The mill's blade end carries a light streak: a small atomic on a frame of its own there.
  if (std::string(o.model) == "mill") {
    gfx::Frame* tip = gfx::Frame::Create();
    tip->Translate({o.max.x, 0, 0}, gfx::CombineOp::Replace);
    clump->GetFrame()->AddChild(tip);
    modelwriter::MeshSpec mesh = modelwriter::BoxMesh({-0.1f, -0.1f, -0.1f}, {0.1f, 0.1f, 0.1f});
    mesh.prelit.assign(mesh.vertices.size(), {255, 240, 200, 255});
    gfx::Geometry* geometry = modelwriter::BuildGeometry(mesh, {paint.get()});
    modelwriter::AddAtomic(*clump, tip, geometry, "mill_tip");
    gfx::Geometry::Destroy(geometry);
  }
  const auto box = phyfixtures::ColPart::Box(o.model, {o.min.x, o.min.y, o.min.z}, {o.max.x, o.max.y, o.max.z});
  const std::string stem = (folder / o.model).string();
  return modelwriter::WriteClumpFile((stem + ".dff").c_str(), *clump) &&
         WriteFile(stem + ".COL", phyfixtures::ColFile({box})) &&
         WriteFile(stem + ".INI", phyfixtures::IniText({{"Masse", "1"},
                                                        {"Friction", "0.5"},
                                                        {"Elasticite", "0.3"},
                                                        {"FlagDImmobilite", o.immobile},
                                                        {"CoefChocConstant", "0.1"}}));
}

// The jump over the back straight (world coordinates): up from the road and down again 30
// units further on.
bool WriteJumpSpline(const std::filesystem::path& folder) {
  const gfx::Spline jump{gfx::kSplineOpen, {{-60, 1.5f, 0}, {-60, 9, -15}, {-60, 1.5f, -30}}};
  std::vector<uint8_t> bytes;
  gfx::Stream* out = gfx::Stream::OpenMemoryWrite(&bytes);
  const bool written = gfx::WriteSpline(*out, jump);
  gfx::Stream::Close(out);
  return written && WriteFile(folder / "jump.spl", std::string(bytes.begin(), bytes.end()));
}

// One segment round each sample of the centre line, from half way to the sample before to half
// way to the next, reaching across the road and its kerbs; its path node lies at its middle. It
// is linked to the segment that follows, with a lane tolerance of 6.
bool WriteSegments(const std::filesystem::path& track) {
  const std::vector<Sample> line = CentreLine();
  const size_t n = line.size();
  gfx::KitPtr<gfx::Clump> clump(gfx::Clump::Create());
  gfx::Frame* root = gfx::Frame::Create();
  clump->SetFrame(root);
  gfx::KitPtr<gfx::Material> material(modelwriter::BuildMaterial("segment", {255, 255, 255, 255}));
  for (size_t i = 0; i < n; ++i) {
    const gfx::V3d p = line[i].point - kTrackOrigin;
    const gfx::V3d a = (line[(i + n - 1) % n].point - kTrackOrigin + p) * 0.5f;
    const gfx::V3d b = (line[(i + 1) % n].point - kTrackOrigin + p) * 0.5f;
    // Across the road only, so that a point of a straight lies in one segment.
    const gfx::V3d across{std::fabs(line[i].outward.x) * 12, 0, std::fabs(line[i].outward.z) * 12};
    const gfx::V3d min{std::min(a.x, b.x) - across.x, p.y - 2, std::min(a.z, b.z) - across.z};
    const gfx::V3d max{std::max(a.x, b.x) + across.x, p.y + 12, std::max(a.z, b.z) + across.z};
    gfx::Frame* frame = gfx::Frame::Create();
    root->AddChild(frame);
    gfx::UserDataArray links;
    links.name = "segment";
    links.strings = {DemoSegmentName((i + 1) % n), "Tolerance 6"};
    frame->UserData().push_back(links);
    gfx::Geometry* geometry = modelwriter::BuildGeometry(modelwriter::BoxMesh(min, max), {material.get()});
    modelwriter::AddAtomic(*clump, frame, geometry, DemoSegmentName(i).c_str());
    gfx::Geometry::Destroy(geometry);
  }
  return modelwriter::WriteClumpFile((track / "Demoseg.dff").c_str(), *clump);
}

}  // namespace

bool WriteDemoEvents(const std::string& folder) {
  const std::filesystem::path objects = std::filesystem::path(folder) / "OBJETS3D" / "Demo";
  std::error_code error;
  std::filesystem::create_directories(objects, error);
  if (error) return false;
  for (const DemoObject& o : kObjects)
    if (!WriteObject(objects, o)) return false;
  return WriteJumpSpline(objects) && WriteSegments(std::filesystem::path(folder) / "CIRCUITS" / "Demo");
}

// Positions relative to the track's origin: the start straight at x = 0 runs from z = -60 to
// z = 140 (pods go +z), the back straight at x = -120 the other way; the road lies at y = -4.
std::string DemoSegmentName(size_t sample) {
  char text[32];  // room for any size_t, so that no name is ever cut
  std::snprintf(text, sizeof text, "seg_%02zu", sample);
  return text;
}

std::vector<PlacementRecord> DemoEventPlacements() {
  return {
      // A push up the start straight's far end, for pods only.
      PlacementRecord::Trigger("wind_zone", 0, {0, -1, 100}, {16, 6, 10}),
      // Rocks dropping on the back straight once a pod comes near; the rock copied stays hidden.
      PlacementRecord::Trigger("rock_trigger", 0, {-120, -1, 110}, {16, 6, 6}),
      PlacementRecord::Trigger("rock_sky", 0, {-120, 10, 80}, {12, 2, 16}),
      PlacementRecord::Object("rock", "rock", {-120, -40, 80}),
      // The mill at the back straight's start, sweeping half the road.
      PlacementRecord::Object("mill_pivot", "millpivot", {-114, -2.5f, 125}),
      PlacementRecord::Object("mill", "mill", {-114, -2.5f, 125}),
      // The jump half-way down the back straight.
      PlacementRecord::Trigger("jump_zone", 0, {-120, -1, 42}, {16, 6, 4}),
      // A block sliding across the road, and a gate that opens and closes, further on.
      PlacementRecord::Trigger("slider_rail", 0, {-120, -1, -10}, {16, 6, 2}),
      PlacementRecord::Object("slider", "slider", {-120, -2.5f, -10}),
      PlacementRecord::Object("gate", "gate", {-120, -2.5f, -40}),
      // A post beside the road at the first checkpoint, up the start straight, for its arrow.
      PlacementRecord::Object("check_post", "post", {9, -2.5f, 110}),
  };
}

}  // namespace demodata
