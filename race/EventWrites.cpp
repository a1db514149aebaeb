/*
 * Lets several events and the scripts set the same value of an entity and undo their settings in
 * any order. The record keeps, per entity and value, the setting found before the first recorded
 * write and the latest write of each writer. RecordWrite opens an entry, script writes join one
 * that exists, and StrikeOutWrites brings back the newest write left or the first setting. Entries
 * are keyed by the entity's address, so one left behind would be taken for a later entity at that
 * address; ForgetWrites removes them.
 */
#include "race/EventWrites.h"

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "physics/TPhyObject.h"
#include "physics/TPhyPod.h"
#include "race/TEntity.h"
#include "race/TEvent.h"
#include "render/TRenderEngine.h"
#include "sfx/TCamera.h"

namespace {

struct Write {
  TEvent* writer;  // null: the scripts
  uint64_t order;
  HeldSetting setting;
};

struct Kept {
  HeldSetting before;
  std::vector<Write> writes;  // one per writer
};

using Key = std::pair<const TEntity*, HeldValue>;

std::map<Key, Kept>& Record() {
  static std::map<Key, Kept> record;
  return record;
}

// Grows with every write: the newest has the greatest.
uint64_t gWrites = 0;

TPhyPod* PhyPod(TEntity* entity) {
  return entity->phyObject && entity->phyObject->IsPod() ? static_cast<TPhyPod*>(entity->phyObject) : nullptr;
}

TCamera* RaceCameraOf(const TEntity* entity) {
  if (!(entity->flags & kEntityPlayer1) || !gTRenderEngine) return nullptr;
  return gTRenderEngine->raceCamera;
}

// Where the entity lacks the physics object, pod or camera concerned, the setting has no effect,
// though RecordWrite still keeps it.
void Apply(TEntity* entity, HeldValue value, TEvent* writer, const HeldSetting& setting) {
  switch (value) {
    case HeldValue::kCollisions:
      if (entity->phyObject) entity->phyObject->EnableCollisions(setting.flag);
      break;
    case HeldValue::kActivation:
      if (entity->phyObject) entity->phyObject->EnableSimulation(setting.flag);
      break;
    case HeldValue::kJumpGravity:
      if (TPhyPod* pod = PhyPod(entity)) {
        pod->jumpGravityOwn = setting.flag;
        pod->jumpGravityMagnitude = setting.magnitude;
        std::copy(setting.direction, setting.direction + 3, pod->jumpGravityDirection);
      }
      break;
    case HeldValue::kCameraSetting:
      if (TCamera* camera = RaceCameraOf(entity)) camera->jumpSetting = setting.flag;
      break;
    case HeldValue::kCarrying:
      // Nothing carried it before its first carrier, which undoes its own carrying when it is the
      // last: only a carrier's write is ever shown again.
      if (writer) writer->CarryOn(entity);
      break;
  }
}

}  // namespace

// Gives a default HeldSetting where the entity has nothing to read from, and for kCarrying, which
// has no earlier state to restore.
HeldSetting ReadHeld(TEntity* entity, HeldValue value) {
  HeldSetting setting;
  switch (value) {
    case HeldValue::kCollisions:
      if (entity->phyObject) setting.flag = entity->phyObject->IsCollisionDetectionEnabled();
      break;
    case HeldValue::kActivation:
      if (entity->phyObject) setting.flag = entity->phyObject->IsSimulated();
      break;
    case HeldValue::kJumpGravity:
      if (const TPhyPod* pod = PhyPod(entity)) {
        setting.flag = pod->jumpGravityOwn;
        setting.magnitude = pod->jumpGravityMagnitude;
        std::copy(pod->jumpGravityDirection, pod->jumpGravityDirection + 3, setting.direction);
      }
      break;
    case HeldValue::kCameraSetting:
      if (const TCamera* camera = RaceCameraOf(entity)) setting.flag = camera->jumpSetting;
      break;
    case HeldValue::kCarrying:
      break;
  }
  return setting;
}

void RecordWrite(TEntity* entity, HeldValue value, TEvent* writer, const HeldSetting& setting) {
  auto [it, first] = Record().try_emplace({entity, value});
  // Has to come before Apply, or the new setting would be kept as the earlier one.
  if (first) it->second.before = ReadHeld(entity, value);
  // A writer's older write is replaced and the new one counts as newest. If A writes, then B, then
  // A again, striking out A brings back B's setting.
  std::erase_if(it->second.writes, [&](const Write& w) { return w.writer == writer; });
  it->second.writes.push_back({writer, ++gWrites, setting});
  Apply(entity, value, writer, setting);
}

void SetHeld(TEntity* entity, HeldValue value, const HeldSetting& setting) { Apply(entity, value, nullptr, setting); }

void RecordScriptWrite(TEntity* entity, HeldValue value, const HeldSetting& setting) {
  // Without events' writes, what the script sets is simply what the entity has when one first takes it.
  if (Record().contains({entity, value})) RecordWrite(entity, value, nullptr, setting);
  else SetHeld(entity, value, setting);
}

void StrikeOutWrites(TEntity* entity, const TEvent* writer, const HeldValue* values, int count, bool shown) {
  for (int i = 0; i < count; ++i) {
    const auto it = Record().find({entity, values[i]});
    if (it == Record().end()) continue;
    // Drops the whole entry, other writers' writes included, and leaves the entity with the
    // setting it has now.
    if (!shown) {
      Record().erase(it);
      continue;
    }
    std::vector<Write>& writes = it->second.writes;
    std::erase_if(writes, [&](const Write& w) { return w.writer == writer; });
    const auto newest = std::max_element(writes.begin(), writes.end(),
                                         [](const Write& a, const Write& b) { return a.order < b.order; });
    // With no write left, max_element gives the end, and the setting from before the first write
    // returns.
    if (newest == writes.end()) Apply(entity, values[i], nullptr, it->second.before);
    else Apply(entity, values[i], newest->writer, newest->setting);
  }
}

void ForgetWrites(const TEntity* entity) {
  auto& record = Record();
  // Keys sort by entity first and value second, so this range covers the entity's entries as long
  // as kCollisions is the lowest HeldValue and kCarrying the highest.
  record.erase(record.lower_bound({entity, HeldValue::kCollisions}), record.upper_bound({entity, HeldValue::kCarrying}));
}
