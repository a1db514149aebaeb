#pragma once
#include <cstdint>
#include <vector>

#include "core/TKeyedList.h"
#include "physics/TPhyObject.h"

namespace gfx {
class World;
}

// The track's solid geometry: one triangle-mesh body per part of its .COL file, found by name,
// with the parts tagged "_1st_" to "_4th_" grouped in sets that are solid or not by lap.
class TPhyTrack : public TPhyObject {
 public:
  // Registers itself as the world's track body for as long as it lives.
  TPhyTrack(TPhyTrackParams params, const char* colPath, TPhyWorld* world, TEntity* entity);
  ~TPhyTrack() override;

  // Selects set n + 1: its parts stop being solid, every other tagged part is solid. Returns 1.
  int SelectPartSet(int n);
  // Before every simulation: the first one makes the hover parts solid.
  void BeforeStep();
  phys::Body* FindPart(const char* name) const;
  // Each convex piece in a colour of its own, half transparent.
  int32_t GetTriangleCount(const phys::CompactSurface& surface) override;
  // Collision display: the triangles of the parts with a corner within radius of the entity,
  // drawn filled in their pieces' colours.
  virtual void DrawCollisionNear(float radius, TEntity* entity);
  phys::Body* FindPartByKey(uint32_t low, uint32_t high) const;

  struct PartSetEntry {
    phys::Body* body;
    int16_t set;
  };

  TKeyedList<phys::Body*> partsByName;
  std::vector<PartSetEntry> partSets;
  int32_t firstStep = 1;
  int16_t currentSet = 0;
  // The track's collision world (its col.bsp), set by the track loader; null when it has none.
  gfx::World* collisionWorld = nullptr;

 private:
  TPhyWorld* world_;
};

// Distance along a unit direction from origin to the surface of a sphere, times length; 0 when
// the surface is not within 1.0 of the origin or is behind it.
float RaySphere(const float centre[3], float radius, const float origin[3], const float direction[3], float length);
