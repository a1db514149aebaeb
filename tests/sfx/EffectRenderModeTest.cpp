/*
 * Checks when an atomic with the effect render mode is put into the sorted pass. A check renders
 * the atomic once through its callback and counts what arrived in gSortedAtomics. The atomic gets
 * there only with its sorted flag set, an owner held by the manager in gTSFXManager, and that
 * owner's drawing resources present.
 */
#include <gtest/gtest.h>

#include "SfxFixture.h"
#include "TestEffect.h"
#include "render/AtomicRenderModes.h"
#include "render/RpAtomicExtInfos.h"
#include "render/TSortedAtomics.h"
#include "core/Timer.h"
#include "gfx/Atomic.h"
#include "sfx/TSFXManager.h"

namespace {

// An effect atomic of render mode 4 whose owner is a live effect of the manager.
class EffectRenderMode : public SfxFixture {
 protected:
  void SetUp() override {
    SfxFixture::SetUp();
    InitTimer();
    gTSFXManager = &manager;
    effect = new TestEffect("particles");
    manager.Add(effect);
    gfx::Clump* clump = ClumpAt({0, 0, 5});
    atomic = gfx::Atomic::Create();
    atomic->SetFrame(clump->GetFrame());
    clump->AddAtomic(atomic);
    AtomicSetRenderMode(atomic, kRenderModeEffect);
    RpAtomicExtInfosSetOwner(atomic, effect);
    gSortedAtomics.Clear();
  }
  void TearDown() override {
    gSortedAtomics.Clear();
    gTSFXManager = nullptr;
    // The manager owns the effect added in SetUp and deletes it here; after a test that has
    // already done so, it is empty.
    manager.DeleteAll();
    SfxFixture::TearDown();
  }

  // Whether one render of the atomic put it into the sorted pass.
  bool Sorted() {
    // Emptying the list first makes a count of one mean this render and no earlier one.
    gSortedAtomics.Clear();
    AtomicRenderCallBack(atomic);
    return gSortedAtomics.Count() == 1;
  }

  TSFXManager manager;
  TestEffect* effect = nullptr;
  gfx::Atomic* atomic = nullptr;
};

TEST_F(EffectRenderMode, SortedWhileItsEffectIsReady) {
  EXPECT_TRUE(Sorted()) << "ready";

  effect->hasResources = false;
  EXPECT_FALSE(Sorted()) << "drawing resources missing";
  effect->hasResources = true;
  EXPECT_TRUE(Sorted());
}

TEST_F(EffectRenderMode, NothingIsSortedWithoutTheSortedFlagOrALiveEffectAsOwner) {
  RpAtomicExtInfosSetSorted(atomic, 0);
  EXPECT_FALSE(Sorted());
  RpAtomicExtInfosSetSorted(atomic, 1);

  RpAtomicExtInfosSetOwner(atomic, nullptr);
  EXPECT_FALSE(Sorted());

  // This effect is never added to the manager, so being a valid object is not enough to count as a
  // live owner.
  TestEffect stray("stray");
  RpAtomicExtInfosSetOwner(atomic, &stray);
  EXPECT_FALSE(Sorted()) << "an effect the manager does not hold";

  // The atomic outlives its effect: the stale owner is never read.
  RpAtomicExtInfosSetOwner(atomic, effect);
  // The atomic keeps its pointer to the deleted effect, so the owner has to be looked up among the
  // manager's effects before it is used.
  manager.DeleteAll();
  EXPECT_FALSE(Sorted());

  RpAtomicExtInfosSetOwner(atomic, &stray);
  gTSFXManager = nullptr;
  EXPECT_FALSE(Sorted()) << "no manager";
}

}  // namespace
