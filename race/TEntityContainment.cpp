/*
 * Tells whether another entity is inside this one or went through it during one move, so that
 * quick movers are not missed between two frames. TestIsEntityIn first drops pairs on segments too
 * far apart, then compares two successive positions with the bounding sphere, and on request
 * refines an entry with the bounding box in this entity's own space. It gives 1 for inside, -1 for
 * passed through and 0 otherwise. The bounding volumes must have been built beforehand.
 */
#include <algorithm>
#include <cmath>

#include "render/ClumpHelpers.h"
#include "core/DebugLog.h"
#include "render/FrameHelpers.h"
#include "ai/TPathNode.h"
#include "gfx/Clump.h"
#include "gfx/Intersect.h"
#include "gfx/Matrix.h"
#include "physics/TPhyObject.h"
#include "race/TEntity.h"
#include "race/TTrack.h"

namespace {

bool Lists(const TList<TTrackSegmentNode*>& list, const TTrackSegment* segment) {
  for (auto* n = list.head; n; n = n->next)
    if (n->value && n->value->segment == segment) return true;
  return false;
}

// Whether the segment from a to b comes within r of the centre.
bool SegmentMeetsSphere(gfx::V3d a, gfx::V3d b, gfx::V3d centre, float r) {
  const gfx::V3d d = b - a;
  const float length2 = gfx::LengthSquared(d);
  // t places the point of the move nearest the centre, clamped to its ends. From (0,0,0) to
  // (10,0,0) with the centre at (5,3,0), t is 50 / 100 = 0.5 and the distance 3, so r = 3 still
  // counts. A move of zero length keeps t at 0 instead of dividing by zero.
  const float t = length2 > 0 ? std::clamp(gfx::Dot(centre - a, d) / length2, 0.0f, 1.0f) : 0;
  return gfx::Length(a + d * t - centre) <= r;
}

bool Inside(const gfx::BBox& box, gfx::V3d p) {
  return p.x >= box.inf.x && p.x <= box.sup.x && p.y >= box.inf.y && p.y <= box.sup.y && p.z >= box.inf.z &&
         p.z <= box.sup.z;
}

}  // namespace

bool TEntity::GetInvLtm(int32_t, gfx::Matrix* out) {
  if (!clump) {
    DebugPrintf("Error in TEntity::TestIsEntityIn(...): clumpclone is NULL !\n");
    return false;
  }
  // Worked out anew from the frame's current world matrix, whatever index is asked for.
  gfx::Matrix* ltm = clump->GetFrame() ? FrameGetWorldMatrix(clump->GetFrame()) : nullptr;
  if (!ltm || !gfx::Invert(*out, *ltm)) {
    DebugPrintf("Error in TEntity::TestIsEntityIn(...): Can't get the LTM for %s !\n", name.c_str());
    return false;
  }
  return true;
}

gfx::BBox* TEntity::ComputeBoundingBox(gfx::BBox* box) { return ClumpComputeBBox(clump, box); }

int32_t TEntity::IsInNearbySegment(TEntity* other) {
  const TTrackSegment* mine = nearestPathNode ? nearestPathNode->segment : nullptr;
  const TTrackSegment* theirs = other && other->nearestPathNode ? other->nearestPathNode->segment : nullptr;
  // An unknown segment counts as near, so the filter rejects only pairs whose segments are both
  // known.
  if (!mine || !theirs || mine == theirs) return 1;
  // A bonus reaches only its own segment; other kinds also reach those directly before and after
  // it.
  if (kind == kEntityBonus) return 0;
  auto* node = gTrack ? gTrack->segmentGraph.Find(mine->key) : nullptr;
  return node && (Lists(node->value->successors, theirs) || Lists(node->value->predecessors, theirs)) ? 1 : 0;
}

int8_t TEntity::TestIsEntityIn(TEntity* other, int32_t a, int32_t precise) {
  if (segmentFilter && other && !IsInNearbySegment(other)) return 0;
  if (a < 0 || a > 1) {
    DebugPrintf("Error in TestIsEntityIn: frame = %d !\n", a);
    return 0;
  }
  if (!other) {
    DebugPrintf("Error in TestIsEntityIn: pentity = NULL !\n");
    return 0;
  }
  float h = 0;
  // Half the body's larger extent widens both volumes, so the other entity can then be tested as a
  // point. Without a body it stays a plain point.
  if (const TPhyObject* body = other->phyObject)
    h = std::max(body->box[1] - body->box[0], body->box[3] - body->box[2]) * 0.5f;
  if (!boundingSphere) {
    DebugPrintf("Error in TEntity::TestIsEntityIn(...): boundingSphere is NULL for %s !\n", name.c_str());
    return 0;
  }
  const float r = h + boundingSphere->radius;
  const gfx::V3d p = position[a];
  // A higher index is an older position: a = 0 tests the latest move, a = 1 the one before.
  const gfx::V3d older = other->position[a + 1], newer = other->position[a];
  const bool olderIn = gfx::Length(older - p) <= r, newerIn = gfx::Length(newer - p) <= r;
  if (!olderIn && !newerIn) return SegmentMeetsSphere(older, newer, p, r) ? -1 : 0;
  if (!newerIn) return 0;  // leaving
  if (!precise) return 1;

  gfx::Matrix inverse;
  if (!GetInvLtm(a, &inverse)) return 0;
  if (!boundingBox) {
    DebugPrintf("Error in TEntity::TestIsEntityIn(...): boundingBox is NULL for %s !\n", name.c_str());
    return 0;
  }
  const gfx::BBox grown{boundingBox->sup + gfx::V3d{h, h, h}, boundingBox->inf - gfx::V3d{h, h, h}};
  // Moving both ends into this entity's space lets the box stay axis-aligned however the entity is
  // turned.
  const gfx::V3d from = gfx::TransformPoint(older, inverse), to = gfx::TransformPoint(newer, inverse);
  if (!gfx::SegmentHitsBox(grown, from, to - from)) return 0;
  if (Inside(grown, to)) return 1;
  // The move touches the box but ends outside it: started inside means leaving, otherwise it went
  // right through.
  return Inside(grown, from) ? 0 : -1;
}

int32_t TEntity::IsEntityIn(TEntity* other, int32_t a, int32_t precise) {
  if (!other || (other->kind != kEntityPod && !other->phyObject)) {
    DebugPrintf("IsEntityIn erreur : '%s' n'est pas un POD ou n'a pas d'objet physisque associé !",
                other ? other->name.c_str() : "");
    return 0;
  }
  // A pass-through (-1) counts as not in here.
  return TestIsEntityIn(other, a, precise) == 1 ? 1 : 0;
}
