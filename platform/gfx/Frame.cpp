/*
 * Keeps a tree of frames as parent, first-child and next-sibling links, and the two-way links
 * between frames and the objects hung on them. Changes to a matrix or to the links end in
 * UpdateObjects, which marks the subtree stale and flags the root; GetLTM later finds that flag
 * and recomputes world matrices from the root down. The dirty flag is read at the root, so a frame
 * that becomes a child has its own flag cleared and the new root is flagged instead.
 */
#include "gfx/Frame.h"

#include <algorithm>

namespace gfx {

// Leaves the old frame's list before joining the new one, so an object stands in one list at most.
// Null just detaches, and the same frame again returns early without a second entry.
void FrameObject::SetFrame(Frame* frame) {
  if (frame_ == frame) return;
  if (frame_) std::erase(frame_->objects_, this);
  frame_ = frame;
  if (frame_) frame_->objects_.push_back(this);
}

Frame* Frame::Create() {
  auto* f = new Frame();
  if (!f->ConstructPlugins()) {
    delete f;
    return nullptr;
  }
  return f;
}

Frame::~Frame() {
  // Written straight to frame_, since SetFrame would erase from objects_ while this loop walks it.
  for (FrameObject* o : objects_) o->frame_ = nullptr;
}

void Frame::Destroy(Frame* frame) {
  if (!frame) return;
  frame->RemoveFromParent();
  while (frame->child_) frame->child_->RemoveFromParent();
  delete frame;
}

void Frame::DestroyHierarchy(Frame* frame) {
  if (!frame) return;
  frame->RemoveFromParent();
  while (Frame* child = frame->child_) {
    frame->child_ = child->next_;
    // With the parent already null, RemoveFromParent in the recursive call returns at once and
    // does not mark the doomed subtree stale again.
    child->parent_ = nullptr;
    child->next_ = nullptr;
    DestroyHierarchy(child);
  }
  delete frame;
}

Frame* Frame::CloneHierarchy() const {
  Frame* copy = Create();
  if (!copy) return nullptr;
  copy->CopyPlugins(*this);
  copy->modelling_ = modelling_;
  copy->ltm_ = ltm_;
  copy->userData_ = userData_;
  copy->stale_ = true;
  copy->hierarchyDirty_ = true;
  // Children are appended in order so that a clone walks like the original.
  Frame* last = nullptr;
  for (const Frame* c = child_; c; c = c->next_) {
    Frame* cc = c->CloneHierarchy();
    if (!cc) {
      DestroyHierarchy(copy);
      return nullptr;
    }
    cc->parent_ = copy;
    cc->hierarchyDirty_ = false;
    (last ? last->next_ : copy->child_) = cc;
    last = cc;
  }
  return copy;
}

Frame* Frame::Root() {
  Frame* f = this;
  while (f->parent_) f = f->parent_;
  return f;
}

bool Frame::AddChild(Frame* child) {
  if (!child || child == this) return false;
  // A loop among the ancestors would keep Root and the recursive walks from ending.
  for (Frame* a = parent_; a; a = a->parent_)
    if (a == child) return false;
  child->RemoveFromParent();
  child->parent_ = this;
  // Appending keeps the children in the order they were added, which streams rely on.
  Frame** slot = &child_;
  while (*slot) slot = &(*slot)->next_;
  *slot = child;
  child->hierarchyDirty_ = false;
  child->UpdateObjects();
  return true;
}

void Frame::RemoveFromParent() {
  if (!parent_) return;
  for (Frame** slot = &parent_->child_; *slot; slot = &(*slot)->next_) {
    if (*slot == this) {
      *slot = next_;
      break;
    }
  }
  // Both links are cleared before UpdateObjects, so that Root stops here and this frame carries
  // the dirty flag of its own hierarchy.
  parent_ = nullptr;
  next_ = nullptr;
  UpdateObjects();
}

void Frame::MarkSubtreeStale() {
  stale_ = true;
  for (Frame* c = child_; c; c = c->next_) c->MarkSubtreeStale();
}

void Frame::UpdateObjects() {
  MarkSubtreeStale();
  Root()->hierarchyDirty_ = true;
}

void Frame::Transform(const Matrix& m, CombineOp op) {
  gfx::Transform(modelling_, m, op);
  UpdateObjects();
}

void Frame::Translate(V3d t, CombineOp op) {
  gfx::Translate(modelling_, t, op);
  UpdateObjects();
}

void Frame::Rotate(V3d axis, float angleDeg, CombineOp op) {
  gfx::Rotate(modelling_, axis, angleDeg, op);
  UpdateObjects();
}

void Frame::Scale(V3d s, CombineOp op) {
  gfx::Scale(modelling_, s, op);
  UpdateObjects();
}

// Visits the whole tree, as a stale frame can lie below a clean one. With A over B over C, moving
// B leaves A's matrix alone, recomputes B from A's, then C from B's.
void Frame::SyncSubtree(const Matrix* parentLtm, bool parentChanged) {
  const bool changed = stale_ || parentChanged;
  if (changed) ltm_ = parentLtm ? Multiply(modelling_, *parentLtm) : modelling_;
  stale_ = false;
  for (Frame* c = child_; c; c = c->next_) c->SyncSubtree(&ltm_, changed);
}

const Matrix& Frame::GetLTM() {
  Frame* root = Root();
  if (root->hierarchyDirty_) {
    root->SyncSubtree(nullptr, false);
    root->hierarchyDirty_ = false;
  }
  return ltm_;
}

}  // namespace gfx
