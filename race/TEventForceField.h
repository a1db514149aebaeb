#pragma once
#include "race/TEvent.h"

// Mask bits of the kinds a force field takes.
enum : int32_t {
  kForceFieldPods = 1,
  kForceFieldMissiles = 2,
  kForceFieldObjects = 4,
};

// A force field: every entity inserted whose kind its mask names gets a named field on its body
// (pushing along a direction, or from a centre), which the event switches on and off.
class TEventForceField : public TEvent {
 public:
  TEventForceField(const char* name, TEntity* owner, float force, float establishSpeed, int32_t central,
                   const float vector[3], int32_t mask);
  ~TEventForceField() override;

  void Start() override;
  void Stop() override;
  void Forget(TEntity* entity) override {
    if (const int32_t index = IndexOf(entities, entity); index >= 0) entities.erase(entities.begin() + index);
    TEvent::Forget(entity);
  }
  void ReInit() override {
    if (active) Stop();
  }
  // 1 when the mask takes the entity's kind.
  int ControlEntityWithMask(TEntity* entity);
  // The mask test's result; an accepted entity with a body gets the field.
  int InsertEntity(TEntity* entity);
  // 1, or 0 when the entity was not inserted.
  int RemoveEntity(TEntity* entity);
  // Drops the inserted entities the new mask rejects.
  void SetForceFieldMask(int32_t newMask);
  void SetForceValue(float value);
  void SetEstablishSpeed(float value);
  void SetFlagDirectionCentral(int32_t flag);
  void SetForceFieldDirection(float x, float y, float z);

  std::vector<TEntity*> entities;
  int32_t mask;
  float force;
  float establishSpeed;
  int32_t central;
  float vector[3];

 protected:
  // Takes every field off its entity: each bears this event's creation name, which no other
  // live event's fields bear.
  void LetGoOfKind() override;

 private:
  // The fields bear the creation name, which a rename leaves alone.
  std::string fieldName_;
};
