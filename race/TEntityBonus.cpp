/*
 * Runs a bonus through being placed, taken and shown again. InitBonus sets the respawn rule, the
 * place, the volumes and the icon, and must succeed before CheckPodIn can work, since that needs
 * the sphere. CheckPodIn calls the script's Take but does not hide the bonus; OffTheBonus does
 * that and records the clock, the lap and the count from which RespawnDue later judges.
 * CheckRespawn then shows the bonus and tells its script.
 */
#include "race/TEntityBonus.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "ai/TPathNode.h"
#include "core/DebugLog.h"
#include "render/FrameHelpers.h"
#include "core/NameHash.h"
#include "render/TRenderEngine.h"
#include "render/TextureHelpers.h"
#include "frontend/TInterfaceGame.h"
#include "gfx/Clump.h"
#include "gfx/Intersect.h"
#include "gfx/Random.h"
#include "netgame/TNetworkManager.h"
#include "physics/TPhyObject.h"
#include "race/PodScriptCalls.h"
#include "race/TEntityManager.h"
#include "race/TTrack.h"
#include "script/EntityNames.h"
#include "script/TScriptObject.h"

namespace {

constexpr const char* kIconFolder = "INTERFACES\\GAME\\TEXTURES\\";
// A pod takes a bonus within this distance beyond its own half width.
constexpr float kPickUpMargin = 3.0f;

// The in-game display's negative-bonus slot of a type, or -1.
int NegativeIconSlot(int8_t type) {
  // The results index negativeBonusIcons in the game interface; for -1 InitBonus leaves that array
  // alone.
  switch (type) {
    case kBonusNoTurn: return 0;
    case kBonusTopSpeed: return 1;
    case kBonusBlind: return 2;
    case kBonusBlockModule: return 3;
    case kBonusInverseCommand: return 4;
    case kBonusSteal: return 5;
    default: return -1;
  }
}

// Both entities lie in known track segments, and not in the same one.
bool InOtherSegment(const TEntity* a, const TEntity* b) {
  const TPathNode* na = a->nearestPathNode;
  const TPathNode* nb = b->nearestPathNode;
  // An unknown segment on either side gives false, so such a pod is still tested by distance.
  return na && nb && na->segment && nb->segment && na->segment != nb->segment;
}

// Half the larger horizontal extent of the pod's body.
float HalfWidth(const TEntity* pod) {
  // Without a body the pick-up margin alone counts. A body 4 by 6 gives 3, and so a reach of 6.
  if (!pod->phyObject) return 0;
  const float* box = pod->phyObject->box;
  return 0.5f * std::max(box[1] - box[0], box[3] - box[2]);
}

// Runs a method of the bonus's script with the bonus as CURRENT of its manager.
template <class Method>
void CallScript(TEntityBonus* bonus, Method method) {
  if (!IsLiveScript(bonus->scriptObject)) return;
  TRaceCurrentScope scope(bonus, bonus->manager);
  method(*bonus->scriptObject);
}

}  // namespace

TEntityBonus::TEntityBonus(uint8_t kind, const char* name, const char* modelFile, const char* scriptName,
                           uint16_t flags)
    : TEntity(kind, name, modelFile, scriptName, flags) {
  respawnClock.Start();
  SetVisible(1);
  // A static entity's position is not refreshed every frame, so InitBonus fills the history
  // itself.
  isStatic = 1;
}

TEntityBonus::~TEntityBonus() {
  if (icon) gfx::Texture::Destroy(icon);
  delete boundingBox;
  // The base destructor runs next and deletes both pointers too; nulling them prevents a second
  // delete.
  boundingBox = nullptr;
  delete boundingSphere;
  boundingSphere = nullptr;
}

