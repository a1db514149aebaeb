#pragma once
#include <memory>
#include <string>

#include "gfx/Matrix.h"
#include "phys/Controller.h"
#include "race/TEvent.h"

namespace phys {
class ControlValue;
class Environment;
class ForceActuator;
class SliderJoint;
}  // namespace phys

// Sliding objects: each attached object slides along its direction on a slider, pushed by a
// named force that a list of key frames changes in turn while the event runs.
class TEventTranslation : public TEvent, private phys::StepListener {
 public:
  struct Attached {
    TEntity* entity;
    float force;
    float direction[3];  // object frame
    gfx::Matrix start;
    std::string valueName;
    phys::ControlValue* value;
    std::unique_ptr<phys::ForceActuator> actuator;
    std::unique_ptr<phys::SliderJoint> slider;
  };
  struct KeyFrame {
    float force;
    float direction[3];
    float duration;  // s
    int32_t stop;
  };

  // Listens to the steps of the race's physics from now on.
  TEventTranslation(const char* name, TEntity* owner);
  ~TEventTranslation() override;

  void Start() override;
  void Stop() override;
  void ReInit() override {
    if (active) Stop();
  }
  void Forget(TEntity* entity) override;
  // 1, or 0 without a body (or attached already). The object rests until the event starts.
  int AttachEntity(TEntity* entity, float force, float x, float y, float z);
  int DetachEntity(TEntity* entity);
  // Every object back at its place of attachment.
  void Restart();
  // Null: every object (Start, Stop, Restart). Otherwise 1 when the object is attached, 0 when
  // it is not; either way the event counts as running (or stopped) afterwards.
  int StartEntity(TEntity* entity);
  int StopEntity(TEntity* entity);
  int RestartEntity(TEntity* entity);
  // The owner means every object; 1 when the entity or any object matched.
  int ChangeForceValue(TEntity* entity, float force);
  int ChangeForceDirection(TEntity* entity, float x, float y, float z);
  float GetForceValue(TEntity* entity) const;
  void AddKeyFrame(float force, float x, float y, float z, float duration, int32_t stop);

  std::vector<Attached> objects;
  std::vector<KeyFrame> keyFrames;
  int32_t switchPending = 0;
  float time = 0;      // s
  float keyStart = 0;  // s
  size_t current = 0;  // key frame

 protected:
  // Every object goes off its slider, actuator and named control value, and stops colliding and
  // moving, unless another event holds it as a slab too.
  void LetGoOfKind() override;

 private:
  void OnStep(const phys::StepInfo& step) override;
  Attached* Find(const TEntity* entity);
  // The object's actuator, slider and control value go.
  void Detach(Attached& object);
  void SetMoving(TEntity* entity, int32_t on);
  void Halt(Attached& object);
  void Reset();
  // The slider along the object's direction, in world axes, from where the object is now.
  void Fit(Attached& object);
  template <class Change>
  int ForSelected(TEntity* entity, Change change);
  phys::Environment* environment_;
};
