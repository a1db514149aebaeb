/*
 * Keeps the two-way link between a clump and its atomics and lights, and builds, copies and tears
 * down the model around it. The add and remove methods change the clump's list and the child's
 * clump_ pointer together, so moving a child to another clump takes it out of the old one first.
 * Destruction and cloning rely on that link.
 */
#include "gfx/Clump.h"

#include <algorithm>
#include <map>

#include "gfx/Atomic.h"
#include "gfx/Frame.h"
#include "gfx/Light.h"
#include "gfx/World.h"

namespace gfx {

Clump* Clump::Create() {
  auto* c = new Clump();
  if (!c->ConstructPlugins()) {
    delete c;
    return nullptr;
  }
  return c;
}

// Both loops rely on Destroy taking the child out of its list, or they would not end. Frames go
// last, after the children that point to them.
Clump::~Clump() {
  if (world_) world_->RemoveClump(this);
  while (!atomics_.empty()) Atomic::Destroy(atomics_.back());
  while (!lights_.empty()) Light::Destroy(lights_.back());
  Frame::DestroyHierarchy(frame_);
}

void Clump::Destroy(Clump* clump) { delete clump; }

void Clump::AddAtomic(Atomic* atomic) {
  if (!atomic || atomic->clump_ == this) return;
  if (atomic->clump_) atomic->clump_->RemoveAtomic(atomic);
  atomics_.push_back(atomic);
  atomic->clump_ = this;
}

void Clump::RemoveAtomic(Atomic* atomic) {
  if (!atomic || atomic->clump_ != this) return;
  std::erase(atomics_, atomic);
  atomic->clump_ = nullptr;
}

void Clump::ForAllAtomics(const std::function<bool(Atomic*)>& callback) const {
  // The callback may remove atomics from atomics_, so the loop walks a copy. It must not destroy
  // an atomic still to come.
  const std::vector<Atomic*> snapshot = atomics_;
  for (Atomic* a : snapshot)
    if (!callback(a)) break;
}

void Clump::AddLight(Light* light) {
  if (!light || light->clump_ == this) return;
  if (light->clump_) light->clump_->RemoveLight(light);
  lights_.push_back(light);
  light->clump_ = this;
}

void Clump::RemoveLight(Light* light) {
  if (!light || light->clump_ != this) return;
  std::erase(lights_, light);
  light->clump_ = nullptr;
}

void Clump::Render() {
  for (Atomic* a : atomics_)
    if (a->flags & kAtomicRender) a->Render();
}

namespace {

// Pairs each frame of a hierarchy with the frame at the same place in its clone.
void MapFrames(const Frame* from, Frame* to, std::map<const Frame*, Frame*>& map) {
  map[from] = to;
  const Frame* f = from->FirstChild();
  Frame* t = to->FirstChild();
  // Pairs siblings by position, which relies on the clone keeping the order of children.
  for (; f && t; f = f->NextSibling(), t = t->NextSibling()) MapFrames(f, t, map);
}

}  // namespace

Clump* Clump::Clone() const {
  Clump* c = Create();
  if (!c) return nullptr;
  std::map<const Frame*, Frame*> frames;
  if (frame_) {
    c->frame_ = frame_->CloneHierarchy();
    MapFrames(frame_, c->frame_, frames);
  }
  for (const Atomic* a : atomics_) {
    Atomic* copy = a->Clone();
    if (!copy) {
      Destroy(c);
      return nullptr;
    }
    const auto it = frames.find(a->GetFrame());
    // A frame outside the cloned hierarchy becomes null, so the copy never hangs on the original's
    // frames.
    copy->SetFrame(it != frames.end() ? it->second : nullptr);
    c->AddAtomic(copy);
  }
  for (const Light* l : lights_) {
    Light* copy = l->Clone();
    if (!copy) {
      Destroy(c);
      return nullptr;
    }
    const auto it = frames.find(l->GetFrame());
    copy->SetFrame(it != frames.end() ? it->second : nullptr);
    c->AddLight(copy);
  }
  c->CopyPlugins(*this);
  return c;
}

}  // namespace gfx