// Returns 0 at the first step that fails, with the fields set before it kept. A missing icon or
// game interface still gives 1. The frame is placed first because the sphere and the inverse
// matrix are taken from it.
int32_t TEntityBonus::InitBonus(int8_t bonusType, int32_t mode, const uint32_t* values, int32_t value,
                                const gfx::Matrix* ltm, int32_t negativeFlag) {
  const char* n = name.c_str();
  if (!ltm) {
    DebugPrintf("ERROR in TEntityBonus::InitBonus(...): ltm is NULL for %s !\n", n);
    return 0;
  }
  if (!values) {
    DebugPrintf("ERROR in TEntityBonus::InitBonus(...): time is NULL for %s !\n", n);
    return 0;
  }
  negative = negativeFlag;
  type = bonusType;
  respawnMode = mode;
  // Four values are read whatever the mode, so the caller must supply four.
  std::copy(values, values + 4, respawnValues);
  bonusValue = value;
  randomDelay = 0;
  if (respawnMode == kRespawnRandomDelay) DrawRandomDelay();
  takenCount = 0;

  gfx::Frame* frame = clump ? clump->GetFrame() : nullptr;
  if (frame) {
    frame->Transform(*ltm, gfx::CombineOp::Replace);
    const gfx::V3d at = FrameGetWorldMatrix(frame)->pos;
    for (gfx::V3d& p : position) p = at;
  }

  delete boundingBox;
  boundingBox = new gfx::BBox;
  if (!ComputeBoundingBox(boundingBox)) {
    DebugPrintf("ERROR in TEntityBonus::InitBonus(...): Bounding-box not created for %s !\n", n);
    return 0;
  }
  delete boundingSphere;
  // The radius is the distance from the model's origin to the box's inf corner: (-1, -2, -2) gives
  // 3.
  boundingSphere = new gfx::Sphere{position[0], gfx::Length(boundingBox->inf)};

  if (!frame || !gfx::Invert(inverseMatrix, *FrameGetWorldMatrix(frame))) {
    DebugPrintf("ERROR in TEntityBonus::InitBonus(...): inverseMatrix is NULL for %s !\n", n);
    return 0;
  }
  // Equal matrices mean that the first containment test sees no move.
  previousInverseMatrix = inverseMatrix;

  // On a repeated InitBonus the old reference is given back before LoadIcon overwrites the
  // pointer.
  if (icon) gfx::Texture::Destroy(icon);
  LoadIcon();
  if (!gTInterfaceGame) {
    DebugPrintf("WARNING in TEntityBonus::InitBonus(): Cannot set texture name for negative bonus !");
    return 1;
  }
  const int slot = NegativeIconSlot(type);
  if (slot >= 0) gTInterfaceGame->negativeBonusIcons[slot] = icon;
  return 1;
}

