#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "RaceBodiesFixture.h"
#include "render/TRenderEngine.h"
#include "gfx/Engine.h"
#include "gfx/null/NullDevice.h"
#include "netgame/TNetworkManager.h"
#include "support/NetworkOn.h"
#include "phys/Body.h"
#include "phys/Environment.h"
#include "physics/TCollisionListener.h"
#include "physics/TPhyMissileLink.h"
#include "physics/TPhyPod.h"
#include "physics/TPhyRaceLink.h"
#include "physics/TPhyTrack.h"
#include "race/TRaceLink.h"
#include "sfx/TCamera.h"
#include "sound/TSoundManager.h"
#include "support/LogCapture.h"

namespace {

using phyfixtures::ColPart;

// Contacts of real pods against the track's wall and against entities, handed to the race's
// listener as the physics kit reports them, with a race camera to shake.
class Contacts : public race_test::RaceBodiesTest {
 protected:
  Contacts() {
    gfx::SetDeviceFactory(gfx::null::CreateNullDevice);
    engine_ = std::make_unique<TRenderEngine>();
    gTRenderEngine = engine_.get();
    camera_ = new TCamera(nullptr, nullptr, nullptr);
    engine_->raceCamera = camera_;
    // Two parts, so that the bodies are named after them with "_Object"; the wall is a hover part.
    dir_.Write("track.COL", phyfixtures::ColFile({ColPart::Box("wall", {-50, 5, -5}, {50, 6, 5}, 1, -1),
                                                 ColPart::Box("floor", {-50, -50, -6}, {50, 50, -5}, 0, -1)}));
    TPhyTrackParams params;
    params.CoefChocConstant = 0.25f;
    track_body_ = std::make_unique<TPhyTrack>(params, "track.COL", gTPhyWorld, nullptr);
  }
  ~Contacts() override {
    track_body_.reset();
    engine_->raceCamera = nullptr;
    camera_->Destroy();
    delete camera_;
    gTRenderEngine = nullptr;
    engine_.reset();
    gNetGameType = 0;
    gNetHasFlag = 0;
  }

  // An object with the damage values it deals.
  TEntity* Block(const char* name, int32_t damage, int32_t multiplier, uint8_t kind) {
    TEntity* block = RaceBodiesTest::Block(name, {}, kind);
    block->damage = damage;
    block->damageMult = multiplier;
    return block;
  }
  phys::Body* Wall() const { return track_body_->FindPart("wall_Object"); }

  // The pod runs into the other body along its normal at speed units per second; the contact
  // point lies on the pod's side x.
  void Hit(TEntity* pod, phys::Body* other, float speed, float x = 0) {
    phys::Contact contact;
    contact.normal = {0, 1, 0};
    contact.relativeVelocity = {0, -speed, 0};
    contact.point = {x, 0, 0};
    contact.a = BodyOf(pod);
    contact.b = other;
    gTPhyWorld->collisionListener->OnCollision(contact);
  }

