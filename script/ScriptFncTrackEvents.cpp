// The track-event registry as scripts see it: start, stop, re-initialise, test, rename, delete
// and select by event name. An unknown name does nothing and gives 0.
#include <cstring>

#include "race/EntitySnapshot.h"
#include "race/TEntity.h"
#include "race/TEntityManager.h"
#include "race/TEvent.h"
#include "script/EntityNames.h"
#include "script/ScriptBinding.h"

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

}  // namespace

void AttachScriptFncTrackEvents() {
  SV_ATTACH_SCRIPT_BODY(StartEvent);
  SV_ATTACH_SCRIPT_BODY(StopEvent);
  SV_ATTACH_SCRIPT_BODY(ReInitEvent);
  SV_ATTACH_SCRIPT_BODY(IsEventActivated);
  SV_ATTACH_SCRIPT_BODY(RenameEvent);
  SV_ATTACH_SCRIPT_BODY(DeleteEvent);
  SV_ATTACH_SCRIPT_BODY(SelectEntityFromEvent);
}
