/*
 * Throws bodies again and again, each with a random variation of its own direction and speed.
 * InsertEntity records the settings and prepares the body, Start or StartEntity throws at once
 * through Flick, and Update repeats the throw whenever the record's period has run out. The
 * record's active flag and stopwatch link these calls.
 */
#include "race/TEventPichnette.h"

#include <algorithm>
#include <utility>

#include "render/ClumpFind.h"
#include "render/FrameHelpers.h"
#include "gfx/Atomic.h"
#include "gfx/Matrix.h"
#include "gfx/Random.h"
#include "phys/Body.h"
#include "physics/TPhyObject.h"
#include "race/TEntity.h"

TEventPichnette::TEventPichnette(const char* eventName, TEntity* trigger, const float vector[3], float force)
    : TEvent(eventName, kEventPichnette, trigger), push{vector[0], vector[1], vector[2]}, pushForce(force) {}

TEventPichnette::~TEventPichnette() { LetGo(); }

void TEventPichnette::LetGoOfKind() {
  for (Record& record : std::exchange(records, {})) LetGoOf(record.entity);
}

TEventPichnette::Record* TEventPichnette::Find(const TEntity* entity) {
  for (Record& record : records)
    if (entity && record.entity == entity) return &record;
  return nullptr;
}

void TEventPichnette::Forget(TEntity* entity) {
  std::erase_if(records, [&](const Record& r) { return r.entity == entity; });
  // The entity may also be the starting place of others: with the reference cleared, Flick throws
  // those from where they are.
  for (Record& record : records)
    if (record.reference == entity) record.reference = nullptr;
  TEvent::Forget(entity);
}

void TEventPichnette::InsertEntity(TEntity* entity, const float direction[3], float speed, TEntity* reference,
                                   const char* atomName, float period, float maxAngle, float spread) {
  // A second insertion changes nothing: the first record's settings stay.
  if (!entity->phyObject || Find(entity)) return;
  Record record;
  record.entity = entity;
  std::copy(direction, direction + 3, record.direction);
  record.speed = speed;
  record.reference = reference;
  // A std::string cannot be built from a null pointer, so a missing name becomes empty.
  record.atomName = atomName ? atomName : "";
  record.period = period;
  record.maxAngle = maxAngle;
  record.spread = spread;
  record.stopwatch.Start();
  records.push_back(record);
  Hold(entity, Holding::kSlab);
  SetCollisions(entity, 1);
  entity->phyObject->parts.front()->SetCollisionGroup("up");
  entity->phyObject->ConvertToPhantom();
}

int TEventPichnette::RemoveEntity(TEntity* entity) {
  const auto it = std::find_if(records.begin(), records.end(), [&](const Record& r) { return r.entity == entity; });
  if (it == records.end()) return 0;
  Release(entity);
  records.erase(it);
  return 1;
}

void TEventPichnette::Start() {
  for (Record& record : records) Flick(record);
}

void TEventPichnette::Stop() {
  // Only the flag drops here; the next Update switches the activation off.
  for (Record& record : records) record.active = 0;
}

int TEventPichnette::StartEntity(TEntity* entity) {
  Record* record = Find(entity);
  if (!record) return 0;
  Flick(*record);
  return 1;
}

int TEventPichnette::StopEntity(TEntity* entity) {
  Record* record = Find(entity);
  if (!record) return 0;
  record->active = 0;
  return 1;
}

void TEventPichnette::Update() {
  for (Record& record : records) {
    // The test is strict and Flick restarts the stopwatch, so lateness carries over: with a period
    // of 1000, a throw made at 1016 puts the next one after 2016.
    if (!record.active) SetActivation(record.entity, 0);
    else if (static_cast<float>(record.stopwatch.Elapsed()) > record.period) Flick(record);
  }
}

// The entity must still have the body it had on insertion.
void TEventPichnette::Flick(Record& record) {
  TPhyObject& body = *record.entity->phyObject;
  if (record.reference && record.reference->clump) {
    if (gfx::Atomic* atomic = ClumpFindAtomicByName(record.reference->clump, record.atomName.c_str()))
      body.SetMatrix(*FrameGetWorldMatrix(atomic->GetFrame()));
  }
  record.active = 1;
  record.stopwatch.Start();
  // Created only while no force is active, so repeated throws do not stack controllers.
  if (!body.IsForceActive()) {
    body.CreateForceController(push, pushForce);
    body.SetForceActive(1);
  }
  SetActivation(record.entity, 1);
  // The speed within the spread in hundredths, the direction turned by up to maxAngle about an
  // axis drawn at random.
  const float lo = (1 - record.spread) * record.speed, hi = (1 + record.spread) * record.speed;
  // For speed 10 and spread 0.2, lo is 8 and hi 12: a draw of 50 gives 10, and the highest, 99,
  // gives 11.96, just short of hi.
  const float speed = lo + static_cast<float>(gfx::Random() % 100) * (hi - lo) * 0.01f;
  const float ax = static_cast<float>(gfx::Random() % 100) * 0.01f;
  const float ay = static_cast<float>(gfx::Random() % 100) * 0.01f;
  const float az = static_cast<float>(gfx::Random() % 100) * 0.01f;
  // With maxAngle 30, a draw of 50 turns the direction by 15.
  const float angle = static_cast<float>(gfx::Random() % 100) * record.maxAngle * 0.01f;
  gfx::V3d d{record.direction[0], record.direction[1], record.direction[2]};
  // Three zero draws give no axis to normalize, so the direction then stays unturned.
  if (gfx::Length({ax, ay, az}) > 0) d = gfx::TransformVector(d, gfx::RotationMatrix(gfx::Normalize({ax, ay, az}), angle));
  const float throwDirection[3] = {d.x, d.y, d.z};
  body.AddVelocityChange(throwDirection, speed);
}
