#include "core/DebugLog.h"
#include "frontend/TInterfaceGame.h"
#include "netgame/TNetworkManager.h"
#include "race/TEntityBonus.h"
#include "race/TEntityManager.h"
#include "race/TEntityPod.h"
#include "script/ScriptBinding.h"
#include "script/ScriptFncBonus.h"
#include "script/ScriptFncPods.h"

namespace {

// Only a bonus goes into a stock or becomes a malus: the pods' stocks are read as bonuses (their
// types, by the computer pods every frame), and a trigger or object named "CURRENT" or "SELECTED"
// is not one.
void AddBonus(const char* bonusName, const char* podName) {
  TEntityBonus* bonus = BonusNamed(bonusName);
  TEntityPod* pod = PodNamed(podName);
  if (!bonus) {
    DebugPrintf("Error in addBonus: the bonus is NULL !\n");
    return;
  }
  if (!pod) {
    DebugPrintf("Error in addBonus: the entity is NULL !\n");
    return;
  }
  pod->StockBonus(bonus);
}

void AddMalus(const char* malusName, const char* podName) {
  TEntityBonus* malus = BonusNamed(malusName);
  TEntityPod* pod = PodNamed(podName);
  if (!malus) {
    DebugPrintf("Error in addMalus: the malus (%s) is NULL !\n", malusName ? malusName : "");
    return;
  }
  if (!pod) {
    DebugPrintf("Error in addMalus: the entity (%s) is NULL !\n", podName ? podName : "");
    return;
  }
  pod->ApplyMalus(malus);
}

// The thief stocks the victim's first bonus, which the victim loses; 0 when it had none.
int8_t StealBonus(const char* thiefName, const char* victimName) {
  TEntityPod* thief = PodNamed(thiefName);
  TEntityPod* victim = PodNamed(victimName);
  if (!thief || !victim || victim->bonusStockIndex < 0) return 0;
  thief->StockBonus(victim->bonusStock[0]);
  victim->PopBonus();
  // The stock shown may be the victim's, which lost its first icon.
  if (gTInterfaceGame) gTInterfaceGame->RefreshBonus(1);
  return 1;
}

void SetBonusDuration(const char* podName, int32_t milliseconds) {
  TEntityPod* pod = PodNamed(podName);
  if (!pod) {
    DebugPrintf("Error in setBonusDuration: the pod user is NULL !\n");
    return;
  }
  if (pod->currentBonus) pod->currentBonus->duration = static_cast<uint32_t>(milliseconds);
}

// Another station decides for its own pods.
void SetBlkmod(const char* podName, int32_t flag) {
  TEntityPod* pod = PodNamed(podName);
  if (!pod || (pod->remote && TNetworkManager::isInitialized())) return;
  pod->modulesBlocked = flag;
}

// Only the first player's own display can be blinded.
void SetBlind(const char* podName, int32_t flag) {
  TEntityPod* pod = PodNamed(podName);
  if (!pod || !gTEntityManager || pod != gTEntityManager->player1 || !gTInterfaceGame) return;
  gTInterfaceGame->SetBlind(flag);
}

const char* GetPodUserName() {
  const TEntity* user = gTEntityManager ? gTEntityManager->bonusUser : nullptr;
  return user ? user->name.c_str() : "";
}

}  // namespace

void AttachScriptFncBonusStock() {
  SV_ATTACH_SCRIPT_BODY(AddBonus);
  SV_ATTACH_SCRIPT_BODY(AddMalus);
  SV_ATTACH_SCRIPT_BODY(StealBonus);
  SV_ATTACH_SCRIPT_BODY(SetBonusDuration);
  SV_ATTACH_SCRIPT_BODY(SetBlkmod);
  SV_ATTACH_SCRIPT_BODY(SetBlind);
  SV_ATTACH_SCRIPT_BODY(GetPodUserName);
}
