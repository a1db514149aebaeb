// The track's segments: the atomics of its segment file, each a stretch of track with the lane
// tolerance that the AI keeps in it, linked into a graph by the neighbour names their frames'
// user data give.
#include <cstdlib>
#include <cstring>

#include "core/DebugLog.h"
#include "core/NameHash.h"
#include "core/TIniFile.h"
#include "gfx/Atomic.h"
#include "gfx/Clump.h"
#include "gfx/ClumpStream.h"
#include "gfx/Frame.h"
#include "gfx/Stream.h"
#include "gfx/World.h"
#include "race/TTrack.h"
#include "render/RpNamePlugins.h"
#include "render/TRenderEngine.h"

namespace {

// The spellings of the tolerance key that exporters have used.
constexpr const char* kToleranceKeys[] = {"Tolerance", "tolerance", "Tol\xE9rance", "tol\xE9rance", "TOLERANCE",
                                          "Tolerence", "tolerence", "Tol\xE9rence", "tol\xE9rence", "TOLERENCE"};

bool IsTolerance(const std::string& text) {
  for (const char* key : kToleranceKeys)
    if (text.find(key) != std::string::npos) return true;
  return false;
}

template <class V>
void AppendOnce(TList<V>& list, V value) {
  for (auto* n = list.head; n; n = n->next)
    if (n->value == value) return;
  list.Append(value);
}

}  // namespace

void TTrack::ReadSegments(const std::string& path) {
  // The debug displays of the track that "Game.ini" asks for.
  TIniFile game;
  const bool debug = game.Load("Game.ini");
  drawCollision = debug && game.GetNumber("DrawCollision") != 0 ? 1 : 0;
  gfx::Stream* stream = gfx::Stream::OpenFile(path.c_str(), gfx::Stream::Access::Read);
  if (!stream) return;
  gfx::ChunkHeader header;
  if (!stream->FindChunk(gfx::kChunkClump, &header)) {
    DebugPrintf("Pas de fichier segment nommé %s ", path.c_str());
  } else if (!(segmentsClump = gfx::ReadClump(*stream))) {
    DebugPrintf("ERROR in TTrack::Load(%s): the segment file %s is refused !", name.c_str(), path.c_str());
  }
  gfx::Stream::Close(stream);
  if (!segmentsClump) return;
  if (debug && game.GetNumber("DrawSegment") != 0 && world) world->AddClump(segmentsClump);
  if (gfx::Frame* frame = segmentsClump->GetFrame(); frame && gTRenderEngine)
    frame->Translate(gTRenderEngine->trackOrigin, gfx::CombineOp::Postcombine);
  BuildSegmentGraph();
}

void TTrack::BuildSegmentGraph() {
  if (!segmentsClump) return;
  // First walk: a segment and a node for each distinct name, in clump order.
  for (gfx::Atomic* atomic : segmentsClump->Atomics()) {
    const char* atomicName = RpAtomicGetName(atomic);
    if (!atomicName) continue;
    const TNameKey key = TNameKey::From(NameHash64(atomicName));
    if (segmentGraph.Find(key)) continue;
    auto* segment = new TTrackSegment;
    segment->key = key;
    segment->name = atomicName;
    segment->atomic = atomic;
    auto* node = new TTrackSegmentNode{key, segment, {}, {}};
    segmentGraph.InsertUnique(key, node);
    if (!firstSegment) firstSegment = node;
    lastSegment = node;
  }
  // Second walk: the neighbours and tolerances that each atomic's frame names.
  for (gfx::Atomic* atomic : segmentsClump->Atomics()) {
    const char* atomicName = RpAtomicGetName(atomic);
    if (!atomicName) {
      DebugPrintf("Pb dans fichier seg: Segment sans nom !!! ");
      continue;
    }
    gfx::Frame* frame = atomic->GetFrame();
    if (!frame) {
      DebugPrintf("Segment %s mal construit !!! ", atomicName);
      continue;
    }
    TTrackSegmentNode* node = segmentGraph.Find(NameHash64(atomicName))->value;
    if (frame->UserData().empty()) DebugPrintf("Pb dans fichier seg: Segment %s exporté sans UserData coché!!! ", atomicName);
    for (const gfx::UserDataArray& array : frame->UserData()) {
      if (array.Count() == 0) DebugPrintf("Segment %s sans fils !!! ", atomicName);
      for (const std::string& text : array.strings) {
        if (IsTolerance(text)) {
          // Only the low byte takes the number.
          const int value = text.size() > 9 ? std::atoi(text.c_str() + 9) : 0;
          node->segment->tolerance = (node->segment->tolerance & ~0xFF) | (value & 0xFF);
          continue;
        }
        auto* other = segmentGraph.Find(NameHash64(text.c_str()));
        if (!other || other->value == node) continue;
        AppendOnce(node->successors, other->value);
        AppendOnce(other->value->predecessors, node);
      }
    }
  }
}

void TTrack::ReleaseSegments() {
  for (auto* n = segmentGraph.head; n; n = n->next) {
    delete n->value->segment;
    delete n->value;
  }
  segmentGraph.Clear();
  firstSegment = lastSegment = nullptr;
  if (!segmentsClump) return;
  if (world && segmentsClump->GetFrame()) world->RemoveClump(segmentsClump);
  gfx::Clump::Destroy(segmentsClump);
  segmentsClump = nullptr;
}
