#pragma once
#include <cstdint>

class TEntity;
class TEntityPod;

// Measures the pod's situation (life, energy, stock, pods and mines around it on its plan, the
// bonuses ahead, zones, progress, the turn ahead) and hands it to its brain.
void IaPerceive(TEntityPod* pod);
// Turns the brain's output into the pod's actions: the active module, a bonus to drive to,
// stocked bonuses to use and the active module's trigger.
void IaApplyBrainOutput(TEntityPod* pod);

// The position 1 to 3 of the first stocked bonus of that kind, or 0.
int32_t FindStockedBonus(const TEntityPod* pod, int32_t kind);
// How worth it the bonus is for the pod, 0 to 100: near the path and in front of the pod.
int32_t IaBonusScore(const TEntityPod* pod, const TEntity* bonus);
// How the path turns k nodes ahead: the sideways offset of a plan node seen from the current one.
float IaTurnAhead(const TEntityPod* pod, int32_t k);
