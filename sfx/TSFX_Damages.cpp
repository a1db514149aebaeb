/*
 * Shows a pod's damage with six scripted effects, three levels for each side. Load gives them to
 * the manager switched off. Update gets both levels, from the damage values or, for a remote pod
 * in a network game, from the received state, and UpdateSide swaps the effects so that it keeps at
 * most one per side on. A change on a pod that is not remote is sent to the network as an event.
 */
#include "sfx/TSFX_Damages.h"

#include "netgame/TNetworkManager.h"
#include "race/TEntityPod.h"
#include "script/TScriptManager.h"
#include "sfx/TSFXManager.h"
#include "sfx/TSFX_Script.h"

namespace {

// UpdateSide's index (level - 1) * 2 + side fixes this order: level 2 on the right, side 1, gives
// 3, which is 2Right.
constexpr const char* kLevelSuffix[TSFX_Damages::kLevels] = {"1Left", "1Right", "2Left", "2Right", "3Left", "3Right"};

}  // namespace

TSFX_Damages::TSFX_Damages(TEntityPod* damaged, const char* base)
    : TSFXObject(nullptr), pod(damaged), childName((pod ? pod->name : std::string()) + "_no name") {
  SetName("damages_" + childName);
  const std::string scriptBase = base ? base : "";
  for (int i = 0; i < kLevels; ++i) {
    const std::string script = scriptBase + kLevelSuffix[i];
    // Named after the pod too, so that every pod of a race may wear the same looks.
    levels[i] = new TSFX_Script(((pod ? pod->name : std::string()) + "_" + script).c_str(), gTScriptManager,
                                script.c_str());
    if (pod) levels[i]->SetEntity(pod->name.c_str());
  }
}

TSFX_Damages::~TSFX_Damages() {
  for (int i = 0; i < kLevels; ++i)
    if (!taken[i]) delete levels[i];
}

void TSFX_Damages::Load() {
  enabled = pod ? 1 : 0;
  for (int i = 0; i < kLevels && pod; ++i) {
    if (gTSFXManager && gTSFXManager->AddSFX(levels[i]->name.c_str(), levels[i])) {
      taken[i] = 1;
      levels[i]->SetActive(0);
      continue;
    }
    // A refused effect still belongs to this object; the null keeps the destructor from deleting
    // it a second time.
    delete levels[i];
    levels[i] = nullptr;
    enabled = 0;
  }
  network = TNetworkManager::isInitialized() ? 1 : 0;
}

bool TSFX_Damages::Follows(const TEntity& followed) const {
  return &followed == pod || TSFXObject::Follows(followed);
}

TSFX* TSFX_Damages::Part(int index) const {
  return index >= 0 && index < kLevels && taken[index] ? levels[index] : nullptr;
}

void TSFX_Damages::LetGo(const TEntity& followed) {
  pod = nullptr;
  current[0] = current[1] = nullptr;
  TSFXObject::LetGo(followed);
}

void TSFX_Damages::UpdateSide(int side, int32_t level, bool local) {
  TSFX_Script* wanted = level > 0 ? levels[(level - 1) * 2 + side] : nullptr;
  TSFX_Script*& now = current[side];
  // Level 0 has no effect of its own: wanted is null, so the comparison below returns once the old
  // one is off.
  if (level == 0 && now) {
    now->SetActive(0);
    if (local) changed = network;
    now = nullptr;
  }
  if (now == wanted) return;
  if (now) now->SetActive(0);
  now = nullptr;
  if (!wanted) return;
  changed = network;
  wanted->SetActive(1);
  now = wanted;
}

int TSFX_Damages::Update(int32_t) {
  changed = 0;
  if (!enabled || !pod) return 0;
  if (pod->dead) {
    for (TSFX_Script*& side : current) {
      if (side) side->SetActive(0);
      side = nullptr;
    }
    return 0;
  }
  const bool fromNetwork = network && pod->remote;
  int32_t level[2];
  if (fromNetwork) {
    // Two bits per side: 9 gives 1 on the left and 2 on the right, the reverse of the packing
    // below, 1 + 4 * 2.
    level[0] = pod->receivedDamageState & 3;
    level[1] = (pod->receivedDamageState >> 2) & 3;
  } else {
    const float damage[2] = {pod->leftDamage, pod->rightDamage};
    for (int side = 0; side < 2; ++side) {
      const float r = pod->maxLife != 0 ? damage[side] / pod->maxLife : 0.0f;
      // Tested from the highest level down; a ratio equal to a threshold does not reach that
      // threshold's level.
      level[side] = r > thresholds[2] ? 3 : r > thresholds[1] ? 2 : r > thresholds[0] ? 1 : 0;
    }
  }
  for (int side = 0; side < 2; ++side) UpdateSide(side, level[side], !fromNetwork);
  if (changed && !pod->remote && TNetworkManager::isInitialized()) {
    TGameEvent event;
    event.kind = kGameEventDamageLevel;
    event.values[2] = level[0] + 4 * level[1];
    TNetworkManager::addEvent(event);
  }
  return 1;
}