  std::unique_ptr<TRenderEngine> engine_;
  TCamera* camera_ = nullptr;
  std::unique_ptr<TPhyTrack> track_body_;
};

TEST_F(Contacts, APodLosesTheImpactSpeedAgainstTheTrackAndTheOtherPartysMultipliedSpeedPlusDamage) {
  struct Case {
    const char* what;
    int32_t damage, multiplier;
    uint8_t kind;
    float expectedLife;
  } cases[] = {
      {"track wall", 0, 0, 0, 100 - 36},
      {"entity x2 + 5", 5, 2, kEntityObject, 100 - 77},
      {"missile", 5, 2, kEntityMissile, 100},
  };
  int index = 0;
  for (const Case& c : cases) {
    const std::string name = "P" + std::to_string(index++);
    TEntityPod* pod = RacePod(name.c_str());
    phys::Body* other = c.kind == 0 && c.damage == 0 ? Wall() : BodyOf(Block(("B" + name).c_str(), c.damage, c.multiplier, c.kind));
    Hit(pod, other, 10, 0.5f);  // 10 units/s is 36 km/h
    EXPECT_FLOAT_EQ(pod->life, c.expectedLife) << c.what;
    EXPECT_EQ(pod->lastHitSide, kSideLeft) << c.what << ": the point lies on +x";
  }
}

// A pod meets a party through several of its bodies, and bounces off or grinds along it: one
// impact, charged once at its strongest contact, until the contacts stop for longer than the gap.
TEST_F(Contacts, OneImpactCostsItsStrongestContactOnceWhateverBodiesTouchAndHowOftenTheyBounce) {
  enum Party { kWall, kBlock };
  struct Touch {
    bool hover;   // the hover body, else the hull
    double after; // seconds after the first touch
    float speed;  // units per second: 10 is 36 km/h
    Party party;
  };
  struct Case {
    const char* what;
    std::vector<Touch> touches;
    float lost;
  } cases[] = {
      {"hull and hover body in the same step", {{false, 0, 10, kWall}, {true, 0, 10, kWall}}, 36},
      {"a bounce back onto the wall", {{false, 0, 10, kWall}, {false, 0.1, 10, kWall}}, 36},
      {"grinding along the wall for a second", {{false, 0, 10, kWall}, {true, 0.25, 5, kWall}, {false, 0.5, 10, kWall},
                                                {true, 0.75, 8, kWall}, {false, 1.0, 10, kWall}}, 36},
      {"a harder blow within the impact costs what it adds", {{false, 0, 10, kWall}, {true, 0.1, 20, kWall}}, 72},
      {"a new impact once the contacts have stopped", {{false, 0, 10, kWall}, {false, 0.5, 10, kWall}}, 72},
      {"another party is another impact", {{false, 0, 10, kWall}, {false, 0.1, 10, kBlock}}, 72},
  };
  double start = 1;
  int index = 0;
  for (const Case& c : cases) {
    const std::string name = "P" + std::to_string(index++);
    // Each pod and block apart from the others, where the physics steps find no contact of theirs.
    const float z = 100.0f * static_cast<float>(index);
    TEntityPod* pod = RacePod(name.c_str());
    gfx::Matrix m = gfx::IdentityMatrix();
    m.pos = {0, 0, z};
    pod->GetPhyPod()->SetMatrix(m);
    phys::Body* block = BodyOf(RaceBodiesTest::Block(("B" + name).c_str(), {0, 0, z + 20}));
    for (const Touch& t : c.touches) {
      gTPhyWorld->environment->SimulateUntil(start + t.after, 0);
      phys::Contact contact;
      contact.normal = {0, 1, 0};
      contact.relativeVelocity = {0, -t.speed, 0};
      contact.a = t.hover ? pod->GetPhyPod()->hoverBody : BodyOf(pod);
      contact.b = t.party == kWall ? Wall() : block;
      gTPhyWorld->collisionListener->OnCollision(contact);
    }
    EXPECT_FLOAT_EQ(100 - pod->life, c.lost) << c.what;
    start += 2;
  }
}

// The sound of a contact is that of its blow: a harder contact within an impact, which is charged
// only what it adds, sounds as hard as it hit; a weaker one, which adds nothing, is not heard.
TEST_F(Contacts, AHarderContactWithinAnImpactSoundsAsHardAsItHit) {
  TSoundManager sound;
  gTSoundManager = &sound;
  TEntityPod* pod = RacePod("P");
  std::vector<std::string> heard;
  {
    testsupport::LogCapture log([](std::string_view line) { return line.find("The sound '") != line.npos; });
    const struct {
      double at;
      float speed;  // units per second: 10 is 36 km/h
    } touches[] = {{1, 10}, {1.1, 20}, {1.2, 10}};
    for (const auto& t : touches) {
      gTPhyWorld->environment->SimulateUntil(t.at, 0);
      phys::Contact contact;
      contact.normal = {0, 1, 0};
      contact.relativeVelocity = {0, -t.speed, 0};
      contact.a = BodyOf(pod);
      contact.b = Wall();
      gTPhyWorld->collisionListener->OnCollision(contact);
    }
    heard = log.Lines();
  }
  gTSoundManager = nullptr;
  EXPECT_FLOAT_EQ(100 - pod->life, 72) << "charged once, at its strongest contact";
  ASSERT_EQ(heard.size(), 2u) << ::testing::PrintToString(heard);
  EXPECT_NE(heard[0].find("'Glisse'"), std::string::npos) << heard[0];
  EXPECT_NE(heard[1].find("'ImpLOW'"), std::string::npos) << heard[1];
}

TEST_F(Contacts, TheFirstPlayersPodShakesTheRaceCameraByTheImpactSpeedOtherPodsDoNot) {
  TEntityPod* other = RacePod("Player2");
  Hit(other, Wall(), 5);
  EXPECT_EQ(camera_->eventCode, 0);
  TEntityPod* player = RacePod("Player1", kEntityPlayer1);
  Hit(player, Wall(), 5);
  EXPECT_EQ(camera_->eventCode, 1);
  EXPECT_FLOAT_EQ(camera_->eventValue, 18);
}

TEST_F(Contacts, AShockKeepsWhatTheSurfacesCoefficientsLeaveAndMarksAScrape) {
  TEntityPod* pod = RacePod("P");
  TPhyPod* phy = pod->GetPhyPod();
  phy->hoverBody->SetLinearVelocity({20, 0, 0});
  // The normal across the pod's nose: only the wall's constant slows it.
  phys::Contact contact;
  contact.normal = {1, 0, 0};
  contact.relativeVelocity = {20, 0, 0};
  contact.a = BodyOf(pod);
  contact.b = Wall();
  gTPhyWorld->collisionListener->OnCollision(contact);
  EXPECT_NEAR(phy->hoverBody->LinearVelocity().x, 15, 1e-3);
  EXPECT_EQ(phy->scrape.pending, 1);
}

TEST_F(Contacts, TheFirstPodOfTwoIsDamagedWithTheOtherAsAttackerTheSecondOnlyHearsOfTheContact) {
  TEntityPod* a = RacePod("A");
  TEntityPod* b = RacePod("B");
  Hit(a, BodyOf(b), 10);
  EXPECT_FLOAT_EQ(a->life, 64);
  EXPECT_FLOAT_EQ(b->life, 100);
  EXPECT_EQ(a->lastAttacker, nullptr) << "the attacker counts only while the damage is dealt";
  EXPECT_EQ(a->lastEntityHit, nullptr) << "the partner is restored after each message";
  // A blow that kills credits the other pod with the kill.
  Hit(a, BodyOf(b), 30);
  EXPECT_EQ(a->dead, 1);
  EXPECT_EQ(b->stats.kills, 1u);
}

TEST_F(Contacts, AContactStopsTheModuleInAction) {
  TEntityPod* pod = RacePod("P");
  Defence(pod);
  pod->activeModule = kModuleDefence;
  pod->moduleState = kModuleRunning;
  Hit(pod, Wall(), 1);
  EXPECT_EQ(pod->moduleState, kModuleStopping);
}

TEST_F(Contacts, AnAirbornePodHittingAHoverPartCrashesUnlessItIsCrashedAlreadyOrCarried) {
  TEntityPod* pod = RacePod("P");
  TEntityPod* carried = RacePod("C");
  pod->GetPhyPod()->airborne = 1;
  clock_.Advance(2000);  // past the delay a new crash waits after the last one
  Hit(pod, track_body_->FindPart("floor_Object"), 1);
  EXPECT_EQ(pod->crashStage, kCrashRacing) << "the floor is no hover part";
  Hit(pod, Wall(), 1);
  EXPECT_EQ(pod->crashStage, kCrashCrashed);
  pod->GetPhyPod()->airborne = 0;
  TEntityPod* grounded = RacePod("G");
  Hit(grounded, Wall(), 1);
  EXPECT_EQ(grounded->crashStage, kCrashRacing);
  // A track event that carries a pod through the air sets it down on the road without a crash.
  carried->GetPhyPod()->airborne = 1;
  const float follow[7] = {1500, 0, 1, 1, 300, 200, 300};
  carried->GetPhyPod()->StartScriptedMotion(follow, {});
  Hit(carried, Wall(), 1);
  EXPECT_EQ(carried->crashStage, kCrashRacing);
}

TEST_F(Contacts, TheLocalPlayerLosesTheFlagToTheNetworkPodItTouchesOnceItsProtectionIsOver) {
  testsupport::NetworkOn network;
  TEntityPod* player = RacePod("Player1", kEntityPlayer1);
  TEntityPod* net = RacePod("POD_NET3");
  gNetGameType = 3;
  gNetHasFlag = 1;
  gNetFlagProtection = 5;
  const uint8_t before = TNetworkManager::outgoingNext;
  Hit(player, BodyOf(net), 1);
  EXPECT_EQ(gNetHasFlag, 1) << "still protected";
  gNetFlagProtection = 0;
  Hit(player, BodyOf(net), 1);
  EXPECT_EQ(gNetHasFlag, 0);
  EXPECT_EQ(gNetFlagHolder, 3);
  EXPECT_EQ(static_cast<uint8_t>(TNetworkManager::outgoingNext - before), 1);
  const TGameEvent& event = TNetworkManager::outgoing[before];
  EXPECT_EQ(event.kind, kGameEventGetFlag);
  EXPECT_EQ(event.values[1], 3);
}

}  // namespace
