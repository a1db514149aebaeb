// A placement file (.MGR) on arbitrary bytes, loaded into the race's entity manager over a track
// as a race start does (on the kit's null back end): triggers, bonuses, objects and start
// positions of any values are made and freed, or the file is refused.
#include <cstdlib>

#include "FuzzTarget.h"
#include "ServedFiles.h"
#include "demodata/DemoPlacement.h"
#include "gfx/Engine.h"
#include "gfx/World.h"
#include "gfx/null/NullDevice.h"
#include "placementwriter/PlacementWriter.h"
#include "race/TEntityManager.h"
#include "race/TTrack.h"
#include "render/TRenderEngine.h"

std::vector<std::string> FuzzSeeds() {
  using placementwriter::PlacementRecord;
  return {demodata::DemoPlacementFile(),
          placementwriter::PlacementFile({PlacementRecord::Trigger("check_1", 0, {1, 2, 3}, {4, 4, 4}),
                                          PlacementRecord::Trigger("zone_smoke", 1, {0, 0, 9}, {2, 2, 2}),
                                          PlacementRecord::Bonus("life1", 2, {5, 0, 5}),
                                          PlacementRecord::Object("rock1", "rock", {0, 1, 0}),
                                          PlacementRecord::Start(1, {0, 0, -5})})};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TRenderEngine* const engine = [] {
    fuzz::Folder();
    gfx::SetDeviceFactory(gfx::null::CreateNullDevice);
    auto* e = new TRenderEngine;
    if (!e->Open(nullptr) || !e->Start()) std::abort();
    e->trackWorld = gfx::World::Create({{1000, 1000, 1000}, {-1000, -1000, -1000}});
    e->interfaceWorld = gfx::World::Create({{1000, 1000, 1000}, {-1000, -1000, -1000}});
    gTRenderEngine = e;
    return e;
  }();
  (void)engine;
  fuzz::ServeFile("CIRCUITS\\Fuzz\\FuzzmgrA.MGR", data, size);
  TTrack track;
  track.startHeight = 1.5f;
  gTrack = &track;
  {
    TEntityManager manager;
    gTEntityManager = &manager;
    manager.LoadObj("Fuzz\\FuzzmgrA");
    gTEntityManager = nullptr;
  }
  gTrack = nullptr;
  return 0;
}
