/*
 * Pushes bodies along sliders with forces that follow a timed list of key frames. Attaching gives
 * a body a named control value, an actuator that reads it and a slider that fixes its line of
 * travel; starting and stopping then only write the value and switch the body on or off. The
 * physics steps drive the clock in OnStep, which applies each new key to all objects through the
 * same calls that scripts of change use, ForSelected and Fit. One clock and one active flag serve
 * all the objects.
 */
#include "race/TEventTranslation.h"

#include <algorithm>

#include "phys/Body.h"
#include "phys/Environment.h"
#include "phys/Joints.h"
#include "phys/Values.h"
#include "physics/TPhyObject.h"
#include "physics/TPhyWorld.h"
#include "race/TEntity.h"

TEventTranslation::TEventTranslation(const char* eventName, TEntity* owner)
    : TEvent(eventName, kEventTranslation, owner),
      environment_(gTPhyWorld ? gTPhyWorld->environment.get() : nullptr) {
  if (environment_) environment_->AddStepListener(this);
}

TEventTranslation::~TEventTranslation() {
  // Listening ends before anything is torn down, so no step can reach objects that are half
  // released.
  if (environment_) environment_->RemoveStepListener(this);
  LetGo();
}

void TEventTranslation::LetGoOfKind() {
  while (!objects.empty()) {
    Attached& object = objects.back();
    LetGoOf(object.entity, [&] { SetMoving(object.entity, 0); });
    // Dropping the entry alone would not do: the control value is held by a plain pointer and goes
    // only when it is removed by name.
    Detach(object);
    objects.pop_back();
  }
}

// Collisions and activation go together for a sliding object.
void TEventTranslation::SetMoving(TEntity* entity, int32_t on) {
  SetCollisions(entity, on);
  SetActivation(entity, on);
}

TEventTranslation::Attached* TEventTranslation::Find(const TEntity* entity) {
  for (Attached& object : objects)
    if (entity && object.entity == entity) return &object;
  return nullptr;
}

void TEventTranslation::Fit(Attached& object) {
  TPhyObject& body = *object.entity->phyObject;
  gfx::Matrix m;
  body.GetMatrix(&m);
  // The direction is turned from the object's frame into world axes: with right at (0, 1, 0), a
  // direction of (1, 0, 0) gives the axis (0, 1, 0).
  const gfx::V3d axis = m.right * object.direction[0] + m.up * object.direction[1] + m.at * object.direction[2];
  object.slider.reset();
  // Free along the axis (lower above upper), held in every other way.
  object.slider = environment_->CreateSlider(*body.parts.front(), nullptr, {m.pos.x, m.pos.y, m.pos.z},
                                             {axis.x, axis.y, axis.z}, 1, -1);
  // Anchor A sits at the body's origin, so the line from B to A runs along the direction, in the
  // object's frame.
  object.actuator->anchorB = {-object.direction[0], -object.direction[1], -object.direction[2]};
}

int TEventTranslation::AttachEntity(TEntity* entity, float force, float x, float y, float z) {
  // The owner is required because its name goes into the control value's name; owner "Door" and
  // entity "Panel" give "EventTranslationObject_Door_Panel".
  if (!entity->phyObject || !environment_ || Find(entity) || !owner) return 0;
  Attached object{entity, force, {x, y, z}, {}, "EventTranslationObject_" + owner->name + "_" + entity->name,
                  nullptr, nullptr, nullptr};
  entity->phyObject->GetMatrix(&object.start);
  object.value = environment_->CreateControlValue(object.valueName.c_str(), 0);
  if (!object.value) return 0;
  object.actuator = std::make_unique<phys::ForceActuator>(*entity->phyObject->parts.front(), phys::Vec3{0, 0, 0},
                                                          phys::Vec3{-x, -y, -z}, *object.value);
  Fit(object);
  objects.push_back(std::move(object));
  Hold(entity, Holding::kSlab);
  entity->phyObject->parts.front()->SetCollisionGroup("up");
  SetMoving(entity, 0);
  return 1;
}

void TEventTranslation::Detach(Attached& object) {
  // The actuator was built on the control value, so it goes before the value is removed.
  object.slider.reset();
  object.actuator.reset();
  if (environment_) environment_->RemoveControlValue(object.valueName.c_str());
}

int TEventTranslation::DetachEntity(TEntity* entity) {
  Attached* object = Find(entity);
  if (!object) return 0;
  Release(entity, [&] { SetMoving(entity, 0); });
  Detach(*object);
  objects.erase(objects.begin() + (object - objects.data()));
  return 1;
}

