// A collision file (.COL) on arbitrary bytes: read, then built as a moving body (convex hulls)
// and as a track (one triangle mesh) in a world that steps: a bad file is refused or makes
// bodies that the kit can step, never a crash or the program's end.
#include "FuzzTarget.h"
#include "phyfixtures/PhyFixtures.h"
#include "physics/TPhyColFile.h"
#include "physics/TPhyTrack.h"
#include "physics/TPhyWorld.h"

std::vector<std::string> FuzzSeeds() {
  using phyfixtures::ColPart;
  ColPart floor;
  floor.name = "Track_ground";
  floor.hoverFlag = 1;
  const auto surface = phys::SerializeCompactSurface(phyfixtures::FloorSurface(10, 0));
  floor.surface.assign(surface.begin(), surface.end());
  return {phyfixtures::ColFile({ColPart::Box("Hull", {-1, -1, -1}, {1, 1, 1}, 1, 2)}),
          phyfixtures::ColFile({floor, ColPart::Box("Wall_up", {0, 0, 0}, {1, 2, 3})})};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // One world for the process: a world built per input cost the target most of its time. Each
  // input's bodies leave the world with the input.
  static TPhyWorld* const world = [] {
    auto* made = new TPhyWorld;
    made->CreateEnvironment(0, 0, -10);
    return made;
  }();
  const std::string path = fuzz::WriteInput(data, size, "FUZZ.COL");
  std::vector<TPhyColPart> parts;
  if (!ReadColFile(path.c_str(), &parts)) return 0;
  TPhyObjectParams params;
  params.Masse = 1;
  {
    TPhyTrack track(TPhyTrackParams{}, path.c_str(), world, nullptr);
    TPhyObject body(params, path.c_str(), world, nullptr);
    world->AdvanceTime(0.05f);
    world->Simulate();
  }
  return 0;
}
