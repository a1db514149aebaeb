/*
 * Drops copies of a template entity over an area, again and again. The constructor makes a fixed
 * pool of records, and Update moves each one through its states: ready at the template's place,
 * falling, touched, optionally waiting as a trigger, then recycled. Start opens a launch window
 * and Stop freezes the event's clock; LaunchAllowed spreads launches over the window. A contact
 * reported through OnContact only changes the state, and the next Update acts on it. Gravity
 * settings live in the records and become a force field at launch.
 */
#include "race/TEventFallingObjects.h"

#include <cmath>
#include <utility>

#include "core/FrameTime.h"
#include "core/SaturatedCast.h"
#include "gfx/Matrix.h"
#include "gfx/Random.h"
#include "phys/Body.h"
#include "physics/TPhyObject.h"
#include "race/TEntity.h"
#include "race/TEntityManager.h"
#include "race/TEntityTrigger.h"

TEventFallingObjects::TEventFallingObjects(const char* eventName, TEntity* area, TEntity* templ, TEntity* markerTempl,
                                           int32_t count)
    : TEvent(eventName, kEventFallingObjects, area), objectTemplate(templ), markerTemplate(markerTempl) {
  // The template must not be null here; without a manager no copy is made.
  TEntityManager* manager = templ->manager;
  const gfx::Matrix home = EntityWorldMatrix(templ);
  for (int32_t i = 0; manager && i < count; ++i) {
    Record record;
    const std::string suffix = "FallingObjects_" + std::to_string(i);
    record.object = manager->CreateEntity(templ->kind, (templ->name + suffix).c_str(),
                                          templ->modelFile.empty() ? nullptr : templ->modelFile.c_str(),
                                          templ->scriptName.empty() ? nullptr : templ->scriptName.c_str(), templ->flags);
    // A copy that could not be created is left out, so there may be fewer records than count.
    if (!record.object) continue;
    if (record.object->phyObject) record.object->phyObject->parts.front()->SetCollisionGroup("falling");
    // Held before Park, so that the collisions and activation switched off there count as this
    // event's writes.
    Hold(record.object, Holding::kSlab);
    if (markerTempl && markerTempl->kind == kEntityTrigger) {
      auto* marker = static_cast<TEntityTrigger*>(manager->CreateEntity(
          markerTempl->kind, (markerTempl->name + suffix).c_str(), nullptr,
          markerTempl->scriptName.empty() ? nullptr : markerTempl->scriptName.c_str(), markerTempl->flags));
      const auto* shape = static_cast<const TEntityTrigger*>(markerTempl);
      // InitTrigger takes full edges and halves them, hence the difference: sup 2 and inf -2 pass
      // 4 and come back as 2 and -2.
      if (marker && shape->triggerType == kTriggerBox && shape->boundingBox)
        marker->InitTrigger(kTriggerBox, shape->boundingBox->sup - shape->boundingBox->inf, &home);
      else if (marker && shape->boundingSphere)
        marker->InitTrigger(kTriggerSphere, {shape->boundingSphere->radius, 0, 0}, &home);
      record.marker = marker;
    }
    Park(record, true);
    records.push_back(record);
  }
  Hold(templ);
}

TEventFallingObjects::~TEventFallingObjects() { LetGo(); }

void TEventFallingObjects::LetGoOfKind() {
  // The list is emptied first, so a Forget caused by deleting a copy does not change the records
  // being walked.
  for (Record& record : std::exchange(records, {})) {
    if (!record.object) continue;
    LetGoOf(record.object);
    if (record.object->manager) record.object->manager->DeleteEntity(record.object->name.c_str());
  }
}

void TEventFallingObjects::Forget(TEntity* entity) {
  for (Record& record : records) {
    // The record stays in place with a null object, which the other methods skip.
    if (record.object == entity) record.object = nullptr;
    if (record.marker == entity) record.marker = nullptr;
  }
  if (objectTemplate == entity) objectTemplate = nullptr;
  if (markerTemplate == entity) markerTemplate = nullptr;
  TEvent::Forget(entity);
}

void TEventFallingObjects::Start() {
  paused = 0;
  // The window starts at the event's own clock, which stood still while paused, so the time spent
  // stopped does not count.
  windowStart = time;
  running = 1;
  active = 1;
}

void TEventFallingObjects::Stop() {
  for (Record& record : records) {
    if (!record.object) continue;
    SetCollisions(record.object, 0);
    SetActivation(record.object, 0);
  }
  // With the clock frozen, life times and trigger times do not advance until the next Start.
  paused = 1;
  active = 0;
  running = 0;
}

