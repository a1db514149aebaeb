#pragma once

class TEntityPod;

// The pod a script names (GetPodByName), or null when the name gives no pod: "CURRENT" and
// "SELECTED" may be entities of any kind.
TEntityPod* PodNamed(const char* name);
