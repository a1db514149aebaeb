#include <gtest/gtest.h>

#include <cmath>

#include "PodFixture.h"
#include "render/CosTable.h"
#include "phys/Body.h"

namespace {

using physics_test::PodTest;
using phyfixtures::ColPart;

constexpr float kDegrees = 57.2957795f;

class PodSteering : public PodTest {
 protected:
  PodSteering() { InitCosTable(); }

  // A pod whose nose points along world +z with its top along world +y, so that the probes'
  // horizontal plane is the world's x-z plane.
  TPhyPod* NoseAlongZ(const char* name) {
    gfx::Matrix m = gfx::IdentityMatrix();
    m.right = {1, 0, 0};
    m.up = {0, 0, -1};
    m.at = {0, 1, 0};
    return Pod(name, 0, m);
  }

  // An unmovable box of the given half extents, turned about the vertical by yaw degrees: a wall
  // unless the pods hover over it.
  void Wall(const char* name, phys::Vec3 position, phys::Vec3 half, float yaw = 0, int hoverFlag = 0) {
    ColPart part = ColPart::Box(name, {-half.x, -half.y, -half.z}, {half.x, half.y, half.z}, hoverFlag);
    part.position = position;
    const float c = std::cos(yaw / kDegrees), s = std::sin(yaw / kDegrees);
    part.rows[0] = {c, 0, -s};
    part.rows[2] = {s, 0, c};
    TPhyObjectParams params = Params(name);
    params.FlagDImmobilite = 1;
    Object(std::string(name) + ".COL", {part}, params);
  }

  float distance = -1, wallAngle = -1;
};

TEST_F(PodSteering, ProbesFindWallsAheadAndTheirAngleToTheNose) {
  struct Case {
    const char* name;
    float yaw;
    uint8_t flags;
    float angle;
  };
  // A wall across the nose 5.5 ahead: both probes meet it, 20 degrees either side of the nose.
  for (const Case& c : {Case{"head-on", 0, 3, 90}, Case{"turned 30", 30, 3, 60}, Case{"turned -30", -30, 3, 60}}) {
    SCOPED_TRACE(c.name);
    TPhyPod* pod = NoseAlongZ("Pod");
    Wall("wall", {0, 0, 6}, {20, 5, 0.5f}, c.yaw);
    Run(0.01f);
    EXPECT_EQ(pod->ProbeObstacles(30, 20, &distance, &wallAngle), c.flags);
    EXPECT_NEAR(wallAngle, c.angle, 0.5f);
    EXPECT_GT(distance, 4.5f);
    EXPECT_LT(distance, 7.0f);
    pods_.clear();
    objects_.clear();
  }
}

TEST_F(PodSteering, AWallAlongTheNoseIsMetByOneProbeAtAngleZero) {
  TPhyPod* pod = NoseAlongZ("Pod");
  Wall("side", {3.5f, 0, 0}, {0.5f, 5, 40});
  Run(0.01f);
  EXPECT_EQ(pod->ProbeObstacles(10, 45, &distance, &wallAngle), 2) << "the first probe turns toward +x";
  EXPECT_NEAR(distance, 3 / std::sin(45 / kDegrees), 0.05f);
  EXPECT_EQ(wallAngle, 0);

  EXPECT_EQ(pod->ProbeObstacles(2, 45, &distance, &wallAngle), 0) << "out of reach";
  EXPECT_EQ(distance, 0);
  EXPECT_EQ(wallAngle, 0);
}

TEST_F(PodSteering, APodOrAHoverPartAheadGivesADistanceButNoWall) {
  TPhyPod* pod = NoseAlongZ("Pod");
  gfx::Matrix ahead = gfx::IdentityMatrix();
  ahead.pos = {0, 0, 8};
  Pod("Other", 0, ahead);  // its box reaches from z 7.5 to 8.5
  Run(0.01f);
  EXPECT_EQ(pod->ProbeObstacles(12, 1, &distance, &wallAngle), 0);
  EXPECT_NEAR(distance, 7.5f, 0.05f);

  Wall("road", {0, 0, 4}, {0.2f, 0.2f, 0.2f}, 0, 1);
  Run(0.01f);
  EXPECT_EQ(pod->ProbeObstacles(12, 1, &distance, &wallAngle), 0);
  EXPECT_NEAR(distance, 3.8f, 0.05f);
  EXPECT_EQ(wallAngle, 0);
}

// The angle by which the pod's nose would turn to the followers' target.
float TargetTurn(const TPhyPod& pod) {
  phys::Vec3 x, y, z;
  phys::AxesFromQuat(pod.motionHover->targetOrientation, &x, &y, &z);
  return std::acos(std::clamp(y.y, -1.0f, 1.0f)) * kDegrees;
}

TEST_F(PodSteering, TurnsTowardADirectionByAtMostTheGivenAngle) {
  TPhyPod* pod = Pod("Pod");
  const float side[3] = {1, 0, 0};
  struct Case {
    float maxAngle, turn;
  };
  for (const Case& c : {Case{0, 1}, Case{720, 1}, Case{400, 40}, Case{30, 30}, Case{-5, 1}}) {
    SCOPED_TRACE(c.maxAngle);
    EXPECT_EQ(TPhyPod::RotateTowards(race.GetEntity("Pod"), side, c.maxAngle), 1);
    EXPECT_NEAR(TargetTurn(*pod), c.turn, 0.1f);  // the table's sine and cosine
    phys::Vec3 x, y, z;
    phys::AxesFromQuat(pod->motionHull->targetOrientation, &x, &y, &z);
    EXPECT_GT(-y.x, 0) << "toward +x";
    EXPECT_NEAR(z.z, 1, 1e-5) << "the top stays";
  }
  // Within reach the nose is put along the direction.
  const float ahead[3] = {1, -1, 0};
  TPhyPod::RotateTowards(race.GetEntity("Pod"), ahead, 90);
  EXPECT_NEAR(TargetTurn(*pod), 45, 0.1f);
  EXPECT_EQ(pod->motionHull->active + pod->motionHover->active, 2);

  EXPECT_EQ(TPhyPod::RotateTowards(nullptr, ahead, 90), 0);
}

TEST_F(PodSteering, TurningDoesNotHoldThePodBack) {
  TPhyPod* pod = Pod("Pod");
  const float side[3] = {1, 0, 0};
  TPhyPod::RotateTowards(race.GetEntity("Pod"), side, 30);
  const phys::Vec3 start = pod->hoverBody->Pose().position;
  pod->hoverBody->SetLinearVelocity({0, -5, 0});
  pod->parts.front()->SetLinearVelocity({0, -5, 0});
  Run(1.0f);
  const phys::Vec3 moved = pod->hoverBody->Pose().position - start;
  // The grip takes a little of the speed as the nose turns; a pull back to the start would take most.
  EXPECT_GT(std::hypot(moved.x, moved.y), 4.0f) << "no pull back to where it was";
  EXPECT_GT(moved.x, 0.5f) << "its way follows the nose";
  gfx::Matrix m;
  pod->GetMatrix(&m);
  EXPECT_LT(m.up.x, -0.02f) << "the nose (-up) has begun to turn toward +x";
}

}  // namespace
