// The in-game display's 3D part: entities of its interface set that show the gauges, the bonus
// icons, the progress bar with a marker per pod, the target warning and the flag holder.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/DebugLog.h"
#include "core/GameState.h"
#include "frontend/TInterfaceGame.h"
#include "frontend/TInterfaceMenu.h"
#include "gfx/Clump.h"
#include "gfx/Frame.h"
#include "netgame/NetPlayers.h"
#include "netgame/TNetworkManager.h"
#include "race/TEntityBonus.h"
#include "race/TEntityManager.h"
#include "race/TEntityPod.h"
#include "race/TTrack.h"
#include "render/ClumpHelpers.h"
#include "render/TextureHelpers.h"

namespace {

constexpr const char* kNegIconNames[3] = {"NB01", "NB02", "NB03"};
constexpr const char* kBonusNames[3] = {"B01", "B02", "B03"};
// The followed pod's marker, the other pods' in the race's order, then the flag holder's.
constexpr const char* kMarkerNames[TInterfaceGame::kMarkerCount] = {"pod",  "ia1",  "ia02", "ia03", "ia04",
                                                                      "ia05", "ia06", "ia07", "rat"};
constexpr int kRatMarker = TInterfaceGame::kMarkerCount - 1;

void ShowEntity(TEntity* entity, bool on) {
  if (entity) entity->SetVisible(on ? 1 : 0);
}

// Scrolls the gauge's texture to show ratio (0 empty to 1 full): its offset runs from -0.5 to 0.
void ScrollGauge(TEntity* gauge, float ratio, float* offset) {
  const float o = std::clamp(ratio * 0.5f, 0.0f, 0.5f) - 0.5f;
  if (gauge) ClumpTranslateUV(gauge->clump, o - *offset, 0);
  *offset = o;
}

gfx::Frame* FrameOf(const TEntity* entity) { return entity && entity->clump ? entity->clump->GetFrame() : nullptr; }

}  // namespace

// The entities that the elements move and show; those that come and go with their element start
// hidden.
void TInterfaceGame::FindEntities() {
  TEntityManager* manager = gTInterfaceMenu ? gTInterfaceMenu->interfaceManager : nullptr;
  if (!manager) return;
  for (int i = 0; i < 3; ++i) {
    negIconEntities[i] = manager->GetEntity(kNegIconNames[i]);
    bonusEntities[i] = manager->GetEntity(kBonusNames[i]);
    ShowEntity(negIconEntities[i], false);
    ShowEntity(bonusEntities[i], false);
  }
  lifeGauge = manager->GetEntity("lg02bis");
  lifeFrame = manager->GetEntity("lg01");
  energyGauge = manager->GetEntity("eg03bis");
  energyLowGauge = manager->GetEntity("eg03ter");
  energyFrame = manager->GetEntity("eg10");
  chargeGauge = manager->GetEntity("eg02bis");
  for (int i = 0; i < kMarkerCount; ++i) {
    markers[i] = manager->GetEntity(kMarkerNames[i]);
    ShowEntity(markers[i], false);
    if (gfx::Frame* frame = FrameOf(markers[i])) markerStart[i] = frame->GetMatrix().pos;
  }
  progressBar = manager->GetEntity("eg05bis");
  ShowEntity(progressBar, false);
  gfx::BBox box;
  if (progressBar && ClumpComputeBBox(progressBar->clump, &box)) barLength = box.sup.z - box.inf.z;
  targetIcon = manager->GetEntity("target");
}

void TInterfaceGame::HideEntities() {
  for (TEntity* entity : {lifeGauge, lifeFrame, energyGauge, energyLowGauge, energyFrame, chargeGauge, progressBar,
                          targetIcon})
    ShowEntity(entity, false);
  for (int i = 0; i < 3; ++i) {
    ShowEntity(negIconEntities[i], false);
    ShowEntity(bonusEntities[i], false);
  }
  for (TEntity* marker : markers) ShowEntity(marker, false);
}

int TInterfaceGame::UpdateIG() {
  if (gHideInterfaceGame) return 1;
  if (!Pod("UpdateIG")) return 0;
  int ok = 1;
  if (!DisplayLifeGauge()) ok = 0;
  if (!DisplayPowerGauge()) ok = 0;
  if (!DisplayBonusPlus()) ok = 0;
  if (bonusRefresh) {
    if (!DisplayBonus()) ok = 0;
    bonusRefresh = 0;
  }
  if (markerFlag) UpdateFlagInfo();
  if (!UpdateProgBar()) ok = 0;
  if (!DisplayTargIcon()) ok = 0;
  return ok;
}

