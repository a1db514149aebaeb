#pragma once
#include <memory>

#include "core/Timer.h"
#include "race/TEvent.h"

namespace gfx {
struct Spline;
struct V3d;
}

// A jumper: the pods it takes follow its spline, from its start to its end over its duration,
// drawn along by their pose follower; then they go free (stopped dead, when so set).
class TEventJumper : public TEvent {
 public:
  // Parameters: duration (ms), stop at end, and the five follow settings of the pose follower.
  static constexpr int kParamCount = 7;
  struct Carried {
    TEntity* entity;
    TGameStopwatch stopwatch;
  };

  // Reads the spline from the loaded track's folder under "OBJETS3D\"; a spline that cannot be
  // read leaves the jumper without one (logged), and it then takes no pod.
  TEventJumper(const char* name, TEntity* trigger, const char* splineFile, const float params[kParamCount]);
  ~TEventJumper() override;

  // The carried entity follows this jumper's spline, from where its time has come to.
  void CarryOn(TEntity* entity) override;
  void ReInit() override {
    if (active) Stop();
  }
  void Forget(TEntity* entity) override;
  // 1, or 0 without a body or a spline. A pod it carries already is drawn on from where its
  // carrying has got to.
  int InsertEntity(TEntity* entity);
  // Once per frame: each pod to its point on the spline, or free at the end.
  void Update();
  // The end of the entity's carrying, with its message: 1, or 0 when the entity is not carried. It
  // goes on its own motion (stopped dead, when so set) unless another live jumper carries it.
  int Release(TEntity* entity);
  uint16_t GetNumAnimatedPod() const { return static_cast<uint16_t>(carried.size()); }

  std::unique_ptr<gfx::Spline> spline;
  float params[kParamCount];  // params[0] the duration in ms, params[1] the stop flag
  std::vector<Carried> carried;

 protected:
  // The carried entities go on their own motion where they are (unless another jumper carries
  // them), without the message of the end of a jump, which would run scripts inside the deletion.
  void LetGoOfKind() override;

 private:
  // The entity's pose follower draws it toward the target with the jumper's settings.
  void Carry(TEntity* entity, const gfx::V3d& target);
};
