#pragma once
#include <cstdint>

#include "gfx/Frame.h"
#include "gfx/Plugin.h"
#include "gfx/Vector.h"

namespace gfx {

class Atomic;
class Clump;
class Geometry;
class World;

using AtomicRenderCallback = Atomic* (*)(Atomic* atomic);

enum AtomicFlags : uint32_t {
  kAtomicCollisionTest = 0x01,
  kAtomicRender = 0x04,
};

// A geometry placed by a frame: the unit that worlds hold and the renderer draws.
class Atomic : public FrameObject, public Extensible {
 public:
  static Atomic* Create();
  // Leaves its clump and world first.
  static void Destroy(Atomic* atomic);
  // A new atomic sharing the geometry, with the same flags, render callback and plugin data;
  // it has no frame, clump or world.
  Atomic* Clone() const;

  Geometry* GetGeometry() const { return geometry_; }
  // Takes a reference of the new geometry and drops the old one's.
  void SetGeometry(Geometry* geometry);

  Clump* GetClump() const { return clump_; }
  World* GetWorld() const { return world_; }

  uint32_t flags = kAtomicCollisionTest | kAtomicRender;

  AtomicRenderCallback GetRenderCallback() const { return renderCallback_; }
  // Null restores the default, which hands the atomic to the drawing back end.
  void SetRenderCallback(AtomicRenderCallback callback);
  Atomic* Render() { return renderCallback_(this); }
  static Atomic* DefaultRenderCallback(Atomic* atomic);

  // Bounding sphere of the geometry's first morph target, in model space and in world space.
  Sphere GetBoundingSphere() const;
  Sphere GetWorldBoundingSphere();

 private:
  friend class Clump;
  friend class World;
  Atomic() : Extensible(PluginClass::Atomic) {}
  ~Atomic();

  Geometry* geometry_ = nullptr;
  Clump* clump_ = nullptr;
  World* world_ = nullptr;
  AtomicRenderCallback renderCallback_ = DefaultRenderCallback;
};

// How the default atomic render callback draws: installed by a drawing back end; without one
// atomics draw nothing.
using AtomicDrawFunction = void (*)(Atomic* atomic);
void SetAtomicDrawFunction(AtomicDrawFunction draw);

}  // namespace gfx