// The icon is "bonus_" and the model's stem in lower case, shared through the engine's
// dictionary; the bonus holds a reference of its own.
void TEntityBonus::LoadIcon() {
  // "Shield.dff" becomes "bonus_shield".
  std::string texture = "bonus_" + modelFile.substr(0, modelFile.size() >= 4 ? modelFile.size() - 4 : 0);
  std::transform(texture.begin(), texture.end(), texture.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  icon = TexDictionaryAcquire(kIconFolder, texture.c_str(), gTRenderEngine ? gTRenderEngine->texDictionary : nullptr);
  if (!icon) DebugPrintf("ERROR in TEntityBonus::InitBonus(...): Texture %s not found.", texture.c_str());
}

void TEntityBonus::DrawRandomDelay() {
  // A range that ends below its start has no width: the wait is its start.
  const uint32_t span = respawnValues[1] >= respawnValues[0] ? respawnValues[1] - respawnValues[0] + 1 : 1;
  // Values 5000 and 8000 give a span of 3001, so both ends can be drawn. A range covering all 32
  // bits wraps the span to 0; the test avoids dividing by it, and the wait is then the start.
  randomDelay = respawnValues[0] + (span ? gfx::Random() % span : 0);
}

uint32_t TEntityBonus::OffTheBonus() {
  // A bonus already hidden returns 0, so a second taking is neither counted nor allowed to restart
  // the wait.
  if (!visible) return 0;
  SetVisible(0);
  lapStamp = gTrack ? gTrack->highestLap : 0;
  respawnClock.Start();
  return ++takenCount;
}

bool TEntityBonus::RespawnDue() const {
  const auto elapsed = static_cast<uint32_t>(respawnClock.Elapsed());
  switch (respawnMode) {
    case kRespawnFixedDelay: return elapsed > respawnValues[0];
    case kRespawnRandomDelay: return elapsed > randomDelay;
    case kRespawnByTakenCount:
      // The first taking waits values[0], the fourth and all later ones values[3]. The clamp also
      // keeps a count of 0 from indexing before the array.
      return elapsed > respawnValues[std::clamp<uint32_t>(takenCount, 1, 4) - 1];
    // Taken when the highest lap was 2, with a value of 3, the bonus is due when that lap reaches
    // 5.
    case kRespawnLaps: return gTrack && gTrack->highestLap - lapStamp >= respawnValues[0];
    default: return false;
  }
}

void TEntityBonus::CheckRespawn() {
  if (!RespawnDue()) return;
  // The next wait is drawn now, ready for the next taking.
  if (respawnMode == kRespawnRandomDelay) DrawRandomDelay();
  SetVisible(1);
  CallScript(this, [](TScriptObject& script) { script.ReInit(); });
}

void TEntityBonus::CheckPodIn() {
  if (!boundingSphere) {
    DebugPrintf("Error in CheckPodIn boundingSphere is NULL !\n");
    return;
  }
  // The selection is emptied even if no pod is found, so Take sees just the pod added below.
  gSelectedEntities.Clear();
  if (!gTEntityManager) return;
  for (auto* node = gTEntityManager->pods.head; node; node = node->next) {
    TEntity* pod = node->value;
    // Pods driven by another station are left out here, as are dead ones.
    if (pod->remote || pod->dead || InOtherSegment(this, pod)) continue;
    const gfx::Sphere reach{position[0], HalfWidth(pod) + kPickUpMargin};
    float t = 0;
    // The test runs along the pod's last move, from one update ago to now, so a fast pod cannot
    // jump over the bonus. A t outside 0 to 1 lies on the line but beyond that move.
    if (!gfx::IntersectLineSphere(pod->position[1], pod->position[0], reach, t) || t < 0 || t > 1) continue;
    AddSelectedEntity(pod);
    CallScript(this, [](TScriptObject& script) { script.Take(); });
    // Reading the name is still valid if Take had the bonus deleted, since destruction waits until
    // the frame's passes are over. The 64-bit hash goes out as two halves because the event
    // carries 32-bit values.
    const uint64_t key = NameHash64(name.c_str());
    if (TNetworkManager::isInitialized())
      TNetworkManager::addEvent({0, kGameEventBonusTaken,
                                 {gNetLocalPlayer, 0, static_cast<int32_t>(HashLow(key)), static_cast<int32_t>(HashHigh(key))}});
    // The first pod in list order gets the bonus; one call serves at most one pod.
    return;
  }
}

void TEntityBonus::UpdateInvLtm() {
  gfx::Frame* frame = clump ? clump->GetFrame() : nullptr;
  // The old inverse must be kept before the next line overwrites it, as GetInvLtm gives it out for
  // the previous update.
  previousInverseMatrix = inverseMatrix;
  if (!frame || !gfx::Invert(inverseMatrix, *FrameGetWorldMatrix(frame)))
    DebugPrintf("ERROR in TEntityBonus::UpdateInvLtm(): inverseMatrix can't be compute for %s !\n", name.c_str());
}

// Any index other than 0 gives the previous matrix. Nothing is inverted here, so unlike the base
// method this one does not fail.
bool TEntityBonus::GetInvLtm(int32_t index, gfx::Matrix* out) {
  *out = index == 0 ? inverseMatrix : previousInverseMatrix;
  return true;
}
