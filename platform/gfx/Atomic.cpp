/*
 * Manages an atomic's life and links: the counted reference it holds on its geometry, the clump
 * and world it belongs to, and the callback that draws it. Unless replaced, that callback passes
 * the atomic to a single draw function shared by the whole program.
 */
#include "gfx/Atomic.h"

#include <algorithm>
#include <cmath>

#include "gfx/Clump.h"
#include "gfx/Geometry.h"
#include "gfx/World.h"

namespace gfx {
namespace {
AtomicDrawFunction gDraw = nullptr;
}

void SetAtomicDrawFunction(AtomicDrawFunction draw) { gDraw = draw; }

Atomic* Atomic::DefaultRenderCallback(Atomic* atomic) {
  if (gDraw && atomic) gDraw(atomic);
  return atomic;
}

Atomic* Atomic::Create() {
  auto* a = new Atomic();
  if (!a->ConstructPlugins()) {
    delete a;
    return nullptr;
  }
  return a;
}

Atomic::~Atomic() { Geometry::Destroy(geometry_); }

void Atomic::Destroy(Atomic* atomic) {
  if (!atomic) return;
  // World and clump are left while the atomic is still whole; both calls need it alive, so the
  // delete comes last.
  if (atomic->world_) atomic->world_->RemoveAtomic(atomic);
  if (atomic->clump_) atomic->clump_->RemoveAtomic(atomic);
  delete atomic;
}

Atomic* Atomic::Clone() const {
  Atomic* a = Create();
  if (!a) return nullptr;
  a->SetGeometry(geometry_);
  a->flags = flags;
  a->renderCallback_ = renderCallback_;
  a->CopyPlugins(*this);
  return a;
}

void Atomic::SetGeometry(Geometry* geometry) {
  // The new reference is taken before the old one is dropped, so setting the geometry already held
  // cannot free it in between.
  if (geometry) geometry->AddRef();
  Geometry::Destroy(geometry_);
  geometry_ = geometry;
}

void Atomic::SetRenderCallback(AtomicRenderCallback callback) {
  renderCallback_ = callback ? callback : DefaultRenderCallback;
}

Sphere Atomic::GetBoundingSphere() const {
  if (!geometry_ || geometry_->morphTargets.empty()) return {};
  return geometry_->morphTargets.front().boundingSphere;
}

Sphere Atomic::GetWorldBoundingSphere() {
  // Without a frame the model-space sphere is returned unchanged.
  Sphere s = GetBoundingSphere();
  if (Frame* f = GetFrame()) {
    const Matrix& ltm = f->GetLTM();
    s.center = TransformPoint(s.center, ltm);
    // A scaled frame scales the sphere by its largest axis.
    s.radius *= std::sqrt(std::max({LengthSquared(ltm.right), LengthSquared(ltm.up), LengthSquared(ltm.at)}));
  }
  return s;
}

}  // namespace gfx
