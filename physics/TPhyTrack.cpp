/*
 * Indexes the track's parts by hashed name and switches their collision on and off by tagged set.
 * RaySphere is a separate helper that uses no track state.
 */
#include "physics/TPhyTrack.h"

#include <cmath>
#include <cstring>

#include "core/NameHash.h"
#include "phys/Body.h"
#include "phys/Environment.h"
#include "physics/TPhyWorld.h"

namespace {

const char* const kSetTags[] = {"_1st_", "_2nd_", "_3rd_", "_4th_"};

}  // namespace

TPhyTrack::TPhyTrack(TPhyTrackParams p, const char* colPath, TPhyWorld* world, TEntity* e)
    : TPhyObject(p, colPath, world, e, phys::ShapeKind::TriangleMesh), world_(world) {
  for (phys::Body* body : parts) {
    partsByName.InsertUnique(NameHash64(body->Name()), body);
    // Nothing is solid until the first step: the pods choose their part set first.
    body->EnableCollisionDetection(false);
  }
  // Bodies form the outer loop so that one body's entries stay adjacent, as SelectPartSet needs: a
  // name with both "_1st_" and "_3rd_" adds two in a row.
  for (phys::Body* body : parts)
    for (int16_t set = 1; set <= 4; ++set)
      if (std::strstr(body->Name(), kSetTags[set - 1])) partSets.push_back({body, set});
  world->track = this;
}

TPhyTrack::~TPhyTrack() {
  // Another track may have registered since, and its pointer must survive.
  if (world_->track == this) world_->track = nullptr;
}

void TPhyTrack::BeforeStep() {
  if (!firstStep) return;
  for (size_t i = 0; i < parts.size(); ++i)
    if (partRecords[i]->hoverFlag) parts[i]->EnableCollisionDetection(true);
  firstStep = 0;
}

int TPhyTrack::SelectPartSet(int n) {
  // n of 0 selects "_1st_". A number that matches no tag makes every tagged part solid; untagged
  // parts are never touched here.
  currentSet = int16_t(n + 1);
  for (size_t i = 0; i < partSets.size();) {
    // Entries of one body follow each other.
    phys::Body* body = partSets[i].body;
    bool member = false;
    // All of a body's entries are read before it is switched, or its last tag alone would decide.
    for (; i < partSets.size() && partSets[i].body == body; ++i) member |= partSets[i].set == currentSet;
    body->EnableCollisionDetection(!member);
  }
  return 1;
}

phys::Body* TPhyTrack::FindPart(const char* name) const {
  const auto* node = partsByName.Find(NameHash64(name));
  return node ? node->value : nullptr;
}

phys::Body* TPhyTrack::FindPartByKey(uint32_t low, uint32_t high) const {
  const auto* node = partsByName.Find(TNameKey{low, high});
  return node ? node->value : nullptr;
}

float RaySphere(const float c[3], float r, const float o[3], const float d[3], float length) {
  const float v[3] = {c[0] - o[0], c[1] - o[1], c[2] - o[2]};
  const float p = v[0] * d[0] + v[1] * d[1] + v[2] * d[2];
  const float d2 = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
  const float r2 = r * r;
  if (p < 0.00001f && d2 > r2) return 0;
  // Squared distance from the centre to the ray's line, which holds only for a unit direction.
  const float m2 = d2 - p * p;
  if (m2 > r2) return 0;
  const float h = std::sqrt(r2 - m2);
  // From outside the near crossing counts, from inside the far one. A centre 1.5 ahead with radius
  // 1 gives 0.5, and a length of 4 returns 2.
  const float t = d2 > r2 ? p - h : p + h;
  if (t > 1.0f) return 0;
  return t * length;
}
