/*
 * Runs an effect script whose first two children are particle systems, one for each side of a pod,
 * and starts the one on the side last hit. The constructor creates the script effect, Load hands
 * it to the manager and finds the two systems, and Update acts when the pod's hit side changes.
 */
#include "sfx/TSFX_Sparks.h"

#include "race/TEntityPod.h"
#include "script/TScriptManager.h"
#include "sfx/TSFXManager.h"
#include "sfx/TSFX_ParticleSystem.h"
#include "sfx/TSFX_Script.h"

TSFX_Sparks::TSFX_Sparks(TEntityPod* sparkingPod, const char* scriptName)
    : TSFXObject(nullptr), pod(sparkingPod), childName((pod ? pod->name : std::string()) + "_" + "no name") {
  script = new TSFX_Script(childName.c_str(), gTScriptManager, scriptName);
  if (pod) script->SetEntity(pod->name.c_str());
  SetName("sparks_" + childName);
}

TSFX_Sparks::~TSFX_Sparks() {
  // Once AddSFX has accepted the script, it is no longer this object's to delete.
  if (!scriptTaken) delete script;
}

void TSFX_Sparks::Load() {
  if (!gTSFXManager || !pod || !gTSFXManager->AddSFX(childName.c_str(), script)) {
    enabled = 0;
    return;
  }
  scriptTaken = 1;
  script->SetActive(1);
  for (int i = 0; i < 2; ++i) sides[i] = dynamic_cast<TSFX_ParticleSystem*>(script->Child(i));
  if (!sides[0] || !sides[1]) {
    enabled = 0;
    return;
  }
  // Both sides stay hidden until Update sees a hit on them.
  for (TSFX_ParticleSystem* side : sides) side->shownWhileRunning = 0;
}

bool TSFX_Sparks::Follows(const TEntity& followed) const {
  return &followed == pod || TSFXObject::Follows(followed);
}

TSFX* TSFX_Sparks::Part(int index) const { return index == 0 && scriptTaken ? script : nullptr; }

void TSFX_Sparks::LetGo(const TEntity& followed) {
  pod = nullptr;
  TSFXObject::LetGo(followed);
}

int TSFX_Sparks::Update(int32_t) {
  if (!pod || pod->dead) return 0;
  const uint8_t side = static_cast<uint8_t>(pod->lastHitSide);
  if (side == lastSide) return 1;
  if (side == 0) {
    for (TSFX_ParticleSystem* s : sides) s->SetLoop(0);
  } else if (side <= 2) {
    // Side 1 uses sides[0] and side 2 uses sides[1]; a value above 2 is just remembered.
    TSFX_ParticleSystem* s = sides[side - 1];
    s->SetLoop(1);
    s->shownWhileRunning = 1;
    s->SetActive(1);
  }
  lastSide = side;
  return 1;
}

void TSFX_Sparks::SetActive(int32_t on) {
  active = on;
  if (scriptTaken) script->SetActive(on);
}
