#include "ai/PathRecording.h"

#include "ai/PathDebugLines.h"

#include <deque>
#include <limits>

#include "ai/AiDriving.h"
#include "ai/AiServices.h"
#include "ai/TPathNode.h"
#include "render/ClumpHelpers.h"
#include "core/DebugLog.h"
#include "physics/TPhyPod.h"
#include "race/TEntityManager.h"
#include "race/TEntityPod.h"
#include "race/TEntityTrigger.h"
#include "race/TGameMode.h"
#include "race/TTrack.h"

int32_t gPathRecording = 0;

namespace {

constexpr float kSampleSpacing = 10;
constexpr size_t kHistoryLength = 10;
// A branch must be this long to join the network where it comes back.
constexpr int32_t kShortestBranch = 10;
// A segment with more nodes than this is known: no new branch starts there.
constexpr int32_t kKnownSegmentNodes = 10;
constexpr float kAheadDistance = 5;
// Samples after the finish before the player is put back.
constexpr int32_t kSamplesAfterFinish = 25;

struct TPathSample {
  gfx::V3d position;
  gfx::V3d up;
  int16_t speed = 0;
  TTrackSegment* segment = nullptr;
};

// The state of the recording in the race.
struct TPathRecorder {
  std::deque<TPathSample> history;  // the last samples, oldest first
  bool sampled = false;             // history.back() is the previous sample
  bool branch = true;               // recording a branch
  int32_t branchNodes = 0;
  int32_t lastId = 0;
  bool finishSeen = false;
  int32_t afterFinish = 0;
  TPathNode* lastNode = nullptr;  // the node made most recently
};
TPathRecorder gRecorder;

bool InAnyFinish(TEntityPod* pod) {
  for (auto* n = gTrack->finishTriggers.head; n; n = n->next)
    if (static_cast<TEntityTrigger*>(n->value)->IsEntityIn(pod, 0)) return true;
  return false;
}

// The previous sample's segment while it still holds the position.
TTrackSegment* SampleSegment(const gfx::V3d& position) {
  TTrackSegment* previous = gRecorder.sampled ? gRecorder.history.back().segment : nullptr;
  if (previous && previous->atomic && AtomicContainsPoint(previous->atomic, position)) return previous;
  if (TTrackSegment* found = FindSegmentAt(position)) {
    DebugPrintf("on est dans %s", found->name.c_str());
    return found;
  }
  return previous;
}

TPathSample Sample(TEntityPod* pod, const gfx::V3d& position) {
  TPathSample s;
  s.position = position;
  if (TPhyPod* body = pod->GetPhyPod()) {
    body->GetUpVector(&s.up);
    s.speed = static_cast<int16_t>(body->GetSpeed());
  }
  s.segment = SampleSegment(position);
  return s;
}

// A new node for the sample, after the given node (none: unlinked); ids that the network holds
// already are passed over.
TPathNode* AppendSample(const TPathSample& s, TPathNode* after) {
  while (gRecorder.lastId < std::numeric_limits<int32_t>::max() && FindPathNode(gRecorder.lastId + 1))
    ++gRecorder.lastId;
  TPathNode* node = CreatePathNode(++gRecorder.lastId, s.position, s.up, s.speed, s.segment);
  if (!node) return nullptr;
  LinkPathNodes(after, node);
  gRecorder.lastNode = node;
  ++gRecorder.branchNodes;
  BuildPathDebugLines();
  return node;
}

// A joined branch or a finished run is written: writing drops dead ends, which may take the last
// node along, so no branch goes on from it.
void EndBranch(bool write) {
  gRecorder.branch = false;
  gRecorder.branchNodes = 0;
  gRecorder.lastNode = nullptr;
  if (write && gTGameMode && gTGameMode->trackName) SavePath(gTGameMode->trackName);
}

// The branch came back within reach of a known node of its segment: joined on to it when long
// enough, else taken away again back to the branch point.
void EndBranchAt(TPathNode* known) {
  TPathNode* last = gRecorder.lastNode;
  const bool join = gRecorder.branchNodes >= kShortestBranch;
  if (join) {
    DebugPrintf("On raccorde");
    LinkPathNodes(last, known->successors.head ? known->successors.head->value : known);
  } else {
    DebugPrintf("On vire ce raccord car trop court");
    for (TPathNode* node = last; node;) {
      TPathNode* before = node->predecessors.head ? node->predecessors.head->value : nullptr;
      const bool branchPoint = before && before->successors.count > 1;
      RemovePathNode(node);
      node = branchPoint ? nullptr : before;
    }
  }
  BuildPathDebugLines();
  EndBranch(join);
}

TPathNode* KnownNodeNear(const TPathSample& s) {
  for (auto* n = gPathNodes.head; n; n = n->next) {
    TPathNode* node = n->value;
    if (node != gRecorder.lastNode && node->segment == s.segment &&
        gfx::Length(node->Position() - s.position) < kSampleSpacing)
      return node;
  }
  return nullptr;
}

int32_t NodesIn(const TTrackSegment* segment) {
  int32_t count = 0;
  for (auto* n = gPathNodes.head; n; n = n->next) count += n->value->segment == segment ? 1 : 0;
  return count;
}

// The way leaves the known nodes: it branches off from the node nearest to one of the recent
// samples, with that sample and those after it.
void StartBranch() {
  const std::deque<TPathSample>& history = gRecorder.history;
  size_t from = history.size();
  TPathNode* nearest = nullptr;
  float best = std::numeric_limits<float>::max();
  for (size_t i = 0; i < history.size(); ++i)
    for (auto* n = gPathNodes.head; n; n = n->next) {
      if (n->value->segment != history[i].segment) continue;
      const float d = gfx::LengthSquared(n->value->Position() - history[i].position);
      if (d < best) {
        best = d;
        nearest = n->value;
        from = i;
      }
    }
  if (!nearest) return;
  DebugPrintf("Nouvel embranchement");
  const bool ahead = IsPastPathNode(nearest, history[from].position) && best > kAheadDistance * kAheadDistance;
  TPathNode* after = ahead || !nearest->predecessors.head ? nearest : nearest->predecessors.head->value;
  gRecorder.branchNodes = 0;
  for (size_t i = from; i < history.size() && after; ++i) after = AppendSample(history[i], after);
  gRecorder.branch = true;
}

// Player1 back where its physics started it, to be placed on the path afresh.
void PutBack() {
  TEntityPod* pod = gTEntityManager ? static_cast<TEntityPod*>(gTEntityManager->GetPod("Player1")) : nullptr;
  if (!pod) return;
  if (pod->phyObject) pod->phyObject->SetMatrix(pod->phyObject->matrix);
  pod->nearestPathNode = nullptr;
  pod->pathSide = 0;
  pod->pathList.Clear();
}

}  // namespace

