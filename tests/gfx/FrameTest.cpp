/*
 * Checks the frame tree: world matrices worked out on demand, moving and destroying frames,
 * objects attached to them, and cloning. Hierarchy gives most tests a chain of three frames and
 * destroys what still hangs under its root at the end.
 */
#include <gtest/gtest.h>

#include "gfx/Frame.h"
#include "support/VectorExpect.h"

namespace {
using testsupport::ExpectNear;
using gfx::CombineOp;
using gfx::Frame;
using gfx::V3d;

struct Hierarchy {
  Frame* root = Frame::Create();
  Frame* child = Frame::Create();
  Frame* grandchild = Frame::Create();
  Hierarchy() {
    root->AddChild(child);
    child->AddChild(grandchild);
  }
  // Frees just the frames still under root, so a test that moves one elsewhere has to destroy it
  // itself.
  ~Hierarchy() { Frame::DestroyHierarchy(root); }
};

// The child's quarter turn takes the grandchild's {1, 0, 0} to {0, 1, 0}, and the root then adds
// 100 along x. Asking for one frame's world matrix brings the whole hierarchy up to date, the
// root's mark included.
TEST(Frame, WorldMatrixIsModellingTimesParentsWorld) {
  Hierarchy h;
  h.root->Translate({100, 0, 0}, CombineOp::Replace);
  h.child->Rotate({0, 0, 1}, 90, CombineOp::Replace);
  h.grandchild->Translate({1, 0, 0}, CombineOp::Replace);
  ExpectNear(h.grandchild->GetLTM().pos, {100, 1, 0});
  EXPECT_FALSE(h.root->IsHierarchyDirty());

  // A change anywhere marks the hierarchy dirty and reaches the descendants on the next read.
  h.root->Translate({0, 0, 5}, CombineOp::Postcombine);
  EXPECT_TRUE(h.grandchild->IsHierarchyDirty());
  // StoredLTM gives the last matrix worked out without updating it, so the root's move does not
  // show until GetLTM.
  ExpectNear(h.grandchild->StoredLTM().pos, {100, 1, 0});
  ExpectNear(h.grandchild->GetLTM().pos, {100, 1, 5});
  EXPECT_FALSE(h.grandchild->IsHierarchyDirty());
}

TEST(Frame, ReparentingAndDestroyKeepTheTreeConsistent) {
  Hierarchy h;
  EXPECT_FALSE(h.grandchild->AddChild(h.root));  // no cycles
  EXPECT_FALSE(h.root->AddChild(h.root));
  h.child->Translate({0, 3, 0}, CombineOp::Replace);
  Frame* other = Frame::Create();
  other->Translate({0, 0, 7}, CombineOp::Replace);
  // Adding a frame that already has a parent moves it: the old parent loses it, and that parent's
  // {0, 3, 0} no longer counts in its world position.
  other->AddChild(h.grandchild);
  EXPECT_EQ(h.child->FirstChild(), nullptr);
  EXPECT_EQ(h.grandchild->Root(), other);
  ExpectNear(h.grandchild->GetLTM().pos, {0, 0, 7});
  Frame::Destroy(other);  // the grandchild becomes a root of its own
  EXPECT_EQ(h.grandchild->Parent(), nullptr);
  ExpectNear(h.grandchild->GetLTM().pos, {0, 0, 0});
  // It is no longer under h.root, so the destructor of h would not reach it.
  Frame::Destroy(h.grandchild);
  h.grandchild = nullptr;
}

TEST(Frame, ObjectsForgetADestroyedFrame) {
  struct Thing : gfx::FrameObject {};
  Thing a, b;
  Frame* f = Frame::Create();
  a.SetFrame(f);
  b.SetFrame(f);
  EXPECT_EQ(f->Objects().size(), 2u);
  b.SetFrame(nullptr);
  EXPECT_EQ(f->Objects().size(), 1u);
  Frame::Destroy(f);
  EXPECT_EQ(a.GetFrame(), nullptr);
}

TEST(Frame, CloneCopiesMatricesOrderAndUserData) {
  Hierarchy h;
  Frame* second = Frame::Create();
  // Added after the first child, so the copy must have it as the next sibling, which checks the
  // order.
  h.root->AddChild(second);
  second->Translate({0, 9, 0}, CombineOp::Replace);
  gfx::UserDataArray strings;
  strings.name = "links";
  strings.strings = {"seg02", "Tolerance 30"};
  h.child->UserData().push_back(strings);

  Frame* copy = h.root->CloneHierarchy();
  ASSERT_NE(copy->FirstChild(), nullptr);
  ASSERT_NE(copy->FirstChild()->NextSibling(), nullptr);
  ExpectNear(copy->FirstChild()->NextSibling()->GetLTM().pos, {0, 9, 0});
  ASSERT_EQ(copy->FirstChild()->UserData().size(), 1u);
  EXPECT_EQ(copy->FirstChild()->UserData()[0].strings[1], "Tolerance 30");
  EXPECT_EQ(copy->FirstChild()->UserData()[0].Count(), 2);
  Frame::DestroyHierarchy(copy);
}

}  // namespace
