#pragma once

class TEntityPod;
class TPhyPod;

// The pod a script names (GetPodByName), or null when the name gives no pod: "CURRENT" and
// "SELECTED" may be entities of any kind.
TEntityPod* PodNamed(const char* name);
// The physical pod of the pod a script names; null when the name gives no pod or the pod has none.
TPhyPod* PhyPodNamed(const char* name);
// A pod of the race's pod list by its own name only (TEntityManager::GetPod): no special name
// stands for it. Null without a race.
TEntityPod* RacePod(const char* name);
