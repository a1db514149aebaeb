#include <algorithm>

#include "core/NameHash.h"
#include "frontend/TInterfaceGame.h"
#include "netgame/TNetworkManager.h"
#include "race/TEntityBonus.h"
#include "race/TEntityManager.h"
#include "race/TEntityPod.h"
#include "race/PodScriptCalls.h"
#include "script/TScriptObject.h"

namespace {

using ScriptMethod = void (TScriptObject::*)();

// The record's script method, with CURRENT on its bonus (on nothing once the bonus is deleted).
void CallBonusScript(const TPodBonusRecord& record, ScriptMethod method) {
  TRaceCurrentScope scope(record.bonus);
  TScriptObject* script = record.script;
  if (IsLiveScript(script)) (script->*method)();
}

bool IsNegativeBonus(const TEntity* bonus) {
  const auto* placed = dynamic_cast<const TEntityBonus*>(bonus);
  return placed && placed->negative;
}

void SetBonusUser(TEntityPod* pod) {
  if (gTEntityManager) gTEntityManager->bonusUser = pod;
}

void RefreshDisplayedStock(const TEntityPod* pod) {
  if (gTInterfaceGame && gTInterfaceGame->pod == pod) gTInterfaceGame->RefreshBonus(1);
}

// A record's time is up once its clock has passed its duration, or once its bonus is deleted.
bool Expired(const TPodBonusRecord& record) {
  return !record.bonus || record.duration < static_cast<uint32_t>(record.clock.Elapsed());
}

// A malus whose bonus is deleted runs until its script has ended it.
bool MalusRuns(const TPodBonusRecord& malus) { return malus.bonus || malus.script; }

}  // namespace

void TEntityPod::StockBonus(TEntity* bonus) {
  if (!bonus || bonusStockIndex >= kBonusStockSize - 1) return;
  bonusStock[++bonusStockIndex] = bonus;
  RefreshDisplayedStock(this);
}

// An empty stock has nothing to drop: its index stays at -1.
void TEntityPod::PopBonus() {
  if (bonusStockIndex < 0) return;
  std::copy(bonusStock + 1, bonusStock + kBonusStockSize, bonusStock);
  bonusStock[kBonusStockSize - 1] = nullptr;
  --bonusStockIndex;
}

void TEntityPod::UseBonus() {
  if (deleted || bonusStockIndex < 0 || usedBonusCount >= kMaxUsedBonuses) return;
  TPodBonusRecord& record = usedBonuses[usedBonusCount];
  TEntity* bonus = bonusStock[0];
  const bool negative = IsNegativeBonus(bonus);
  record.bonus = bonus;
  record.script = bonus->scriptObject;
  record.clock.Start();
  record.duration = 0;
  SetBonusUser(this);
  gLastMissileKey = 0;
  gCurrentModule = modules[activeModule];
  currentBonus = &record;
  CallBonusScript(record, &TScriptObject::Fnc1);
  currentBonus = nullptr;
  // A script that deleted this pod (making it again, say) leaves it nothing to keep; the other
  // stations still hear of the use.
  if (!deleted) {
    ++usedBonusCount;
    if (negative) notify(kMsgNegativeBonus, 0, 0);
    // A script that deleted the bonus took it out of the stock and out of its record already.
    if (record.bonus) PopBonus();
    RefreshDisplayedStock(this);
  }
  if (TNetworkManager::isInitialized() && !remote) {
    TGameEvent event;
    event.kind = kGameEventBonusUsed;
    event.values[0] = gNetLocalPlayer;
    event.values[2] = static_cast<int32_t>(HashLow(gLastMissileKey));
    event.values[3] = static_cast<int32_t>(HashHigh(gLastMissileKey));
    TNetworkManager::addEvent(event);
  }
}

void TEntityPod::ApplyMalus(TEntity* newMalus) {
  if (!newMalus) return;
  SetBonusUser(this);
  // The malus it replaces ends first.
  if (MalusRuns(malus)) {
    currentBonus = &malus;
    CallBonusScript(malus, &TScriptObject::Fnc3);
    currentBonus = nullptr;
    // Its end may have deleted this pod.
    if (deleted) return;
  }
  malus.bonus = newMalus;
  malus.script = newMalus->scriptObject;
  malus.clock.Start();
  malus.duration = 0;
  currentBonus = &malus;
  CallBonusScript(malus, &TScriptObject::Fnc1);
}

void TEntityPod::UpdateUsedBonuses() {
  SetBonusUser(this);
  bool finished[kMaxUsedBonuses] = {};
  for (int32_t i = 0; i < usedBonusCount; ++i) {
    TPodBonusRecord& record = usedBonuses[i];
    finished[i] = Expired(record);
    currentBonus = &record;
    CallBonusScript(record, finished[i] ? &TScriptObject::Fnc3 : &TScriptObject::Fnc2);
    // A bonus's script may delete this pod: its other bonuses end with it.
    if (deleted) {
      currentBonus = nullptr;
      return;
    }
  }
  // A record whose bonus a script deleted meanwhile stays for its end at the next update.
  int32_t kept = 0;
  for (int32_t i = 0; i < usedBonusCount; ++i)
    if (!finished[i]) usedBonuses[kept++] = usedBonuses[i];
  usedBonusCount = kept;
  if (MalusRuns(malus)) {
    currentBonus = &malus;
    if (!Expired(malus)) {
      CallBonusScript(malus, &TScriptObject::Fnc2);
    } else {
      CallBonusScript(malus, &TScriptObject::Fnc3);
      malus = TPodBonusRecord{};
    }
  }
  currentBonus = nullptr;
}

void TEntityPod::ForgetEntity(const TEntity& gone) {
  TEntity::ForgetEntity(gone);
  TEntity** stocked = bonusStock + (bonusStockIndex + 1);
  TEntity** kept = std::remove(bonusStock, stocked, &gone);
  if (kept != stocked) {
    std::fill(kept, bonusStock + kBonusStockSize, nullptr);
    bonusStockIndex = static_cast<int32_t>(kept - bonusStock) - 1;
    RefreshDisplayedStock(this);
  }
  for (TPodBonusRecord& record : usedBonuses)
    if (record.bonus == &gone) record.bonus = nullptr;
  if (malus.bonus == &gone) malus.bonus = nullptr;
  driving.ForgetEntity(gone);
}
