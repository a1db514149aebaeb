#include "gfx/World.h"

#include <algorithm>

#include "gfx/Atomic.h"
#include "gfx/Camera.h"
#include "gfx/Clump.h"
#include "gfx/Light.h"

namespace gfx {

World* World::Create(const BBox& box) {
  auto* w = new World();
  if (!w->ConstructPlugins()) {
    delete w;
    return nullptr;
  }
  w->box_ = box;
  return w;
}

World::~World() {
  for (Atomic* a : atomics_) a->world_ = nullptr;
  for (Clump* c : clumps_) c->world_ = nullptr;
  for (Light* l : lights_) l->world_ = nullptr;
  for (Camera* c : cameras_) c->world_ = nullptr;
}

void World::Destroy(World* world) { delete world; }

void World::AddAtomic(Atomic* atomic) {
  if (!atomic || atomic->world_ == this) return;
  if (atomic->world_) atomic->world_->RemoveAtomic(atomic);
  atomics_.push_back(atomic);
  atomic->world_ = this;
}

void World::RemoveAtomic(Atomic* atomic) {
  if (!atomic || atomic->world_ != this) return;
  std::erase(atomics_, atomic);
  atomic->world_ = nullptr;
}

void World::AddClump(Clump* clump) {
  if (!clump || clump->world_ == this) return;
  if (clump->world_) clump->world_->RemoveClump(clump);
  clumps_.push_back(clump);
  clump->world_ = this;
  for (Atomic* a : clump->Atomics()) AddAtomic(a);
  for (Light* l : clump->Lights()) AddLight(l);
}

void World::RemoveClump(Clump* clump) {
  if (!clump || clump->world_ != this) return;
  std::erase(clumps_, clump);
  clump->world_ = nullptr;
  for (Atomic* a : clump->Atomics()) RemoveAtomic(a);
  for (Light* l : clump->Lights()) RemoveLight(l);
}

void World::AddLight(Light* light) {
  if (!light || light->world_ == this) return;
  if (light->world_) light->world_->RemoveLight(light);
  lights_.push_back(light);
  light->world_ = this;
}

void World::RemoveLight(Light* light) {
  if (!light || light->world_ != this) return;
  std::erase(lights_, light);
  light->world_ = nullptr;
}

void World::AddCamera(Camera* camera) {
  if (!camera || camera->world_ == this) return;
  if (camera->world_) camera->world_->RemoveCamera(camera);
  cameras_.push_back(camera);
  camera->world_ = this;
}

void World::RemoveCamera(Camera* camera) {
  if (!camera || camera->world_ != this) return;
  std::erase(cameras_, camera);
  camera->world_ = nullptr;
}

void World::ForAllClumps(const std::function<bool(Clump*)>& callback) const {
  const std::vector<Clump*> snapshot = clumps_;
  for (Clump* c : snapshot)
    if (!callback(c)) break;
}

void World::ForAllLights(const std::function<bool(Light*)>& callback) const {
  const std::vector<Light*> snapshot = lights_;
  for (Light* l : snapshot)
    if (!callback(l)) break;
}

}  // namespace gfx
