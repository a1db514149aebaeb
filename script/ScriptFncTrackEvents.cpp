// The track-event registry as scripts see it (start, stop, re-initialise, test, rename, delete
// and select by event name), falling objects and alternating collisions. An unknown name, or an
// event of another kind, does nothing and gives 0.
#include <cstring>

#include "race/EntitySnapshot.h"
#include "race/TEntity.h"
#include "race/TEntityManager.h"
#include "race/TEvent.h"
#include "race/TEventAlternateCollision.h"
#include "race/TEventFallingObjects.h"
#include "script/EntityNames.h"
#include "script/ScriptBinding.h"
#include "script/ScriptFncEvents.h"

namespace {

int8_t Call(const char* name, void (TEvent::*operation)()) {
  TEvent* event = FindEvent(name);
  if (!event) return 0;
  (event->*operation)();
  return 1;
}
int8_t StartEvent(const char* name) { return Call(name, &TEvent::Start); }
int8_t StopEvent(const char* name) { return Call(name, &TEvent::Stop); }
int8_t ReInitEvent(const char* name) { return Call(name, &TEvent::ReInit); }

int8_t IsEventActivated(const char* name) {
  const TEvent* event = FindEvent(name);
  return event ? static_cast<int8_t>(event->active & 0xFF) : 0;
}

// The registry keeps the event under its creation name; only the selection sees the new one.
int8_t RenameEvent(const char* name, const char* newName) {
  TEvent* event = FindEvent(name);
  if (!event) return 0;
  event->Rename(newName);
  return 1;
}

int8_t DeleteEvent(const char* name) { return static_cast<int8_t>(DestroyEvent(name, gTEntityManager)); }

int8_t SelectEntityFromEvent(const char* name) {
  gSelectedEntities.Clear();
  if (!gTEntityManager) return 0;
  int8_t selected = 0;
  for (TEntity* entity : Snapshot(gTEntityManager->entities))
    if (entity->event && entity->event->name == name) selected |= AddSelectedEntity(entity) ? 1 : 0;
  return selected;
}

// Integer flags reach the events as one byte.
uint8_t Byte(int32_t value) { return static_cast<uint8_t>(value & 0xFF); }

// Falling objects.
TEventFallingObjects* Falling(const char* name) { return EventNamed<TEventFallingObjects, kEventFallingObjects>(name); }

int8_t CreateEventFallingObjects(const char* name, const char* areaName, const char* templateName,
                                 const char* markerName, int32_t count) {
  if (FindEvent(name)) return 0;
  TEntity* area = GetEntityByName(areaName);
  TEntity* objectTemplate = GetEntityByName(templateName);
  if (!area || !objectTemplate) return 0;
  return static_cast<int8_t>(RegisterEvent(
      new TEventFallingObjects(name, area, objectTemplate, GetEntityByName(markerName), count)));
}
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
float FallingObjectsChangeGravityDirection(const char* name, const char* entity, float x, float y, float z) {
  return OnEventEntity<TEventFallingObjects, kEventFallingObjects, &TEventFallingObjects::ChangeGravityDirection, float>(name, entity, x, y, z);
}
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
  return EventNamed<TEventAlternateCollision, kEventAlternateCollision>(name);
}

int8_t CreateEventAlternateCollision(const char* name, const char* entityName, int32_t mode) {
  if (FindEvent(name)) return 0;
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
int8_t AlternateCollisionAttachEntity(const char* name, const char* entity) {
  return OnEventEntity<TEventAlternateCollision, kEventAlternateCollision, &TEventAlternateCollision::AttachEntity>(
      name, entity);
}
int8_t AlternateCollisionDetachEntity(const char* name, const char* entity) {
  return OnEventEntity<TEventAlternateCollision, kEventAlternateCollision, &TEventAlternateCollision::DetachEntity>(
      name, entity);
}
int8_t AlternateCollisionSwitchCollisions(const char* name) {
  TEventAlternateCollision* event = Alternate(name);
  return event ? static_cast<int8_t>(event->SwitchCollisions()) : 0;
}
int8_t EnableCollisions(const char* name, int32_t flag) {
  TEventAlternateCollision* event = Alternate(name);
  return event ? static_cast<int8_t>(event->EnableCollisions(flag)) : 0;
}
// An unknown name, or another kind of event, counts as solid.
int8_t IsCollisionEnable(const char* name) {
  const TEventAlternateCollision* event = Alternate(name);
  return event ? static_cast<int8_t>(event->selector) : 1;
}

}  // namespace

void AttachScriptFncTrackEvents() {
  SV_ATTACH_SCRIPT_BODY(CreateEventFallingObjects);
  SV_ATTACH_SCRIPT_BODY(FallingObjectsUpdate);
  SV_ATTACH_SCRIPT_BODY(FallingObjectsPause);
  SV_ATTACH_SCRIPT_BODY(FallingObjectsChangeGravityDirection);
  SV_ATTACH_SCRIPT_BODY(FallingObjectsGetGravityValue);
  SV_ATTACH_SCRIPT_BODY(FallingObjectsChangeGravityValue);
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
  SV_ATTACH_SCRIPT_BODY(StartEvent);
  SV_ATTACH_SCRIPT_BODY(StopEvent);
  SV_ATTACH_SCRIPT_BODY(ReInitEvent);
  SV_ATTACH_SCRIPT_BODY(IsEventActivated);
  SV_ATTACH_SCRIPT_BODY(RenameEvent);
  SV_ATTACH_SCRIPT_BODY(DeleteEvent);
  SV_ATTACH_SCRIPT_BODY(SelectEntityFromEvent);
}
