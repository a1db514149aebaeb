#pragma once
#include <memory>

#include "race/TEvent.h"

namespace phys {
class HingeJoint;
}

// Rotating objects: each attached object turns about the event's axis through its own centre,
// on a hinge whose motor drives it at the object's value while the event runs.
class TEventRotativeObject : public TEvent {
 public:
  struct Attached {
    TEntity* entity;
    float value;
    std::unique_ptr<phys::HingeJoint> hinge;
  };

  // The pivot stops colliding and stays in the simulation.
  TEventRotativeObject(const char* name, TEntity* pivot, const float axis[3]);
  ~TEventRotativeObject() override;

  void Start() override;
  void Stop() override;
  void ReInit() override {
    if (active) Stop();
  }
  void Forget(TEntity* entity) override;
  // The object turns on its hinge from now on (its motor still while the event is stopped).
  int AttachEntity(TEntity* entity, float value);
  // 1, or 0 when the object was not attached.
  int DetachEntity(TEntity* entity);
  // 0 while the event runs. Otherwise the pivot wakes; 1 when the object is attached and turns,
  // 0 (and the event counts as running) when it is not.
  int StartEntity(TEntity* entity);
  // 0 while the event is stopped. 1 when the object is attached and stops, 0 (and the event
  // counts as stopped) when it is not.
  int StopEntity(TEntity* entity);
  float GetForceValue(TEntity* entity) const;
  // Stored; while the event runs the motor takes it at once.
  void SetForceValue(TEntity* entity, float value);

  float axis[3];
  std::vector<Attached> objects;

 protected:
  // Every object off its hinge; one that another event holds as a slab shows that event's settings.
  void LetGoOfKind() override;

 private:
  Attached* Find(const TEntity* entity);
  void WakePivot(int32_t on);
  static void Drive(Attached& object, float value);
};
