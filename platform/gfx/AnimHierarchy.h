#pragma once
#include <cstdint>
#include <vector>

namespace gfx {

struct Animation;
class Frame;

// Stream chunk (and frame plugin id) of the hierarchy data that frames carry.
constexpr uint32_t kChunkAnimHierarchy = 0x11E;

// Node flags: the node is the last child of its parent (pop), or has younger siblings (push).
enum : int32_t { kAnimNodePop = 1, kAnimNodePush = 2 };
// Hierarchy flag: UpdateMatrices writes the pose into the node frames' modelling matrices.
constexpr int32_t kAnimHierarchyUpdateModellingMatrices = 0x1000;

struct AnimNode {
  int32_t id = 0;     // the node id of the frame it drives
  int32_t index = 0;
  int32_t flags = 0;
  Frame* frame = nullptr;  // set by AttachFrames
};

// The nodes of a frame tree that an animation drives, in depth-first order, with the animation
// being played and its time. It belongs to the frame that carries it.
class AnimHierarchy {
 public:
  // Makes the animation current at time 0 (null: none). False, with nothing current, when its
  // keyframes do not make one time-ordered track per node.
  bool SetCurrentAnim(const Animation* animation);
  // True when the animation's keyframes make one time-ordered track per node.
  bool Fits(const Animation& animation) const;
  const Animation* CurrentAnim() const { return current_; }
  float CurrentTime() const { return time_; }
  // Kept within 0 and the duration.
  void SetCurrentTime(float time);
  // Moves on; past the duration the time wraps to the start.
  void AddAnimTime(float dt);
  // Finds each node's frame by its id in the carrying frame's tree (the frame itself included).
  void AttachFrames();
  // With kAnimHierarchyUpdateModellingMatrices, gives each attached node frame its pose at the
  // current time.
  void UpdateMatrices();

  std::vector<AnimNode> nodes;
  int32_t flags = 0;
  Frame* parentFrame = nullptr;  // the frame that carries the hierarchy

 private:
  const Animation* current_ = nullptr;
  float time_ = 0;
  std::vector<std::vector<int32_t>> tracks_;  // keyframe indices of each node, in time order
};

// Registers the frames' node ids and hierarchies with the plugin registry and the streams.
bool AnimHierarchyPluginAttach();
// The node id the frame carries, -1 when none (or the plugin is not attached).
int32_t FrameGetAnimNodeId(const Frame* frame);
bool FrameSetAnimNodeId(Frame* frame, int32_t id);
// The hierarchy the frame carries, or null.
AnimHierarchy* FrameGetAnimHierarchy(const Frame* frame);
// The frame takes the hierarchy (replacing and destroying any other); false when the plugin
// is not attached, and the hierarchy is then destroyed.
bool FrameSetAnimHierarchy(Frame* frame, AnimHierarchy* hierarchy);
// The hierarchy of the frame, else the first one carried below it, depth-first.
AnimHierarchy* FindAnimHierarchy(Frame* frame);

}  // namespace gfx
