/*
 * Follows a bonus from set-up through pick-up to its return. CheckPodIn looks for a pod whose last
 * move entered the bonus's reach, puts it in the global selection and runs the script's Take; that
 * calls OffTheBonus, which hides the bonus and starts the wait. CheckRespawn, called repeatedly,
 * ends the wait by the bonus's rule and runs ReInit. Time comes from a fake clock, and counters
 * kept in Lua show how often the script functions ran. The remaining tests cover InitBonus:
 * placement, volumes, refusals and the icon.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "ai/TPathNode.h"
#include "core/NameHash.h"
#include "render/TRenderEngine.h"
#include "frontend/TInterfaceGame.h"
#include "gfx/Atomic.h"
#include "gfx/Clump.h"
#include "gfx/Engine.h"
#include "gfx/Frame.h"
#include "gfx/Image.h"
#include "gfx/Material.h"
#include "gfx/PngImage.h"
#include "gfx/Random.h"
#include "gfx/TexDictionary.h"
#include "gfx/null/NullDevice.h"
#include "netgame/TNetworkManager.h"
#include "race/TEntityBonus.h"
#include "race/TTrack.h"
#include "render/SquareAtomic.h"
#include "script/ScriptFixture.h"
#include "support/NetworkOn.h"
#include "support/FakeClock.h"

namespace {
using scripttest::ScriptTest;

// A real array of zeros for set-ups whose respawn values do not matter; InitBonus refuses a null
// pointer.
constexpr uint32_t kNoValues[4] = {};

// A race with a track, an entity manager and pods without bodies (their pick-up reach is then
// the 3-unit margin alone), and bonuses whose script takes them off the track when a pod
// takes them and counts its ReInit calls.
class BonusTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    StartHost();
    // The counters start as nil, hence the "or 0". 'CURRENT' stands for the bonus whose script is
    // running, so one script serves the bonuses of every test.
    WriteScript("BONUS/life.lua",
                "life = {Take = function(self) taken = (taken or 0) + 1; OffTheBonus('CURRENT') end,"
                " ReInit = function(self) reinits = (reinits or 0) + 1 end}");
    gTEntityManager = new TEntityManager;
    gTrack = &track;
    // The outgoing queue is static and outlives a test; starting at 0 puts the first event sent
    // into outgoing[0].
    TNetworkManager::outgoingNext = 0;
  }
  void TearDown() override {
    for (auto& bonus : bonuses) {
      // The manager's list holds plain pointers, so a bonus leaves the list before it is deleted.
      // The key is computed from its name, which must still exist at this point.
      gTEntityManager->bonuses.Remove(NameHash64(bonus->name.c_str()));
      Release(bonus);
    }
    delete gTInterfaceGame;
    gTInterfaceGame = nullptr;
    ScriptTest::TearDown();
  }

  // A bonus at the origin made of one 2 x 2 square, its respawn rule set.
  TEntityBonus* Bonus(const char* name, int32_t mode = 0, std::initializer_list<uint32_t> values = {},
                      int8_t type = kBonusLife) {
    auto bonus = std::make_unique<TEntityBonus>(kEntityBonus, name, "life.dff", "life", 0);
    bonus->manager = gTEntityManager;
    bonus->scriptObject = gTScriptManager->CreateScriptObject("life", "BONUS\\");
    bonus->clump = SquareClump();
    // Values not given stay 0: {5000} becomes {5000, 0, 0, 0}. Callers may pass at most four.
    uint32_t v[4] = {};
    std::copy(values.begin(), values.end(), v);
    const gfx::Matrix at = gfx::IdentityMatrix();
    // The last argument marks a negative bonus; the types after kBonusEnergy count as such.
    EXPECT_EQ(bonus->InitBonus(type, mode, v, 7, &at, type > kBonusEnergy), 1);
    // The list gets a borrowed pointer; ownership goes to the bonuses vector on the next line.
    gTEntityManager->bonuses.InsertUnique(NameHash64(name), bonus.get());
    bonuses.push_back(std::move(bonus));
    return bonuses.back().get();
  }

  static gfx::Clump* SquareClump() {
    gfx::Clump* clump = gfx::Clump::Create();
    clump->SetFrame(gfx::Frame::Create());
    gfx::Atomic* atomic = CreateSquareAtomic(0, 1, 0, gfx::Material::Create());
    // The atomic arrives with a frame of its own. It is remembered here, because once the atomic
    // hangs on the clump's frame nothing else would lead to the old one, which still has to be
    // destroyed.
    gfx::Frame* own = atomic->GetFrame();
    atomic->SetFrame(clump->GetFrame());
    gfx::Frame::Destroy(own);
    clump->AddAtomic(atomic);
    return clump;
  }
  // Deletes a bonus made here and its model, which the test made and destroys with its frame.
  static void Release(std::unique_ptr<TEntityBonus>& bonus) {
    gfx::Clump* clump = bonus->clump;
    // Cleared before the bonus is deleted, so its destructor finds no model; the clump is
    // destroyed afterwards through the saved pointer.
    bonus->clump = nullptr;
    bonus.reset();
    if (clump) gfx::Clump::Destroy(clump);
  }

  // A pod whose last move went from `from` to `to`.
  TEntity* Pod(const char* name, gfx::V3d from, gfx::V3d to) {
    TEntity* pod = gTEntityManager->CreateEntity(kEntityPod, name, nullptr, nullptr, 0);
    Move(pod, from, to);
    return pod;
  }
  static void Move(TEntity* pod, gfx::V3d from, gfx::V3d to) {
    // position[0] is the present place and position[1] the one before it; CheckPodIn takes the
    // move from this pair.
    pod->position[1] = from;
    pod->position[0] = to;
  }

  // An unset counter evaluates to '', and stoi would throw on an empty string. The leading "0"
  // makes that 0, and leaves a count such as "01" at 1.
  int Taken() { return std::stoi("0" + Eval("taken or ''")); }
  int ReInits() { return std::stoi("0" + Eval("reinits or ''")); }

  testsupport::FakeClock clock{50000};
  TTrack track;
  std::vector<std::unique_ptr<TEntityBonus>> bonuses;
};

TEST_F(BonusTest, TheFirstPodInListOrderWhoseMovePassesThroughTakesIt) {
  // Networking is on for this test, so the pick-up also queues an event.
  testsupport::NetworkOn network;
  TEntityBonus* bonus = Bonus("Bonus1");
  Pod("Near", {-10, 0, 0}, {-4, 0, 0});  // stops 1 unit short of the reach
  // First and Second both cross the bonus in this frame; the one created earlier gets it.
  TEntity* first = Pod("First", {-5, 0, 0}, {5, 0, 0});
  Pod("Second", {0, -5, 0}, {0, 5, 0});
  gNetLocalPlayer = 2;

  bonus->CheckPodIn();
  EXPECT_EQ(Taken(), 1) << "only one pod takes it";
  ASSERT_EQ(gSelectedEntities.count, 1);
  EXPECT_EQ(gSelectedEntities.head->value, first);
  EXPECT_EQ(bonus->visible, 0) << "its Take ran with the bonus as CURRENT and took it off";
  EXPECT_EQ(bonus->takenCount, 1u);

  ASSERT_EQ(TNetworkManager::outgoingNext, 1);
  const TGameEvent& event = TNetworkManager::outgoing[0];
  const uint64_t key = NameHash64("Bonus1");
  EXPECT_EQ(event.kind, kGameEventBonusTaken);
  EXPECT_EQ(event.player, 2);
  // The local player's number also travels in the values, followed further on by the two halves of
  // the bonus's name hash.
  EXPECT_EQ(event.values[0], 2);
  EXPECT_EQ(event.values[1], 0);
  EXPECT_EQ(static_cast<uint32_t>(event.values[2]), HashLow(key));
  EXPECT_EQ(static_cast<uint32_t>(event.values[3]), HashHigh(key));
  gNetLocalPlayer = 0;
}

TEST_F(BonusTest, OnlyAMoveThatEntersTheReachTakesIt) {
  TEntityBonus* bonus = Bonus("Bonus1");
  TEntity* pod = Pod("P", {0, 0, 0}, {0, 0, 0});
  struct Case {
    gfx::V3d from, to;
    bool taken;
  };
  // The whole stretch of the move counts, not just its end. In the fourth case both ends lie more
  // than 10 units away, but the line passes 2.5 from the centre, inside the reach of 3. A start
  // inside the reach rules the pick-up out, so a pod standing on a bonus does not take it again
  // and again.
  const Case cases[] = {
      {{-10, 0, 0}, {-3.5f, 0, 0}, false},  // ends outside the 3-unit reach
      {{-10, 0, 0}, {-2.5f, 0, 0}, true},   // ends inside
      {{-10, 3.5f, 0}, {10, 3.5f, 0}, false},  // passes beside
      {{-10, 2.5f, 0}, {10, 2.5f, 0}, true},   // passes through the edge
      {{-1, 0, 0}, {1, 0, 0}, false},       // began inside: it entered an earlier frame
      {{1, 0, 0}, {1, 0, 0}, false},        // did not move
  };
  for (const Case& c : cases) {
    Move(pod, c.from, c.to);
    // Puts the bonus back without its respawn rule, as a case that takes it leaves it hidden for
    // the next one.
    bonus->SetVisible(1);
    bonus->CheckPodIn();
    EXPECT_EQ(bonus->visible == 0, c.taken) << c.from.x << "," << c.from.y << " -> " << c.to.x << "," << c.to.y;
  }
}

TEST_F(BonusTest, RemoteDeadAndOtherSegmentPodsAreSkippedAndTheSelectionIsEmptiedAnyway) {
  TEntityBonus* bonus = Bonus("Bonus1");
  // The three pods make the same crossing, which would take the bonus, so only the flags and the
  // path nodes set below can hold them back.
  TEntity* remote = Pod("Remote", {-5, 0, 0}, {5, 0, 0});
  TEntity* dead = Pod("Dead", {-5, 0, 0}, {5, 0, 0});
  TEntity* elsewhere = Pod("Elsewhere", {-5, 0, 0}, {5, 0, 0});
  remote->remote = 1;
  dead->dead = 1;
  TTrackSegment here, there;
  TPathNode bonusNode, podNode;
  bonusNode.segment = &here;
  podNode.segment = &there;
  bonus->nearestPathNode = &bonusNode;
  elsewhere->nearestPathNode = &podNode;
  // Seeds the selection, to show that CheckPodIn empties it even when no pod qualifies.
  AddSelectedEntity(remote);

  bonus->CheckPodIn();
  EXPECT_EQ(Taken(), 0);
  EXPECT_EQ(bonus->visible, 1);
  EXPECT_EQ(gSelectedEntities.count, 0);

  podNode.segment = &here;  // the same segment: taken
  bonus->CheckPodIn();
  EXPECT_EQ(Taken(), 1);
  EXPECT_EQ(gSelectedEntities.head->value, elsewhere);
}

TEST_F(BonusTest, WithoutABoundingSphereTheTestIsLoggedAndNothingHappens) {
  TEntityBonus* bonus = Bonus("Bonus1");
  // InitBonus has already built a sphere, so it is deleted here and the pointer cleared.
  delete bonus->boundingSphere;
  bonus->boundingSphere = nullptr;
  TEntity* pod = Pod("P", {-5, 0, 0}, {5, 0, 0});
  AddSelectedEntity(pod);
  bonus->CheckPodIn();
  EXPECT_TRUE(log.Contains("Error in CheckPodIn boundingSphere is NULL !"));
  // The missing sphere ends the check before the selection is emptied, unlike a check that merely
  // finds no pod.
  EXPECT_EQ(gSelectedEntities.count, 1) << "the selection is left as it was";
  EXPECT_EQ(Taken(), 0);
}

// Takes the bonus off, then checks it every millisecond step until it is back; the wait.
uint64_t WaitForRespawn(TEntityBonus* bonus, testsupport::FakeClock& clock, uint64_t step = 1,
                        uint64_t limit = 20000) {
  // OffTheBonus returns 0 for a bonus that is already hidden, so this confirms that the wait
  // begins here.
  EXPECT_GT(bonus->OffTheBonus(), 0u);
  const uint64_t start = clock.Now();
  // The limit ends the loop for a bonus that stays away; the returned time is then greater than
  // the limit.
  while (!bonus->visible && clock.Now() - start <= limit) {
    // The clock moves before the check, so the result is a whole number of steps and at least one.
    clock.Advance(step);
    bonus->CheckRespawn();
  }
  return clock.Now() - start;
}

TEST_F(BonusTest, AFixedDelayEndsAtTheFirstCheckAfterIt) {
  TEntityBonus* bonus = Bonus("Bonus1", kRespawnFixedDelay, {5000});
  EXPECT_EQ(WaitForRespawn(bonus, clock), 5001u) << "not at exactly 5000 ms";
  EXPECT_EQ(ReInits(), 1);
  // With checks every 2000 ms, those at 2000 and 4000 come too early; the one at 6000 is the first
  // past 5000.
  EXPECT_EQ(WaitForRespawn(bonus, clock, 2000), 6000u);
  EXPECT_EQ(bonus->takenCount, 2u);
}

TEST_F(BonusTest, ARandomDelayIsDrawnAnewForEachWaitWithinItsRange) {
  // A fixed seed makes the draws the same on each run.
  gfx::RandomSeed(1);
  TEntityBonus* fixed = Bonus("Fixed", kRespawnRandomDelay, {1000, 1000});
  EXPECT_EQ(fixed->randomDelay, 1000u);
  EXPECT_EQ(WaitForRespawn(fixed, clock), 1001u);

  TEntityBonus* ranged = Bonus("Ranged", kRespawnRandomDelay, {1000, 3000});
  std::set<uint64_t> waits;
  for (int i = 0; i < 8; ++i) {
    // Read before the wait, because the next delay has been drawn by the time the bonus is back.
    // The drawn value plus 1 is the expected wait, as the delay must be exceeded.
    const uint32_t drawn = ranged->randomDelay;
    EXPECT_GE(drawn, 1000u);
    EXPECT_LE(drawn, 3000u);
    EXPECT_EQ(WaitForRespawn(ranged, clock), drawn + 1u);
    waits.insert(drawn);
  }
  EXPECT_GT(waits.size(), 1u) << "each wait is drawn again";
}

TEST_F(BonusTest, ARandomRangeEndingBelowItsStartWaitsItsStart) {
  TEntityBonus* bonus = Bonus("Bonus1", kRespawnRandomDelay, {2000, 1999});
  // The end lies below the start, and 1999 - 2000 would wrap round in unsigned arithmetic; the
  // delay is simply the start value.
  EXPECT_EQ(bonus->randomDelay, 2000u);
  EXPECT_EQ(WaitForRespawn(bonus, clock), 2001u);
}

TEST_F(BonusTest, TheDelayGrowsWithTheTakenCountUpToTheFourthValue) {
  TEntityBonus* bonus = Bonus("Bonus1", kRespawnByTakenCount, {1000, 2000, 4000, 8000});
  // The count has already risen when the wait begins, so the first wait uses the first value. From
  // the fourth on it stays at 8000, which the repeated last entry checks.
  for (uint64_t expected : {1001u, 2001u, 4001u, 8001u, 8001u}) EXPECT_EQ(WaitForRespawn(bonus, clock), expected);
}

TEST_F(BonusTest, TheLapRuleWaitsForTheLeadingLapToGrow) {
  TEntityBonus* bonus = Bonus("Bonus1", kRespawnLaps, {2});
  track.highestLap = 3;
  bonus->OffTheBonus();
  // Taking the bonus off records the leading lap. With a rule value of 2 it returns at lap 3 + 2 =
  // 5, so laps 3 and 4 leave it hidden.
  EXPECT_EQ(bonus->lapStamp, 3u);
  for (uint32_t lap : {3u, 4u}) {
    track.highestLap = lap;
    // A long time passes on purpose: this rule ignores the clock.
    clock.Advance(100000);
    bonus->CheckRespawn();
    EXPECT_EQ(bonus->visible, 0) << "lap " << lap;
  }
  track.highestLap = 5;
  bonus->CheckRespawn();
  EXPECT_EQ(bonus->visible, 1);
  EXPECT_EQ(ReInits(), 1);
}

TEST_F(BonusTest, AnUnknownModeNeverComesBackAndAHiddenBonusIsNotTakenOffAgain) {
  // Mode 5 matches none of the respawn rules, so no amount of time brings the bonus back.
  TEntityBonus* bonus = Bonus("Bonus1", 5, {1});
  EXPECT_EQ(bonus->OffTheBonus(), 1u);
  EXPECT_EQ(bonus->OffTheBonus(), 0u) << "already hidden";
  clock.Advance(1000000);
  bonus->CheckRespawn();
  EXPECT_EQ(bonus->visible, 0);
  // The refused second call does not count as another taking.
  EXPECT_EQ(bonus->takenCount, 1u);
}

TEST_F(BonusTest, TheScriptFunctionTakesOnlyBonusesOff) {
  TEntityBonus* bonus = Bonus("Bonus1");
  Pod("P", {0, 0, 0}, {0, 0, 0});
  EXPECT_EQ(Run("OffTheBonus('P')"), "");
  EXPECT_EQ(Run("OffTheBonus('Nothing')"), "");
  // An entity of another kind is treated like an unknown name: both calls log the same message,
  // and the script itself runs on without an error.
  EXPECT_EQ(Count("Error in IsEntityEnterInBonus: the_bonus is NULL !\n"), 2);
  EXPECT_EQ(bonus->visible, 1);
  EXPECT_EQ(Run("OffTheBonus('Bonus1')"), "");
  EXPECT_EQ(bonus->visible, 0);
  EXPECT_EQ(bonus->takenCount, 1u);
}

TEST_F(BonusTest, SetUpPlacesTheBonusAndBuildsItsVolumes) {
  auto bonus = std::make_unique<TEntityBonus>(kEntityBonus, "B", "life.dff", "life", 0);
  bonus->clump = SquareClump();
  gfx::Matrix at = gfx::IdentityMatrix();
  at.pos = {10, 20, 30};
  const uint32_t values[4] = {1, 2, 3, 4};
  ASSERT_EQ(bonus->InitBonus(kBonusTopSpeed, kRespawnFixedDelay, values, 9, &at, 1), 1);
  EXPECT_EQ(bonus->type, kBonusTopSpeed);
  EXPECT_EQ(bonus->negative, 1);
  EXPECT_EQ(bonus->bonusValue, 9);
  EXPECT_EQ(bonus->respawnValues[3], 4u);
  // Every stored position gets the starting place, so a new bonus does not seem to have moved
  // there from somewhere else.
  for (const gfx::V3d& p : bonus->position) EXPECT_FLOAT_EQ(p.x, 10);
  ASSERT_NE(bonus->boundingSphere, nullptr);
  EXPECT_FLOAT_EQ(bonus->boundingSphere->center.z, 30);
  EXPECT_FLOAT_EQ(bonus->boundingSphere->radius, std::sqrt(2.0f)) << "origin to the box's lower corner";
  // The matrix is a pure shift, so its inverse holds the negated position. The previous inverse
  // starts out equal to the current one.
  EXPECT_FLOAT_EQ(bonus->inverseMatrix.pos.y, -20);
  EXPECT_FLOAT_EQ(bonus->previousInverseMatrix.pos.y, -20);
  // Without a display or an engine the icon cannot be set, but that is only logged: InitBonus has
  // returned 1 above.
  EXPECT_TRUE(log.Contains("WARNING in TEntityBonus::InitBonus(): Cannot set texture name for negative bonus !"));
  EXPECT_TRUE(log.Contains("ERROR in TEntityBonus::InitBonus(...): Texture bonus_life not found."));

  // A move keeps the inverse of the place before it.
  at.pos = {0, 5, 0};
  bonus->clump->GetFrame()->Transform(at, gfx::CombineOp::Replace);
  bonus->UpdatePosition();
  EXPECT_FLOAT_EQ(bonus->inverseMatrix.pos.y, -5);
  EXPECT_FLOAT_EQ(bonus->previousInverseMatrix.pos.y, -20);
  EXPECT_FLOAT_EQ(bonus->boundingSphere->center.y, 5);
  // This bonus is not in the bonuses vector, so TearDown would not free its model.
  Release(bonus);
}

TEST_F(BonusTest, SetUpRefusesMissingArguments) {
  TEntityBonus bonus(kEntityBonus, "B", "life.dff", nullptr, 0);
  const gfx::Matrix at = gfx::IdentityMatrix();
  // The calls remove one obstacle at a time: first no matrix, then no values, and last a bonus
  // without a model. Each refusal returns 0 and logs its own message with the bonus's name.
  EXPECT_EQ(bonus.InitBonus(kBonusLife, 1, kNoValues, 0, nullptr, 0), 0);
  EXPECT_TRUE(log.Contains("ERROR in TEntityBonus::InitBonus(...): ltm is NULL for B !\n"));
  EXPECT_EQ(bonus.InitBonus(kBonusLife, 1, nullptr, 0, &at, 0), 0);
  EXPECT_TRUE(log.Contains("ERROR in TEntityBonus::InitBonus(...): time is NULL for B !\n"));
  EXPECT_EQ(bonus.InitBonus(kBonusLife, 1, kNoValues, 0, &at, 0), 0) << "no model: no box";
  EXPECT_TRUE(log.Contains("ERROR in TEntityBonus::InitBonus(...): Bounding-box not created for B !\n"));
}

// With a render engine, the icon comes from the display's texture folder, and the negative types
// with a slot give it to the in-game display.
TEST_F(BonusTest, TheIconIsSharedThroughTheEngineAndFillsTheNegativeSlotOfItsType) {
  // The null device lets the engine open and start without a window, and the factory has to be set
  // before Open.
  gfx::SetDeviceFactory(gfx::null::CreateNullDevice);
  auto engine = std::make_unique<TRenderEngine>();
  ASSERT_EQ(engine->Open(nullptr), 1);
  ASSERT_EQ(engine->Start(), 1);
  gTRenderEngine = engine.get();
  gTInterfaceGame = new TInterfaceGame;
  gfx::Image image;
  image.width = image.height = 2;
  // Four pixels of four bytes, all opaque white.
  image.pixels.assign(16, 255);
  std::filesystem::create_directories("INTERFACES/GAME/TEXTURES");
  ASSERT_TRUE(gfx::WritePngImage("INTERFACES/GAME/TEXTURES/bonus_topspeed.png", image));

  struct Case {
    const char* name;
    const char* model;
    int8_t type;
    int slot;
  };
  // The icon name comes from the model file, lowered and without its extension, so both cases
  // share bonus_topspeed. Only the type differs: the first fills slot 1, the second has no slot,
  // written as -1.
  const Case cases[] = {{"Top", "TopSpeed.dff", kBonusTopSpeed, 1}, {"Other", "TopSpeed.dff", kBonusSmoke, -1}};
  for (const Case& c : cases) {
    auto bonus = std::make_unique<TEntityBonus>(kEntityBonus, c.name, c.model, nullptr, 0);
    bonus->clump = SquareClump();
    const gfx::Matrix at = gfx::IdentityMatrix();
    EXPECT_EQ(bonus->InitBonus(c.type, 0, kNoValues, 0, &at, 1), 1);
    ASSERT_NE(bonus->icon, nullptr) << c.name;
    EXPECT_EQ(engine->texDictionary->Find("bonus_topspeed"), bonus->icon);
    for (int slot = 0; slot < 6; ++slot)
      EXPECT_EQ(gTInterfaceGame->negativeBonusIcons[slot] == bonus->icon, slot == c.slot) << c.name << slot;
    // Emptied before the next case, which shares this texture and would otherwise seem to have
    // filled slot 1 itself.
    gTInterfaceGame->negativeBonusIcons[1] = nullptr;
    Release(bonus);
  }
  delete gTInterfaceGame;
  gTInterfaceGame = nullptr;
  // The global is cleared before the engine is destroyed, so nothing can reach the engine through
  // it while it goes.
  gTRenderEngine = nullptr;
  engine.reset();
}

}  // namespace
