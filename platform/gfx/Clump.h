#pragma once
#include <functional>
#include <vector>

#include "gfx/Plugin.h"

namespace gfx {

class Atomic;
class Frame;
class Light;
class World;

// A model: a frame hierarchy with the atomics (and lights) that hang on it. The clump owns them:
// destroying it destroys its atomics, lights and frame hierarchy.
class Clump : public Extensible {
 public:
  static Clump* Create();
  static void Destroy(Clump* clump);
  // A copy with its own frame hierarchy and atomics that share the original's geometries.
  Clump* Clone() const;

  Frame* GetFrame() const { return frame_; }
  void SetFrame(Frame* frame) { frame_ = frame; }

  // Atomics in the order they were added (a stream's order).
  void AddAtomic(Atomic* atomic);
  void RemoveAtomic(Atomic* atomic);
  const std::vector<Atomic*>& Atomics() const { return atomics_; }
  // Calls back for each atomic until the callback returns false; the callback may remove it.
  void ForAllAtomics(const std::function<bool(Atomic*)>& callback) const;

  void AddLight(Light* light);
  void RemoveLight(Light* light);
  const std::vector<Light*>& Lights() const { return lights_; }

  World* GetWorld() const { return world_; }
  // Renders every atomic whose render flag is set.
  void Render();

 private:
  friend class World;
  Clump() : Extensible(PluginClass::Clump) {}
  ~Clump();

  Frame* frame_ = nullptr;
  std::vector<Atomic*> atomics_;
  std::vector<Light*> lights_;
  World* world_ = nullptr;
};

}  // namespace gfx
