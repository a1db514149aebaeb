/*
 * Checks missiles from launch to end: waiting, thrust, lifetime and range, hit tests, homing,
 * mines, blasts and contacts. The fixture supplies the race through two fakes, one for general
 * race queries and one for the missiles' candidate lists, and both record what the missiles
 * report. Make builds an idle missile, Launch starts it, and Frames alternates physics and missile
 * updates. Some tests fly the missile for whole frames; others call a single stage such as
 * SweepHitTest, Guide or Blast on a state set by hand. The entities behind the fakes live in the
 * fixture's map, which the lists and the missiles point into.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "render/CosTable.h"
#include "core/FrameTime.h"
#include "core/NameHash.h"
#include "netgame/TNetworkManager.h"
#include "support/NetworkOn.h"
#include "phys/Body.h"
#include "phys/Values.h"
#include "physics/FakeRaceLink.h"
#include "physics/PhysicsFixture.h"
#include "physics/TPhyController.h"
#include "physics/TPhyMissile.h"
#include "physics/TPhyMissileLink.h"
#include "support/LogCapture.h"

namespace {

using physics_test::AsEntity;
using physics_test::FakeEntity;
using physics_test::FakeRace;
using physics_test::FromEntity;
using phyfixtures::ColPart;

// The race's lists as the missiles see them; every entity shown, alive and visible.
struct FakeMissiles : TPhyMissileLink {
  // Like the race link, this fills a single global slot for its lifetime, and the destructor
  // leaves the slot null.
  FakeMissiles() { gTPhyMissileLink = this; }
  ~FakeMissiles() override { gTPhyMissileLink = nullptr; }

  TPhyMissileCandidate Describe(TEntity* e) override {
    TPhyMissileCandidate c;
    c.entity = e;
    c.body = FromEntity(e)->object;
    // An entity without an object keeps the candidate's default position.
    if (c.body) c.body->GetPosition(&c.position);
    c.active = 1;
    return c;
  }
  void GetCandidates(TPhyMissileList list, std::vector<TPhyMissileCandidate>* out) override {
    out->clear();
    // Any list other than Pods and Missiles is answered with objects.
    for (FakeEntity* e : list == TPhyMissileList::Pods ? pods : list == TPhyMissileList::Missiles ? missiles : objects)
      out->push_back(Describe(AsEntity(e)));
  }
  const char* GetScriptName(TEntity*) override { return scriptName.c_str(); }
  int32_t GetDamage(TEntity*) override { return 7; }
  // Indexing the map adds a null entry for a missile that has hit nothing, so the answer is then
  // null.
  TEntity* GetEntityHit(TEntity* m) override { return hit[m]; }
  void SetEntityHit(TEntity* m, TEntity* h) override { hit[m] = h; }
  void SetHitSide(TEntity*, int32_t) override {}
  int ReportsMissileHits(TEntity*) override { return 0; }
  void CallScriptFnc1(TEntity* e) override { ended.push_back(FromEntity(e)->name); }
  void RemoveLaunchedMissile(TEntity* e) override { removed.push_back(FromEntity(e)->name); }

  std::vector<FakeEntity*> pods, missiles, objects;
  std::string scriptName = "Rocket";
  std::map<TEntity*, TEntity*> hit;
  std::vector<std::string> ended, removed;
};

// A pod stand-in that records the blasts that push it.
struct BlastedObject : TPhyObject {
  using TPhyObject::TPhyObject;
  int Repulse(const gfx::V3d& v, float strength, float duration) override {
    // The base version is not called, so the blast is only noted and the body gets no push. The
    // order is vector length, strength, duration, which the blast test reads by index.
    pushes.push_back({gfx::Length(v), strength, duration});
    return 1;
  }
  std::vector<std::vector<float>> pushes;
};

class Missile : public physics_test::PhysicsTest {
 protected:
  Missile() {
    gTPhyWorld->SetGravity(0, 0, 0);
    InitCosTable();
  }
  ~Missile() override {
    // The missiles go while the fakes, the entities and the world they refer to still exist. The
    // frame time is global, so it is reset for whatever test runs next.
    missiles_.clear();
    gFrameTime = 0;
  }

  static TPhyMissileParams Rocket() {
    // A plain missile with no lifetime, range, lock or mine setting of its own; each test adds the
    // fields it is about. The object name stays empty here and is filled in by Make.
    TPhyMissileParams p;
    p.object = Params("");
    p.ray.RayDirectionZ = -1;
    p.ray.FlagPosOS = 1;
    p.ray.FlagDirOS = 1;
    p.ray.LongueurRayons = 2;
    p.ray.EcartementRayons = 1;
    p.ray.MaxForceRepulsive = p.ray.MaxForceAdhesive = 1e6f;
    p.CoeffDeGrip = 1;
    p.VitesseDeDerapage = 1000;
    p.VitesseMax = 20;
    p.VitesseMaxVerticale = 1e6f;
    p.HitRange = 1.5f;
    return p;
  }

  // A missile entity with its body, launched from a matrix along -y unless told otherwise.
  TPhyMissile* Make(const char* name, TPhyMissileParams p = Rocket()) {
    // Names must differ within a test: a repeated one would reuse the entity, point it at the new
    // missile and list it twice.
    auto& e = entities_[name];
    e.name = name;
    race_.byName[name] = &e;
    std::strncpy(p.object.name, name, sizeof p.object.name - 1);
    // The box is 2 long in y and 0.5 wide, so its long side lies on the flight axis. The file has
    // to exist before the constructor is given its name.
    Write(std::string(name) + ".COL", phyfixtures::ColFile({ColPart::Box(name, {-.25f, -1, -.25f}, {.25f, 1, .25f})}));
    missiles_.push_back(
        std::make_unique<TPhyMissile>((std::string(name) + ".COL").c_str(), p, gTPhyWorld, AsEntity(&e), nullptr));
    e.object = missiles_.back().get();
    link_.missiles.push_back(&e);
    return missiles_.back().get();
  }
  // A pod stand-in on the x axis at x, within reach of blasts.
  BlastedObject* BlastedPod(const char* name, float x) {
    auto& e = entities_[name];
    e.name = name;
    Write(std::string(name) + ".COL", phyfixtures::ColFile({[&] {
            auto part = ColPart::Box(name, {-.5f, -.5f, -.5f}, {.5f, .5f, .5f});
            part.position = {x, 0, 0};
            return part;
          }()}));
    // The entity is listed as a pod for the missiles but is not added to race_.byName, unlike one
    // made by Pod.
    objects_.push_back(std::make_unique<BlastedObject>(Params(name), (std::string(name) + ".COL").c_str(), gTPhyWorld,
                                                       AsEntity(&e)));
    e.object = objects_.back().get();
    link_.pods.push_back(&e);
    return static_cast<BlastedObject*>(e.object);
  }
  static void Launch(TPhyMissile* m, gfx::V3d at, float speed = 0, TPhyMissileParams p = Rocket()) {
    gfx::Matrix launcher = gfx::IdentityMatrix();
    launcher.pos = at;
    // p is a copy, so the caller's parameters stay as they were. The speed is in km/h: 72 gives 20
    // units/s along -y.
    p.launchDirection[1] = -1;
    p.launchSpeed = speed;
    m->Launch(p, launcher);
  }
  // A cube entity standing in for a pod of the race.
  FakeEntity* Pod(const char* name, phys::Vec3 at) {
    auto& e = entities_[name];
    e.name = name;
    e.object = Cube(name, at);
    race_.byName[name] = &e;
    link_.pods.push_back(&e);
    return &e;
  }
  // Frames of dt seconds: the physics, then the missiles, as the race does.
  void Frames(int count, float dt) {
    // Set before the loop so that code reading the global frame time sees the same dt as the
    // physics run.
    gFrameTime = dt;
    for (int i = 0; i < count; ++i) {
      Run(dt);
      // All missiles made so far are updated, including idle ones and those of earlier steps in
      // the same test.
      for (auto& m : missiles_) m->Update();
    }
  }
  static gfx::V3d Position(const TPhyObject* o) {
    gfx::V3d p;
    o->GetPosition(&p);
    return p;
  }
  static gfx::V3d Heading(const TPhyObject* o) {
    gfx::Matrix m;
    o->GetMatrix(&m);
    // The missile flies along its own -y axis, and the matrix's up vector is +y, hence the sign.
    return -m.up;
  }

  FakeRace race_;
  FakeMissiles link_;
  // A std::map keeps its elements in place as others are added, which the raw pointers in race_,
  // link_ and the entity handles depend on.
  std::map<std::string, FakeEntity> entities_;
  // Declared last and so destroyed first, before the entities and fakes.
  std::vector<std::unique_ptr<TPhyMissile>> missiles_;
};

TEST_F(Missile, WaitsFrozenUntilLaunchedThenThrustsAlongItsFlightAxis) {
  TPhyMissile* m = Make("M1");
  EXPECT_EQ(m->IsMissile(), 1);
  EXPECT_EQ(m->state, kMissileIdle);
  Frames(10, 0.05f);
  EXPECT_NEAR(Position(m).y, 0, 1e-4) << "idle missiles stay out of the simulation";

  Launch(m, {0, 0, 0});
  EXPECT_EQ(m->state, kMissileHovering);
  EXPECT_FLOAT_EQ(m->accelerate->Get(), 400) << "VitesseMax squared";
  // One second to reach cruising speed, then another to show that it no longer changes by more
  // than 0.05.
  Frames(50, 0.02f);
  const float cruise = m->parts.front()->LinearVelocity().y;
  Frames(50, 0.02f);
  EXPECT_LT(cruise, -9) << "the thrusters push along -y";
  EXPECT_NEAR(m->parts.front()->LinearVelocity().y, cruise, 0.05f) << "thrust against drag: a cruising speed";
  EXPECT_LT(Position(m).y, -15);
  EXPECT_NEAR(Position(m).x, 0, 0.05f);
  EXPECT_TRUE(link_.ended.empty());

  // Launched again, it leaves from rest plus the launch speed.
  Launch(m, {0, 0, 0}, 72);
  EXPECT_NEAR(m->parts.front()->LinearVelocity().y, -20, 1e-3) << "72 km/h along the launch direction";
  EXPECT_NEAR(m->parts.front()->LinearVelocity().x, 0, 1e-6);
}

TEST_F(Missile, LifetimeAndRangeEndTheFlightOnceAndReturnItToIdle) {
  // Networking is on for this test so that the end of the flight also queues a game event.
  testsupport::NetworkOn network;
  TPhyMissileParams p = Rocket();
  // Milliseconds. Only Make receives this value; the launch below passes a plain Rocket(), so the
  // lifetime must come from construction and survive the launch.
  p.TempsDeVieMaximum = 2000;
  TPhyMissile* m = Make("M1", p);
  Frames(3, 0.25f);  // the clock runs before the launch too; the lifetime counts from it
  Launch(m, {0, 0, 0});
  // The index of the slot the next outgoing event will take, noted now so the event can be found
  // after the flight.
  const uint8_t before = TNetworkManager::outgoingNext;
  // 0.25 is exact in binary, so eight frames add up to exactly 2.0 s and really test the boundary;
  // a ninth makes 2.25 s.
  Frames(8, 0.25f);
  EXPECT_EQ(m->state, kMissileHovering) << "exactly 2.0 s is not beyond the lifetime";
  Frames(1, 0.25f);
  EXPECT_EQ(m->state, kMissileIdle);
  EXPECT_EQ(link_.ended, std::vector<std::string>{"M1"}) << "Fnc1 once";
  EXPECT_EQ(link_.removed, std::vector<std::string>{"M1"});
  const TGameEvent& event = TNetworkManager::outgoing[before];
  EXPECT_EQ(event.kind, kGameEventMissileEnded);
  EXPECT_EQ(uint32_t(event.values[0]), HashLow(NameHash64("M1")));
  EXPECT_EQ(event.values[2], 0) << "no entity hit: target code 0";
  const gfx::V3d stopped = Position(m);
  Frames(4, 0.25f);
  EXPECT_NEAR(Position(m).y, stopped.y, 1e-4) << "frozen again";
  EXPECT_EQ(link_.ended.size(), 1u);

  // Relaunched from its pool, it starts from rest and ends by range instead.
  TPhyMissileParams ranged = Rocket();
  ranged.Portee = 3;
  TPhyMissile* r = Make("M2", ranged);
  Launch(r, {0, 0, 0});
  Frames(100, 0.02f);
  EXPECT_EQ(r->state, kMissileIdle);
  EXPECT_GT(gfx::Length(Position(r)), 3.0f);
  EXPECT_LT(gfx::Length(Position(r)), 5.0f) << "it ends in the frame it passes its range";
}

TEST_F(Missile, SweepFindsTheFirstPodSphereAlongThePathButNeverItsOwner) {
  struct Case {
    const char* what;
    phys::Vec3 pod;
    bool owner;
    bool hit;
  };
  const Case cases[] = {
      {"a pod just ahead", {0, -2, 0}, false, true},
      {"a pod behind", {0, 4, 0}, false, false},
      {"a pod beside the path", {4, -2, 0}, false, false},
      {"the owner ahead", {0, -2, 0}, true, false},
      {"a sphere that begins more than 1 unit ahead", {0, -3, 0}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Drops the earlier pod from the candidates, so each case sees only its own.
    link_.pods.clear();
    // The count makes the names unique: the first case makes M0 and, as the list has then grown,
    // P1.
    TPhyMissile* m = Make(("M" + std::to_string(missiles_.size())).c_str());
    FakeEntity* pod = Pod(("P" + std::to_string(missiles_.size())).c_str(), c.pod);
    // Set before the launch, which must therefore keep the owner.
    m->owner = c.owner ? AsEntity(pod) : nullptr;
    Launch(m, {0, 0, 0});
    // The last two positions are written by hand, so the sweep covers exactly 1.2 units with no
    // physics run. With a hit range of 1.5, the sphere of the pod at -2 begins at -0.5, on the
    // path, and that of the pod at -3 begins at -1.5, past its end.
    const float from[4] = {0, 0, 0, 0}, to[4] = {0, -1.2f, 0, 0};
    std::copy(from, from + 4, m->previousPosition);
    std::copy(to, to + 4, m->currentPosition);
    EXPECT_EQ(m->SweepHitTest(), c.hit ? AsEntity(pod) : nullptr);
    EXPECT_EQ(m->collided, c.hit ? 1 : 0);
    pod->object->EnableCollisions(0);  // out of the next cases' way
    pod->object->EnableSimulation(0);
  }
}

TEST_F(Missile, FlownIntoAPodItReportsTheHitAndEnds) {
  testsupport::LogCapture log;
  TPhyMissile* m = Make("M1");
  Pod("Pod", {0, -12, 0});
  // 36 km/h is 10 units/s at the start. The pod's sphere begins at -12 + 1.5 = -10.5, which is why
  // the position is checked against -10.6.
  Launch(m, {0, 0, 0}, 36);
  Frames(100, 0.02f);
  EXPECT_EQ(m->state, kMissileIdle);
  EXPECT_EQ(link_.ended, std::vector<std::string>{"M1"});
  EXPECT_GT(Position(m).y, -10.6f) << "it ends where the pod's hit sphere begins";
  EXPECT_EQ(m->collided, 0) << "cleared by the end";
  // The text after "par " is the owner's name, and this missile has no owner, so only the start is
  // compared.
  EXPECT_TRUE(log.Contains("BOUM ! Pod touché par "));
}

TEST_F(Missile, HomingTurnsTheFlightTowardTheTargetWithinEightyDegrees) {
  struct Case {
    const char* what;
    gfx::V3d target;
    int result;
    float turn;  // degrees the flight direction is asked to turn; < 0: not steered
    int passed;
  };
  // From the origin along -y, the first target lies at atan(10 / 10) = 45 degrees. The second lies
  // at about 87 and is held to 80. A passed target still returns 1; only a missing target returns
  // 0.
  const Case cases[] = {
      {"ahead and to the right", {10, -10, 0}, 1, 45, 0},
      {"far to the side: at most 80 degrees", {10, -0.5f, 0}, 1, 80, 0},
      {"dead ahead: nothing to turn", {0, -10, 0}, 1, -1, 0},
      {"behind: passed", {0, 10, 0}, 1, -1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::LogCapture log;
    TPhyMissile* m = Make(("M" + std::to_string(missiles_.size())).c_str());
    FakeEntity* target = Pod(("T" + std::to_string(missiles_.size())).c_str(), {c.target.x, c.target.y, c.target.z});
    Launch(m, {0, 0, 0});
    m->target = AsEntity(target);
    EXPECT_EQ(m->Guide(), c.result);
    EXPECT_EQ(m->passedTarget, c.passed);
    EXPECT_EQ(log.Contains("Le missile a dépassé la target, il explose"), c.passed == 1);
    EXPECT_EQ(m->steering->active, c.turn >= 0 ? 1 : 0);
    if (c.turn >= 0) {
      phys::Vec3 right, up, at;
      phys::AxesFromQuat(m->steering->targetOrientation, &right, &up, &at);
      // The new flight direction is -up; the old one was (0, -1, 0).
      EXPECT_NEAR(std::acos(up.y) * 57.29578f, c.turn, 0.5f);
      EXPECT_GT(-up.x, 0) << "on the target's side";
    }
    target->object->EnableCollisions(0);
  }
  Missile::Make("M9");
  EXPECT_EQ(missiles_.back()->Guide(), 0) << "no target";
}

TEST_F(Missile, ALockingMissileSteersAfterItsDelayAndOnlyOverGround) {
  Object("floor.COL", {[] {
           auto floor = ColPart::Box("floor", {-200, -200, -1}, {200, 200, 0}, 1);
           return floor;
         }()},
         [] {
           auto p = Params("floor");
           p.FlagDImmobilite = 1;
           return p;
         }());
  TPhyMissileParams p = Rocket();
  p.IsLock = 1;
  p.TempsDAttenteLock = 500;
  // Slow, so that the missile stays over the floor and short of the target while it turns.
  p.VitesseMax = 5;
  TPhyMissile* m = Make("M1", p);
  FakeEntity* target = Pod("T", {30, -30, 0.5f});
  target->object->EnableSimulation(0);
  // At height 1 the rays of length 2 reach the floor. The lock settings are passed again here, as
  // Launch would otherwise get a plain Rocket().
  Launch(m, {0, 0, 1}, 0, p);
  m->target = AsEntity(target);
  // 24 frames make 0.48 s, just inside the delay of 500 ms; two more make 0.52 s.
  Frames(24, 0.02f);
  EXPECT_EQ(m->steering->active, 0) << "within 0.5 s of the launch";
  Frames(2, 0.02f);
  EXPECT_EQ(m->steering->active, 1);
  Frames(50, 0.02f);
  const gfx::V3d toTarget = gfx::Normalize(Position(target->object) - Position(m));
  // A dot product above 0.95 means the heading is within about 18 degrees of the target.
  EXPECT_GT(gfx::Dot(Heading(m), toTarget), 0.95f) << "the body has turned toward the target";

  // Without ground under its rays it does not steer.
  TPhyMissile* high = Make("M2", p);
  Launch(high, {0, 0, 50}, 0, p);
  high->target = AsEntity(target);
  // 0.8 s is past the lock delay, so only the missing ground can keep the steering off.
  Frames(40, 0.02f);
  EXPECT_EQ(high->allRaysFree, 1);
  EXPECT_EQ(high->steering->active, 0);
}

TEST_F(Missile, AMineStaysPutSparesItsLayerForHalfASecondThenGoesOff) {
  testsupport::LogCapture log;
  TPhyMissileParams p = Rocket();
  p.IsMine = 1;
  p.HitRange = 2;
  TPhyMissile* mine = Make("Mine", p);
  FakeEntity* layer = Pod("Layer", {0, 0.5f, 0});
  // Keeps the layer 0.5 away, well within the hit range of 2, for the whole test.
  layer->object->EnableSimulation(0);
  mine->owner = AsEntity(layer);
  // The launch speed of 100 is there to be ignored.
  Launch(mine, {0, 0, 0}, 100);
  // 0.4 s, inside the half second of grace; the six frames below bring it to 0.52 s.
  Frames(20, 0.02f);
  EXPECT_NEAR(gfx::Length(Position(mine)), 0, 1e-3) << "a mine does not move";
  EXPECT_EQ(mine->state, kMissileHovering) << "its own layer does not set it off at first";
  Frames(6, 0.02f);
  EXPECT_EQ(mine->state, kMissileIdle) << "after 0.5 s the layer is like any pod";
  EXPECT_EQ(link_.ended, std::vector<std::string>{"Mine"});
  EXPECT_TRUE(log.Contains("BOUM ! Layer touché par Layer"));

  // A smoke mine never names what set it off but ends all the same.
  link_.scriptName = "SmokeMissile";
  TPhyMissile* smoke = Make("Smoke", p);
  // No owner is set, and the layer from before is still in range.
  Launch(smoke, {0, 0, 0});
  Frames(30, 0.02f);
  EXPECT_EQ(smoke->MineHitTest(), nullptr);
  EXPECT_EQ(smoke->state, kMissileIdle);
}

TEST_F(Missile, TheBlastPushesPodsWithinItsRadiusExceptTheOneHit) {
  TPhyMissileParams p = Rocket();
  p.DeflagRayonDAction = 10;
  p.DeflagRepulsionIntensite = 50;
  p.DeflagIntensite = -20;
  p.DeflagDuree = 300;
  TPhyMissile* m = Make("M1", p);
  Launch(m, {0, 0, 0});
  std::vector<BlastedObject*> bodies;
  for (const auto& [name, x] : {std::pair{"Near", 5.0f}, {"Edge", 10.0f}, {"Hit", 1.0f}})
    bodies.push_back(BlastedPod(name, x));
  // Marks the pod as hit directly without flying the missile into it.
  link_.hit[AsEntity(&entities_["M1"])] = AsEntity(&entities_["Hit"]);
  m->Blast();
  ASSERT_EQ(bodies[0]->pushes.size(), 1u);
  // The strength falls off linearly to zero at the radius: 50 × (1 - 5 / 10) = 25.
  EXPECT_NEAR(bodies[0]->pushes[0][1], 25, 1e-3) << "half way out: half the strength";
  EXPECT_FLOAT_EQ(bodies[0]->pushes[0][2], 300);
  EXPECT_TRUE(bodies[1]->pushes.empty()) << "exactly at the radius";
  EXPECT_TRUE(bodies[2]->pushes.empty()) << "the pod hit directly";
  EXPECT_NE(std::find(race_.messages.begin(), race_.messages.end(), "Near 5 M1"), race_.messages.end());
}

// A blast's strength from a parameter file far beyond the integers holds at their ends.
TEST_F(Missile, ABlastsStrengthBeyondTheIntegersHoldsAtTheirEnds) {
  BlastedPod("Near", 5);
  // Converting a float outside the int32_t range is undefined in C++, so the value has to be
  // clamped before it is cast. Even at half strength, 1e30 is far out of range.
  const std::pair<float, int32_t> kRows[] = {{-1e30f, INT32_MIN}, {1e30f, INT32_MAX}};
  for (const auto& [intensity, expected] : kRows) {
    TPhyMissileParams p = Rocket();
    p.DeflagRayonDAction = 10;
    p.DeflagIntensite = intensity;
    TPhyMissile* m = Make(intensity < 0 ? "M1" : "M2", p);
    Launch(m, {0, 0, 0});
    // Only this blast's message may count: the comparison below expects exactly one value.
    race_.values.clear();
    m->Blast();
    EXPECT_EQ(race_.values, std::vector<int32_t>{expected}) << intensity;
  }
}

TEST_F(Missile, ContactsMarkItCollidedExceptAFloatingOneOnDownParts) {
  TPhyMissileParams p = Rocket();
  p.IsFloat = 1;
  TPhyMissile* m = Make("M1", p);
  // The _down suffix is on the object's name, while the part is plainly named ramp. The missile at
  // the origin overlaps the box from the start.
  Object("ramp.COL", {ColPart::Box("ramp", {-5, -5, -1}, {5, 5, 0})}, Params("ramp_down"));
  auto wall = ColPart::Box("wall", {-5, -5, -1}, {5, 5, 0});
  wall.position = {0, 0, -20};
  Object("wall.COL", {wall}, Params("wall"));
  TPhyMissile* n = Make("M2");
  for (TPhyMissile* missile : {m, n}) {
    // These missiles are never launched, so simulation and collisions have to be switched on by
    // hand for contacts to arise.
    missile->EnableSimulation(1);
    missile->EnableCollisions(1);
  }
  gfx::Matrix below = gfx::IdentityMatrix();
  below.pos = {0, 0, -20};
  // Puts the ordinary missile into the wall, 20 units below the ramp, so each missile meets just
  // one of the two.
  n->SetMatrix(below);
  Run(0.05f);
  EXPECT_EQ(m->collided, 0) << "a floating missile rides over _down parts";
  EXPECT_EQ(n->collided, 1);
}

}  // namespace
