// The race frame's keys of the first local player: the bonus, the modules and their trigger, the
// camera's views and, in a network game, following the next pod. Each is held for one frame of
// the demo race after "go".
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "frontend/TInterfaceGame.h"
#include "game/DemoRaceFixture.h"
#include "input/TInputPC.h"
#include "race/TEntityPod.h"
#include "race/TPodModule.h"
#include "sfx/TCamera.h"
#include "support/NetworkOn.h"

namespace {

using RaceFrameKeys = gametest::DemoRace;

TEST_F(RaceFrameKeys, EachKeyActsOnThePlayersPodOrTheRaceCamera) {
  StartDemoRace();
  Go();
  auto* pod = static_cast<TEntityPod*>(gTEntityManager->player1);
  ASSERT_NE(pod, nullptr);
  ASSERT_EQ(gTEntityManager->pods.head->value, pod);
  TEntity* nextPod = gTEntityManager->pods.head->next->value;
  TCamera* camera = gTRenderEngine->raceCamera;
  ASSERT_NE(camera, nullptr);
  TEntity* gift = gTEntityManager->CreateEntity(kEntityBonus, "Gift", nullptr, nullptr, 0);
  ASSERT_NE(gift, nullptr);

  struct Case {
    const char* what;
    int32_t control;
    int32_t activeModule;  // the pod's module before, ready to change
    bool network;
    bool playerDead;
    std::function<void()> check;
  };
  const Case cases[] = {
      {"33 uses the first stocked bonus", 33, kModuleAttack, false, false,
       [&] {
         EXPECT_EQ(pod->bonusStockIndex, -1);
         ASSERT_EQ(pod->usedBonusCount, 1);
         EXPECT_EQ(pod->usedBonuses[0].bonus, gift);
       }},
      {"29 chooses module 0", 29, kModuleSpeed, false, false,
       [&] {
         EXPECT_EQ(pod->activeModule, 0);
         EXPECT_EQ(pod->moduleState, kModuleSwitching);
       }},
      {"30 chooses module 1", 30, kModuleAttack, false, false, [&] { EXPECT_EQ(pod->activeModule, 1); }},
      {"31 chooses module 2", 31, kModuleAttack, false, false, [&] { EXPECT_EQ(pod->activeModule, 2); }},
      {"32 steps round to the next module", 32, kModuleSpeed, false, false,
       [&] { EXPECT_EQ(pod->activeModule, 0); }},
      {"9 triggers the ready module", 9, kModuleAttack, false, false,
       [&] {
         EXPECT_EQ(pod->activeModule, kModuleAttack);
         EXPECT_NE(pod->moduleState, kModuleReady);
       }},
      {"11 shows the next view", 11, kModuleAttack, false, false,
       [&] {
         EXPECT_EQ(camera->view, 0) << "after the last view, the first";
         EXPECT_EQ(camera->target, pod);
       }},
      {"12 in a network game with the player's pod dead follows the next pod", 12, kModuleAttack, true, true,
       [&] {
         EXPECT_EQ(camera->target, nextPod);
         EXPECT_EQ(gTInterfaceGame->pod, nextPod);
         EXPECT_EQ(gTInterfaceGame->podChanged, 1);
       }},
      {"12 with the player's pod alive", 12, kModuleAttack, true, false,
       [&] { EXPECT_EQ(camera->target, pod); }},
      {"12 outside a network game", 12, kModuleAttack, false, true, [&] { EXPECT_EQ(camera->target, pod); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pod->StockBonus(gift);
    pod->usedBonusCount = 0;
    pod->activeModule = c.activeModule;
    pod->moduleState = kModuleReady;
    pod->animFinished = 1;
    camera->view = 2;
    camera->SetTarget(pod);
    gTInterfaceGame->pod = pod;
    gTInterfaceGame->podChanged = 0;
    pod->dead = c.playerDead ? 1 : 0;
    std::optional<testsupport::NetworkOn> network;
    if (c.network) network.emplace();
    FrameWith(c.control);
    pod->dead = 0;
    c.check();
    // A key that was not pressed acts on nothing.
    if (c.control != 33) {
      EXPECT_EQ(pod->bonusStockIndex, 0);
    }
    if (c.control < 29 || c.control > 32) {
      EXPECT_EQ(pod->activeModule, c.activeModule);
    }
    while (pod->bonusStockIndex >= 0) pod->PopBonus();
  }

  // Blocked modules take a random one on every frame where a change is allowed, whatever the
  // keys: here the key of the module the pod has.
  pod->activeModule = kModuleAttack;
  pod->moduleState = kModuleReady;
  pod->modulesBlocked = 1;
  for (int i = 0; i < 10 && pod->activeModule == kModuleAttack; ++i) FrameWith(29);
  EXPECT_NE(pod->activeModule, kModuleAttack);
  EXPECT_EQ(pod->moduleState, kModuleSwitching);
}

}  // namespace
