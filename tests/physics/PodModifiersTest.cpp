/*
 * Checks how a pod's speed, acceleration, grip and brake modifiers are bounded, added up and
 * undone. A table pairs each add method with its restore method and the slot it writes, and one
 * test runs every row through the same steps, comparing snapshots taken before and after. The
 * other tests apply several modifiers together and read the resulting thrust and brake values, or
 * check the group restores and their counters. The last one covers modifiers that rewrite the
 * pod's records and so survive the restores.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "PodFixture.h"
#include "physics/TPhyController.h"

namespace {

using physics_test::PodTest;

// Gives these tests their own suite name; googletest builds a new fixture for each test, so
// modifiers never carry over from one to the next.
class PodModifiers : public PodTest {};

// Everything a modifier may touch, to compare before and after.
struct Snapshot {
  std::vector<float> values;
  std::vector<TPhyPodParams> records;
  // Floats are compared exactly, so a restore must bring back the very same value, not a close
  // one. The byte count comes from this side only, which relies on both snapshots holding equally
  // many records; Take ensures that by copying the whole array.
  bool operator==(const Snapshot& o) const {
    return values == o.values &&
           std::memcmp(records.data(), o.records.data(), records.size() * sizeof(TPhyPodParams)) == 0;
  }
};

// Copies the values out, so a snapshot stays as it was while the pod changes. A new modifier slot
// must be listed here, or the table test cannot see it change.
Snapshot Take(const TPhyPod& p) {
  return {{p.moduleSpeed, p.moduleBrake, p.moduleSideBrake, p.bonusSpeed, p.bonusBrake, p.bonusSideBrake,
           p.temporarySpeed, p.drag->extra1, p.drag->extra2, p.drag->extra3, p.drag->coefficient,
           p.grip->extraSpeed1, p.grip->extraSpeed2, p.grip->extraSpeed3, p.grip->maxSpeed, p.working.VitesseMax,
           p.working.AerofreinCoef, p.working.AerofreinCoteCoef, float(p.topSpeedCount), float(p.noTurnCount)},
          {std::begin(p.records), std::end(p.records)}};
}

struct Modifier {
  const char* name;
  // With a nonzero second argument the amount is a fraction of the base; with 0 it is in the
  // base's own units.
  void (TPhyPod::*add)(float, int32_t);
  void (TPhyPod::*restore)();
  // A function rather than a pointer to member, because the acceleration and grip slots live in
  // the pod's drag and grip objects.
  float* (*slot)(TPhyPod&);
  float base;  // in the fixture's records: VitesseMax 300, coefAccel 0.002, VitesseDeDerapage 100, ...
};

const Modifier kModifiers[] = {
    {"module speed", &TPhyPod::AddModuleSpeed, &TPhyPod::RestoreModuleSpeed,
     [](TPhyPod& p) { return &p.moduleSpeed; }, 300},
    {"module acceleration", &TPhyPod::AddModuleAcceleration, &TPhyPod::RestoreModuleAcceleration,
     [](TPhyPod& p) { return &p.drag->extra1; }, 0.002f},
    {"module grip", &TPhyPod::AddModuleGrip, &TPhyPod::RestoreModuleGrip,
     [](TPhyPod& p) { return &p.grip->extraSpeed1; }, 100},
    {"module brake", &TPhyPod::AddModuleBrake, &TPhyPod::RestoreModuleBrake,
     [](TPhyPod& p) { return &p.moduleBrake; }, 2},
    {"module side brake", &TPhyPod::AddModuleSideBrake, &TPhyPod::RestoreModuleSideBrake,
     [](TPhyPod& p) { return &p.moduleSideBrake; }, 1.5f},
    {"bonus speed", &TPhyPod::AddBonusSpeed, &TPhyPod::RestoreBonusSpeed,
     [](TPhyPod& p) { return &p.bonusSpeed; }, 300},
    {"bonus acceleration", &TPhyPod::AddBonusAcceleration, &TPhyPod::RestoreBonusAcceleration,
     [](TPhyPod& p) { return &p.drag->extra2; }, 0.002f},
    {"bonus grip", &TPhyPod::AddBonusGrip, &TPhyPod::RestoreBonusGrip,
     [](TPhyPod& p) { return &p.grip->extraSpeed2; }, 100},
    {"bonus brake", &TPhyPod::AddBonusBrake, &TPhyPod::RestoreBonusBrake,
     [](TPhyPod& p) { return &p.bonusBrake; }, 2},
    {"bonus side brake", &TPhyPod::AddBonusSideBrake, &TPhyPod::RestoreBonusSideBrake,
     [](TPhyPod& p) { return &p.bonusSideBrake; }, 1.5f},
    {"temporary speed", &TPhyPod::AddTemporarySpeed, &TPhyPod::RestoreTemporarySpeed,
     [](TPhyPod& p) { return &p.temporarySpeed; }, 300},
    {"temporary acceleration", &TPhyPod::AddTemporaryAcceleration, &TPhyPod::RestoreTemporaryAcceleration,
     [](TPhyPod& p) { return &p.drag->extra3; }, 0.002f},
    {"temporary grip", &TPhyPod::AddTemporaryGrip, &TPhyPod::RestoreTemporaryGrip,
     [](TPhyPod& p) { return &p.grip->extraSpeed3; }, 100},
};

TEST_F(PodModifiers, EachSlotIsSetBoundedByItsBaseAndUndoneAlone) {
  TPhyPod* pod = Pod("Pod");
  const Snapshot before = Take(*pod);
  for (const Modifier& m : kModifiers) {
    SCOPED_TRACE(m.name);
    float& slot = *m.slot(*pod);
    (pod->*m.add)(0.2f, 1);
    // For module speed this is 0.2 * 300 = 60.
    EXPECT_FLOAT_EQ(slot, 0.2f * m.base) << "relative: a fraction of the base";
    (pod->*m.add)(-2, 1);
    // Minus twice the base is cut to minus the base: for speed, -600 becomes -300.
    EXPECT_FLOAT_EQ(slot, -m.base) << "at most cancels the base";
    (pod->*m.add)(-1000, 0);
    EXPECT_FLOAT_EQ(slot, -m.base);
    (pod->*m.add)(50, 0);
    // Adding to the previous value would give -250 for speed instead of 50.
    EXPECT_FLOAT_EQ(slot, 50) << "absolute, and a second call replaces the first";
    Snapshot changed = Take(*pod);
    // Guards the next check: if the snapshot missed this slot, the comparison after the restore
    // would pass without proving anything.
    EXPECT_FALSE(changed == before);
    (pod->*m.restore)();
    // Compares the whole snapshot, so a restore that disturbed another slot or a record fails too.
    // It also means each row starts from the untouched pod.
    EXPECT_TRUE(Take(*pod) == before);
  }
}

TEST_F(PodModifiers, SpeedSlotsStackInTheThrustAndBrakeSlotsInTheBrakes) {
  TPhyPod* pod = Pod("Pod");
  pod->AddModuleSpeed(20, 0);
  pod->AddBonusSpeed(0.1f, 1);  // 30
  pod->AddTemporarySpeed(-10, 0);
  ASSERT_EQ(pod->ApplyCommand(kCommandAccelerate, 255, 1), 1);
  // The top speed is 300 + 20 + 30 - 10 = 340, and the thrust is the drag coefficient times its
  // square, about 231.2.
  EXPECT_NEAR(pod->GetValue(kPodAccelerate), 0.002f * 340 * 340, 1e-3);
  pod->RestoreBonusSpeed();
  // The command is given again so that the value read next reflects the slots as they now stand;
  // without the bonus the speed is 310.
  pod->ApplyCommand(kCommandAccelerate, 255, 1);
  EXPECT_NEAR(pod->GetValue(kPodAccelerate), 0.002f * 310 * 310, 1e-3);

  pod->AddModuleBrake(1, 0);
  pod->AddBonusBrake(0.5f, 1);  // 1
  pod->ApplyCommand(kCommandAirBrake, 255, 1);
  // Base 2, plus 1 from the module, plus half the base from the bonus, makes 4 on both sides.
  EXPECT_NEAR(pod->GetValue(kPodBrakeLeft), 4.0f, 1e-5);
  EXPECT_NEAR(pod->GetValue(kPodBrakeRight), 4.0f, 1e-5);
  pod->RestoreModuleDynamic();
  pod->RestoreBonusDynamic();
  pod->ApplyCommand(kCommandAirBrake, 255, 1);
  EXPECT_NEAR(pod->GetValue(kPodBrakeLeft), 2.0f, 1e-5);
}

TEST_F(PodModifiers, AccelerationBonusOfMinusOneCancelsTheDragWhileAccelerating) {
  TPhyPod* pod = Pod("Pod");
  pod->AddBonusAcceleration(-1, 1);
  // The bonus is -1 * 0.002, the exact opposite of the coefficient, so the sum is zero.
  EXPECT_FLOAT_EQ(pod->drag->coefficient + pod->drag->extra2, 0.0f);
}

TEST_F(PodModifiers, DynamicRestoresClearTheirFamilyAndTakeBackOneCountEach) {
  TPhyPod* pod = Pod("Pod");
  for (const Modifier& m : kModifiers) (pod->*m.add)(5, 0);
  // Both counters are set directly, with unequal values, to show that one restore takes one off
  // each rather than clearing them.
  pod->topSpeedCount = 2;  // two SetBonusTopSpeed
  pod->noTurnCount = 1;
  pod->RestoreBonusDynamic();
  EXPECT_EQ(pod->topSpeedCount, 1) << "the pod still runs at full thrust";
  EXPECT_EQ(pod->noTurnCount, 0);
  // Zero throttle, so the positive thrust can only come from the remaining top speed count.
  pod->ApplyCommand(kCommandAccelerate, 0, 1);
  EXPECT_GT(pod->GetValue(kPodAccelerate), 0.0f);
  // Every slot was set to 5, so a single one left behind would make the sum nonzero.
  EXPECT_EQ(pod->bonusSpeed + pod->drag->extra2 + pod->grip->extraSpeed2 + pod->bonusBrake + pod->bonusSideBrake, 0);
  EXPECT_EQ(pod->moduleSpeed, 5);
  EXPECT_EQ(pod->temporarySpeed, 5) << "temporary slots are undone only one by one";

  pod->RestoreModuleDynamic();
  EXPECT_EQ(pod->topSpeedCount, 0);
  EXPECT_EQ(pod->moduleSpeed + pod->drag->extra1 + pod->grip->extraSpeed1 + pod->moduleBrake + pod->moduleSideBrake,
            0);
  // Both families are already clear and both counters are 0, so these calls test that a surplus
  // restore does not count down further.
  pod->RestoreModuleDynamic();
  pod->RestoreBonusDynamic();
  EXPECT_EQ(pod->topSpeedCount, 0) << "never below 0";
  EXPECT_EQ(pod->noTurnCount, 0);
  EXPECT_EQ(pod->drag->extra3, 5);
}

TEST_F(PodModifiers, DefinitiveModifiersRaiseEveryRecordForTheRestOfTheRace) {
  TPhyPod* pod = Pod("Pod");
  pod->AddDefinitiveSpeed(20, 0);
  for (int i = 0; i < kPodRecordCount; ++i)
    EXPECT_FLOAT_EQ(pod->records[i].working.VitesseMax, 300.0f + 10.0f * float(i % kPodForcedRecord) + 20) << i;
  EXPECT_FLOAT_EQ(pod->working.VitesseMax, 300) << "the working values follow at the next switch";
  pod->SelectShapeParams(0);
  // 330 is 310 + 20, the raised value of record 1: shape argument 0 does not select record 0,
  // whose speed is now 320.
  EXPECT_FLOAT_EQ(pod->working.VitesseMax, 330);

  pod->AddDefinitiveAcceleration(0.5f, 1);
  EXPECT_FLOAT_EQ(pod->drag->coefficient, 0.003f) << "the drag changes at once";
  EXPECT_FLOAT_EQ(pod->records[3].coefAccel, 0.003f);
  pod->AddDefinitiveGrip(-500, 0);
  // The base is 100, so -500 is cut to -100. Like the drag, the live grip object follows without a
  // switch.
  EXPECT_FLOAT_EQ(pod->grip->maxSpeed, 0) << "bounded by the base";
  EXPECT_FLOAT_EQ(pod->records[kPodForcedRecord].VitesseDeDerapage, 0);
  pod->AddDefinitiveBrake(1, 0);
  pod->AddDefinitiveSideBrake(1, 1);
  EXPECT_FLOAT_EQ(pod->records[0].working.AerofreinCoef, 3);
  // Relative this time: 1.5 plus once 1.5.
  EXPECT_FLOAT_EQ(pod->records[6].working.AerofreinCoteCoef, 3);
  // Still the old value, since no shape switch has followed the brake change.
  EXPECT_FLOAT_EQ(pod->working.AerofreinCoef, 2);

  // Nothing undoes them: the dynamic restores leave the records alone.
  pod->RestoreModuleDynamic();
  pod->RestoreBonusDynamic();
  EXPECT_FLOAT_EQ(pod->records[0].working.AerofreinCoef, 3);
}

}  // namespace
