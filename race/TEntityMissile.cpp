/*
 * Flies a missile entity through its physical body and picks the pod it homes on. The constructor
 * builds the body, Launch takes place, direction and speed from the launcher, and StartFlight
 * starts the body and resets the search state. Update then steps the body and, while a hovering,
 * locking missile has no target, settles once whether to look forward or backward along the path.
 * The target is chosen by order along the path nodes, or by straight distance when no node is
 * found. The position that search starts from is the one UpdatePosition recorded, so the manager
 * calls that before Update.
 */
#include "race/TEntityMissile.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "ai/TPathNode.h"
#include "render/ClumpFind.h"
#include "core/DebugLog.h"
#include "render/FrameHelpers.h"
#include "core/NameHash.h"
#include "gfx/Atomic.h"
#include "gfx/Clump.h"
#include "physics/TPhyColFile.h"
#include "physics/TPhyMissile.h"
#include "physics/TPhyParamFiles.h"
#include "physics/TPhyPod.h"
#include "physics/TPhyWorld.h"
#include "race/EntitySnapshot.h"
#include "race/TEntityManager.h"
#include "race/TEntityPod.h"

// Launch adds only missiles whose launcher is not remote; RemoveLaunchedMissile in the missile
// link takes them out again by the same name hash.
TKeyedList<TNameKey> gLaunchedMissiles;

namespace {

constexpr int32_t kLinkedSearchDepth = 6;
constexpr int32_t kCandidateDepth = 9;
// Where the best index starts in TargetAlongPath. It also bounds the walk, so list places from
// 10000 on are not looked at.
constexpr int32_t kNoCandidate = 10000;
// Only has to exceed kStraightSearchRange, which decides in the end whether the nearest pod is
// taken.
constexpr float kStraightSearchStart = 100000.0f;
constexpr float kStraightSearchRange = 100.0f;

// A pod the missile may aim at: not its launcher, alive and seen.
bool IsAimable(const TEntity* pod, const TEntity* owner) {
  // The cast holds because both callers pass entries of the manager's pod list.
  return pod && pod != owner && !pod->dead && !static_cast<const TEntityPod*>(pod)->invisible;
}

// Without a model frame this falls back on the position recorded by the last UpdatePosition.
gfx::V3d FramePosition(TEntity* entity) {
  gfx::Frame* frame = entity->clump ? entity->clump->GetFrame() : nullptr;
  return frame ? FrameGetWorldMatrix(frame)->pos : entity->position[0];
}

}  // namespace

TEntityMissile::TEntityMissile(uint8_t kind, const char* name, const char* modelFile, const char* scriptName,
                               uint16_t flags)
    : TEntity(kind, name, modelFile, scriptName, flags) {
  // A model name under 3 characters would make the size() - 3 below wrap around. Leaving here
  // means no body: Launch then returns 0 and Update does nothing.
  if (this->modelFile.size() < 3 || !gTPhyWorld || !gTPhyWorld->environment) return;
  TPhyMissileParams params;
  LoadMissileParams(this->modelFile.c_str(), &params);
  std::strncpy(params.object.name, this->name.c_str(), sizeof params.object.name - 1);
  // Only the three extension letters are cut, the dot stays: "ROCK.DFF" gives "MISSILES\ROCK.COL".
  const std::string colPath = "MISSILES\\" + this->modelFile.substr(0, this->modelFile.size() - 3) + "COL";
  // A physical missile whose collision file cannot be read would have no body: the missile goes
  // without one.
  std::vector<TPhyColPart> parts;
  if (!ReadColFile(colPath.c_str(), &parts)) {
    DebugPrintf("ERROR in TEntityMissile::TEntityMissile(%s): no physical missile without a readable %s",
                this->name.c_str(), colPath.c_str());
    return;
  }
  phyObject = new TPhyMissile(colPath.c_str(), params, gTPhyWorld, this, nullptr);
  phyObject->EnableCollisions(0);
  phyObject->EnableSimulation(0);
}

// Null for a missile built without a body, so callers test it. The two target searches do not:
// Update has tested it before calling them.
TPhyMissile* TEntityMissile::GetPhyMissile() const {
  return phyObject && phyObject->IsMissile() ? static_cast<TPhyMissile*>(phyObject) : nullptr;
}

