// Steps per second of a race-sized world: one track mesh and eight bodies hovering on four rays
// each, with drag and grip, driven forward.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "phys/Body.h"
#include "physics/TPhyController.h"
#include "physics/TPhyObject.h"
#include "physics/TPhyRayController.h"
#include "physics/TPhyTrack.h"
#include "physics/TPhyWorld.h"
#include "support/TempDir.h"
#include "tools/phyfixtures/PhyFixtures.h"

namespace {

// Track and pods share friction and rotation damping; only name, mass and the immobility flag
// differ. A name longer than the field is cut.
TPhyObjectParams Params(const char* name, float mass, int fixed) {
  TPhyObjectParams p;
  p.Masse = mass;
  p.Friction = 0.5f;
  p.FlagDImmobilite = fixed;
  p.AmortissementRotationX = p.AmortissementRotationY = p.AmortissementRotationZ = 2;
  std::strncpy(p.name, name, sizeof p.name - 1);
  return p;
}

// Members are destroyed in reverse order, so the controllers go before the object whose body they
// were made for.
struct HoverBody {
  std::unique_ptr<TPhyObject> object;
  std::vector<std::unique_ptr<TPhyRayController>> rays;
  std::unique_ptr<TPhyDragController> drag;
  std::unique_ptr<TPhyPropulsionController> grip;
  std::unique_ptr<TPhyForceFieldController> thrust;
};

// The order of the members matters: the folder exists before it becomes the current one, and the
// pods and the track are destroyed before the world they were built in.
class Race {
 public:
  // The objects load their collision files by bare name from the current folder, so each file must
  // be written before the object that reads it is made.
  Race() : cwd_(dir_.Path()) {
    world_.CreateEnvironment(0, 0, -9.81f);
    phyfixtures::ColPart road;
    road.name = "road";
    road.hoverFlag = 1;
    // 64 by 64 cells of two triangles each.
    road.surface = phys::SerializeCompactSurface(phyfixtures::GridSurface(200, 64, 0));  // 8192 triangles
    phyfixtures::ColPart wall = phyfixtures::ColPart::Box("wall", {-200, 190, 0}, {200, 200, 10});
    dir_.Write("track.col", phyfixtures::ColFile({road, wall}));
    track_ = std::make_unique<TPhyTrack>(Params("track", 1, 1), "track.col", &world_, nullptr);
    dir_.Write("pod.col", phyfixtures::ColFile({phyfixtures::ColPart::Box("hull", {-1, -2, -0.5f}, {1, 2, 0.5f})}));
    for (int i = 0; i < 8; ++i) AddPod(i);
  }

  void Step() {
    world_.AdvanceTime(0.01f);
    world_.Simulate();
  }

 private:
  void AddPod(int i) {
    HoverBody pod;
    pod.object = std::make_unique<TPhyObject>(Params("pod", 10, 0), "pod.col", &world_, nullptr);
    phys::Body& body = *pod.object->parts[0];
    // Two rows of four: i % 4 gives x = -12, -4, 4 or 12 and the integer division i / 4 gives y =
    // -5 or 5, so pod 6 stands at (4, 5).
    body.SetPose({{float(i % 4) * 8 - 12, float(i / 4) * 10 - 5, 1.5f}, {}});
    // One ray near each lower corner of the hull, pointing down; with the pod at height 1.5 and
    // the start at -0.5, each begins at height 1.
    for (float sx : {-0.8f, 0.8f})
      for (float sy : {-1.6f, 1.6f})
        pod.rays.emplace_back(pod.object->CreateRayController(0, 0, -1, sx, sy, -0.5f, 1, 1, 2000, 500, 1.5f, 4, 4,
                                                              0.3f, 0.8f, 0, 0, &body));
    pod.drag = std::make_unique<TPhyDragController>(body);
    pod.drag->coefficient = 0.0005f;
    pod.grip = std::make_unique<TPhyPropulsionController>(body);
    pod.grip->maxSpeed = 20;
    pod.grip->factorWithin = 0.3f;
    pod.grip->factorBeyond = 0.05f;
    pod.thrust = std::make_unique<TPhyForceFieldController>(body, 40, 0, 0, phys::Vec3{0.2f, 1, 0});
    // Moving the pod moves only its pointers; the object and its body stay where they are, so the
    // controllers' references to the body remain valid.
    pods_.push_back(std::move(pod));
  }

  testsupport::TempDir dir_;
  testsupport::ScopedCurrentDir cwd_;
  TPhyWorld world_;
  std::unique_ptr<TPhyTrack> track_;
  std::vector<HoverBody> pods_;
};

// Building the world and the 100 settling steps, one second of race time, happen before the timed
// loop.
void BM_RaceStep(benchmark::State& state) {
  Race race;
  for (int i = 0; i < 100; ++i) race.Step();  // settle on the rays first
  for (auto _ : state) race.Step();
  // One item per iteration, and one iteration is one step, which makes the item rate the step
  // rate.
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("items/s = steps per second");
}
BENCHMARK(BM_RaceStep);

}  // namespace
