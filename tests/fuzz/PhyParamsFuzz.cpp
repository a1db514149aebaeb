// A physics parameter file on arbitrary text, read as every kind of record; the object record
// then drives a body in a stepping world: whatever numbers the file holds, the records stay in
// range and the kit steps.
#include <memory>

#include "FuzzTarget.h"
#include "ServedFiles.h"
#include "phyfixtures/PhyFixtures.h"
#include "physics/TPhyObject.h"
#include "physics/TPhyParams.h"
#include "physics/TPhyWorld.h"

std::vector<std::string> FuzzSeeds() {
  return {phyfixtures::IniText({{"Masse", "12.5"}, {"Friction", "0.4"}, {"Elasticite", "0.2"},
                                {"AmortissementTranslation", "0.1"}, {"FlagDImmobilite", "0"}}),
          phyfixtures::IniText({{"GraviteX", "0"}, {"GraviteY", "-9.81"}, {"GraviteZ", "0"}, {"IsLock", "1"}})};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // One world and one collision file for the process: a world built per input cost the target
  // nearly all its time. Each input's body leaves the world with the input; both files are read
  // from memory.
  static const std::string box = phyfixtures::ColFile({phyfixtures::ColPart::Box("Box", {-1, -1, -1}, {1, 1, 1})});
  static TPhyWorld* const world = [] {
    auto* made = new TPhyWorld;
    made->CreateEnvironment(0, 0, 0);
    return made;
  }();
  fuzz::ServeFile("BOX.COL", reinterpret_cast<const uint8_t*>(box.data()), box.size());
  fuzz::ServeFile("PARAMS.INI", data, size);
  const char* const path = "PARAMS.INI";
  auto pod = std::make_unique<TPhyPodParams>();
  ReadPhyPodParams(path, pod.get());
  ReadPhyModuleParams(path, pod.get());
  TPhyMissileParams missile;
  ReadPhyMissileParams(path, &missile);
  TPhyTrackParams track;
  float gravity[3] = {};
  ReadPhyTrackParams(path, &track, gravity);
  TPhyObjectParams params;
  if (!ReadPhyObjectParams(path, &params)) return 0;
  world->SetGravity(gravity[0], gravity[1], gravity[2]);
  {
    TPhyObject body(params, "BOX.COL", world, nullptr);
    world->AdvanceTime(0.05f);
    world->Simulate();
  }
  return 0;
}
