// The script functions of jumps, force fields, translations and rotating objects: each finds its event by name and kind; an
// unknown name, an event of another kind or a name that gives no entity does nothing and gives 0.
#include "race/EntitySnapshot.h"
#include "race/TEntity.h"
#include "race/TEventForceField.h"
#include "race/TEventJump.h"
#include "race/TEventRotativeObject.h"
#include "race/TEventTranslation.h"
#include "script/EntityNames.h"
#include "script/ScriptBinding.h"
#include "script/ScriptFncEvents.h"

namespace {

// The kind is checked along with the name, so a null result means either that no such event exists
// or that it is not a jump. Field below follows the same rule for force fields.
TEventJump* Jump(const char* name) { return EventNamed<TEventJump, kEventJump>(name); }
TEventForceField* Field(const char* name) { return EventNamed<TEventForceField, kEventForceField>(name); }

// Refuses a null or already used name and an unknown trigger before allocating. The two flags and
// the camera number are each cut to their low byte, so 256 would count as 0, while the value and
// the direction pass through unchanged.
int8_t JumpCreateEvent(const char* name, const char* triggerName, int32_t noJump, int32_t jumpFlag, float value,
                       float x, float y, float z, int32_t camera) {
  if (!name || FindEvent(name)) return 0;
  TEntity* trigger = GetTriggerByName(triggerName);
  if (!trigger) return 0;
  const float direction[3] = {x, y, z};
  return static_cast<int8_t>(
      RegisterEvent(new TEventJump(name, trigger, Byte(noJump), Byte(jumpFlag), value, direction, Byte(camera))));
}

// Looks up the jump and the entity by name and answers with the wrapper's int8_t result. The
// selection functions below use this and its counterpart once per entity.
int8_t JumpInsertEntity(const char* name, const char* entity) {
  return OnEventEntity<TEventJump, kEventJump, &TEventJump::InsertEntity>(name, entity);
}
int8_t JumpRemoveEntity(const char* name, const char* entity) {
  return OnEventEntity<TEventJump, kEventJump, &TEventJump::RemoveEntity>(name, entity);
}

// Passes the selected entities by name, so the jump and the entity are looked up afresh on each
// turn. The single results are dropped and nothing is returned, so a script gets no sign of an
// unknown jump; the loop then simply has no effect.
void InsertSelectedIntoJump(const char* name) {
  for (TEntity* entity : Snapshot(gSelectedEntities)) JumpInsertEntity(name, entity->name.c_str());
}

// The mirror of the insert above, with the same repeated lookup by name. The selection itself is
// not changed here, so the same entities can be inserted again afterwards.
void RemoveSelectedFromJump(const char* name) {
  for (TEntity* entity : Snapshot(gSelectedEntities)) JumpRemoveEntity(name, entity->name.c_str());
}

// One body for both restart triggers, with the field to write given as a pointer to a data member.
// Both names must resolve before the write, so an unknown trigger leaves the previous one in
// place; it follows that a restart trigger can be replaced through this function but not set back
// to null.
int8_t SetRestart(const char* name, const char* triggerName, TEntity* TEventJump::*restart) {
  TEventJump* jump = Jump(name);
  TEntity* trigger = GetTriggerByName(triggerName);
  if (!jump || !trigger) return 0;
  jump->*restart = trigger;
  return 1;
}
int8_t JumpSetRestartTrigger(const char* name, const char* trigger) {
  return SetRestart(name, trigger, &TEventJump::restartTrigger);
}
// Writes a separate field from the function above, so setting one restart trigger leaves the other
// as it was.
int8_t JumpSetRestartTriggerIA(const char* name, const char* trigger) {
  return SetRestart(name, trigger, &TEventJump::restartTriggerIA);
}

// The meaning of x, y and z depends on the central flag: they are used as given when its low byte
// is zero and are ignored otherwise. The mask is passed as a whole 32-bit value, unlike the flag.
int8_t ForceFieldCreateEvent(const char* name, const char* triggerName, float force, float establishSpeed,
                             int32_t central, float x, float y, float z, int32_t mask) {
  if (!name || FindEvent(name)) return 0;
  TEntity* trigger = GetTriggerByName(triggerName);
  if (!trigger) return 0;
  // Starts as the script's vector and is overwritten below only for a central field. With a
  // trigger at (10, 20, 5), a flag of 1 turns a given (0, 0, 1) into (10, 20, 5); a flag of 256
  // has a zero low byte and keeps (0, 0, 1).
  float vector[3] = {x, y, z};
  // A central field (any non-zero flag byte) pushes from its trigger.
  if (Byte(central)) {
    // The position is read once, at creation. This function sets up no link that would follow the
    // trigger if it moved later.
    vector[0] = trigger->position[0].x;
    vector[1] = trigger->position[0].y;
    vector[2] = trigger->position[0].z;
  }
  // The flag goes through the same Byte reduction as in the test above, so the event's idea of
  // central agrees with the vector chosen for it.
  return static_cast<int8_t>(
      RegisterEvent(new TEventForceField(name, trigger, force, establishSpeed, Byte(central), vector, mask)));
}

// Event and entity are both looked up by name in the shared wrapper, and the event's own method
// does the work. Removal and the mask control below follow the same path.
int8_t ForceFieldInsertEntity(const char* name, const char* entity) {
  return OnEventEntity<TEventForceField, kEventForceField, &TEventForceField::InsertEntity>(name, entity);
}
int8_t ForceFieldRemoveEntity(const char* name, const char* entity) {
  return OnEventEntity<TEventForceField, kEventForceField, &TEventForceField::RemoveEntity>(name, entity);
}
int8_t ForceFieldControlEntityWithMask(const char* name, const char* entity) {
  return OnEventEntity<TEventForceField, kEventForceField, &TEventForceField::ControlEntityWithMask>(name, entity);
}
// Calls the insert function for each selected entity and drops the results, so a script learns
// neither how many were taken nor whether the field exists. The function below does the same with
// removal.
void ForceFieldCheckSelectedInto(const char* name) {
  for (TEntity* entity : Snapshot(gSelectedEntities)) ForceFieldInsertEntity(name, entity->name.c_str());
}
void ForceFieldCheckSelectedOutOf(const char* name) {
  for (TEntity* entity : Snapshot(gSelectedEntities)) ForceFieldRemoveEntity(name, entity->name.c_str());
}

// Getters read the event's fields directly, while the setters go through its methods. A 0 can be a
// real mask as well as the sign of an unknown field, which applies to the other getters here too.
int32_t ForceFieldGetForceFieldMask(const char* name) {
  const TEventForceField* field = Field(name);
  return field ? field->mask : 0;
}
// Returns nothing, as do the other force-field setters: for an unknown field the call is silently
// skipped and the script is not told.
void ForceFieldSetForceFieldMask(const char* name, int32_t mask) {
  if (TEventForceField* field = Field(name)) field->SetForceFieldMask(mask);
}
float ForceFieldGetForceValue(const char* name) {
  const TEventForceField* field = Field(name);
  return field ? field->force : 0.0f;
}
void ForceFieldSetForceValue(const char* name, float value) {
  if (TEventForceField* field = Field(name)) field->SetForceValue(value);
}
float ForceFieldGetEstablishSpeed(const char* name) {
  const TEventForceField* field = Field(name);
  return field ? field->establishSpeed : 0.0f;
}
void ForceFieldSetEstablishSpeed(const char* name, float value) {
  if (TEventForceField* field = Field(name)) field->SetEstablishSpeed(value);
}
int8_t ForceFieldGetFlagDirectionCentral(const char* name) {
  const TEventForceField* field = Field(name);
  return field ? static_cast<int8_t>(field->central) : 0;
}
// Only the low byte of the flag is passed on, as at creation. The trigger's position is not read
// in this function; that step belongs to ForceFieldCreateEvent.
void ForceFieldSetFlagDirectionCentral(const char* name, int32_t flag) {
  if (TEventForceField* field = Field(name)) field->SetFlagDirectionCentral(Byte(flag));
}
// The three numbers go to the event as given, with no normalising here, so their length is passed
// along with their direction.
void ForceFieldSetForceFieldDirection(const char* name, float x, float y, float z) {
  if (TEventForceField* field = Field(name)) field->SetForceFieldDirection(x, y, z);
}

// Translations.
TEventTranslation* Slide(const char* name) { return EventNamed<TEventTranslation, kEventTranslation>(name); }

// The event is created from a name and an owner alone. Entities and key frames come afterwards
// through TranslationAttachEntity and TranslationAddKeyFrame, which need the event to exist
// already and give 0 otherwise.
int8_t CreateEventTranslation(const char* name, const char* entityName) {
  if (!name || FindEvent(name)) return 0;
  TEntity* owner = GetEntityByName(entityName);
  return owner ? static_cast<int8_t>(RegisterEvent(new TEventTranslation(name, owner))) : 0;
}
// Restarts the event as a whole, with no entity named; TranslationRestartEntity below is the
// version for a single entity.
int8_t TranslationRestart(const char* name) {
  TEventTranslation* event = Slide(name);
  if (!event) return 0;
  event->Restart();
  return 1;
}
int8_t TranslationStartEntity(const char* name, const char* entity) {
  return OnEventEntity<TEventTranslation, kEventTranslation, &TEventTranslation::StartEntity>(name, entity);
}
int8_t TranslationStopEntity(const char* name, const char* entity) {
  return OnEventEntity<TEventTranslation, kEventTranslation, &TEventTranslation::StopEntity>(name, entity);
}
int8_t TranslationRestartEntity(const char* name, const char* entity) {
  return OnEventEntity<TEventTranslation, kEventTranslation, &TEventTranslation::RestartEntity>(name, entity);
}
int8_t TranslationDetachEntity(const char* name, const char* entity) {
  return OnEventEntity<TEventTranslation, kEventTranslation, &TEventTranslation::DetachEntity>(name, entity);
}
// The numbers after the entity are forwarded in this order, force first and then the vector, and
// must match the parameters of the event's method, which is chosen at compile time.
int8_t TranslationAttachEntity(const char* name, const char* entity, float force, float x, float y, float z) {
  return OnEventEntity<TEventTranslation, kEventTranslation, &TEventTranslation::AttachEntity>(name, entity, force, x, y, z);
}
// The explicit float keeps the fraction that an int8_t answer would lose. A 0 is ambiguous: it is
// also what an unknown event or entity gives.
float TranslationGetForceValue(const char* name, const char* entity) {
  return OnEventEntity<TEventTranslation, kEventTranslation, &TEventTranslation::GetForceValue, float>(name, entity);
}
// Changes the force alone; the direction has its own function below, so a script can alter one
// without restating the other.
int8_t TranslationChangeForceValue(const char* name, const char* entity, float force) {
  return OnEventEntityDone<TEventTranslation, kEventTranslation, &TEventTranslation::ChangeForceValue>(name, entity, force);
}
int8_t TranslationChangeForceDirection(const char* name, const char* entity, float x, float y, float z) {
  return OnEventEntityDone<TEventTranslation, kEventTranslation, &TEventTranslation::ChangeForceDirection>(name, entity, x, y, z);
}
// Works on the event itself, with no entity involved. The stop value is passed whole, not cut to
// its low byte, and the duration comes after the vector. It gives 1 once the call has been made.
int8_t TranslationAddKeyFrame(const char* name, float force, float x, float y, float z, float duration,
                              int32_t stop) {
  TEventTranslation* event = Slide(name);
  if (!event) return 0;
  event->AddKeyFrame(force, x, y, z, duration, stop);
  return 1;
}

// Rotating objects.
int8_t CreateEventRotativeObject(const char* name, const char* entityName, float x, float y, float z) {
  // The usual order for creation: name first, then the entity, then the allocation. An unknown
  // pivot is caught in the return expression, before the event is built. The axis is passed at the
  // length given, so (0, 0, 2) is not turned into a unit vector here.
  if (!name || FindEvent(name)) return 0;
  TEntity* pivot = GetEntityByName(entityName);
  const float axis[3] = {x, y, z};
  return pivot ? static_cast<int8_t>(RegisterEvent(new TEventRotativeObject(name, pivot, axis))) : 0;
}
// Start, stop and detach share one wrapper and differ only in the method named; each concerns one
// entity of the event, found by name.
int8_t RotativeObjectStartEntity(const char* name, const char* entity) {
  return OnEventEntityDone<TEventRotativeObject, kEventRotativeObject, &TEventRotativeObject::StartEntity>(name, entity);
}
int8_t RotativeObjectStopEntity(const char* name, const char* entity) {
  return OnEventEntityDone<TEventRotativeObject, kEventRotativeObject, &TEventRotativeObject::StopEntity>(name, entity);
}
int8_t RotativeObjectDetachEntity(const char* name, const char* entity) {
  return OnEventEntityDone<TEventRotativeObject, kEventRotativeObject, &TEventRotativeObject::DetachEntity>(name, entity);
}
// The single number after the entity is forwarded to the event's attach method as given, with no
// range check here.
int8_t RotativeObjectAttachEntity(const char* name, const char* entity, float value) {
  return OnEventEntityDone<TEventRotativeObject, kEventRotativeObject, &TEventRotativeObject::AttachEntity>(name, entity, value);
}
float RotativeObjectGetForceValue(const char* name, const char* entity) {
  return OnEventEntity<TEventRotativeObject, kEventRotativeObject, &TEventRotativeObject::GetForceValue, float>(name, entity);
}
int8_t RotativeObjectSetForceValue(const char* name, const char* entity, float value) {
  return OnEventEntity<TEventRotativeObject, kEventRotativeObject, &TEventRotativeObject::SetForceValue>(name, entity, value);
}

}  // namespace

