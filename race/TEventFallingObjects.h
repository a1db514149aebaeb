#pragma once
#include <string>

#include "gfx/Vector.h"
#include "race/TEvent.h"

// States of a falling object.
enum : uint8_t {
  kFallingReady = 0,
  kFallingFalling = 1,
  kFallingTouched = 2,
  kFallingTrigger = 3,
  kFallingRecycle = 4,
};

// Objects dropped over an area: copies of a template launched at a rate from points of the area
// (or its generation points), falling under a gravity field of their own, parked as triggers for
// a while once they touch something, then recycled.
class TEventFallingObjects : public TEvent {
 public:
  struct Record {
    TEntity* object = nullptr;
    TEntity* marker = nullptr;
    uint8_t state = kFallingReady;
    float gravityDirection[3] = {0, -1, 0};
    float gravityForce = 1000000.0f;
    float launchTime = 0;  // s
    float touchTime = 0;   // s
  };

  // Makes count copies of the template (and of the marker template, when given), parked.
  TEventFallingObjects(const char* name, TEntity* area, TEntity* objectTemplate, TEntity* markerTemplate,
                       int32_t count);
  ~TEventFallingObjects() override;

  void Start() override;
  void Stop() override;
  void ReInit() override;
  void Forget(TEntity* entity) override;
  void Pause() {
    paused = 1;
    running = 0;
  }
  // Once per frame: the clock, the launch window and every object's state.
  void Update();
  // The object touched something: 1 when it is one of the event's.
  int OnContact(TEntity* entity);
  // On an object: its live field; on the area: the falling ones' live fields and every
  // object's next launch. 1, or 0 when a field to change is missing or the entity is neither.
  int ChangeGravityDirection(TEntity* entity, float x, float y, float z);
  int ChangeGravityValue(TEntity* entity, float value);
  float GetGravityValue(TEntity* entity) const;

  TEntity* objectTemplate;
  TEntity* markerTemplate;
  // Launch settings.
  int32_t pointArray = 0;
  float density = 0;  // kept and reported only
  std::vector<gfx::V3d> points;
  uint16_t pointCount = 0;
  uint8_t style = 0;
  float rate = 2.0f;
  float lifeTime = 10000.0f;  // ms, 0 unlimited
  float checkSpeed = 0;       // km/h
  // Touch settings.
  int32_t survive = 0;
  int32_t stayTrigger = 1;
  int32_t destroyable = 0;  // kept and reported only
  float triggerLifeTime = 2000.0f;  // ms, 0 unlimited
  // Counters and clock.
  uint16_t totalLaunched = 0;
  uint16_t inWindow = 0;
  int32_t running = 0;
  float windowStart = 0;
  int32_t paused = 0;
  uint16_t pointCursor = 0;
  float time = 0;
  std::vector<Record> records;

 protected:
  // Deletes the copies of the template; the markers stay.
  void LetGoOfKind() override;

 private:
  bool LaunchAllowed() const;
  void Launch(Record& record);
  gfx::V3d StartPoint();
  std::string FieldName(const Record& record) const;
  // Collisions and activation off, the object (and marker) back at the template, no gravity.
  void Park(Record& record, bool withMarker);
  void MarkerFollows(Record& record);
  Record* RecordOf(const TEntity* entity);
  template <class Change>
  int ChangeGravity(TEntity* entity, Change change);
};