void TEntityMissile::ForgetEntity(const TEntity& gone) {
  TEntity::ForgetEntity(gone);
  if (TPhyMissile* body = GetPhyMissile()) body->ForgetEntity(&gone);
}

// A launcher with a body shoots along the -y axis of the start matrix at its own speed; one
// without a body shoots along +y at speed 0 and height 2. The named atom's frame gives the start
// matrix when found, otherwise the launcher's body does.
int32_t TEntityMissile::Launch(TEntity* launcher, const char* atomName) {
  TPhyMissile* body = GetPhyMissile();
  if (!body || !launcher) return 0;
  gfx::Atomic* atom = launcher->clump && atomName ? ClumpFindAtomicByName(launcher->clump, atomName) : nullptr;
  gfx::Frame* atomFrame = atom ? atom->GetFrame() : nullptr;
  TPhyObject* launcherBody = launcher->phyObject;
  gfx::Matrix m = gfx::IdentityMatrix();
  gfx::V3d direction{0, -1, 0};
  float speed = 0, height = 2.0f;
  if (atomFrame) m = *FrameGetWorldMatrix(atomFrame);
  if (launcherBody && launcherBody->IsPod()) {
    auto* pod = static_cast<TPhyPod*>(launcherBody);
    if (!atomFrame) pod->GetMatrix(&m);
    height = pod->GetFloatingHeight();
    speed = pod->GetSpeed();
  } else if (launcherBody) {
    if (!atomFrame) launcherBody->GetMatrix(&m);
    height = body->missileParams.ray.HauteurFlottaison;
    speed = launcherBody->GetSpeed();
  } else {
    // With neither a body nor the atom's frame, nothing says where the flight starts.
    if (!atomFrame) return 0;
    direction = {0, 1, 0};
  }
  direction = gfx::TransformVector(direction, m);
  body->owner = launcher;
  if (launcher->remote) {
    // The other station sends this missile's flight; it is followed on the physics clock.
    if (!body->IsMine()) body->StartNetworkControl(gTPhyWorld ? gTPhyWorld->GetTime() : 0);
  } else {
    gLaunchedMissiles.InsertUnique(NameHash64(name.c_str()), TNameKey::From(NameHash64(name.c_str())));
  }
  const int32_t result = StartFlight(m, direction, speed, height);
  lastEntityHit = nullptr;
  return result;
}

int32_t TEntityMissile::StartFlight(const gfx::Matrix& matrix, gfx::V3d direction, float speed, float height) {
  TPhyMissile* body = GetPhyMissile();
  if (!body) return 0;
  // The launch values go into a copy, so this method does not itself overwrite the body's loaded
  // parameters.
  TPhyMissileParams p = body->missileParams;
  p.ray.HauteurFlottaison = height;
  p.ray.HauteurAuDepart = height;
  p.launchDirection[0] = direction.x;
  p.launchDirection[1] = direction.y;
  p.launchDirection[2] = direction.z;
  p.launchSpeed = speed;
  const int32_t result = body->Launch(p, matrix);
  // Seeds the path search: Update looks for the next node among those linked to this one.
  nearestPathNode = FindNearestPathNode(matrix.pos);
  // A target left from an earlier flight would keep Update from ever searching in this one.
  body->target = nullptr;
  lastEntityHit = nullptr;
  directionState = kMissileJustLaunched;
  SyncFrameFromPhysics();
  return result;
}

void TEntityMissile::Update() {
  TPhyMissile* body = GetPhyMissile();
  if (!body) return;
  body->Update();
  // Once a target is set the search rests; it resumes if the target becomes null again, as when
  // that pod is deleted.
  if (body->state != kMissileHovering || body->target || !body->IsLock()) return;
  // The first frame that gets here only changes the state. The direction is decided on the next
  // such frame, and the search starts in that same frame.
  if (directionState == kMissileJustLaunched) {
    directionState = kMissileDirectionToDecide;
    return;
  }
  if (directionState == kMissileDirectionToDecide) {
    // Forward is the default: DecideDirection only ever changes it to backward, and returns early
    // when there is no node or no successor.
    directionState = kMissileForward;
    DecideDirection();
  }
  const bool forward = directionState == kMissileForward;
  nearestPathNode = FindNearestLinkedPathNode(position[0], nearestPathNode, kLinkedSearchDepth, forward ? 1 : -1);
  if (nearestPathNode)
    TargetAlongPath(forward);
  else
    TargetNearest();
}