void StartPathRecording() {
  gPathRecording = gCreatPathIA;
  // Nothing of another race's recording belongs to this track.
  gRecorder = TPathRecorder{};
}

void RecordPathNetwork() {
  auto* pod = gTEntityManager ? static_cast<TEntityPod*>(gTEntityManager->player1) : nullptr;
  if (!pod || !gTrack) return;
  const gfx::V3d position = PodPosition(pod);
  if (!gRecorder.finishSeen && InAnyFinish(pod)) gRecorder.finishSeen = true;
  if (gRecorder.sampled && gfx::Length(position - gRecorder.history.back().position) <= kSampleSpacing) return;
  if (gRecorder.finishSeen && ++gRecorder.afterFinish > kSamplesAfterFinish) {
    gRecorder.afterFinish = 0;
    EndBranch(true);
    PutBack();
  }
  const TPathSample sample = Sample(pod, position);
  gRecorder.history.push_back(sample);
  if (gRecorder.history.size() > kHistoryLength) gRecorder.history.pop_front();
  gRecorder.sampled = true;

  if (gRecorder.branch) {
    if (TPathNode* known = KnownNodeNear(sample)) {
      EndBranchAt(known);
    } else {
      AppendSample(sample, gRecorder.lastNode);
    }
  } else if (NodesIn(sample.segment) <= kKnownSegmentNodes) {
    StartBranch();
  }
}
