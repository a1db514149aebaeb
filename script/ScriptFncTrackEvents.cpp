// The track-event registry as scripts see it (start, stop, re-initialise, test, rename, delete
// and select by event name), flicks, jumpers, falling objects and alternating collisions. An unknown name, or an
// event of another kind, does nothing and gives 0.
#include <cstring>

#include "core/PlainName.h"
#include "race/EntitySnapshot.h"
#include "race/TEntity.h"
#include "race/TEntityManager.h"
#include "race/TEvent.h"
#include "race/TEventAlternateCollision.h"
#include "race/TEventFallingObjects.h"
#include "race/TEventJumper.h"
#include "race/TEventPichnette.h"
#include "script/EntityNames.h"
#include "script/ScriptBinding.h"
#include "script/ScriptFncEvents.h"

namespace {

// Shared body of start, stop and re-initialise, which differ only in the member function passed
// in. The lookup goes by name alone, so this works on an event of whatever kind, and a virtual
// operation still reaches its override through the member pointer. A result of 1 means that the
// call was made; the operation gives nothing back, so it does not tell whether the event's state
// changed.
int8_t Call(const char* name, void (TEvent::*operation)()) {
  TEvent* event = FindEvent(name);
  if (!event) return 0;
  (event->*operation)();
  return 1;
}
int8_t StartEvent(const char* name) { return Call(name, &TEvent::Start); }
int8_t StopEvent(const char* name) { return Call(name, &TEvent::Stop); }
int8_t ReInitEvent(const char* name) { return Call(name, &TEvent::ReInit); }

// Only the low byte of the active field reaches the script, read as a signed value: 1 gives 1,
// 0x100 would give 0 and 0xFF would give -1. A 0 therefore stands both for an inactive event and
// for an unknown name.
int8_t IsEventActivated(const char* name) {
  const TEvent* event = FindEvent(name);
  return event ? static_cast<int8_t>(event->active & 0xFF) : 0;
}

// The registry keeps the event under its creation name; only the selection sees the new one.
int8_t RenameEvent(const char* name, const char* newName) {
  // After renaming "a" to "b", StartEvent("a") still finds the event and a creation function still
  // refuses the name "a", while SelectEntityFromEvent has to be given "b". A null new name is
  // refused before anything changes.
  TEvent* event = FindEvent(name);
  if (!event || !newName) return 0;
  event->Rename(newName);
  return 1;
}

// DestroyEvent takes the name itself, so there is no lookup here; its result is cut to int8_t and
// handed on as the script's answer.
int8_t DeleteEvent(const char* name) { return static_cast<int8_t>(DestroyEvent(name)); }

// Rebuilds the selection from the entities whose attached event currently bears this name. It
// compares the event's own name field instead of asking the registry, which is why a renamed event
// is found here by its new name.
int8_t SelectEntityFromEvent(const char* name) {
  // The selection is emptied before the arguments are checked, so a null name or a missing entity
  // manager leaves it empty rather than as it was.
  gSelectedEntities.Clear();
  if (!gTEntityManager || !name) return 0;
  // Becomes 1 once AddSelectedEntity accepts an entity and stays 1 afterwards; it is a yes or no,
  // not a count. Three accepted entities still give 1.
  int8_t selected = 0;
  // Goes through a Snapshot of the entity list, not the list itself. An entity without an event is
  // skipped by the null test, which has to come before the name is read.
  for (TEntity* entity : Snapshot(gTEntityManager->entities))
    if (entity->event && entity->event->name == name) selected |= AddSelectedEntity(entity) ? 1 : 0;
  return selected;
}

// Falling objects.
TEventFallingObjects* Falling(const char* name) { return EventNamed<TEventFallingObjects, kEventFallingObjects>(name); }

// Needs an unused name, a known area and a known template; otherwise it gives 0 before anything is
// allocated. The new event is handed straight to RegisterEvent, whose result becomes the answer,
// and no pointer to it is kept here.
int8_t CreateEventFallingObjects(const char* name, const char* areaName, const char* templateName,
                                 const char* markerName, int32_t count) {
  // The null test comes first so that FindEvent is asked only about a real name. A name already in
  // the registry is refused, whatever the kind of the event that holds it, so creating twice under
  // one name does not replace the first event.
  if (!name || FindEvent(name)) return 0;
  TEntity* area = GetEntityByName(areaName);
  TEntity* objectTemplate = GetEntityByName(templateName);
  if (!area || !objectTemplate) return 0;
  // The marker is optional: it is looked up without a check, so an unknown marker name reaches the
  // event as null and does not stop the creation. The count is passed on whole, with no range
  // check here.
  return static_cast<int8_t>(RegisterEvent(
      new TEventFallingObjects(name, area, objectTemplate, GetEntityByName(markerName), count)));
}
// The 1 says only that the event was found and its Update was called. The same holds for the pause
// below and for the update functions of the other kinds.
int8_t FallingObjectsUpdate(const char* name) {
  TEventFallingObjects* event = Falling(name);
  if (!event) return 0;
  event->Update();
  return 1;
}
int8_t FallingObjectsPause(const char* name) {
  TEventFallingObjects* event = Falling(name);
  if (!event) return 0;
  event->Pause();
  return 1;
}
// The event's method is a template argument, so the lookup of event and entity is shared and the
// numbers after the entity are forwarded in the order given. The last template argument, float,
// sets the return type; wrappers that answer with int8_t leave it out.
float FallingObjectsChangeGravityDirection(const char* name, const char* entity, float x, float y, float z) {
  return OnEventEntity<TEventFallingObjects, kEventFallingObjects, &TEventFallingObjects::ChangeGravityDirection, float>(name, entity, x, y, z);
}
// A 0 can be the real gravity value as well as the answer for an unknown event, so a script cannot
// tell the two apart by this result alone.
float FallingObjectsGetGravityValue(const char* name, const char* entity) {
  return OnEventEntity<TEventFallingObjects, kEventFallingObjects, &TEventFallingObjects::GetGravityValue, float>(name, entity);
}
float FallingObjectsChangeGravityValue(const char* name, const char* entity, float value) {
  return OnEventEntity<TEventFallingObjects, kEventFallingObjects, &TEventFallingObjects::ChangeGravityValue, float>(name, entity, value);
}

// Each property of a falling-objects event: its getter gives it (0 for an unknown event), its
// setter replaces it (integers as their low byte).
#define SV_FALLING_FLAG(Getter, Setter, field)                                   \
  int8_t Getter(const char* name) {                                               \
    const TEventFallingObjects* event = Falling(name);                            \
    return event ? static_cast<int8_t>(event->field) : 0;                         \
  }                                                                               \
  int8_t Setter(const char* name, int32_t value) {                                \
    TEventFallingObjects* event = Falling(name);                                  \
    if (!event) return 0;                                                         \
    event->field = Byte(value);                                                   \
    return 1;                                                                     \
  }
// The float counterpart of the flag macro: the value is stored exactly as passed, with no
// narrowing and no range check, so negative numbers and zero go in as they are. The getter's 0 for
// an unknown event looks the same as a stored 0.
#define SV_FALLING_NUMBER(Getter, Setter, field)        \
  float Getter(const char* name) {                      \
    const TEventFallingObjects* event = Falling(name);  \
    return event ? event->field : 0.0f;                 \
  }                                                     \
  int8_t Setter(const char* name, float value) {        \
    TEventFallingObjects* event = Falling(name);        \
    if (!event) return 0;                               \
    event->field = value;                               \
    return 1;                                           \
  }
// Each use defines a getter and a setter under the two names given, and those names must match the
// ones attached at the end. For the flag form only the low byte counts: setting 257 stores 1 and
// setting 256 stores 0. The style goes through the flag form too, so it is held to the same byte.
// Both macros are undefined after the last use, which keeps them out of the rest of the file.
SV_FALLING_FLAG(FallingObjectsGetLaunchPptiesFlagGenerationPointArray,
                FallingObjectsSetLaunchPptiesFlagGenerationPointArray, pointArray)
SV_FALLING_NUMBER(FallingObjectsGetLaunchPptiesGenerationDensity, FallingObjectsSetLaunchPptiesGenerationDensity,
                  density)
SV_FALLING_FLAG(FallingObjectsGetLaunchPptiesGenerationStyle, FallingObjectsSetLaunchPptiesGenerationStyle, style)
SV_FALLING_NUMBER(FallingObjectsGetLaunchPptiesLaunchRate, FallingObjectsSetLaunchPptiesLaunchRate, rate)
SV_FALLING_NUMBER(FallingObjectsGetLaunchPptiesLifeTime, FallingObjectsSetLaunchPptiesLifeTime, lifeTime)
SV_FALLING_NUMBER(FallingObjectsGetLaunchPptiesCheckSpeed, FallingObjectsSetLaunchPptiesCheckSpeed, checkSpeed)
SV_FALLING_FLAG(FallingObjectsGetTouchPptiesFlagSurvive, FallingObjectsSetTouchPptiesFlagSurvive, survive)
SV_FALLING_FLAG(FallingObjectsGetTouchPptiesFlagStayTrigger, FallingObjectsSetTouchPptiesFlagStayTrigger,
                stayTrigger)
SV_FALLING_FLAG(FallingObjectsGetTouchPptiesFlagDestroyable, FallingObjectsSetTouchPptiesFlagDestroyable,
                destroyable)
SV_FALLING_NUMBER(FallingObjectsGetTouchPptiesTriggerLifeTime, FallingObjectsSetTouchPptiesTriggerLifeTime,
                  triggerLifeTime)
#undef SV_FALLING_FLAG
#undef SV_FALLING_NUMBER

// Alternating collisions.
TEventAlternateCollision* Alternate(const char* name) {
  // Gives null both for an unknown name and for an event of another kind, so one null test in the
  // callers covers the two cases and a wrong kind is never used through this type.
  return EventNamed<TEventAlternateCollision, kEventAlternateCollision>(name);
}

// The owner must exist before the event is allocated. The mode is reduced to its low byte, so 256
// arrives as 0 and 257 as 1.
int8_t CreateEventAlternateCollision(const char* name, const char* entityName, int32_t mode) {
  if (!name || FindEvent(name)) return 0;
  TEntity* owner = GetEntityByName(entityName);
  if (!owner) return 0;
  return static_cast<int8_t>(RegisterEvent(new TEventAlternateCollision(name, owner, Byte(mode))));
}
int8_t AlternateCollisionUpdate(const char* name) {
  TEventAlternateCollision* event = Alternate(name);
  if (!event) return 0;
  event->Update();
  return 1;
}
// Event and entity are both found by name in the shared wrapper; attach and detach differ only in
// the member function they name.
int8_t AlternateCollisionAttachEntity(const char* name, const char* entity) {
  return OnEventEntityDone<TEventAlternateCollision, kEventAlternateCollision, &TEventAlternateCollision::AttachEntity>(
      name, entity);
}
int8_t AlternateCollisionDetachEntity(const char* name, const char* entity) {
  return OnEventEntityDone<TEventAlternateCollision, kEventAlternateCollision, &TEventAlternateCollision::DetachEntity>(
      name, entity);
}
// The answer is what the event's method returns, cut to int8_t, so a 0 may come from the event
// itself and not just from an unknown name.
int8_t AlternateCollisionSwitchCollisions(const char* name) {
  TEventAlternateCollision* event = Alternate(name);
  return event ? static_cast<int8_t>(event->SwitchCollisions()) : 0;
}
// Unlike the mode at creation, the flag goes to the event as a whole 32-bit value and is not cut
// to its low byte here.
int8_t EnableCollisions(const char* name, int32_t flag) {
  TEventAlternateCollision* event = Alternate(name);
  return event ? static_cast<int8_t>(event->EnableCollisions(flag)) : 0;
}
// An unknown name, or another kind of event, counts as solid.
int8_t IsCollisionEnable(const char* name) {
  // The fallback is 1 where the other functions give 0, so a script that asks before the event
  // exists reads "solid". For a known event the answer is the selector itself, cut to a byte, not
  // a plain yes or no.
  const TEventAlternateCollision* event = Alternate(name);
  return event ? static_cast<int8_t>(event->selector) : 1;
}

// Flicks.
TEventPichnette* Flicks(const char* name) { return EventNamed<TEventPichnette, kEventPichnette>(name); }

// The trigger a flick or a jumper hangs on: an entity of the trigger kind.
TEntity* OwnerTrigger(const char* name) {
  // The null test comes before the kind is read. An existing entity that is not a trigger gives
  // null just as an unknown name does, so the creation functions below need a single check.
  TEntity* trigger = GetEntityByName(name);
  return trigger && trigger->kind == kEntityTrigger ? trigger : nullptr;
}

// The trigger is checked in the return expression, so the event is allocated only when there is
// one to hang it on. The three numbers are packed into an array because the constructor takes them
// as one vector, and they are not normalised here.
int8_t CreateEventPichnette(const char* name, const char* triggerName, float x, float y, float z, float value) {
  if (!name || FindEvent(name)) return 0;
  TEntity* trigger = OwnerTrigger(triggerName);
  const float push[3] = {x, y, z};
  return trigger ? static_cast<int8_t>(RegisterEvent(new TEventPichnette(name, trigger, push, value))) : 0;
}
// Starts the flick for one entity, whereas StartEvent works on the whole event. The stop function
// below mirrors it.
int8_t PichnetteStart(const char* name, const char* entity) {
  return OnEventEntityDone<TEventPichnette, kEventPichnette, &TEventPichnette::StartEntity>(name, entity);
}
int8_t PichnetteStop(const char* name, const char* entity) {
  return OnEventEntityDone<TEventPichnette, kEventPichnette, &TEventPichnette::StopEntity>(name, entity);
}
// A flick has nothing to set back.
int8_t PichnetteReInit(const char* name, const char* entityName) {
  // Changes nothing and only tests that both names resolve: 1 when the flick and the entity exist,
  // otherwise 0.
  return Flicks(name) && GetEntityByName(entityName) ? 1 : 0;
}
// Event and entity are required, but the reference is not: an unknown reference name is passed to
// the event as null and the insert goes ahead. The atom name and the remaining numbers are
// forwarded unchecked. The result is 1 once the call has been made, whatever the event does with
// the entity.
int8_t PichnetteInsertEntity(const char* name, const char* entityName, float x, float y, float z, float speed,
                             const char* referenceName, const char* atomName, float period, float maxAngle,
                             float spread) {
  TEventPichnette* event = Flicks(name);
  TEntity* entity = GetEntityByName(entityName);
  if (!event || !entity) return 0;
  const float direction[3] = {x, y, z};
  event->InsertEntity(entity, direction, speed, GetEntityByName(referenceName), atomName, period, maxAngle, spread);
  return 1;
}
int8_t PichnetteRemoveEntity(const char* name, const char* entity) {
  return OnEventEntityDone<TEventPichnette, kEventPichnette, &TEventPichnette::RemoveEntity>(name, entity);
}
int8_t PichnetteUpdate(const char* name) {
  TEventPichnette* event = Flicks(name);
  if (!event) return 0;
  event->Update();
  return 1;
}

// Jumpers.
TEventJumper* Jumper(const char* name) { return EventNamed<TEventJumper, kEventJumper>(name); }

// A jumper needs an unused name, an owner of the trigger kind and a spline file name that
// IsPlainName accepts. All three are tested before the event is allocated, so a refused call
// leaves the registry as it was.
int8_t CreateEventJumper(const char* name, const char* triggerName, const char* splineFile, float duration,
                         int32_t stopAtEnd, float f1, float f2, float f3, float f4, float f5) {
  if (!name || FindEvent(name)) return 0;
  TEntity* trigger = OwnerTrigger(triggerName);
  if (!trigger || !IsPlainName(splineFile)) return 0;
  // The order of the values is a contract with the event: slot 0 is the duration, which
  // JumperGetDuration and JumperSetDuration use directly, slot 1 is the stop flag's low byte as a
  // float, and f1 to f5 fill slots 2 to 6. A duration of 2.5 with a stop flag of 1 starts the
  // array with 2.5, 1.0.
  const float params[TEventJumper::kParamCount] = {duration, static_cast<float>(Byte(stopAtEnd)), f1, f2, f3, f4, f5};
  return static_cast<int8_t>(RegisterEvent(new TEventJumper(name, trigger, splineFile, params)));
}
int8_t JumperUpdate(const char* name) {
  TEventJumper* event = Jumper(name);
  if (!event) return 0;
  event->Update();
  return 1;
}
int8_t JumperInsertEntity(const char* name, const char* entity) {
  return OnEventEntityDone<TEventJumper, kEventJumper, &TEventJumper::InsertEntity>(name, entity);
}
// Inserts the currently selected entities into one jumper, going through a Snapshot of the
// selection. The results of the single inserts are ignored, so it gives 1 for a known jumper even
// when nothing is selected.
int8_t JumperInsertSelected(const char* name) {
  TEventJumper* event = Jumper(name);
  if (!event) return 0;
  for (TEntity* entity : Snapshot(gSelectedEntities)) event->InsertEntity(entity);
  return 1;
}
int32_t JumperGetNumAnimatedPod(const char* name) {
  const TEventJumper* event = Jumper(name);
  return event ? event->GetNumAnimatedPod() : 0;
}
float JumperGetDuration(const char* name) {
  const TEventJumper* event = Jumper(name);
  return event ? event->params[0] : 0.0f;
}
// Overwrites the slot filled at creation and does nothing else: no range check and no call into
// the event.
int8_t JumperSetDuration(const char* name, float duration) {
  TEventJumper* event = Jumper(name);
  if (!event) return 0;
  event->params[0] = duration;
  return 1;
}

}  // namespace

