/*
 * Gives each frame a node id and, where set, an owned animation hierarchy, and plays keyframe
 * animations onto the frames. The per-frame data lives in a plugin slot, with callbacks that
 * build, destroy, copy and stream it. To play, SetCurrentAnim sorts the keyframes into one track
 * per node and AttachFrames ties nodes to frames by id. SetCurrentTime or AddAnimTime then moves
 * the time, and UpdateMatrices writes the blended poses. Without a current animation or attached
 * frames, UpdateMatrices changes nothing.
 */
#include "gfx/AnimHierarchy.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "gfx/Animation.h"
#include "gfx/ChunkIO.h"
#include "gfx/Frame.h"
#include "gfx/Log.h"
#include "gfx/Plugin.h"
#include "gfx/Stream.h"

namespace gfx {
namespace {

constexpr int32_t kHierarchyVersion = 0x100;

// What every frame carries: its node id and, on the root of an animated tree, the hierarchy.
struct FrameAnimData {
  // -1 means no id; AnimDataSize treats negative ids as unset.
  int32_t id = -1;
  // Owned by the slot: it is deleted with the frame's data or when another one replaces it.
  AnimHierarchy* hierarchy = nullptr;
};

PluginOffset gAnimData{PluginClass::Frame, kChunkAnimHierarchy};

FrameAnimData* AnimDataOf(const Frame* frame) { return PluginSlot<FrameAnimData>(frame, gAnimData); }

FrameAnimData* Slot(Extensible* object, int32_t offset) { return static_cast<FrameAnimData*>(object->PluginData(offset)); }

Extensible* ConstructAnimData(Extensible* object, int32_t offset, int32_t) {
  // The slot is raw memory inside the object, so the defaults must be constructed in place.
  new (Slot(object, offset)) FrameAnimData();
  return object;
}

Extensible* DestructAnimData(Extensible* object, int32_t offset, int32_t) {
  FrameAnimData* d = Slot(object, offset);
  delete d->hierarchy;
  d->hierarchy = nullptr;
  return object;
}

Extensible* CopyAnimData(Extensible* destination, const Extensible* source, int32_t offset, int32_t) {
  FrameAnimData* to = Slot(destination, offset);
  const auto* from = static_cast<const FrameAnimData*>(source->PluginData(offset));
  if (!to || !from) return destination;
  to->id = from->id;
  delete to->hierarchy;
  to->hierarchy = nullptr;
  if (from->hierarchy) {
    // The copy drives the copied frames: nothing is current and no frame attached yet.
    to->hierarchy = new AnimHierarchy();
    to->hierarchy->nodes = from->hierarchy->nodes;
    // The copied nodes still point at the source's frames and would drive the wrong tree.
    // AttachFrames has to run on the copy before it can move anything.
    for (AnimNode& n : to->hierarchy->nodes) n.frame = nullptr;
    to->hierarchy->flags = from->hierarchy->flags;
    to->hierarchy->parentFrame = static_cast<Frame*>(destination);
  }
  return destination;
}

Stream* ReadAnimData(Stream* s, int32_t, Extensible* object, int32_t offset, int32_t) {
  FrameAnimData* d = Slot(object, offset);
  int32_t version = 0, id = 0, count = 0;
  // Each node takes three 32-bit values, so the count is checked against 12 bytes a node before
  // memory is reserved for it.
  if (!d || !s->ReadI32(version) || !s->ReadI32(id) || !s->ReadI32(count) || version != kHierarchyVersion ||
      count < 0 || !CountFits(*s, count, 12)) {
    Log("gfx::AnimHierarchy: bad hierarchy data");
    return nullptr;
  }
  d->id = id;
  if (count == 0) return s;
  int32_t flags = 0, keyFrameSize = 0;
  // The keyframe size is read just to step past it.
  if (!s->ReadI32(flags) || !s->ReadI32(keyFrameSize)) return nullptr;
  auto* h = new AnimHierarchy();
  h->flags = flags;
  h->parentFrame = static_cast<Frame*>(object);
  h->nodes.resize(static_cast<size_t>(count));
  for (AnimNode& n : h->nodes) {
    if (!s->ReadI32(n.id) || !s->ReadI32(n.index) || !s->ReadI32(n.flags)) {
      Log("gfx::AnimHierarchy: truncated nodes");
      delete h;
      return nullptr;
    }
  }
  // The old hierarchy is replaced once all nodes have been read, so a truncated stream leaves it
  // in place.
  delete d->hierarchy;
  d->hierarchy = h;
  return s;
}

// Must agree with what WriteAnimData writes: 12 bytes for version, id and count, then with a
// hierarchy 8 more and 12 per node. Three nodes make 12 + 8 + 36 = 56 bytes.
int32_t AnimDataSize(const Extensible* object, int32_t offset, int32_t) {
  const auto* d = static_cast<const FrameAnimData*>(object->PluginData(offset));
  if (!d || (d->id < 0 && !d->hierarchy)) return 0;
  return 12 + (d->hierarchy ? 8 + 12 * static_cast<int32_t>(d->hierarchy->nodes.size()) : 0);
}

Stream* WriteAnimData(Stream* s, int32_t, const Extensible* object, int32_t offset, int32_t) {
  const auto* d = static_cast<const FrameAnimData*>(object->PluginData(offset));
  const AnimHierarchy* h = d->hierarchy;
  bool ok = s->WriteI32(kHierarchyVersion) && s->WriteI32(d->id) &&
            s->WriteI32(h ? static_cast<int32_t>(h->nodes.size()) : 0);
  if (h) {
    ok = ok && s->WriteI32(h->flags) && s->WriteI32(kAnimStdKeyFrameSize);
    for (const AnimNode& n : h->nodes) ok = ok && s->WriteI32(n.id) && s->WriteI32(n.index) && s->WriteI32(n.flags);
  }
  return ok ? s : nullptr;
}

// Searches depth first, starting with the frame itself, so of several frames with the same id the
// first one met wins.
Frame* FindById(Frame* frame, int32_t id) {
  if (!frame) return nullptr;
  if (FrameGetAnimNodeId(frame) == id) return frame;
  for (Frame* c = frame->FirstChild(); c; c = c->NextSibling())
    if (Frame* found = FindById(c, id)) return found;
  return nullptr;
}

}  // namespace

// Succeeds only when both the slot and its stream callbacks are registered; the second step is
// skipped if the first fails.
bool AnimHierarchyPluginAttach() {
  return RegisterPlugin(PluginClass::Frame, sizeof(FrameAnimData), kChunkAnimHierarchy, ConstructAnimData,
                        DestructAnimData, CopyAnimData) > 0 &&
         RegisterStreamPlugin(PluginClass::Frame, kChunkAnimHierarchy, ReadAnimData, WriteAnimData, AnimDataSize) > 0;
}

int32_t FrameGetAnimNodeId(const Frame* frame) {
  const FrameAnimData* d = AnimDataOf(frame);
  return d ? d->id : -1;
}

bool FrameSetAnimNodeId(Frame* frame, int32_t id) {
  FrameAnimData* d = AnimDataOf(frame);
  if (d) d->id = id;
  return d != nullptr;
}

AnimHierarchy* FrameGetAnimHierarchy(const Frame* frame) {
  const FrameAnimData* d = AnimDataOf(frame);
  return d ? d->hierarchy : nullptr;
}

// Takes ownership in either case: when the frame has no slot the hierarchy is deleted, so the
// caller must not use it after false. Setting the one already held is allowed and does not delete
// it.
bool FrameSetAnimHierarchy(Frame* frame, AnimHierarchy* hierarchy) {
  FrameAnimData* d = AnimDataOf(frame);
  if (!d) {
    delete hierarchy;
    return false;
  }
  if (d->hierarchy != hierarchy) delete d->hierarchy;
  d->hierarchy = hierarchy;
  if (hierarchy) hierarchy->parentFrame = frame;
  return true;
}

AnimHierarchy* FindAnimHierarchy(Frame* frame) {
  if (!frame) return nullptr;
  if (AnimHierarchy* h = FrameGetAnimHierarchy(frame)) return h;
  for (Frame* c = frame->FirstChild(); c; c = c->NextSibling())
    if (AnimHierarchy* h = FindAnimHierarchy(c)) return h;
  return nullptr;
}

namespace {

// The keyframe indices of each node in time order; false when they make no such tracks.
bool BuildTracks(const Animation& animation, size_t nodes, std::vector<std::vector<int32_t>>* tracks) {
  const auto& keys = animation.keyFrames;
  if (nodes == 0 || keys.size() < nodes) {
    Log("gfx::AnimHierarchy: %zu keyframes for %zu nodes", keys.size(), nodes);
    return false;
  }
  tracks->assign(nodes, {});
  std::vector<size_t> nodeOf(keys.size());
  // The first keyframes, one per node, open the tracks in node order; each later one joins the
  // track of its previous keyframe. With 2 nodes, keyframe 2 with previous 0 makes track 0 {0, 2}.
  // A keyframe 3 that also names 0 is refused, as the track now ends in 2.
  for (size_t k = 0; k < keys.size(); ++k) {
    size_t node = k;
    if (k >= nodes) {
      // A keyframe must follow the latest keyframe of its node, and not go back in time.
      const int32_t p = keys[k].previous;
      const auto pk = static_cast<size_t>(p);
      if (p < 0 || pk >= k || (*tracks)[nodeOf[pk]].back() != p || keys[pk].time > keys[k].time) {
        Log("gfx::AnimHierarchy: keyframe %zu does not follow its node's keyframes", k);
        return false;
      }
      node = nodeOf[pk];
    }
    nodeOf[k] = node;
    (*tracks)[node].push_back(static_cast<int32_t>(k));
  }
  return true;
}

}  // namespace

// Runs the same check as SetCurrentAnim without touching the current animation.
bool AnimHierarchy::Fits(const Animation& animation) const {
  std::vector<std::vector<int32_t>> tracks;
  return BuildTracks(animation, nodes.size(), &tracks);
}

bool AnimHierarchy::SetCurrentAnim(const Animation* animation) {
  // The old animation is dropped first, so after a failure none is current. The new one is held by
  // plain pointer and its keyframes by index, so it must outlive its use here and keep its
  // keyframes unchanged.
  current_ = nullptr;
  time_ = 0;
  tracks_.clear();
  if (!animation) return true;
  if (!BuildTracks(*animation, nodes.size(), &tracks_)) {
    tracks_.clear();
    return false;
  }
  current_ = animation;
  return true;
}

void AnimHierarchy::SetCurrentTime(float time) {
  // Without an animation the end is 0, which holds the time at 0.
  const float end = current_ ? current_->duration : 0;
  time_ = std::clamp(time, 0.0f, end);
}

void AnimHierarchy::AddAnimTime(float dt) {
  if (!current_) return;
  const float end = current_->duration;
  time_ += dt;
  if (end <= 0) {
    time_ = 0;
  } else if (time_ > end || time_ < 0) {
    // Wraps in both directions. With a duration of 2, 1.75 + 0.5 becomes 0.25, and 0.5 - 1 becomes
    // 1.5. A time exactly at the end stays there.
    time_ = std::fmod(time_, end);
    if (time_ < 0) time_ += end;
  }
}

void AnimHierarchy::AttachFrames() {
  // A node whose id is not found gets a null frame, and UpdateMatrices passes over it. Frames
  // added or given ids later need another call.
  for (AnimNode& n : nodes) n.frame = FindById(parentFrame, n.id);
}

void AnimHierarchy::UpdateMatrices() {
  if (!current_ || !(flags & kAnimHierarchyUpdateModellingMatrices)) return;
  const auto& keys = current_->keyFrames;
  for (size_t i = 0; i < nodes.size() && i < tracks_.size(); ++i) {
    Frame* frame = nodes[i].frame;
    if (!frame) continue;
    const std::vector<int32_t>& track = tracks_[i];
    // The last keyframe at or before the time, and the one after it.
    size_t a = 0;
    while (a + 1 < track.size() && keys[static_cast<size_t>(track[a + 1])].time <= time_) ++a;
    const AnimKeyFrame& k1 = keys[static_cast<size_t>(track[a])];
    const AnimKeyFrame& k2 = keys[static_cast<size_t>(track[std::min(a + 1, track.size() - 1)])];
    // Between keyframes at 1.0 and 1.5, a time of 1.25 gives t = 0.5. Before the first keyframe t
    // is clamped to 0, and past the last one both keyframes are the same, so the zero span avoids
    // a division by zero and the last pose holds.
    const float span = k2.time - k1.time;
    const float t = span > 0 ? std::clamp((time_ - k1.time) / span, 0.0f, 1.0f) : 0;
    Matrix m = MatrixFromQuat(Slerp(k1.rotation, k2.rotation, t));
    m.pos = k1.translation + (k2.translation - k1.translation) * t;
    // The flags are worked out after both rotation and position are in the matrix.
    UpdateMatrixFlags(m);
    frame->MatrixForEdit() = m;
    frame->UpdateObjects();
  }
}

}  // namespace gfx
