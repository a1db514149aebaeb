// Commands into control values, and the players' controls from the control table.
#include <gtest/gtest.h>

#include "PodHandlingFixture.h"
#include "input/InputManagerRig.h"
#include "physics/TPhyController.h"

namespace {

using physics_test::PodHandling;
using PodCommands = physics_test::PodHandling;

// Thrust is the coefficient times the square of the top speed times value / 255. With 0.002 and
// 300 that is 180 at full key, and about 89.6 at 127.
TEST_F(PodCommands, ThrustScalesWithTheSquareOfTheTopSpeed) {
  TPhyPod* pod = Make("P", kPhyEntityPlayer1);
  pod->ApplyCommand(kCommandAccelerate, 255, 1);
  EXPECT_NEAR(pod->GetValue(kPodAccelerate), 0.002f * 300 * 300, 1e-3);
  pod->ApplyCommand(kCommandAccelerate, 127, 1);
  EXPECT_NEAR(pod->GetValue(kPodAccelerate), 180.0f * 127 / 255, 1e-3);
  EXPECT_EQ(pod->drag->useSum, 0) << "the extras count at full thrust only";
  pod->ApplyCommand(kCommandAccelerate, 0, 1);
  EXPECT_EQ(pod->grip->latchHeld, 0);
  // Modifiers add to the top speed; a top-speed count gives full thrust whatever the key.
  pod->moduleSpeed = 50;
  // The three modifiers raise the top speed from 300 to 400, so full thrust becomes 0.002 * 160000
  // = 320. The command value is 0 here, and topSpeedCount alone makes it count as full.
  pod->bonusSpeed = 30;
  pod->temporarySpeed = 20;
  pod->topSpeedCount = 1;
  pod->ApplyCommand(kCommandAccelerate, 0, 1);
  EXPECT_NEAR(pod->GetValue(kPodAccelerate), 0.002f * 400 * 400, 1e-2);
  // In the air the thrust takes the jump coefficient.
  pod->jumpState = 1;
  // Same top speed of 400, but with the jump coefficient 0.01: 1600.
  pod->ApplyCommand(kCommandAccelerate, 255, 1);
  EXPECT_NEAR(pod->GetValue(kPodAccelerate), 0.01f * 400 * 400, 1e-2);
}

TEST_F(PodCommands, UnknownCommandsChangeNothing) {
  TPhyPod* pod = Make("P", kPhyEntityPlayer1);
  // The command codes run from 0 to 7, so 8 is the first one past the end.
  for (int32_t code : {8, -1, 100}) {
    EXPECT_EQ(pod->ApplyCommand(code, 255, 1), 0);
    for (int v = 0; v < kPodValueCount; ++v) EXPECT_EQ(pod->GetValue(TPhyPodValue(v)), 0.0f) << code;
  }
}

// A strafe starts at FacteurMax of its strength and grows linearly to all of it over TempsMax,
// counted from the press. At 10.5 s, 500 ms after the press, the share is 0.5 + 0.5 * 500 / 1000 =
// 0.75, which gives 75. The release at 12.5 s clears the start time, so the press at 13.0 s begins
// at 50 again.
TEST_F(PodCommands, TurnRampsUpOverTempsMaxAndRestartsOnRelease) {
  TPhyPod* pod = Make("P", kPhyEntityPlayer1);
  struct Step {
    float clock;
    int16_t value;
    float turn;
  };
  // FacteurMax 0.5, TempsMax 1000 ms, StrafeTourneCoef 100.
  const Step steps[] = {{10.0f, 255, 50}, {10.5f, 255, 75}, {11.0f, 255, 100}, {12.0f, 255, 100},
                        {12.5f, 0, 0},    {13.0f, 255, 50}, {13.25f, 255, 62.5f}};
  for (const Step& s : steps) {
    // The clock is in seconds while the record's times are in milliseconds.
    pod->clock = s.clock;
    pod->ApplyCommand(kCommandStrafeLeft, s.value, 1);
    EXPECT_NEAR(pod->GetValue(kPodStrafeLeftTurn), s.turn, 1e-3) << s.clock;
  }
  // The down values do not follow the ramp: they are at their full 4 while the turn is still at
  // 62.5.
  EXPECT_NEAR(pod->GetValue(kPodStrafeLeftDown), 4, 1e-4);
  EXPECT_NEAR(pod->GetValue(kPodStrafeLeftDown2), 4, 1e-4);
  EXPECT_EQ(pod->GetValue(kPodStrafeRightTurn), 0.0f) << "each side has its own values";
  // The speed factor weakens the turn; damage pulls add on the track and stop at full strength.
  pod->ApplyCommand(kCommandStrafeRight, 128, 0.5f);
  // The right strafe began at 13.25 s with the call above, so by 20 s its ramp is complete and
  // only the pulls affect the result.
  pod->clock = 20;
  pod->pullRight = 0.25f;
  pod->turnPullRight = 0.75f;
  pod->ApplyCommand(kCommandStrafeRight, 128, 1);
  EXPECT_NEAR(pod->GetValue(kPodStrafeRightDown), (128 / 255.0f + 0.25f) * 4, 1e-3);
  // 128 / 255 + 0.75 is about 1.25 and is held at 1, hence 100.
  EXPECT_NEAR(pod->GetValue(kPodStrafeRightTurn), 100, 1e-3);
  pod->jumpState = 1;
  pod->ApplyCommand(kCommandStrafeRight, 128, 1);
  EXPECT_NEAR(pod->GetValue(kPodStrafeRightTurn), 100 * 128 / 255.0f, 1e-3) << "no pull in the air";
}

TEST_F(PodCommands, SpeedFactorWeakensTheTurnAtSpeed) {
  TPhyPod* pod = Make("P", kPhyEntityPlayer1);
  pod->working.FacteurDeVitesse = 0.5f;
  pod->localVelocity[1] = -129.6f;  // forward at 129.6 km/h: |v / 12.96| = 10
  // The factor is 1 / (1 + 0.5 * 10), with FacteurDeVitesse as the 0.5.
  EXPECT_NEAR(pod->SpeedFactor(pod->localVelocity[1]), 1.0f / 6, 1e-5);
  pod->clock = 5;
  // A speed factor of 0 does not stop the turn: the pod then uses the one from its own velocity.
  // The result is the ramp's first 50 times 1/6.
  pod->ApplyCommand(kCommandStrafeLeft, 255, 0);
  EXPECT_NEAR(pod->GetValue(kPodStrafeLeftTurn), 50.0f / 6, 1e-3);
}

TEST_F(PodCommands, SideBrakeSwingsBackAfterRelease) {
  TPhyPod* pod = Make("P", kPhyEntityPlayer1);
  pod->speed = 100;  // above StopTurnMaxSpeed 50
  const float peak = 200 / 255.0f;
  struct Step {
    float clock;
    int16_t value;
    float brake;  // in units of the peak x AerofreinCoteCoef 10
  };
  // AerofreinCoteFacteur 1 and AerofreinCoteTemps 400 ms: from the peak through 0 to -peak.
  const Step steps[] = {{1.0f, 200, 1}, {2.0f, 0, 1}, {2.125f, 0, 0.375f}, {2.2f, 0, 0}, {2.25f, 0, -0.25f},
                        {2.5f, 0, 0},   {2.625f, 0, 0}};
  for (const Step& s : steps) {
    pod->clock = s.clock;
    pod->ApplyCommand(kCommandSideBrakeLeft, s.value, 1);
    EXPECT_NEAR(pod->GetValue(kPodBrakeLeft), s.brake * peak * 10, 1e-3) << s.clock;
  }
  // The end of the swing also clears the stored peak.
  EXPECT_EQ(pod->commands.leftPeak, 0.0f);
  EXPECT_EQ(pod->GetValue(kPodBrakeRight), 0.0f);
  // At standstill the brake works at StopTurnMaxCoef of its strength, and does not swing back.
  pod->speed = 0;
  // The right side has not been used yet, so the left side's swing has no part in this.
  pod->clock = 5;
  pod->ApplyCommand(kCommandSideBrakeRight, 255, 1);
  EXPECT_NEAR(pod->GetValue(kPodBrakeRight), 0.3f * 10, 1e-4);
  pod->clock = 5.125f;
  pod->ApplyCommand(kCommandSideBrakeRight, 0, 1);
  EXPECT_EQ(pod->GetValue(kPodBrakeRight), 0.0f);
}

TEST_F(PodCommands, NoTurnCountStopsStrafesAndReleasesSideBrakes) {
  TPhyPod* pod = Make("P", kPhyEntityPlayer1);
  pod->speed = 100;
  pod->clock = 1;
  pod->ApplyCommand(kCommandSideBrakeLeft, 255, 1);
  // While the count is set, a key still held at 255 is treated as let go, for strafes and side
  // brakes alike. Strafes drop to 0 at once, whereas the side brake goes through its swing: 125 ms
  // after 1.125 s it is at 3.75.
  pod->noTurnCount = 1;
  pod->clock = 1.125f;
  pod->ApplyCommand(kCommandSideBrakeLeft, 255, 1);
  EXPECT_NEAR(pod->GetValue(kPodBrakeLeft), 10, 1e-4) << "released now: the swing starts at the peak";
  pod->clock = 1.25f;
  pod->ApplyCommand(kCommandSideBrakeLeft, 255, 1);
  EXPECT_NEAR(pod->GetValue(kPodBrakeLeft), 10 * (1 - 2 * 125 / 400.0f), 1e-4);
  pod->ApplyCommand(kCommandStrafeLeft, 255, 1);
  EXPECT_EQ(pod->GetValue(kPodStrafeLeftTurn), 0.0f);
  EXPECT_EQ(pod->GetValue(kPodStrafeLeftDown), 0.0f);
}

TEST_F(PodCommands, AirBrakeAndPitchCommands) {
  TPhyPod* pod = Make("P", kPhyEntityPlayer1);
  pod->moduleBrake = 3;
  pod->bonusBrake = 2;
  pod->ApplyCommand(kCommandAirBrake, 255, 1);
  // 20 from the pod's own air brake, plus 3 and 2 from the modifiers, on both sides.
  EXPECT_NEAR(pod->GetValue(kPodBrakeLeft), 25, 1e-4);
  EXPECT_NEAR(pod->GetValue(kPodBrakeRight), 25, 1e-4);

  pod->ApplyCommand(kCommandUp, 255, 1);
  EXPECT_NEAR(pod->GetValue(kPodUpHead), 6, 1e-4);
  EXPECT_NEAR(pod->GetValue(kPodUpBack), 6, 1e-4);
  EXPECT_EQ(pod->drag->coefficient, 0.003f);
  EXPECT_EQ(pod->drag->alternativeCoefficient, 0.005f);
  // The same value again changes nothing, not even coefficients set in between.
  pod->drag->coefficient = 1;
  // Clearing the value by hand shows that the repeated command is skipped: it would otherwise
  // return to 6.
  pod->SetValue(kPodUpHead, 0);
  pod->ApplyCommand(kCommandUp, 255, 1);
  EXPECT_EQ(pod->drag->coefficient, 1.0f);
  EXPECT_EQ(pod->GetValue(kPodUpHead), 0.0f);

  pod->ApplyCommand(kCommandDown, 255, 1);
  EXPECT_NEAR(pod->GetValue(kPodDownHead), 7, 1e-4);
  EXPECT_EQ(pod->drag->coefficient, 0.006f);
  EXPECT_EQ(pod->drag->alternativeCoefficient, 0.007f);
  EXPECT_NEAR(pod->GetValue(kPodReactFront), 7, 1e-4);
  // Releasing keeps the coefficients: the player controls put the plain ones back.
  pod->ApplyCommand(kCommandDown, 0, 1);
  EXPECT_EQ(pod->GetValue(kPodDownHead), 0.0f);
  EXPECT_EQ(pod->drag->coefficient, 0.006f);
}

// Negative y in localVelocity is forward. Tail first, the two brakes are taken off and the thrust
// is recomputed in their place; nose first, nothing changes. The result is 1 both times, so it
// does not tell which case applied.
TEST_F(PodCommands, BackwardThrustIsHeldBackOnlyWhenGoingTailFirst) {
  TPhyPod* pod = Make("P", kPhyEntityPlayer1);
  pod->SetValue(kPodAccelerate, 2);
  pod->SetValue(kPodBrakeLeft, 10);
  pod->SetValue(kPodBrakeRight, 5);
  pod->localVelocity[1] = -10;  // nose first
  EXPECT_EQ(pod->LimitBackwardThrust(), 1);
  EXPECT_EQ(pod->GetValue(kPodAccelerate), 2.0f);
  pod->localVelocity[1] = 10;  // tail first
  EXPECT_EQ(pod->LimitBackwardThrust(), 1);
  EXPECT_EQ(pod->GetValue(kPodAccelerate), 8.0f);
  EXPECT_EQ(pod->GetValue(kPodBrakeLeft), 0.0f);
  EXPECT_EQ(pod->GetValue(kPodBrakeRight), 0.0f);
  EXPECT_GE(pod->GetValue(kPodReactLeft), 0.0f);
}

// The players' controls come from the control table.
class PodControls : public PodHandling {
 protected:
  // Writes straight into the control table, so no device has to be polled. The value stays until
  // it is overwritten or ReleaseAll clears it, as a held key would.
  void Press(int32_t control, uint16_t value) { rig_.manager->controls[control].value = value; }
  void ReleaseAll() {
    for (TControl& c : rig_.manager->controls) c.value = 0;
  }
  testsupport::InputManagerRig rig_{testsupport::RigDevices().All()};
};

TEST_F(PodControls, EachPlayerReadsItsOwnControls) {
  TPhyPod* one = Make("Player1", kPhyEntityPlayer1);
  TPhyPod* two = Make("Player2", kPhyEntityPlayer2, {0, 30, 0});
  Press(6, 255);   // first player's thrust
  Press(40, 255);  // second player's strafe left
  // Both strafe ramps would start at this time, so the second player's strafe shows the initial
  // 50.
  one->clock = two->clock = 1;
  EXPECT_EQ(one->ReadPlayer1Controls(), 1);
  EXPECT_EQ(two->ReadPlayer2Controls(), 1);
  EXPECT_NEAR(one->GetValue(kPodAccelerate), 180, 1e-3);
  EXPECT_EQ(one->GetValue(kPodStrafeLeftTurn), 0.0f);
  EXPECT_EQ(two->GetValue(kPodAccelerate), 0.0f);
  EXPECT_NEAR(two->GetValue(kPodStrafeLeftTurn), 50, 1e-3);
}

TEST_F(PodControls, PlainDragCoefficientsReturnWhenNoPitchKeyIsHeld) {
  TPhyPod* pod = Make("Player1", kPhyEntityPlayer1);
  Press(0, 255);
  pod->ReadPlayer1Controls();
  EXPECT_EQ(pod->drag->coefficient, 0.003f);
  ReleaseAll();
  // The plain coefficients come back in the reading of the controls, not in ApplyCommand, which
  // leaves them as the last pitch command set them.
  pod->ReadPlayer1Controls();
  EXPECT_EQ(pod->drag->coefficient, 0.002f);
  EXPECT_EQ(pod->drag->alternativeCoefficient, 0.004f);
  EXPECT_EQ(pod->GetValue(kPodUpHead), 0.0f);
}

TEST_F(PodControls, AirBrakeBelowTheBlockingSpeedCutsTheThrust) {
  TPhyPod* pod = Make("Player1", kPhyEntityPlayer1);
  Press(6, 255);
  Press(28, 255);
  struct Case {
    float speed;
    float thrust;
  };
  // VitesseDeBloquageDAccel 40.
  for (const Case& c : {Case{30, 0}, Case{50, 180}}) {
    pod->speed = c.speed;
    pod->ReadPlayer1Controls();
    EXPECT_NEAR(pod->GetValue(kPodAccelerate), c.thrust, 1e-3) << c.speed;
    EXPECT_NEAR(pod->GetValue(kPodBrakeLeft), 20, 1e-3) << c.speed;
  }
  // Going the wrong way where the display forbids it cuts it too.
  race.byName["Player1"]->wrongWayBlocked = 1;
  // The speed is still 50 from the last case, so the low-speed rule does not apply and the cut
  // comes from wrongWayBlocked alone.
  pod->ReadPlayer1Controls();
  EXPECT_EQ(pod->GetValue(kPodAccelerate), 0.0f);
}

TEST_F(PodControls, InvertedCommandsSwapLeftAndRightOnTheTrackAndInTheAir) {
  TPhyPod* pod = Make("Player1", kPhyEntityPlayer1);
  pod->speed = 100;
  pod->SetInvertedCommands(1);
  // Each index is the command of a key and each entry the command carried out. Inversion swaps 1
  // with 2 and 3 with 4 on the ground. The plain air map already sends strafe 1 to side brake 3,
  // so inverted it sends it to 4.
  const int32_t ground[] = {0, 2, 1, 4, 3, 5, 6, 7};
  const int32_t air[] = {0, 4, 3, 2, 1, 5, 6, 7};
  for (int i = 0; i < kCommandCount; ++i) {
    EXPECT_EQ(pod->groundMap[i], ground[i]);
    EXPECT_EQ(pod->airMap[i], air[i]);
  }
  pod->clock = 1;
  Press(2, 255);  // strafe left key
  pod->ReadPlayer1Controls();
  EXPECT_EQ(pod->GetValue(kPodStrafeLeftTurn), 0.0f);
  EXPECT_NEAR(pod->GetValue(kPodStrafeRightTurn), 50, 1e-3);
  // In the air the strafe keys work the side brakes: the left key brakes on the right.
  pod->commandMap = pod->airMap;
  pod->ReadPlayer1Controls();
  // The speed of 100 is above StopTurnMaxSpeed, so the brake has its full 10.
  EXPECT_NEAR(pod->GetValue(kPodBrakeRight), 10, 1e-3);
  EXPECT_EQ(pod->GetValue(kPodBrakeLeft), 0.0f);
  pod->SetInvertedCommands(0);
  // commandMap points at one of the pod's two tables. Inverting rewrites their entries in place,
  // so the pointer stays valid and the new order applies at once.
  EXPECT_EQ(pod->commandMap, pod->airMap) << "the map in force stays the air map";
  EXPECT_EQ(pod->airMap[1], 3);
  EXPECT_EQ(pod->groundMap[1], 1);
}

}  // namespace
