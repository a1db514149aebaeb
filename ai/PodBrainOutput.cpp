#include <cmath>

#include "ai/AiDriving.h"
#include "ai/AiRoute.h"
#include "ai/AiServices.h"
#include "ai/PodBrain.h"
#include "ai/TPodAI.h"
#include "render/FrameHelpers.h"
#include "gfx/Random.h"
#include "race/TEntityBonus.h"
#include "race/TEntityPod.h"

namespace {

constexpr float kDegreesPerRadian = 57.2957764f;

// The action flags that send the pod to a bonus group's target, in the order they are tried.
constexpr struct {
  int32_t flag;
  int32_t group;
} kDriveTo[] = {
    {0x1, kGroupLife},         {0x2, kGroupEnergy}, {0x4, kGroupMotorUp},   {0x10, kGroupNoTurn},
    {0x200000, kGroupCancel},  {0x8000, kGroupMines}, {0x20000, kGroupRepulsion}, {0x80000, kGroupSmoke},
};

// The action flags that use a stocked bonus, each with the kinds it may use (the earliest stocked).
struct UseRule {
  int32_t flag;
  int32_t kinds[4];
};
constexpr UseRule kUse[] = {
    {0x10000, {kBonusMines}},
    {0x40000, {kBonusRepulsion}},
    {0x100000, {kBonusSmoke}},
    {0x100, {kBonusMotorUp, kBonusInvisibility}},
    {0x200, {kBonusTopSpeed, kBonusNoTurn, kBonusSteal, kBonusBlockModule}},
    {0x400000, {kBonusCancel}},
};

constexpr int32_t kTriggerDefence = 0x800, kTriggerSpeed = 0x2000, kTriggerAttack = 0x4000;

void ChooseModule(TEntityPod* pod, int32_t module) {
  if (pod->modulesBlocked) {
    pod->ChangeModule(static_cast<int32_t>(gfx::Random() % 3));
  } else if (module == kBrainModuleSpeed) {
    pod->ChangeModule(kModuleSpeed);
  } else if (module == kBrainModuleAttack) {
    pod->ChangeModule(kModuleAttack);
  } else if (module == kBrainModuleDefence) {
    pod->ChangeModule(kModuleDefence);
  }
}

// Uses the stock from its front up to the earliest bonus of the rule's kinds.
void UseStocked(TEntityPod* pod, const UseRule& rule) {
  int32_t position = 0;
  for (int32_t kind : rule.kinds) {
    const int32_t p = kind ? FindStockedBonus(pod, kind) : 0;
    if (p && (!position || p < position)) position = p;
  }
  // A bonus's script may delete its user (making it again, say): the rest stays unused.
  for (int32_t i = 0; i < position && !pod->deleted; ++i) pod->UseBonus();
}

// The attack module fires only at a pod ahead inside the cone of vision.
bool AimsAtPodAhead(const TEntityPod* pod) {
  const TEntityPod* ahead = pod->driving.aheadCandidate;
  gfx::Matrix forward, other;
  if (!ahead || !PodForwardMatrix(pod, &forward) || !PodMatrix(ahead, &other)) return false;
  gfx::V3d local;
  MatrixTransformPoint(&local, &other.pos, nullptr, &forward);
  const float angle = std::atan2(local.x, local.z) * kDegreesPerRadian;
  return std::fabs(angle) < gDeplacementSettings.coneVisionTir;
}

void TriggerActiveModule(TEntityPod* pod, int32_t flags) {
  if (pod->moduleState != kModuleReady) return;
  const bool trigger = ((flags & kTriggerDefence) && pod->activeModule == kModuleDefence) ||
                       ((flags & kTriggerSpeed) && pod->activeModule == kModuleSpeed) ||
                       ((flags & kTriggerAttack) && pod->activeModule == kModuleAttack && AimsAtPodAhead(pod));
  if (trigger) pod->TriggerModule();
}

}  // namespace

void IaApplyBrainOutput(TEntityPod* pod) {
  if (!pod->brain) return;
  int32_t module = 0, flags = 0;
  pod->brain->GetOutput(&module, &flags);
  ChooseModule(pod, module);
  for (const auto& drive : kDriveTo) {
    TEntity* target = pod->driving.bonusTargets[drive.group];
    if ((flags & drive.flag) && target) IaGoToEntity(pod, target);
  }
  for (const UseRule& rule : kUse)
    if (flags & rule.flag) UseStocked(pod, rule);
  if (pod->deleted) return;
  TriggerActiveModule(pod, flags);
}
