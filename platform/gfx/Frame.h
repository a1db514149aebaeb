#pragma once
#include <vector>

#include "gfx/Matrix.h"
#include "gfx/Plugin.h"
#include "gfx/UserData.h"

namespace gfx {

class Frame;

// Base of the objects that hang on a frame (atomics, cameras, lights): the frame knows them,
// so that destroying a frame leaves none of them pointing at it.
class FrameObject {
 public:
  FrameObject() = default;
  FrameObject(const FrameObject&) = delete;
  FrameObject& operator=(const FrameObject&) = delete;

  Frame* GetFrame() const { return frame_; }
  void SetFrame(Frame* frame);

 protected:
  ~FrameObject() { SetFrame(nullptr); }

 private:
  friend class Frame;
  Frame* frame_ = nullptr;
};

// A node of a transform hierarchy. Its modelling matrix places it in its parent's space; its
// world matrix (LTM) is modelling x parent's world matrix, recomputed lazily: any change marks
// the frame and its subtree stale and the hierarchy dirty, and GetLTM brings them up to date.
class Frame : public Extensible {
 public:
  static Frame* Create();
  // Destroys one frame: it leaves its parent, its children become roots, its objects lose it.
  static void Destroy(Frame* frame);
  // Destroys a frame with all its descendants.
  static void DestroyHierarchy(Frame* frame);
  // A copy of the frame and its descendants (matrices, user data, plugin data), without parent
  // and without objects.
  Frame* CloneHierarchy() const;

  Frame* Parent() const { return parent_; }
  Frame* Root();
  Frame* FirstChild() const { return child_; }
  Frame* NextSibling() const { return next_; }
  // Detaches the child from its parent first. A frame cannot become its own ancestor.
  bool AddChild(Frame* child);
  void RemoveFromParent();

  const Matrix& GetMatrix() const { return modelling_; }
  // For direct edits of the modelling matrix; call UpdateObjects afterwards.
  Matrix& MatrixForEdit() { return modelling_; }
  void UpdateObjects();

  void Transform(const Matrix& m, CombineOp op);
  void Translate(V3d t, CombineOp op);
  void Rotate(V3d axis, float angleDeg, CombineOp op);
  void Scale(V3d s, CombineOp op);

  // The world matrix, brought up to date first.
  const Matrix& GetLTM();
  // The stored world matrix as it stands, for callers that keep it in step themselves.
  Matrix& StoredLTM() { return ltm_; }
  // True while some frame of this hierarchy has a stale world matrix.
  bool IsHierarchyDirty() { return Root()->hierarchyDirty_; }

  const std::vector<FrameObject*>& Objects() const { return objects_; }
  std::vector<UserDataArray>& UserData() { return userData_; }
  const std::vector<UserDataArray>& UserData() const { return userData_; }

 private:
  friend class FrameObject;
  Frame() : Extensible(PluginClass::Frame) {}
  ~Frame();
  void MarkSubtreeStale();
  void SyncSubtree(const Matrix* parentLtm, bool parentChanged);

  Matrix modelling_;
  Matrix ltm_;
  Frame* parent_ = nullptr;
  Frame* child_ = nullptr;
  Frame* next_ = nullptr;
  bool stale_ = false;
  bool hierarchyDirty_ = false;
  std::vector<FrameObject*> objects_;
  std::vector<UserDataArray> userData_;
};

}  // namespace gfx
