// An entity linked to another moves with it: the entity pass follows a linked trigger and bonus
// where their parent carries them, and they are tested and picked up there.
#include "gfx/Clump.h"
#include "gfx/Frame.h"
#include "gfx/KitPtr.h"
#include "gfx/Matrix.h"
#include "gfx/Vector.h"
#include "race/TEntityBonus.h"
#include "race/TEntityTrigger.h"
#include "script/ScriptFixture.h"

namespace {
using scripttest::ScriptTest;

// A carrier object at the origin with a box trigger of edges 4 and a bonus of reach 3 (its
// radius 0 and the pick-up margin) on it, and two pods without bodies: one parked 10 ahead, one
// whose last move ran from 4 to 16 ahead.
class LinkEntitiesTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    StartHost();
    gTEntityManager = new TEntityManager;
    carrier = gTEntityManager->CreateEntity(kEntityObject, "Carrier", nullptr, nullptr, 0);
    carrier->clump = carrierModel.get();
    trigger = static_cast<TEntityTrigger*>(gTEntityManager->CreateEntity(kEntityTrigger, "gate", nullptr, nullptr, 0));
    const gfx::Matrix origin = gfx::IdentityMatrix();
    ASSERT_EQ(trigger->InitTrigger(kTriggerBox, {4, 4, 4}, &origin), 1);
    bonus = gTEntityManager->CreateEntity(kEntityBonus, "life", nullptr, nullptr, 0);
    bonus->clump = bonusModel.get();
    bonus->boundingSphere = new gfx::Sphere{{0, 0, 0}, 0};
    racer = gTEntityManager->CreateEntity(kEntityPod, "Racer", nullptr, nullptr, 0);
    racer->position[2] = racer->position[1] = {0, 0, 4};
    racer->position[0] = {0, 0, 16};
    parked = gTEntityManager->CreateEntity(kEntityPod, "Parked", nullptr, nullptr, 0);
    for (gfx::V3d& p : parked->position) p = {0, 0, 10};
  }
  // The models are the test's; each goes with its own frames.
  void TearDown() override {
    bonusModel->GetFrame()->RemoveFromParent();
    trigger->triggerFrame->RemoveFromParent();
    carrier->clump = bonus->clump = nullptr;
    ScriptTest::TearDown();
  }
  static gfx::KitPtr<gfx::Clump> Model() {
    gfx::KitPtr<gfx::Clump> clump(gfx::Clump::Create());
    clump->SetFrame(gfx::Frame::Create());
    return clump;
  }

  gfx::KitPtr<gfx::Clump> carrierModel = Model(), bonusModel = Model();
  TEntity *carrier = nullptr, *bonus = nullptr, *racer = nullptr, *parked = nullptr;
  TEntityTrigger* trigger = nullptr;
};

TEST_F(LinkEntitiesTest, ALinkedTriggerAndBonusAreTestedAndTakenWhereTheirParentCarriesThem) {
  EXPECT_EQ(Eval("LinkEntities('gate', 'Carrier', '')"), "1");
  EXPECT_EQ(Eval("LinkEntities('life', 'Carrier', '')"), "1");
  carrierModel->GetFrame()->Translate({0, 0, 10}, gfx::CombineOp::Postcombine);
  ASSERT_EQ(gTEntityManager->Update(0.02f), 1);

  EXPECT_FLOAT_EQ(trigger->position[0].z, 10);
  EXPECT_FLOAT_EQ(bonus->position[0].z, 10);
  EXPECT_EQ(Eval("IsEntityInTrigger('Parked', 'gate')"), "1");
  EXPECT_EQ(Eval("IsEntityInTrigger('Racer', 'gate')"), "0");
  ASSERT_NE(gSelectedEntities.head, nullptr) << "the racer passed the bonus where it is now";
  EXPECT_EQ(gSelectedEntities.head->value, racer);
}

}  // namespace
