/*
 * Tests entities and points against a box or sphere placed in the world. InitTrigger must succeed
 * first, because it sets the shape, the frame and the inverse matrix that the tests rely on.
 * UpdateInvLtm then shifts the inverse history at each move, and the entering and leaving tests
 * compare history index 1 with index 0.
 */
#include "race/TEntityTrigger.h"

#include "core/DebugLog.h"
#include "render/FrameHelpers.h"
#include "gfx/Frame.h"

TEntityTrigger::TEntityTrigger(uint8_t kind, const char* name, const char*, const char* scriptName, uint16_t flags)
    : TEntity(kind, name, nullptr, scriptName, flags) {
  isStatic = 1;
  triggerFrame = gfx::Frame::Create();
  // A trigger is a volume that pods pass through anywhere on the track: no segment test.
  segmentFilter = 0;
}

TEntityTrigger::~TEntityTrigger() {
  gfx::Frame::Destroy(triggerFrame);
  triggerFrame = nullptr;
}

int32_t TEntityTrigger::InitTrigger(int32_t type, gfx::V3d size, const gfx::Matrix* matrix) {
  triggerType = static_cast<uint8_t>(type);
  if (!matrix) {
    DebugPrintf("In TEntityTrigger::InitTrigger(...): ltm is NULL for %s !\n", name.c_str());
    return 0;
  }
  triggerFrame->Transform(*matrix, gfx::CombineOp::Replace);
  // All the positions start at the same place, so the trigger has no apparent move behind it.
  position[0] = position[1] = position[2] = matrix->pos;
  switch (type) {
    case kTriggerBox: {
      if (!boundingBox) boundingBox = new gfx::BBox;
      // The box is centred on its frame: size (4, 2, 6) gives sup (2, 1, 3) and inf (-2, -1, -3),
      // and the sphere around it gets the half diagonal, about 3.74, as its radius.
      boundingBox->sup = size * 0.5f;
      boundingBox->inf = -boundingBox->sup;
      if (!boundingSphere) boundingSphere = new gfx::Sphere;
      *boundingSphere = {matrix->pos, gfx::Length(boundingBox->inf)};
      break;
    }
    case kTriggerSphere:
      if (!boundingSphere) boundingSphere = new gfx::Sphere;
      *boundingSphere = {matrix->pos, size.x};
      break;
    default:
      return 0;
  }
  if (!gfx::Invert(inverseMatrix, *matrix)) {
    DebugPrintf("ERROR in TEntityTrigger::InitTrigger(...): inverseMatrix can't be compute for %s !\n", name.c_str());
    return 0;
  }
  // Both history entries start out equal, so index 1 is usable before the first UpdateInvLtm.
  previousInverseMatrix = inverseMatrix;
  return 1;
}

void TEntityTrigger::UpdateInvLtm() {
  // The shift has to come before the inversion, or both entries would describe the new placement.
  previousInverseMatrix = inverseMatrix;
  if (!gfx::Invert(inverseMatrix, *FrameGetWorldMatrix(triggerFrame)))
    DebugPrintf("ERROR in TEntityTrigger::UpdateInvLtm(): inverseMatrix can't be compute for %s !\n", name.c_str());
}

bool TEntityTrigger::GetInvLtm(int32_t index, gfx::Matrix* out) {
  *out = index == 0 ? inverseMatrix : previousInverseMatrix;
  return true;
}

int32_t TEntityTrigger::IsEntityIn(TEntity* entity, int32_t index) {
  switch (triggerType) {
    case kTriggerBox: return TEntity::IsEntityIn(entity, index, 1);
    case kTriggerSphere: return TEntity::IsEntityIn(entity, index, 0);
    default: return 0;
  }
}

int32_t TEntityTrigger::IsEntityEntering(TEntity* entity) {
  // Outside at the older index and inside at the newer one; an entity inside at both is not
  // entering.
  return !IsEntityIn(entity, 1) && IsEntityIn(entity, 0) ? 1 : 0;
}

int32_t TEntityTrigger::IsEntityLeaving(TEntity* entity) {
  return IsEntityIn(entity, 1) && !IsEntityIn(entity, 0) ? 1 : 0;
}

int32_t TEntityTrigger::IsVertexIn(gfx::V3d point) {
  switch (triggerType) {
    case kTriggerBox: {
      if (!boundingBox) {
        DebugPrintf("Error in TEntityTrigger::IsVertexIn(...): boundingBox is NULL !\n");
        return 0;
      }
      // Taking the point into the trigger's own space lets a rotated box be tested with plain
      // comparisons along its axes.
      const gfx::V3d p = gfx::TransformPoint(point, inverseMatrix);
      const gfx::BBox& b = *boundingBox;
      return p.x >= b.inf.x && p.x <= b.sup.x && p.y >= b.inf.y && p.y <= b.sup.y && p.z >= b.inf.z &&
                     p.z <= b.sup.z
                 ? 1
                 : 0;
    }
    case kTriggerSphere:
      if (!boundingSphere) {
        DebugPrintf("Error in TEntityTrigger::IsVertexIn(...): boundingSphere is NULL !\n");
        return 0;
      }
      // The sphere is kept in world space, so the point needs no inverse matrix here.
      return gfx::Length(point - boundingSphere->center) <= boundingSphere->radius ? 1 : 0;
    default:
      DebugPrintf("Error in TEntityTrigger::IsVertexIn(...): bad trigger type !\n");
      return 0;
  }
}