int TInterfaceGame::DisplayLifeGauge() {
  TEntityPod* followed = Pod("DisplayLifeGauge");
  if (!followed) return 0;
  if (!lifeGauge || !lifeFrame) {
    DebugPrintf("ERROR in TInterfaceGame::DisplayLifeGauge(): No entity to display the life gauge !");
    return 0;
  }
  const bool on = drawLife && gGameState != 15;
  ShowEntity(lifeGauge, on);
  ShowEntity(lifeFrame, on);
  if (on) ScrollGauge(lifeGauge, followed->maxLife != 0 ? followed->life / followed->maxLife : 0, &lifeOffset);
  return 1;
}

// The energy gauge turns to its warning form while the active module costs more than the energy
// left; the charge gauge shows a charged module's charge.
int TInterfaceGame::DisplayPowerGauge() {
  TEntityPod* followed = Pod("DisplayPowerGauge");
  if (!followed) return 0;
  if (!energyGauge || !energyLowGauge || !energyFrame) {
    DebugPrintf("ERROR in TInterfaceGame::DisplayPowerGauge(): No entity to display the power gauge !");
    return 0;
  }
  if (!chargeGauge) {
    DebugPrintf("ERROR in TInterfaceGame::DisplayPowerGauge(): No entity to display the charge gauge !");
    return 0;
  }
  const bool on = drawEnergy && gGameState != 15;
  const int32_t active = followed->activeModule;
  const TPodModule* module = active >= 0 && active < kModuleSlotCount ? followed->modules[active] : nullptr;
  const bool low = module && module->energyCost > followed->energy;
  TEntity* shown = low ? energyLowGauge : energyGauge;
  ShowEntity(low ? energyGauge : energyLowGauge, false);
  ShowEntity(shown, on);
  ShowEntity(energyFrame, on);
  if (on && followed->maxEnergy != 0) ScrollGauge(shown, followed->energy / followed->maxEnergy, &energyOffset);
  const bool charged = on && module && module->chargingType == kChargingCharged && module->maxChargeTime != 0;
  ShowEntity(chargeGauge, charged);
  if (charged) ScrollGauge(chargeGauge, module->charge / module->maxChargeTime, &chargeOffset);
  return 1;
}

// The timed icons: three live slots show all three entities, two the outer ones, one the middle.
int TInterfaceGame::DisplayBonusPlus() {
  if (!Pod("DisplayBonusPlus")) return 0;
  UpdateNegIcons();
  if (!negIconEntities[0] || !negIconEntities[1] || !negIconEntities[2]) {
    DebugPrintf("ERROR in TInterfaceGame::DisplayBonusPlus(): One of the 3 bonus plus entity (or more) is NULL !");
    return 0;
  }
  for (TEntity* entity : negIconEntities) ShowEntity(entity, false);
  static constexpr int kPlaces[4][3] = {{}, {1}, {0, 2}, {0, 1, 2}};
  for (int i = 0; i < shownSlotCount; ++i) {
    TEntity* entity = negIconEntities[kPlaces[shownSlotCount][i]];
    ClumpSetTexture(entity->clump, shownSlots[i]->texture);
    ShowEntity(entity, true);
  }
  return 1;
}

int TInterfaceGame::DisplayBonus() {
  TEntityPod* followed = Pod("DisplayBonus");
  if (!followed) return 0;
  if (!bonusEntities[0] || !bonusEntities[1] || !bonusEntities[2]) {
    DebugPrintf("ERROR in TInterfaceGame::DisplayBonus(): One of the 3 bonus entity (or more) is NULL !");
    return 0;
  }
  const int stocked = std::clamp(followed->bonusStockIndex + 1, 0, kBonusStockSize);
  for (int i = 0; i < 3; ++i) {
    TEntity* bonus = i < stocked ? followed->bonusStock[i] : nullptr;
    gfx::Texture* icon = bonus && bonus->kind == kEntityBonus ? static_cast<TEntityBonus*>(bonus)->icon : nullptr;
    if (icon) ClumpSetTexture(bonusEntities[i]->clump, icon);
    ShowEntity(bonusEntities[i], icon != nullptr);
  }
  return 1;
}

