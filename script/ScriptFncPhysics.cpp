// The physics of entities and pods for scripts: switches, phantoms, teleporting, hover heights,
// speed, crashes, parameter files loaded on the fly, hit force fields, vibration and repulsion.
// A name that gives no entity (or pod), or an entity without a physical object, does nothing
// and gives 0 (-1 for the heights and the speed).
#include <string>

#include "core/PlainName.h"
#include "phys/Body.h"
#include "physics/TPhyObject.h"
#include "physics/TPhyPod.h"
#include "physics/TPhyRayController.h"
#include "race/TEntity.h"
#include "race/EventWrites.h"
#include "race/TEntityPod.h"
#include "race/TEvent.h"
#include "script/EntityNames.h"
#include "script/ScriptBinding.h"
#include "script/ScriptFncPods.h"

namespace {

TPhyObject* BodyNamed(const char* name) {
  TEntity* entity = GetEntityByName(name);
  return entity ? entity->phyObject : nullptr;
}

// Name(entity, flag): the object's operation with the flag, a byte (256 is off); 1, or 0 without
// an object.
template <void (TPhyObject::*Operation)(int32_t)>
int8_t WithFlag(const char* name, int32_t flag) {
  TPhyObject* body = BodyNamed(name);
  if (!body) return 0;
  (body->*Operation)(flag & 0xFF);
  return 1;
}
int8_t SetFlagImmobility(const char* name, int32_t flag) { return WithFlag<&TPhyObject::SetImmobile>(name, flag); }
// The script's own setting of a value that track events may hold too: a write that no event's
// letting go strikes out. The flag is a byte: 256 switches off.
template <HeldValue Value>
int8_t ScriptSets(const char* name, int32_t flag) {
  TEntity* entity = GetEntityByName(name);
  if (!entity || !entity->phyObject) return 0;
  RecordScriptWrite(entity, Value, {.flag = flag & 0xFF});
  return 1;
}
int8_t EnableCollisionDetection(const char* name, int32_t flag) { return ScriptSets<HeldValue::kCollisions>(name, flag); }
int8_t ReviveInSimulation(const char* name, int32_t flag) { return ScriptSets<HeldValue::kActivation>(name, flag); }

int8_t ConvertObjectToPhantom(const char* name) {
  TPhyObject* body = BodyNamed(name);
  if (!body) return 0;
  body->ConvertToPhantom();
  return 1;
}

const char* GetPhantomEntered() { return gPhantomEntered; }

int8_t MakeSameColliAsTrack(const char* name) {
  TPhyObject* body = BodyNamed(name);
  if (!body) return 0;
  body->parts.front()->SetCollisionGroup("up");
  return 1;
}

int32_t IsCollisionDetectionEnabled(const char* name) {
  const TPhyObject* body = BodyNamed(name);
  return body ? body->IsCollisionDetectionEnabled() & 0xFF : 0;
}

int8_t IsPhysicalObject(const char* name) { return BodyNamed(name) ? 1 : 0; }

// The object keeps its turn and takes the trigger's place.
int8_t TeleportEntityToTrigger(const char* name, const char* triggerName) {
  TPhyObject* body = BodyNamed(name);
  TEntity* trigger = GetEntityByName(triggerName);
  if (!body || !trigger) return 0;
  gfx::Matrix m;
  body->GetMatrix(&m);
  m.pos = EntityWorldMatrix(trigger).pos;
  body->SetMatrix(m);
  return 1;
}

const char* HitEntity(const char* name) {
  const TEntity* entity = GetEntityByName(name);
  return entity && entity->lastEntityHit ? entity->lastEntityHit->name.c_str() : nullptr;
}

void CheckNewLapForTrackCollision() {}

float GetCurrentFloatingHeight(const char* name) {
  const TPhyPod* pod = PhyPodNamed(name);
  return pod && pod->rays[0] ? pod->rays[0]->restLength : -1.0f;
}

float GetFloatingHeight(const char* name) {
  const TPhyPod* pod = PhyPodNamed(name);
  return pod ? pod->GetFloatingHeight() : -1.0f;
}

// The name is tried as a pod first, then as any entity.
float GetSpeed(const char* name) {
  TEntity* entity = GetPodByName(name);
  if (!entity || !entity->phyObject) entity = GetEntityByName(name);
  return entity && entity->phyObject ? entity->phyObject->GetSpeed() : -1.0f;
}

void SignalCrash(const char* name) {
  if (TPhyPod* pod = PhyPodNamed(name)) pod->SignalCrash(nullptr);
}

// The file lies in the pod model's own folder under "PODS\".
void LoadDynamicINI(const char* name, const char* file) {
  TEntityPod* pod = PodNamed(name);
  TPhyPod* phy = pod ? pod->GetPhyPod() : nullptr;
  if (!phy || pod->modelFile.size() < 4 || !IsPlainName(file)) return;
  phy->LoadDynamicINI((pod->modelFile.substr(0, pod->modelFile.size() - 4) + "\\" + file).c_str());
}

void RecoverDynamicINI(const char* name) {
  if (TPhyPod* pod = PhyPodNamed(name)) pod->RecoverDynamicINI();
}

// The first of the names "<pod>_HitForceField0" to "...9" that no field of the pod bears.
int8_t CreateHitForceField(const char* name, float force, float establishSpeed, int32_t central, float x, float y,
                           float z, float duration) {
  TEntityPod* pod = PodNamed(name);
  TPhyPod* phy = pod ? pod->GetPhyPod() : nullptr;
  if (!phy) return 0;
  for (char digit = '0'; digit <= '9'; ++digit) {
    const std::string field = pod->name + "_HitForceField" + digit;
    if (phy->FindForceField(field.c_str())) continue;
    phy->CreateHitForceField(field.c_str(), force, establishSpeed, central & 0xFF, x, y, z, duration);
    return 1;
  }
  return 0;
}

int8_t DiminishSpeed(const char* name, float fraction) {
  TPhyPod* pod = PhyPodNamed(name);
  return pod ? static_cast<int8_t>(pod->Slow(fraction)) : 0;
}

int8_t PodVibrator(const char* name, float amplitudeA, float frequencyA, float amplitudeB, float frequencyB,
                   float duration, int32_t kind) {
  TPhyPod* pod = PhyPodNamed(name);
  if (!pod) return 0;
  pod->StartVibration(amplitudeA, frequencyA, amplitudeB, frequencyB, duration, static_cast<uint8_t>(kind));
  return 1;
}

void UseRepulsionBonus(const char* name, float radius, float force, float time) {
  if (TPhyPod* pod = PhyPodNamed(name)) pod->UseRepulsionBonus(radius, force, time);
}

void SetInvcmd(const char* name, int32_t flag) {
  TEntity* entity = GetEntityByName(name);
  if (entity && entity->phyObject && entity->phyObject->IsPod())
    static_cast<TPhyPod*>(entity->phyObject)->SetInvertedCommands(flag);
}

}  // namespace