// The only function of this file with external linkage. A script function added above must also be
// listed here, and the lookup helpers and SetRestart stay out of the list because they are
// internal.
void AttachScriptFncTrackEventsPhysics() {
  SV_ATTACH_SCRIPT_BODY(CreateEventTranslation);
  SV_ATTACH_SCRIPT_BODY(TranslationRestart);
  SV_ATTACH_SCRIPT_BODY(TranslationStartEntity);
  SV_ATTACH_SCRIPT_BODY(TranslationStopEntity);
  SV_ATTACH_SCRIPT_BODY(TranslationRestartEntity);
  SV_ATTACH_SCRIPT_BODY(TranslationAttachEntity);
  SV_ATTACH_SCRIPT_BODY(TranslationDetachEntity);
  SV_ATTACH_SCRIPT_BODY(TranslationGetForceValue);
  SV_ATTACH_SCRIPT_BODY(TranslationChangeForceValue);
  SV_ATTACH_SCRIPT_BODY(TranslationChangeForceDirection);
  SV_ATTACH_SCRIPT_BODY(TranslationAddKeyFrame);
  SV_ATTACH_SCRIPT_BODY(CreateEventRotativeObject);
  SV_ATTACH_SCRIPT_BODY(RotativeObjectStartEntity);
  SV_ATTACH_SCRIPT_BODY(RotativeObjectStopEntity);
  SV_ATTACH_SCRIPT_BODY(RotativeObjectAttachEntity);
  SV_ATTACH_SCRIPT_BODY(RotativeObjectDetachEntity);
  SV_ATTACH_SCRIPT_BODY(RotativeObjectGetForceValue);
  SV_ATTACH_SCRIPT_BODY(RotativeObjectSetForceValue);
  SV_ATTACH_SCRIPT_BODY(JumpCreateEvent);
  SV_ATTACH_SCRIPT_BODY(JumpInsertEntity);
  SV_ATTACH_SCRIPT_BODY(JumpRemoveEntity);
  SV_ATTACH_SCRIPT_BODY(InsertSelectedIntoJump);
  SV_ATTACH_SCRIPT_BODY(RemoveSelectedFromJump);
  SV_ATTACH_SCRIPT_BODY(JumpSetRestartTrigger);
  SV_ATTACH_SCRIPT_BODY(JumpSetRestartTriggerIA);
  SV_ATTACH_SCRIPT_BODY(ForceFieldCreateEvent);
  SV_ATTACH_SCRIPT_BODY(ForceFieldInsertEntity);
  SV_ATTACH_SCRIPT_BODY(ForceFieldRemoveEntity);
  SV_ATTACH_SCRIPT_BODY(ForceFieldControlEntityWithMask);
  SV_ATTACH_SCRIPT_BODY(ForceFieldCheckSelectedInto);
  SV_ATTACH_SCRIPT_BODY(ForceFieldCheckSelectedOutOf);
  SV_ATTACH_SCRIPT_BODY(ForceFieldGetForceFieldMask);
  SV_ATTACH_SCRIPT_BODY(ForceFieldSetForceFieldMask);
  SV_ATTACH_SCRIPT_BODY(ForceFieldGetForceValue);
  SV_ATTACH_SCRIPT_BODY(ForceFieldSetForceValue);
  SV_ATTACH_SCRIPT_BODY(ForceFieldGetEstablishSpeed);
  SV_ATTACH_SCRIPT_BODY(ForceFieldSetEstablishSpeed);
  SV_ATTACH_SCRIPT_BODY(ForceFieldGetFlagDirectionCentral);
  SV_ATTACH_SCRIPT_BODY(ForceFieldSetFlagDirectionCentral);
  SV_ATTACH_SCRIPT_BODY(ForceFieldSetForceFieldDirection);
}