void TEventTranslation::Forget(TEntity* entity) {
  if (Attached* object = Find(entity)) {
    Detach(*object);
    objects.erase(objects.begin() + (object - objects.data()));
  }
  TEvent::Forget(entity);
}

void TEventTranslation::Reset() {
  switchPending = 0;
  current = 0;
  time = 0;
  keyStart = 0;
}

void TEventTranslation::Start() {
  Reset();
  for (Attached& object : objects) {
    object.value->Set(object.force);
    SetMoving(object.entity, 1);
  }
  active = 1;
}

void TEventTranslation::Halt(Attached& object) {
  // Only the control value is cleared; object.force stays, and the next Start pushes with it
  // again.
  object.value->Set(0);
  object.entity->phyObject->Slow(1.0f);
  SetMoving(object.entity, 0);
}

void TEventTranslation::Stop() {
  for (Attached& object : objects) Halt(object);
  active = 0;
}

void TEventTranslation::Restart() {
  for (Attached& object : objects) {
    // The body is moved before Fit, which takes the slider's anchor and axis from the current
    // matrix. The key frame clock is not rewound.
    object.entity->phyObject->SetMatrix(object.start);
    Fit(object);
  }
  active = 1;
}

int TEventTranslation::RestartEntity(TEntity* entity) {
  if (!entity) {
    Restart();
    return 1;
  }
  active = 1;
  Attached* object = Find(entity);
  if (!object) return 0;
  entity->phyObject->SetMatrix(object->start);
  Fit(*object);
  return 1;
}

int TEventTranslation::StartEntity(TEntity* entity) {
  if (!entity) {
    Start();
    return 1;
  }
  // The clock is shared, so starting one object rewinds the key frames for all of them.
  Reset();
  active = 1;
  Attached* object = Find(entity);
  if (!object) return 0;
  // The first key frame's force from the start; without key frames the value stays.
  if (!keyFrames.empty()) object->value->Set(keyFrames.front().force);
  SetMoving(entity, 1);
  return 1;
}

int TEventTranslation::StopEntity(TEntity* entity) {
  if (!entity) {
    Stop();
    return 1;
  }
  active = 0;
  Attached* object = Find(entity);
  if (!object) return 0;
  Halt(*object);
  return 1;
}

template <class Change>
int TEventTranslation::ForSelected(TEntity* entity, Change change) {
  int result = 0;
  for (Attached& object : objects) {
    // With A and B attached, passing B changes B alone, while passing an owner that is not itself
    // attached changes both. An empty list or an unknown entity gives 0.
    if (object.entity != entity && entity != owner) continue;
    change(object);
    if (object.entity == entity) return 1;
    result = 1;
  }
  return result;
}

int TEventTranslation::ChangeForceValue(TEntity* entity, float force) {
  return ForSelected(entity, [&](Attached& object) {
    if (active) object.value->Set(force);
    object.force = force;
  });
}

int TEventTranslation::ChangeForceDirection(TEntity* entity, float x, float y, float z) {
  return ForSelected(entity, [&](Attached& object) {
    object.direction[0] = x, object.direction[1] = y, object.direction[2] = z;
    Fit(object);
  });
}

float TEventTranslation::GetForceValue(TEntity* entity) const {
  for (const Attached& object : objects)
    if (entity && object.entity == entity) return object.force;
  return 0.0f;
}

void TEventTranslation::AddKeyFrame(float force, float x, float y, float z, float duration, int32_t stop) {
  keyFrames.push_back({force, {x, y, z}, duration, stop});
}

void TEventTranslation::OnStep(const phys::StepInfo& step) {
  if (!active) return;
  time += step.dt;
  // Keys end on whole steps and the next is timed from there: with steps of 0.3 s and a duration
  // of 1 s, the switch comes at 1.2 s. A key is applied on being reached from the one before, so
  // the first contributes just its duration here. Past the last key nothing changes and its force
  // stays.
  if (!switchPending && current < keyFrames.size() && time - keyStart > keyFrames[current].duration) {
    keyStart = time;
    ++current;
    switchPending = current < keyFrames.size() ? 1 : 0;
  }
  if (!switchPending) return;
  const KeyFrame& key = keyFrames[current];
  // The owner stands for all objects, and as active is set here the force reaches the control
  // values at once.
  ChangeForceDirection(owner, key.direction[0], key.direction[1], key.direction[2]);
  ChangeForceValue(owner, key.force);
  if (key.stop)
    for (Attached& object : objects) object.entity->phyObject->Slow(1.0f);
  switchPending = 0;
}