void TEventFallingObjects::ReInit() {
  inWindow = 0;
  for (Record& record : records) record.state = kFallingRecycle;
  // One pass takes all records from recycle to ready, parking each object. Nothing is launched in
  // it, since a record goes through a single state per call.
  Update();
  if (active) Stop();
}

std::string TEventFallingObjects::FieldName(const Record& record) const {
  // Park, Launch and the gravity changes must all build the same name to reach the same field.
  // Owner Zone and object RockFallingObjects_0 give FallingObjects_Zone_RockFallingObjects_0.
  return "FallingObjects_" + (owner ? owner->name : std::string()) + "_" + record.object->name;
}

void TEventFallingObjects::Park(Record& record, bool withMarker) {
  const gfx::Matrix home = EntityWorldMatrix(objectTemplate);
  SetCollisions(record.object, 0);
  SetActivation(record.object, 0);
  // Removed at parking, because Launch creates the field again with the gravity stored at that
  // time.
  if (TPhyObject* body = record.object->phyObject) body->RemoveForceField(FieldName(record).c_str());
  PlaceEntity(record.object, home);
  if (withMarker) PlaceEntity(record.marker, home);
}

void TEventFallingObjects::MarkerFollows(Record& record) {
  if (record.marker) PlaceEntity(record.marker, EntityWorldMatrix(record.object));
}

bool TEventFallingObjects::LaunchAllowed() const {
  const float elapsed = time - windowStart;
  // The quota grows through the window, with half a second's worth granted at once: at rate 2, one
  // launch is allowed at 0 s and two at 0.5 s.
  if (inWindow >= SaturatedCast<int32_t>((elapsed + 0.5f) * rate)) return false;
  // Style 2 also limits a window to one launch per generation point.
  return style != 2 || inWindow < pointCount;
}

gfx::V3d TEventFallingObjects::StartPoint() {
  // Generation points only when there are some: a count of 0 would leave no point to take.
  const uint16_t count = static_cast<uint16_t>(std::min<size_t>(pointCount, points.size()));
  if (pointArray && count > 0) {
    if (style == 0) return points[gfx::Random() % count];
    // Styles other than 0 take the points in turn: with three of them the cursor goes 0, 1, 2 and
    // back to 0.
    if (pointCursor >= count) pointCursor = 0;
    return points[pointCursor++];
  }
  gfx::BBox box{{0, 0, 0}, {0, 0, 0}};
  if (owner && owner->boundingBox) box = *owner->boundingBox;
  const auto axis = [](float a, float b) {
    const float lo = std::min(a, b), hi = std::max(a, b);
    const auto extent = SaturatedCast<uint32_t>(hi - lo);
    // Offsets are whole units from the lower edge: -2 to 3 has extent 5 and yields -2 to 2. An
    // extent below 1 returns the edge itself and avoids a modulo by zero.
    return extent < 1 ? lo : lo + static_cast<float>(gfx::Random() % extent);
  };
  const gfx::V3d local{axis(box.inf.x, box.sup.x), axis(box.inf.y, box.sup.y), axis(box.inf.z, box.sup.z)};
  const gfx::Matrix m = EntityWorldMatrix(owner);
  // The point was drawn in the area's own axes, so the area's rotation and place are applied here.
  return m.pos + m.right * local.x + m.up * local.y + m.at * local.z;
}

void TEventFallingObjects::Launch(Record& record) {
  // Only the place is replaced; the object keeps the orientation it has where it is parked.
  gfx::Matrix m = EntityWorldMatrix(record.object);
  m.pos = StartPoint();
  PlaceEntity(record.object, m);
  if (TPhyObject* body = record.object->phyObject) {
    body->CreateForceField(FieldName(record).c_str(), record.gravityForce, 0.1f, 0, record.gravityDirection[0],
                           record.gravityDirection[1], record.gravityDirection[2]);
    // The body may still carry the motion of its previous fall, which would add to the new one.
    body->parts.front()->SetLinearVelocity({0, 0, 0});
    body->parts.front()->SetAngularVelocity({0, 0, 0});
  }
  SetCollisions(record.object, 1);
  SetActivation(record.object, 1);
  record.launchTime = time;
  record.state = kFallingFalling;
  ++inWindow;
  ++totalLaunched;
}

