// The race markers of the track: start positions, path progress, checkpoints and zones.
#include <cstdlib>
#include <cstring>

#include "ai/TPathNode.h"
#include "core/GameState.h"
#include "gfx/Matrix.h"
#include "race/TEntity.h"
#include "race/TEntityManager.h"
#include "race/TEntityPod.h"
#include "race/TTrack.h"

namespace {

TNameKey StartKey(int64_t number) { return TNameKey::From(static_cast<uint64_t>(number)); }

bool NameHasAny(const std::string& name, std::initializer_list<const char*> markers) {
  for (const char* marker : markers)
    if (name.find(marker) != std::string::npos) return true;
  return false;
}

}  // namespace

gfx::Matrix* TTrack::GetStartPosition(int64_t number) const {
  const auto* node = startPositions.Find(StartKey(number));
  return node ? node->value : nullptr;
}

int TTrack::AddStartPosition(int64_t number, const gfx::Matrix& matrix) {
  if (startPositions.Find(StartKey(number))) return 0;
  auto* copy = new gfx::Matrix(matrix);
  if (startPositions.InsertUnique(StartKey(number), copy)) return 1;
  delete copy;
  return 0;
}

void NumberPathProgress(TPathNode* node, int32_t value) {
  if (!node || node->progress >= value || node->progress == 0) return;
  // The Catastrophe mode keeps the first numbering a node gets.
  if (gGameState == 3 && node->progress > 0) return;
  node->progress = value;
  for (auto* n = node->successors.head; n; n = n->next) NumberPathProgress(n->value, value + 10);
}

int TTrack::FindCheckpoints() {
  // The lowest start number below 100000 marks where the laps begin.
  const gfx::Matrix* first = nullptr;
  int64_t lowest = 0;
  for (auto* n = startPositions.head; n; n = n->next) {
    const auto number = static_cast<int64_t>((static_cast<uint64_t>(n->key.high) << 32) | n->key.low);
    if (number >= 100000 || (first && number >= lowest)) continue;
    lowest = number;
    first = n->value;
  }
  startNode = first ? FindNearestPathNode(first->pos) : nullptr;
  if (startNode) NumberPathProgress(startNode, 0);

  int32_t greatest = 0;
  for (auto* n = gPathNodes.head; n; n = n->next)
    if (n->value->progress > greatest) greatest = n->value->progress;
  lapLength = greatest + 10;

  if (!gTEntityManager) return 1;
  for (auto* n = gTEntityManager->triggers.head; n; n = n->next) {
    const std::string& triggerName = n->value->name;
    if (!NameHasAny(triggerName, {"check_", "Check_", "CHECK_"})) continue;
    // The number is read from the seventh character on, wherever the marker stands.
    const int number = triggerName.size() > 6 ? std::atoi(triggerName.c_str() + 6) : 0;
    checkpoints.InsertUnique(static_cast<int16_t>(number), n->value);
  }
  return 1;
}

int TTrack::FindZones() {
  if (!gTEntityManager) return 1;
  for (auto* n = gTEntityManager->triggers.head; n; n = n->next) {
    TEntity* trigger = n->value;
    if (NameHasAny(trigger->name, {"end_track_", "End_Track_", "END_TRACK_", "End_track_"}))
      finishTriggers.Append(trigger);
    if (NameHasAny(trigger->name, {"zone_smoke_", "Zone_Smoke_", "ZONE_SMOKE_", "Zone_smoke_"}))
      smokeZones.Append(trigger);
    if (NameHasAny(trigger->name, {"zone_mine_", "Zone_Mine_", "ZONE_MINE_", "Zone_mine_"}))
      mineZones.Append(trigger);
  }
  return 1;
}

int TTrack::ResetPodStats() {
  if (!gTEntityManager) return 1;
  podCount = static_cast<uint16_t>(gTEntityManager->pods.count);
  for (auto* n = gTEntityManager->pods.head; n; n = n->next) static_cast<TEntityPod*>(n->value)->ResetStats();
  return 1;
}
