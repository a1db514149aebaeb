/*
 * Checks how an entity behaves in a race without running one: how messages change its life and
 * reach its script, how it remembers its last positions, whether another entity entered its
 * volume, where it appears on screen and which group words it answers to. The fixture writes one
 * box model and a Lua class that appends each Notify code to a global string, which Notes reads
 * back. Containment tests write the position history directly, so a move of any length needs no
 * frames. Entities share the manager's current entity, the script state and the global track, so
 * tests set these up and check or clear them.
 */
#include <filesystem>

extern "C" {
#include <lua.h>
}

#include "EntityFixture.h"
#include "ai/TPathNode.h"
#include "render/ClumpHelpers.h"
#include "gfx/Camera.h"
#include "gfx/KitPtr.h"
#include "gfx/Raster.h"
#include "race/TTrack.h"
#include "support/VectorExpect.h"

namespace {

// Entities of one box model ("box.dff", from -1 to 1) and a script class that notes every Notify
// code it hears.
class EntityBehaviour : public EntityFixture {
 protected:
  void SetUp() override {
    EntityFixture::SetUp();
    std::filesystem::create_directories(dir.Path() / "OBJETS3D");
    WriteModel((dir.Path() / "OBJETS3D/box.dff").string());
    // The string is a Lua global rather than a field of the object, so it gathers the codes of all
    // entities of this class in the order they arrive.
    dir.Write("SCRIPTS/Thing.lua", "notes = ''\nThing = {Notify = function(self, c) notes = notes .. c .. ';' end}");
    gTScriptManager = new TScriptManager;
  }
  // The segment test points the global at a track on its own stack, which no longer exists here,
  // so the pointer is cleared before the base fixture takes the entities down.
  void TearDown() override {
    gTrack = nullptr;
    EntityFixture::TearDown();
  }
  std::string Notes() const {
    lua_State* L = gTScriptManager->State();
    lua_getglobal(L, "notes");
    // The text is copied before the pop, because Lua guarantees the pointer only while the value
    // is on the stack. A value that is no string reads as "nil".
    std::string value = lua_tostring(L, -1) ? lua_tostring(L, -1) : "nil";
    lua_pop(L, 1);
    return value;
  }
  // An object placed at p, its volume a sphere of that radius around it and its model's box.
  TEntity* Volume(const char* name, gfx::V3d p, float radius) {
    TEntity* v = Create(kEntityObject, name, "box.dff");
    v->clump->GetFrame()->Translate(p, gfx::CombineOp::Replace);
    v->boundingSphere = new gfx::Sphere{p, radius};
    v->boundingBox = new gfx::BBox();
    EXPECT_NE(v->ComputeBoundingBox(v->boundingBox), nullptr);
    // Both newest places are p, so the volume counts as standing still during the last move and
    // only the other entity's motion decides.
    v->position[0] = v->position[1] = p;
    return v;
  }
  // Its last move (history 1 to 0) and the one before (2 to 1).
  static void Moves(TEntity* e, gfx::V3d twoAgo, gfx::V3d oneAgo, gfx::V3d now) {
    e->position[2] = twoAgo;
    e->position[1] = oneAgo;
    e->position[0] = now;
  }
};

TEST_F(EntityBehaviour, BaseMessagesChangeLifeAndReachTheScript) {
  TEntity* e = Create(kEntityObject, "Thing1", nullptr, "Thing");
  TEntity* other = Create(kEntityObject, "Other", nullptr);
  ASSERT_NE(e->scriptObject, nullptr);
  // Another entity is made current beforehand, so each step can show that handling a message
  // restores it.
  manager->current = other;

  EXPECT_EQ(e->notify(5, -10, 0), 1);
  EXPECT_EQ(e->life, 0) << "no maximum life: nothing";
  // The rows build on each other: life and factor carry over from one message to the next. Message
  // 5 adds to life but stops at the maximum, so 70 + 50 gives 100. Message 8 sets the damage
  // factor in thousandths, 500 for 0.5, after which message 24 with 10 costs 5. Message 35 sets
  // life outright, with -1 meaning full and larger values cut to the maximum. Messages 25, 26 and
  // 37 return 0 yet still reach the script, while 99 does nothing.
  struct Step {
    int32_t id, value;
    int32_t result;
    float maxLife, life, damageFactor;
    const char* notes;
  } const steps[] = {
      {3, 100, 1, 100, 100, 0, ""},      {5, -30, 1, 100, 70, 0, ""},
      {5, 50, 1, 100, 100, 0, ""},       {24, 10, 1, 100, 100, 0, ""},  // no damage factor
      {8, 500, 1, 100, 100, 0.5f, ""},   {24, 10, 1, 100, 95, 0.5f, ""},
      {35, 40, 1, 100, 40, 0.5f, ""},    {35, -1, 1, 100, 100, 0.5f, ""},
      {35, 500, 1, 100, 100, 0.5f, ""},  {25, 0, 0, 100, 100, 0.5f, "1;"},
      {26, 0, 0, 100, 100, 0.5f, "1;2;"}, {37, 0, 0, 100, 100, 0.5f, "1;2;7;"},
      {99, 0, 0, 100, 100, 0.5f, "1;2;7;"}, {35, 0, 1, 100, 0, 0.5f, "1;2;7;4;"},
      {11, 0, 1, 100, 0, 0.5f, "1;2;7;4;"},  // dies once
  };
  for (const Step& s : steps) {
    EXPECT_EQ(e->notify(s.id, s.value, 0), s.result) << s.id << " " << s.value;
    EXPECT_FLOAT_EQ(e->maxLife, s.maxLife) << s.id;
    EXPECT_FLOAT_EQ(e->life, s.life) << s.id << " " << s.value;
    EXPECT_FLOAT_EQ(e->damageFactor, s.damageFactor) << s.id;
    EXPECT_EQ(Notes(), s.notes) << s.id << " " << s.value;
    EXPECT_EQ(manager->current, other) << "CURRENT is put back";
  }
  EXPECT_EQ(e->dead, 1);
}

TEST_F(EntityBehaviour, AHitFromAPodTellsTheScript) {
  TEntity* e = Create(kEntityObject, "Thing1", nullptr, "Thing");
  TEntity* pod = Create(kEntityPod, "Shooter", nullptr);
  e->notify(3, 100, 0);
  // 1000 thousandths make a factor of 1, so the hits below cost their full value.
  e->notify(8, 1000, 0);
  e->notify(24, 30, 2);
  EXPECT_EQ(Notes(), "") << "no attacker";
  e->lastAttacker = pod;
  e->notify(24, 30, 2);
  // Both hits of 30 count, 100 down to 40, though only the one with a pod as attacker was told to
  // the script.
  EXPECT_FLOAT_EQ(e->life, 40);
  EXPECT_EQ(Notes(), "0;");
  e->notify(24, 50, 0);
  EXPECT_EQ(e->dead, 1);
  EXPECT_EQ(Notes(), "0;4;") << "a hit that kills tells of the death only";
}

TEST_F(EntityBehaviour, ThePositionHistoryFollowsTheFrame) {
  TEntity* e = Create(kEntityObject, "Mover", "box.dff");
  e->boundingSphere = new gfx::Sphere{{}, 1};
  // Each update shifts the history by one place, so after x 1, 2 and 3 the newest comes first: 3,
  // 2, 1. The sphere's centre moves along with it.
  for (float x : {1.0f, 2.0f, 3.0f}) {
    e->clump->GetFrame()->Translate({x, 0, 0}, gfx::CombineOp::Replace);
    e->UpdatePosition();
  }
  testsupport::ExpectNear(e->position[0], {3, 0, 0});
  testsupport::ExpectNear(e->position[1], {2, 0, 0});
  testsupport::ExpectNear(e->position[2], {1, 0, 0});
  testsupport::ExpectNear(e->boundingSphere->center, {3, 0, 0});
  TEntity* bare = Create(kEntityObject, "Bare", nullptr);
  // Without a model there is no frame to read, and the position stays at the origin.
  bare->UpdatePosition();
  testsupport::ExpectNear(bare->position[0], {0, 0, 0});
}

TEST_F(EntityBehaviour, ContainmentBySphereThenByBox) {
  TEntity* v = Volume("Volume", {0, 0, 0}, 3);
  TEntity* o = Create(kEntityObject, "Passer", nullptr);
  // The answer is 1 when the move ends inside, -1 when it passes right through and 0 otherwise,
  // leaving included. The precise flag swaps the sphere of radius 3 for the model's box. The point
  // (2, 2, 0) is about 2.83 from the centre, inside the sphere but outside the box, which ends at
  // 1. The move from -2.5 to 2 never leaves the sphere, yet it crosses the box.
  struct Case {
    gfx::V3d older, newer;
    int32_t precise;
    int8_t expected;
    const char* what;
  } const cases[] = {
      {{10, 0, 0}, {0.5f, 0, 0}, 0, 1, "entered the sphere"},
      {{-10, 0, 0}, {10, 0, 0}, 0, -1, "passed through the sphere"},
      {{-10, 5, 0}, {10, 5, 0}, 0, 0, "passed beside it"},
      {{0, 0, 0}, {10, 0, 0}, 0, 0, "left it"},
      {{10, 0, 0}, {0.5f, 0, 0}, 1, 1, "entered the box"},
      {{10, 0, 0}, {2, 2, 0}, 1, 0, "in the sphere, beside the box"},
      {{0, 0, 0}, {1.5f, 0, 0}, 1, 0, "left the box"},
      {{-2.5f, 0, 0}, {2, 0, 0}, 1, -1, "crossed the box"},
  };
  for (const Case& c : cases) {
    Moves(o, {}, c.older, c.newer);
    EXPECT_EQ(v->TestIsEntityIn(o, 0, c.precise), c.expected) << c.what;
  }
  // Index 1 is the move before the last one, against the volume's place then.
  Moves(o, {10, 0, 0}, {0.5f, 0, 0}, {20, 0, 0});
  // Frame 1 reads the move from position[2] to position[1], 10 to 0.5, which enters. Frame 0 reads
  // 0.5 to 20, which leaves. Frame 2 would have to start from a position[3], so it is refused with
  // 0 and a log line.
  EXPECT_EQ(v->TestIsEntityIn(o, 1, 1), 1);
  EXPECT_EQ(v->TestIsEntityIn(o, 0, 1), 0);
  EXPECT_EQ(v->TestIsEntityIn(o, 2, 0), 0);
  EXPECT_TRUE(log.Contains("Error in TestIsEntityIn: frame = 2 !\n"));
  EXPECT_EQ(v->TestIsEntityIn(nullptr, 0, 0), 0);
  EXPECT_TRUE(log.Contains("Error in TestIsEntityIn: pentity = NULL !\n"));
  // The roles are swapped here: Passer has neither model nor sphere, so it cannot serve as a
  // volume.
  EXPECT_EQ(o->TestIsEntityIn(v, 0, 0), 0);
  EXPECT_TRUE(log.Contains("Error in TEntity::TestIsEntityIn(...): boundingSphere is NULL for Passer !\n"));

  // Only a pod or an entity with a physical object can be in a volume; a pass-through is not in.
  EXPECT_EQ(v->IsEntityIn(o, 0, 0), 0);
  EXPECT_TRUE(log.Contains("IsEntityIn erreur : 'Passer' n'est pas un POD ou n'a pas d'objet physisque associé !"));
  TEntity* pod = Create(kEntityPod, "Pod", nullptr);
  Moves(pod, {}, {10, 0, 0}, {0.5f, 0, 0});
  EXPECT_EQ(v->IsEntityIn(pod, 0, 1), 1);
  Moves(pod, {}, {-10, 0, 0}, {10, 0, 0});
  // The same move gives -1 here and 0 from IsEntityIn, which reports only an entity that ended up
  // inside.
  EXPECT_EQ(v->TestIsEntityIn(pod, 0, 1), -1);
  EXPECT_EQ(v->IsEntityIn(pod, 0, 1), 0);
}

TEST_F(EntityBehaviour, TheSegmentFilterWantsTheSameOrANeighbouringSegment) {
  TTrack track;
  TTrackSegment a, b, c;
  a.key = TNameKey::From(1), b.key = TNameKey::From(2), c.key = TNameKey::From(3);
  auto* nodeA = new TTrackSegmentNode{a.key, &a, {}, {}};
  // B is a successor of A while C is not linked at all, which gives the loop below a same, a
  // neighbouring and an unrelated segment.
  nodeA->successors.Append(new TTrackSegmentNode{b.key, &b, {}, {}});
  track.segmentGraph.InsertUnique(a.key, nodeA);
  gTrack = &track;
  TPathNode inA, inB, inC;
  inA.segment = &a, inB.segment = &b, inC.segment = &c;

  TEntity* v = Volume("Volume", {0, 0, 0}, 3);
  TEntity* o = Create(kEntityObject, "Passer", nullptr);
  // This move enters the sphere whatever the segments say, so a 0 from the containment test can
  // only come from the filter.
  Moves(o, {}, {10, 0, 0}, {0, 0, 0});
  v->nearestPathNode = &inA;
  for (auto [node, expected] : {std::pair{&inA, 1}, {&inB, 1}, {&inC, 0}}) {
    o->nearestPathNode = node;
    EXPECT_EQ(v->IsInNearbySegment(o), expected);
    EXPECT_EQ(v->TestIsEntityIn(o, 0, 0), expected);
  }
  // The passer is still in C from the last round of the loop, so the change from 0 to 1 is the
  // filter's doing.
  v->segmentFilter = 0;
  EXPECT_EQ(v->TestIsEntityIn(o, 0, 0), 1) << "without the filter segments do not count";
  o->nearestPathNode = nullptr;
  EXPECT_EQ(v->IsInNearbySegment(o), 1) << "an entity off the path may be anywhere";

  // The node of B is reachable only through A's successor list, so it has to go before A's node.
  delete nodeA->successors.head->value;
  delete nodeA;
  track.segmentGraph.Clear();  // the nodes and segments were the test's own
}

TEST_F(EntityBehaviour, TheScreenBoxIsTheProjectedModelBoxInFractionsOfTheRaster) {
  gfx::KitPtr<gfx::Camera> camera(gfx::Camera::Create());
  gfx::KitPtr<gfx::Frame> frame(gfx::Frame::Create());
  camera->SetFrame(frame.get());
  gfx::Raster* raster = gfx::RasterCreate(640, 480, 32, gfx::RasterType::kCamera);
  camera->raster = raster;
  camera->viewWindow = {0.5f, 0.375f};
  TEntity* e = Create(kEntityObject, "Seen", "box.dff");
  e->clump->GetFrame()->Translate({0, 0, 10}, gfx::CombineOp::Replace);

  float box[4] = {};
  ASSERT_EQ(e->ComputeScreenBox(camera.get(), box), box);
  // Nearest face at z = 9: x from 320 - 640/9 to 320 + 640/9, y likewise around 240.
  const float half = 640.0f / 9;
  // A half-width of 1 at depth 9 with a view window of 0.5 spans 640/9, about 71 pixels, to each
  // side. The left edge is then (320 - 71.1) / 640, about 0.389, and the width about 0.222.
  // Vertically 0.375 on 480 lines gives the same 71 pixels, but as a fraction of 480 the height is
  // about 0.296.
  EXPECT_NEAR(box[0], (320 - half) / 640, 1e-4f);
  EXPECT_NEAR(box[1], (480 - (240 + half)) / 480, 1e-4f);
  EXPECT_NEAR(box[2], 2 * half / 640, 1e-4f);
  EXPECT_NEAR(box[3], 2 * half / 480, 1e-4f);
  ASSERT_NE(e->boundingBox, nullptr) << "kept for later";

  // The far side of the box, x 6 at depth 9, lands about 427 pixels from the centre, beyond the
  // 320 to the edge. Such a box is refused with null rather than cut to the picture.
  e->clump->GetFrame()->Translate({5, 0, 10}, gfx::CombineOp::Replace);
  EXPECT_EQ(e->ComputeScreenBox(camera.get(), box), nullptr) << "partly left of the picture";
  EXPECT_EQ(e->ComputeScreenBox(nullptr, box), nullptr);
  EXPECT_EQ(e->ComputeScreenBox(camera.get(), nullptr), nullptr);
  EXPECT_EQ(Create(kEntityObject, "Bare", nullptr)->ComputeScreenBox(camera.get(), box), nullptr);
  EXPECT_TRUE(log.Contains("Error in TEntity::ComputeScreenBox(): camera is NULL !"));
  EXPECT_TRUE(log.Contains("Error in TEntity::ComputeScreenBox(): the_box is NULL !"));
  EXPECT_TRUE(log.Contains("Error in TEntity::ComputeScreenBox(): The TEntity clumpclone is NULL !"));
  gfx::RasterDestroy(raster);
}

TEST_F(EntityBehaviour, GroupWordsMatchKindsAndNameParts) {
  TEntity* pod = Create(kEntityPod, "Player1", nullptr);
  TEntity* bonus = Create(kEntityBonus, "bonus_life", nullptr);
  TEntity* rock = Create(kEntityObject, "Rock", nullptr);
  // Group word and name part must both hold, and a null one asks nothing. The part may sit
  // anywhere in the name, as "oc" in Rock, but case counts: "pla" misses Player1. An unknown or
  // lower-case group word matches nothing.
  struct Case {
    TEntity* entity;
    const char* group;
    const char* part;
    int32_t expected;
  } const cases[] = {
      {pod, "ALL_PODS", "Pla", 1},      {bonus, "ALL_PODS", "Pla", 0},   {pod, "ALL_PODS", "pla", 0},
      {pod, "ALL_ENTITIES", nullptr, 1}, {bonus, "ALL_BONUS", "life", 1}, {rock, "ALL_OBJETS", nullptr, 1},
      {rock, "ALL_TRIGGERS", nullptr, 0}, {pod, "ALL_THINGS", nullptr, 0}, {pod, "all_pods", nullptr, 0},
      {rock, nullptr, "oc", 1},          {rock, nullptr, nullptr, 1},
  };
  // Null words are printed as "null" because a null char pointer must not be streamed.
  for (const Case& c : cases)
    EXPECT_EQ(c.entity->MatchGroup(c.group, c.part), c.expected)
        << c.entity->name << " " << (c.group ? c.group : "null") << " " << (c.part ? c.part : "null");
}

}  // namespace