void TEventFallingObjects::Update() {
  if (!paused) time += gFrameTime;
  // A new window opens once more than one second has passed, which resets the launch quota.
  if (running && time - windowStart > 1.0f) {
    inWindow = 0;
    windowStart = time;
  }
  for (Record& record : records) {
    if (!record.object) continue;
    const auto lifeOver = [&] {
      const float speed = record.object->phyObject ? record.object->phyObject->GetSpeed() : 0.0f;
      // Seconds times 1000 are compared with lifeTime: launched at 2 and now at 5.5 gives 3500,
      // past a limit of 3000. The speed must also exceed checkSpeed, and a lifeTime of 0 means no
      // limit.
      return lifeTime != 0 && (time - record.launchTime) * 1000 > lifeTime && speed > checkSpeed;
    };
    switch (record.state) {
      case kFallingReady:
        if (running && LaunchAllowed()) Launch(record);
        break;
      case kFallingFalling:
        if (lifeOver()) record.state = kFallingRecycle;
        else MarkerFollows(record);
        break;
      case kFallingTouched:
        // The order decides: an expired life recycles the object even if it may survive contacts;
        // next comes survive, and only then stayTrigger.
        if (lifeOver()) {
          record.state = kFallingRecycle;
        } else if (survive) {
          MarkerFollows(record);
        } else if (!stayTrigger) {
          record.state = kFallingRecycle;
        } else {
          // Parked where the template is, the marker stays where the object touched.
          Park(record, false);
          // The marker's own life counts from here, not from the launch.
          record.touchTime = time;
          record.state = kFallingTrigger;
        }
        break;
      case kFallingTrigger:
        // With a triggerLifeTime of 0 this state does not run out by itself; ReInit, for example,
        // ends it.
        if (triggerLifeTime != 0 && (time - record.touchTime) * 1000 > triggerLifeTime)
          record.state = kFallingRecycle;
        break;
      default:
        // Parking takes a pass of its own, so a recycled object can be launched at the next Update
        // at the earliest.
        Park(record, true);
        record.state = kFallingReady;
        break;
    }
  }
}

TEventFallingObjects::Record* TEventFallingObjects::RecordOf(const TEntity* entity) {
  // The null check matters because forgotten copies leave null objects in the records, which a
  // null argument would match.
  for (Record& record : records)
    if (entity && record.object == entity) return &record;
  return nullptr;
}

int TEventFallingObjects::OnContact(TEntity* entity) {
  Record* record = RecordOf(entity);
  if (!record) return 0;
  // Set whatever the state was; Update then chooses between recycling, surviving and staying as a
  // trigger.
  record->state = kFallingTouched;
  return 1;
}

template <class Change>
int TEventFallingObjects::ChangeGravity(TEntity* entity, Change change) {
  // For a single copy only the live force field changes, and only if it has one; the stored
  // gravity stays the same for its next launch.
  if (Record* record = RecordOf(entity)) {
    return entity->phyObject && entity->phyObject->FindForceField(FieldName(*record).c_str())
               ? change(*record, true)
               : 0;
  }
  // For the owner the stored gravity of the records changes, and falling copies also get it at
  // once. A falling copy without its field ends the walk with 0, with the records before it
  // already changed.
  if (!entity || entity != owner) return 0;
  for (Record& record : records) {
    if (record.state == kFallingFalling && record.object) {
      TPhyObject* body = record.object->phyObject;
      if (!body || !body->FindForceField(FieldName(record).c_str())) return 0;
      change(record, true);
    }
    change(record, false);
  }
  return 1;
}

int TEventFallingObjects::ChangeGravityDirection(TEntity* entity, float x, float y, float z) {
  return ChangeGravity(entity, [&](Record& record, bool live) {
    // The live call acts on the existing field; the other stores the direction that Launch will
    // use.
    if (live) return record.object->phyObject->SetForceFieldVector(FieldName(record).c_str(), x, y, z);
    record.gravityDirection[0] = x, record.gravityDirection[1] = y, record.gravityDirection[2] = z;
    return 1;
  });
}

int TEventFallingObjects::ChangeGravityValue(TEntity* entity, float value) {
  return ChangeGravity(entity, [&](Record& record, bool live) {
    // As for the direction: live changes the field's force now, otherwise the value waits for the
    // next launch.
    if (live) return record.object->phyObject->SetForceFieldForce(FieldName(record).c_str(), value);
    record.gravityForce = value;
    return 1;
  });
}

float TEventFallingObjects::GetGravityValue(TEntity* entity) const {
  // The first record answers for the owner. The figure comes from the record, so a change made to
  // one copy's live field does not show in it.
  if (entity && entity == owner) return records.empty() ? 0.0f : records.front().gravityForce;
  for (const Record& record : records)
    if (entity && record.object == entity) return record.gravityForce;
  return 0.0f;
}
