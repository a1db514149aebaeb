#pragma once
#include <string>

#include "core/Timer.h"
#include "race/TEvent.h"

// A flick: objects thrown again and again, each along its direction at its speed with a random
// spread, from a named atomic of a reference model when one is given, under the event's push.
class TEventPichnette : public TEvent {
 public:
  struct Record {
    TEntity* entity = nullptr;
    float direction[3] = {};  // object frame
    float speed = 0;
    TEntity* reference = nullptr;
    std::string atomName;
    float period = 0;  // ms
    TGameStopwatch stopwatch;
    float maxAngle = 0;  // degrees
    float spread = 0;    // relative
    int32_t active = 1;
  };

  TEventPichnette(const char* name, TEntity* trigger, const float push[3], float pushForce);
  ~TEventPichnette() override;

  void Start() override;
  void Stop() override;
  void Forget(TEntity* entity) override;
  // The object turns into a phantom that is thrown from now on.
  void InsertEntity(TEntity* entity, const float direction[3], float speed, TEntity* reference,
                    const char* atomName, float period, float maxAngle, float spread);
  // 1, or 0 when the object has no record; it keeps its state.
  int RemoveEntity(TEntity* entity);
  int StartEntity(TEntity* entity);
  int StopEntity(TEntity* entity);
  // Once per frame: stopped objects leave the simulation, the others are thrown again once their
  // period is over.
  void Update();
  void Flick(Record& record);

  float push[3];
  float pushForce;
  std::vector<Record> records;

 protected:
  // The objects keep their state, or take the one another event that holds them gives them.
  void LetGoOfKind() override;

 private:
  Record* Find(const TEntity* entity);
};
