#pragma once
#include <functional>
#include <vector>

#include "gfx/Plugin.h"
#include "gfx/Vector.h"

namespace gfx {

class Atomic;
class Camera;
class Clump;
class Light;

// A scene: the static geometry of its sectors and the atomics, clumps, lights and cameras
// added to it. A world never owns what is added; destroying it leaves them outside any world.
class World : public Extensible {
 public:
  static World* Create(const BBox& box);
  static void Destroy(World* world);

  World(const World&) = delete;
  World& operator=(const World&) = delete;

  const BBox& BoundingBox() const { return box_; }
  // The corner of the box that places are measured from: its minimum.
  V3d Origin() const { return box_.inf; }

  void AddAtomic(Atomic* atomic);
  void RemoveAtomic(Atomic* atomic);
  const std::vector<Atomic*>& Atomics() const { return atomics_; }
  // A clump enters with its atomics and lights.
  void AddClump(Clump* clump);
  void RemoveClump(Clump* clump);
  void AddLight(Light* light);
  void RemoveLight(Light* light);
  void AddCamera(Camera* camera);
  void RemoveCamera(Camera* camera);

  // Walks until the callback returns false; the callback may remove what it is given.
  void ForAllClumps(const std::function<bool(Clump*)>& callback) const;
  void ForAllLights(const std::function<bool(Light*)>& callback) const;
  const std::vector<Camera*>& Cameras() const { return cameras_; }

 private:
  World() : Extensible(PluginClass::World) {}
  ~World();

  BBox box_;
  std::vector<Atomic*> atomics_;
  std::vector<Clump*> clumps_;
  std::vector<Light*> lights_;
  std::vector<Camera*> cameras_;
};

}  // namespace gfx
