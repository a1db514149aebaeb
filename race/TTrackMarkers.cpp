// The race markers of the track: start positions, path progress, checkpoints and zones.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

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

using PathLink = TList<TPathNode*>::Node;

// One node of a walk through the network and the link it follows next.
struct WalkStep {
  TPathNode* node;
  const PathLink* link;
};

// The nodes reached from the start, each with the successors it leads on to, in an order where
// every node comes after all the nodes leading to it. A node numbered 0 (the start) ends a chain;
// a link back into the walk's current chain closes a loop that misses the start and is left out,
// which is what makes such an order exist. The walk keeps its own stack: networks are long.
std::vector<std::pair<TPathNode*, std::vector<TPathNode*>>> ReachedInChainOrder(TPathNode* start) {
  enum class Mark { OnChain, Done };
  std::unordered_map<TPathNode*, Mark> marks{{start, Mark::OnChain}};
  std::unordered_map<TPathNode*, std::vector<TPathNode*>> next;
  std::vector<std::pair<TPathNode*, std::vector<TPathNode*>>> order;
  std::vector<WalkStep> chain{{start, start->successors.head}};
  while (!chain.empty()) {
    WalkStep& step = chain.back();
    if (!step.link) {
      marks[step.node] = Mark::Done;
      order.emplace_back(step.node, std::move(next[step.node]));
      chain.pop_back();
      continue;
    }
    TPathNode* to = step.link->value;
    TPathNode* from = step.node;
    step.link = step.link->next;
    if (!to || to->progress == 0) continue;
    const auto mark = marks.find(to);
    if (mark != marks.end() && mark->second == Mark::OnChain) continue;
    next[from].push_back(to);
    if (mark == marks.end()) {
      marks.emplace(to, Mark::OnChain);
      chain.push_back({to, to->successors.head});
    }
  }
  std::reverse(order.begin(), order.end());
  return order;
}

// Each node reached gets the longest chain's numbering (10 a link) when that is more than it has.
void NumberLongestChains(TPathNode* start) {
  std::unordered_map<TPathNode*, int32_t> numbered{{start, start->progress}};
  for (const auto& [node, successors] : ReachedInChainOrder(start)) {
    const auto found = numbered.find(node);
    if (found == numbered.end()) continue;
    const int32_t value = found->second + 10;
    for (TPathNode* to : successors) {
      if (to->progress >= value) continue;
      to->progress = value;
      numbered[to] = value;
    }
  }
}

// Each node not numbered yet gets the numbering of the first chain that reaches it.
void NumberFirstVisits(TPathNode* start) {
  std::vector<WalkStep> chain{{start, start->successors.head}};
  while (!chain.empty()) {
    WalkStep& step = chain.back();
    if (!step.link) {
      chain.pop_back();
      continue;
    }
    TPathNode* to = step.link->value;
    const int32_t value = step.node->progress + 10;
    step.link = step.link->next;
    if (!to || to->progress >= 0) continue;
    to->progress = value;
    chain.push_back({to, to->successors.head});
  }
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
  if (gGameState == 3) NumberFirstVisits(node);
  else NumberLongestChains(node);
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
