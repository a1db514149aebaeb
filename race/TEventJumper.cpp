#include "race/TEventJumper.h"

#include <algorithm>
#include <string>
#include <utility>

#include "core/DebugLog.h"
#include "gfx/Spline.h"
#include "physics/TPhyObject.h"
#include "physics/TPhyPod.h"
#include "race/TEntity.h"
#include "race/TTrack.h"

namespace {

constexpr int32_t kMsgReleased = 37;

// The entity's own motion takes over again: a pod's hover, drag and grip, which rested while the
// jumper carried it.
void StopCarrying(TEntity* entity) {
  TPhyObject* body = entity->phyObject;
  if (!body) return;
  if (body->IsPod()) static_cast<TPhyPod*>(body)->StopScriptedMotion();
  else body->StopMotionControl();
}

}  // namespace

TEventJumper::TEventJumper(const char* eventName, TEntity* trigger, const char* splineFile,
                           const float settings[kParamCount])
    : TEvent(eventName, kEventJumper, trigger) {
  std::copy(settings, settings + kParamCount, params);
  const std::string track = gTrack ? gTrack->Name() : std::string();
  const std::string path = "OBJETS3D\\" + (track.empty() ? std::string() : track + "\\") + splineFile;
  spline.reset(gfx::ReadSplineFile(path.c_str()));
  if (!spline) DebugPrintf("ERROR in TEventJumper::TEventJumper(%s): cannot read the spline %s", eventName, path.c_str());
}

TEventJumper::~TEventJumper() { LetGo(); }

void TEventJumper::LetGoOfKind() {
  for (Carried& c : std::exchange(carried, {})) LetGoOf(c.entity, [&] { StopCarrying(c.entity); });
}

void TEventJumper::CarryOn(TEntity* entity) {
  const auto it = std::find_if(carried.begin(), carried.end(), [&](const Carried& c) { return c.entity == entity; });
  if (it == carried.end() || !entity->phyObject || !spline) return;
  const float duration = params[0];
  const auto t = static_cast<float>(it->stopwatch.Elapsed());
  Carry(entity, spline->PointAt(duration > 0 ? std::min(1.0f, t / duration) : 1.0f));
}

void TEventJumper::Carry(TEntity* entity, const gfx::V3d& target) {
  // A pod's own hover, drag and grip would hold it against its follower: they rest meanwhile.
  if (entity->phyObject->IsPod()) {
    static_cast<TPhyPod*>(entity->phyObject)->StartScriptedMotion(params, target);
  } else {
    entity->phyObject->StartMotionControl(params);
    entity->phyObject->SetMotionTarget(target);
  }
}

void TEventJumper::Forget(TEntity* entity) {
  std::erase_if(carried, [&](const Carried& c) { return c.entity == entity; });
  TEvent::Forget(entity);
}

int TEventJumper::InsertEntity(TEntity* entity) {
  // Without its path the jumper would draw the pod toward nowhere.
  if (!entity->phyObject || !spline) return 0;
  // A pod taken again on its way (its trigger sees it enter again) is drawn on from the point its
  // carrying has reached: a second record would draw it back to the start, and release it once
  // per record.
  if (std::none_of(carried.begin(), carried.end(), [&](const Carried& c) { return c.entity == entity; })) {
    Carried c{entity, {}};
    c.stopwatch.Start();
    carried.push_back(c);
  }
  Hold(entity, Holding::kMotion);
  Write(entity, HeldValue::kCarrying, {});
  return 1;
}

void TEventJumper::Update() {
  const float duration = params[0];
  for (size_t i = 0; i < carried.size();) {
    Carried& c = carried[i];
    const auto t = static_cast<float>(c.stopwatch.Elapsed());
    if (t >= duration) {
      Release(c.entity);  // erases the record
      continue;
    }
    if (c.entity->phyObject) c.entity->phyObject->SetMotionTarget(spline->PointAt(t / duration));
    ++i;
  }
}

int TEventJumper::Release(TEntity* entity) {
  const auto it = std::find_if(carried.begin(), carried.end(), [&](const Carried& c) { return c.entity == entity; });
  if (it == carried.end()) return 0;
  carried.erase(it);
  // A pod that another live jumper carries goes on along that one's path.
  TEvent::Release(entity, [&] {
    StopCarrying(entity);
    if (params[1] != 0.0f && entity->phyObject) entity->phyObject->Slow(1.0f);
  });
  entity->notify(kMsgReleased, 0, 0);
  return 1;
}
