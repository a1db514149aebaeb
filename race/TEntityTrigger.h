#pragma once
#include <cstdint>

#include "gfx/Matrix.h"
#include "race/TEntity.h"

// Trigger shapes.
enum : uint8_t {
  kTriggerBox = 1,
  kTriggerSphere = 2,
};

// An invisible box or sphere placed in the race world. Scripts, the path tracking and the AI ask
// it whether an entity is inside, has just entered or has just left it, or whether a point lies
// in it. It has its own frame (the placement matrix) and keeps the inverse of its world matrix
// for its last two positions, so that an entity's last two moves can be tested against it.
class TEntityTrigger : public TEntity {
 public:
  // Made by the entity manager only, without a model.
  TEntityTrigger(uint8_t kind, const char* name, const char* modelFile, const char* scriptName, uint16_t flags);
  ~TEntityTrigger() override;

  // Gives the trigger its shape (kTriggerBox: size is the box's edges; kTriggerSphere: size.x
  // is the radius) and places it at the matrix; 1, or 0 (logged, except for an unknown shape).
  int32_t InitTrigger(int32_t type, gfx::V3d size, const gfx::Matrix* matrix);

  using TEntity::IsEntityIn;
  // 1 when the entity's move ending at history index (0 the last move, 1 the one before)
  // ended inside the trigger.
  int32_t IsEntityIn(TEntity* entity, int32_t index);
  // The entity's move before the last ended outside and its last move inside.
  int32_t IsEntityEntering(TEntity* entity);
  // The entity's move before the last ended inside and its last move outside.
  int32_t IsEntityLeaving(TEntity* entity);
  // 1 when the world point lies in the trigger, its surface included.
  int32_t IsVertexIn(gfx::V3d point);

  // After each move: the inverse matrix becomes the previous one and the frame's world matrix
  // is inverted again, so that they always belong to history positions 0 and 1.
  void UpdateInvLtm() override;
  bool GetInvLtm(int32_t index, gfx::Matrix* out) override;

  uint8_t triggerType = 0;
  gfx::Matrix inverseMatrix;
  gfx::Matrix previousInverseMatrix;
};