// Compares the missile's heading with the path's, using one temporary frame at the node facing its
// first successor and one holding the missile's pose. An angle of 135 or -135 means backward; 60,
// or exactly 90, stays forward.
void TEntityMissile::DecideDirection() {
  const TPathNode* node = nearestPathNode;
  if (!node || !node->successors.head) return;
  const gfx::V3d next = node->successors.head->value->Position();
  gfx::Frame* path = gfx::Frame::Create();
  FrameSetPosition(path, node->Position());
  FrameLookAt(path, next);
  FramePointUpAt(path, node->Position() + gfx::V3d{node->offset[0], node->offset[1], node->offset[2]});
  // Aiming the up axis can turn the frame, so it is faced to the successor again last.
  FrameLookAt(path, next);
  // The missile flies along its -up axis: that becomes the at axis of the compared frame.
  gfx::Matrix m = gfx::IdentityMatrix();
  // Without a model frame the body's own matrix serves; phyObject is set here because Update
  // returns early without a body.
  if (gfx::Frame* own = clump ? clump->GetFrame() : nullptr)
    m = *FrameGetWorldMatrix(own);
  else
    phyObject->GetMatrix(&m);
  // The old up is saved before it is overwritten. Taking at as up and -up as at is a quarter turn
  // about the right axis, so the matrix keeps its handedness.
  const gfx::V3d up = m.up;
  m.up = m.at;
  m.at = -up;
  gfx::UpdateMatrixFlags(m);
  gfx::Frame* flight = gfx::Frame::Create();
  flight->Transform(m, gfx::CombineOp::Replace);
  pathAngle = FrameGetHeadingAngle(flight, path);
  if (std::fabs(pathAngle) > 90) directionState = kMissileBackward;
  gfx::Frame::Destroy(flight);
  gfx::Frame::Destroy(path);
}

// Lists the nodes ahead (or behind) branch by branch, then gives the target to the pod whose node
// comes first. With pods at places 5 and 2, the one at 2 wins; a later pod also at 2 changes
// nothing. If no pod matches, the target stays null and the next frame searches again.
void TEntityMissile::TargetAlongPath(bool forward) {
  TPathNode* node = nearestPathNode;
  TList<TPathNode*> candidates;
  for (auto* n = (forward ? node->successors : node->predecessors).head; n; n = n->next) {
    candidates.Append(n->value);
    CollectLinkedPathNodes(n->value, forward, kCandidateDepth, candidates);
  }
  // The missile's own node goes last, so a pod level with it is chosen only if no other pod is
  // found along the path.
  candidates.Append(node);
  TPhyMissile* body = GetPhyMissile();
  int32_t best = kNoCandidate;
  for (TEntity* pod : Snapshot(manager->pods)) {
    if (!IsAimable(pod, body->owner)) continue;
    // The pod's node's first place in the list; only a strictly earlier place wins.
    int32_t index = 0;
    for (auto* n = candidates.head; n && index < best; n = n->next, ++index) {
      if (n->value != pod->nearestPathNode) continue;
      best = index;
      // Provisional: a later pod with an earlier place overwrites it.
      body->target = pod;
      break;
    }
  }
}

// Straight-line search for when there is no path node. Of pods at 140 and 80 the one at 80 is
// taken; a lone pod at exactly 100 is not, and the target stays null.
void TEntityMissile::TargetNearest() {
  TPhyMissile* body = GetPhyMissile();
  const gfx::V3d here = FramePosition(this);
  float best = kStraightSearchStart;
  TEntity* nearest = nullptr;
  for (TEntity* pod : Snapshot(manager->pods)) {
    if (!IsAimable(pod, body->owner)) continue;
    const float d = gfx::Length(FramePosition(pod) - here);
    if (d < best) {
      best = d;
      nearest = pod;
    }
  }
  if (nearest && best < kStraightSearchRange) body->target = nearest;
}