// The functions above have internal linkage, so this is their one way out of the file: a new
// script function must be listed here to be reachable. Helpers such as Call, Falling and
// OwnerTrigger stay unlisted because they are not meant for scripts.
void AttachScriptFncTrackEvents() {
  SV_ATTACH_SCRIPT_BODY(CreateEventPichnette);
  SV_ATTACH_SCRIPT_BODY(PichnetteStart);
  SV_ATTACH_SCRIPT_BODY(PichnetteStop);
  SV_ATTACH_SCRIPT_BODY(PichnetteReInit);
  SV_ATTACH_SCRIPT_BODY(PichnetteInsertEntity);
  SV_ATTACH_SCRIPT_BODY(PichnetteRemoveEntity);
  SV_ATTACH_SCRIPT_BODY(PichnetteUpdate);
  SV_ATTACH_SCRIPT_BODY(CreateEventJumper);
  SV_ATTACH_SCRIPT_BODY(JumperUpdate);
  SV_ATTACH_SCRIPT_BODY(JumperInsertEntity);
  SV_ATTACH_SCRIPT_BODY(JumperInsertSelected);
  SV_ATTACH_SCRIPT_BODY(JumperGetNumAnimatedPod);
  SV_ATTACH_SCRIPT_BODY(JumperGetDuration);
  SV_ATTACH_SCRIPT_BODY(JumperSetDuration);
  SV_ATTACH_SCRIPT_BODY(CreateEventFallingObjects);
  SV_ATTACH_SCRIPT_BODY(FallingObjectsUpdate);
  SV_ATTACH_SCRIPT_BODY(FallingObjectsPause);
  SV_ATTACH_SCRIPT_BODY(FallingObjectsChangeGravityDirection);
  SV_ATTACH_SCRIPT_BODY(FallingObjectsGetGravityValue);
  SV_ATTACH_SCRIPT_BODY(FallingObjectsChangeGravityValue);
  // This name and the nineteen after it are produced by the property macros, so searching for an
  // ordinary definition finds only the macro uses.
  SV_ATTACH_SCRIPT_BODY(FallingObjectsGetLaunchPptiesFlagGenerationPointArray);
  SV_ATTACH_SCRIPT_BODY(FallingObjectsSetLaunchPptiesFlagGenerationPointArray);
  SV_ATTACH_SCRIPT_BODY(FallingObjectsGetLaunchPptiesGenerationDensity);
  SV_ATTACH_SCRIPT_BODY(FallingObjectsSetLaunchPptiesGenerationDensity);
  SV_ATTACH_SCRIPT_BODY(FallingObjectsGetLaunchPptiesGenerationStyle);
  SV_ATTACH_SCRIPT_BODY(FallingObjectsSetLaunchPptiesGenerationStyle);
  SV_ATTACH_SCRIPT_BODY(FallingObjectsGetLaunchPptiesLaunchRate);
  SV_ATTACH_SCRIPT_BODY(FallingObjectsSetLaunchPptiesLaunchRate);
  SV_ATTACH_SCRIPT_BODY(FallingObjectsGetLaunchPptiesLifeTime);
  SV_ATTACH_SCRIPT_BODY(FallingObjectsSetLaunchPptiesLifeTime);
  SV_ATTACH_SCRIPT_BODY(FallingObjectsGetLaunchPptiesCheckSpeed);
  SV_ATTACH_SCRIPT_BODY(FallingObjectsSetLaunchPptiesCheckSpeed);
  SV_ATTACH_SCRIPT_BODY(FallingObjectsGetTouchPptiesFlagSurvive);
  SV_ATTACH_SCRIPT_BODY(FallingObjectsSetTouchPptiesFlagSurvive);
  SV_ATTACH_SCRIPT_BODY(FallingObjectsGetTouchPptiesFlagStayTrigger);
  SV_ATTACH_SCRIPT_BODY(FallingObjectsSetTouchPptiesFlagStayTrigger);
  SV_ATTACH_SCRIPT_BODY(FallingObjectsGetTouchPptiesFlagDestroyable);
  SV_ATTACH_SCRIPT_BODY(FallingObjectsSetTouchPptiesFlagDestroyable);
  SV_ATTACH_SCRIPT_BODY(FallingObjectsGetTouchPptiesTriggerLifeTime);
  SV_ATTACH_SCRIPT_BODY(FallingObjectsSetTouchPptiesTriggerLifeTime);
  SV_ATTACH_SCRIPT_BODY(CreateEventAlternateCollision);
  SV_ATTACH_SCRIPT_BODY(AlternateCollisionUpdate);
  SV_ATTACH_SCRIPT_BODY(AlternateCollisionAttachEntity);
  SV_ATTACH_SCRIPT_BODY(AlternateCollisionDetachEntity);
  SV_ATTACH_SCRIPT_BODY(AlternateCollisionSwitchCollisions);
  SV_ATTACH_SCRIPT_BODY(EnableCollisions);
  SV_ATTACH_SCRIPT_BODY(IsCollisionEnable);
  // From here on the functions work by name alone and accept events of whatever kind, unlike the
  // ones above, which insist on their own.
  SV_ATTACH_SCRIPT_BODY(StartEvent);
  SV_ATTACH_SCRIPT_BODY(StopEvent);
  SV_ATTACH_SCRIPT_BODY(ReInitEvent);
  SV_ATTACH_SCRIPT_BODY(IsEventActivated);
  SV_ATTACH_SCRIPT_BODY(RenameEvent);
  SV_ATTACH_SCRIPT_BODY(DeleteEvent);
  SV_ATTACH_SCRIPT_BODY(SelectEntityFromEvent);
}