// The holder is looked up again only when the network names another one.
void TInterfaceGame::UpdateFlagInfo() {
  if (gNetFlagHolder == flagHolderSeen) return;
  flagHolderSeen = gNetFlagHolder;
  char name[16] = "Rat";
  if (gNetFlagHolder > 0) NetPodName(gNetFlagHolder, name);
  flagHolder = gTEntityManager ? gTEntityManager->GetEntity(name) : nullptr;
  if (!flagHolder) DebugPrintf("ERROR in TInterfaceGame::UpdateFlagInfo(): Pod with flag is unknown !");
}

void TInterfaceGame::ForgetEntity(const TEntity& gone) {
  if (pod == &gone) {
    TEntity* own = gTEntityManager ? gTEntityManager->player1 : nullptr;
    pod = own != &gone ? own : nullptr;
    podChanged = 1;
    RefreshBonus(1);
    if (!pod) HideEntities();
  }
  if (respawnPod == &gone) EndRespawn();
  if (flagHolder == &gone) {
    flagHolder = nullptr;
    flagHolderSeen = -1;
  }
}

// Each marker stands along the bar (its z axis) at its pod's share of the lap; pods on another lap than the
// followed one (outside flag games) and dead pods are not marked.
int TInterfaceGame::UpdateProgBar() {
  TEntityPod* followed = Pod("UpdateProgBar");
  if (!followed) return 0;
  if (!gTrack || gTrack->lapLength == 0) {
    DebugPrintf("ERROR in TInterfaceGame::UpdateProgBar(): The lenght of the track is null or there is no track!");
    return 0;
  }
  if (!drawProgressBar) {
    if (!barShown) return 1;
    for (TEntity* marker : markers) ShowEntity(marker, false);
    ShowEntity(progressBar, false);
    barShown = 0;
    return 1;
  }
  barShown = 1;
  ShowEntity(progressBar, true);
  TEntityPod* marked[kMarkerCount] = {followed};
  int next = 1;
  for (auto* node = gTEntityManager ? gTEntityManager->pods.head : nullptr; node && next < kRatMarker; node = node->next)
    if (node->value != followed) marked[next++] = AsPod(node->value);
  for (int i = 0; i < kRatMarker; ++i) {
    TEntityPod* pod = marked[i];
    int slot = i;
    if (markerFlag && pod && pod == flagHolder) {
      ShowEntity(markers[i], false);
      slot = kRatMarker;
    }
    TEntity* marker = markers[slot];
    gfx::Frame* frame = FrameOf(marker);
    if (!pod || !frame || pod->dead || (!markerFlag && pod->laps != followed->laps)) {
      ShowEntity(marker, false);
      continue;
    }
    const double laps = static_cast<double>(pod->rankingKey) / gTrack->lapLength;
    float fraction = static_cast<float>(laps - std::floor(laps));
    if (gTrack->lapCount > 0 && pod->laps >= static_cast<int16_t>(gTrack->lapCount)) fraction = 1;
    if (pod->rankingKey <= 0) fraction = 0;
    // Along the marker's own z axis, which is the parent's z for a marker that is not turned.
    gfx::Matrix& place = frame->MatrixForEdit();
    place.pos = markerStart[slot] + gfx::Normalize(place.at) * (fraction * barLength);
    frame->UpdateObjects();
    ShowEntity(marker, true);
  }
  if (!markerFlag || !flagHolder || !AsPod(flagHolder)) ShowEntity(markers[kRatMarker], false);
  return 1;
}

int TInterfaceGame::DisplayTargIcon() {
  TEntityPod* followed = Pod("DisplayTargIcon");
  if (!followed) return 0;
  // The switch turned off hides a warning that was showing.
  if (!drawTarget) {
    ShowEntity(targetIcon, false);
    return 1;
  }
  if (!targetIcon) {
    DebugPrintf("ERROR in TInterfaceGame::DisplayTargIcon(): No entity to display the target icon !");
    return 0;
  }
  bool aimed = false;
  if (!followed->dead && gTEntityManager)
    for (auto* node = gTEntityManager->pods.head; node && !aimed; node = node->next) {
      const TEntityPod* other = AsPod(node->value);
      aimed = other && other != followed && !other->dead && other->driving.targetEntity == followed;
    }
  ShowEntity(targetIcon, aimed);
  return 1;
}
