#include "physics/TPhyWorld.h"

#include <cmath>

#include "phys/Environment.h"
#include "physics/TCollisionListener.h"
#include "physics/TPhyNetCollisionFilter.h"
#include "physics/TPhyTrack.h"

TPhyWorld* gTPhyWorld = nullptr;

TPhyWorld::TPhyWorld() : collisionListener(std::make_unique<TCollisionListener>()) {}

// The environment goes before the listener that its bodies report to.
TPhyWorld::~TPhyWorld() { environment.reset(); }

int TPhyWorld::CreateEnvironment(float x, float y, float z, bool networkGame) {
  if (environment) return 0;
  std::unique_ptr<phys::PairFilter> filter;
  if (networkGame) filter = std::make_unique<TPhyNetCollisionFilter>();
  environment = std::make_unique<phys::Environment>(phys::Vec3{x, y, z}, std::move(filter));
  SetGravity(x, y, z);
  return 1;
}

void TPhyWorld::SetGravity(float x, float y, float z) {
  if (environment) environment->SetGravity({x, y, z});
}

float TPhyWorld::AdvanceTime(float dt) { return time += dt; }

void TPhyWorld::Simulate() {
  if (!environment) return;
  if (track) track->BeforeStep();
  // Whole seconds apart from the fraction, so that a long race keeps the fraction's resolution.
  const float whole = std::trunc(time);
  environment->SimulateUntil(whole, time - whole);
}