void AttachScriptFncPhysics() {
  SV_ATTACH_SCRIPT_BODY(SetFlagImmobility);
  SV_ATTACH_SCRIPT_BODY(EnableCollisionDetection);
  SV_ATTACH_SCRIPT_BODY(ReviveInSimulation);
  SV_ATTACH_SCRIPT_BODY(ConvertObjectToPhantom);
  SV_ATTACH_SCRIPT_BODY(GetPhantomEntered);
  SV_ATTACH_SCRIPT_BODY(MakeSameColliAsTrack);
  SV_ATTACH_SCRIPT_BODY(IsCollisionDetectionEnabled);
  SV_ATTACH_SCRIPT_BODY(IsPhysicalObject);
  SV_ATTACH_SCRIPT_BODY(TeleportEntityToTrigger);
  SV_ATTACH_SCRIPT_BODY(HitEntity);
  SV_ATTACH_SCRIPT_BODY(CheckNewLapForTrackCollision);
  SV_ATTACH_SCRIPT_BODY(GetCurrentFloatingHeight);
  SV_ATTACH_SCRIPT_BODY(GetFloatingHeight);
  SV_ATTACH_SCRIPT_BODY(GetSpeed);
  SV_ATTACH_SCRIPT_BODY(SignalCrash);
  SV_ATTACH_SCRIPT_BODY(LoadDynamicINI);
  SV_ATTACH_SCRIPT_BODY(RecoverDynamicINI);
  SV_ATTACH_SCRIPT_BODY(CreateHitForceField);
  SV_ATTACH_SCRIPT_BODY(DiminishSpeed);
  SV_ATTACH_SCRIPT_BODY(PodVibrator);
  SV_ATTACH_SCRIPT_BODY(UseRepulsionBonus);
  SV_ATTACH_SCRIPT_BODY(SetInvcmd);
}
