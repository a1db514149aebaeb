/*
 * Drives a pod's modules on a held clock through request, charge, payment, start delay, run, stop
 * and reload, along with switching between slots and the Lua functions that set module values. A
 * typical test attaches a module whose Init script sets its costs and times, asks for an action
 * with TriggerModule, then calls Step, which advances the clock and runs one update. Each stage
 * takes an update of its own here, so a list of steps spells a path through the states. Results
 * are read from pod and module fields, from the Lua string of noted calls and from the log, where
 * a requested sound leaves a line.
 */
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "race/PodModuleFixture.h"

extern "C" {
#include <lua.h>
}

namespace {
using podmodules::PodModuleTest;

// Conso: energy cost, life cost, energy per second, life per second, fifth value.
// Time: reload time, start delay, duration.
constexpr const char* kGun = "SetModuleConso(20, 5, 0, 0, 0) SetModuleTime(1.0, 0.3, 0.5)";

// One row of a walk through the states. The rows of a table continue from each other, and calls
// holds the whole string noted so far, not what the step added.
struct TStateStep {
  int32_t ms;     // clock advance before the update
  int32_t state;  // module state after it
  const char* calls;
};

// Uses the gun's delay of 0.3 s and duration of 0.5 s to pin both limits as strict: a reading
// equal to the limit still waits, and one more millisecond moves the state on.
TEST_F(PodModuleTest, ATimedActionRunsThroughItsStatesPayingOnceAndEndingByItsDuration) {
  TPodModule* gun = Attach(kModuleAttack, "Gun", kGun);
  ASSERT_NE(gun, nullptr);
  pod->TriggerModule();
  EXPECT_EQ(pod->moduleState, kModuleRequested);
  // The delay counts from the update that paid, so the steps of 300 and 1 read 300 and 301 ms. The
  // duration counts afresh from the firing update, giving 500 and 501 ms.
  const TStateStep steps[] = {
      {100, kModuleStarting, ""},
      {100, kModuleDelayed, "Gun.U;"},           // paid, the start clock runs
      {300, kModuleDelayed, "Gun.U;"},           // 300 ms is not past the 0.3 s delay
      {1, kModuleRunning, "Gun.U;Gun.F1;"},      // fired
      {500, kModuleRunning, "Gun.U;Gun.F1;"},    // 500 ms is not past the 0.5 s duration
      {1, kModuleStopping, "Gun.U;Gun.F1;"},
      {100, kModuleReady, "Gun.U;Gun.F1;Gun.F2;"},
  };
  for (const TStateStep& step : steps) {
    Step(step.ms);
    EXPECT_EQ(pod->moduleState, step.state) << "after " << step.ms << " ms";
    EXPECT_EQ(Eval("calls"), step.calls);
    // The active flag goes up at firing and stays up through the stopping state; the update that
    // runs Fnc2 and returns to ready clears it.
    EXPECT_EQ(gun->active, step.state == kModuleRunning || step.state == kModuleStopping ? 1 : 0);
  }
  EXPECT_EQ(gun->active, 0);
  // One payment over seven updates: 100 - 20 = 80 energy and 100 - 5 = 95 life.
  EXPECT_FLOAT_EQ(pod->energy, 80);
  EXPECT_FLOAT_EQ(pod->life, 95);
  EXPECT_EQ(pod->lastModuleUsed, kModuleAttack);
  EXPECT_EQ(gCurrentModule, gun);
}

// A cost of -20 takes 50 down to 30; used with its sign it would have raised the energy to 70.
TEST_F(PodModuleTest, ANegativeEnergyCostIsTakenAsACost) {
  Attach(kModuleAttack, "Gun", "SetModuleConso(-20, 0, 0, 0, 0)");
  pod->energy = 50;
  pod->TriggerModule();
  // The first update moves the request to starting and the second one pays.
  Step();
  Step();
  EXPECT_EQ(pod->moduleState, kModuleDelayed);
  EXPECT_FLOAT_EQ(pod->energy, 30);
}

TEST_F(PodModuleTest, ARequestThatCannotBePaidEndsReadyAndTheCommentatorComplainsOnlyOnceInAWhile) {
  StartSound();
  Attach(kModuleAttack, "Gun", kGun);
  pod->StartChronos();
  // Below the gun's cost of 20, so the start is refused for want of energy.
  pod->energy = 10;
  // At 10 per second a frame of 0.1 s gives 1. Of the two steps below just the refused one
  // regenerates, so 10 becomes 11 and not 12.
  pod->energyRegeneration = 10;
  pod->TriggerModule();
  Step();
  Step();
  EXPECT_EQ(pod->moduleState, kModuleReady);
  EXPECT_FLOAT_EQ(pod->energy, 11) << "the refused frame regenerates";
  EXPECT_TRUE(Played("V_Energ"));
  EXPECT_FALSE(Played("Cancel"));
  // Two steps after StartChronos the race clock reads 200 ms, and the wait of 10 to 20 s is added
  // to that.
  EXPECT_GE(gCommentatorProbs.nextComplaintTime, 10000u + 200u);
  EXPECT_LE(gCommentatorProbs.nextComplaintTime, 20000u + 200u);
  // This second refusal comes at 400 ms, long before the earliest next complaint at 10200 ms. The
  // log keeps its older lines, so the earlier check that Cancel was absent is what ties that sound
  // to this refusal.
  pod->TriggerModule();
  Step();
  Step();
  EXPECT_TRUE(Played("Cancel")) << "the next complaint waits 10 to 20 s: the refusal sound instead";
  EXPECT_EQ(Eval("calls"), "");
}

// A life of 5 against a life cost of 5 is already too little, since paying would leave 0. Unlike a
// lack of energy, this refusal is silent.
TEST_F(PodModuleTest, TooLittleLifeRefusesWithoutComplaint) {
  StartSound();
  Attach(kModuleAttack, "Gun", kGun);
  pod->life = 5;  // the life must stay above the life cost
  pod->TriggerModule();
  Step();
  Step();
  EXPECT_EQ(pod->moduleState, kModuleReady);
  // The energy would have sufficed, yet none of it is taken: a refused start pays no part of the
  // cost.
  EXPECT_FLOAT_EQ(pod->energy, 100);
  EXPECT_FALSE(Played("V_Energ"));
  EXPECT_FALSE(Played("Cancel"));
}

// A refusal for reloading differs from one for lack of energy in two ways: no sound is asked for,
// and the refused frame does not regenerate.
TEST_F(PodModuleTest, TheSameModuleWithinItsReloadTimeIsRefusedWithoutComplaintOrRegeneration) {
  StartSound();
  Attach(kModuleAttack, "Gun", kGun);
  pod->TriggerModule();
  // One whole action: starting, delayed, fired after 301 ms, stopping after 501 ms, ready.
  for (int32_t ms : {100, 100, 301, 501, 100}) Step(ms);
  ASSERT_EQ(pod->moduleState, kModuleReady);
  pod->energyRegeneration = 10;
  // The higher maximum leaves room above the current energy, so that a regeneration would show in
  // the comparison below.
  pod->maxEnergy = 200;
  pod->TriggerModule();
  Step();  // requested: starting
  // Read between the two updates, so that the comparison covers the refused frame alone.
  const float energy = pod->energy;
  Step();  // 200 ms of the 1 s reload have passed
  EXPECT_EQ(pod->moduleState, kModuleReady);
  EXPECT_FLOAT_EQ(pod->energy, energy);
  EXPECT_FALSE(Played("V_Energ"));
  EXPECT_FALSE(Played("Cancel"));
  // Once the reload is over the module starts again.
  Step(1000);
  // With the 1000 ms step, 1200 ms have passed since the action ended, which is past the reload
  // time of 1 s.
  pod->TriggerModule();
  Step();
  Step();
  EXPECT_EQ(pod->moduleState, kModuleDelayed);
}

// At 2000 per second a step of 100 ms asks for 200 points out of 100. Energy stops at 0 and life
// at 1, so a module's own drain ends the action but leaves the pod alive.
TEST_F(PodModuleTest, DrainingStopsTheActionLeavingNoNegativeEnergyAndNeverKilling) {
  struct Case {
    const char* module;
    const char* conso;
    float energy;
    float life;
  } cases[] = {
      {"DrainEnergy", "SetModuleConso(0, 0, 2000, 0, 0) SetModuleTime(0, 0, 10)", 0, 100},
      {"DrainLife", "SetModuleConso(0, 0, 0, 2000, 0) SetModuleTime(0, 0, 10)", 100, 1},
  };
  for (const Case& c : cases) {
    Attach(kModuleAttack, c.module, c.conso);
    // Both are refilled for each row, because the row before has drained one of them.
    pod->energy = pod->life = 100;
    pod->TriggerModule();
    // The start delay is 0, so the third step of 1 ms is already past it and fires. Keeping that
    // step short leaves the drain to the next full step.
    for (int32_t ms : {100, 100, 1}) Step(ms);
    ASSERT_EQ(pod->moduleState, kModuleRunning) << c.conso;
    Step();
    EXPECT_EQ(pod->moduleState, kModuleStopping) << c.conso;
    EXPECT_FLOAT_EQ(pod->energy, c.energy) << c.conso;
    EXPECT_FLOAT_EQ(pod->life, c.life) << c.conso;
    EXPECT_EQ(pod->dead, 0);
    Step();
    EXPECT_EQ(pod->moduleState, kModuleReady);
  }
}

// The duration of 60 s is far beyond the steps taken, so the loss of the shield's points is what
// stops the action.
TEST_F(PodModuleTest, AShieldRunsUntilItsPointsAreGoneAndStartsTheNextActionFull) {
  TPodModule* shield =
      Attach(kModuleDefence, "Shield", "SetModuleTime(0, 0, 60) SetModuleMaxLifePointsShield(100)");
  // Setting the maximum in Init fills the current points as well.
  EXPECT_EQ(shield->currentShieldPoints, 100);
  // The slot is chosen directly, which avoids the switching state and its change time.
  pod->activeModule = kModuleDefence;
  pod->TriggerModule();
  for (int32_t ms : {100, 100, 1, 100}) Step(ms);
  ASSERT_EQ(pod->moduleState, kModuleRunning);
  shield->currentShieldPoints = 0;
  Step();
  EXPECT_EQ(pod->moduleState, kModuleStopping);
  Step();
  // The update that ends the action has refilled the points, so the next action does not start
  // with an empty shield.
  EXPECT_EQ(shield->currentShieldPoints, 100);
}

// Charging type 1 ties the run to the control. The duration is 0.1 s, yet the action still runs
// after 1000 ms of holding, and it stops at the first update after the release.
TEST_F(PodModuleTest, AHeldModuleRunsWhileItsControlIsHeldWhateverItsDuration) {
  StartInput();
  Attach(kModuleAttack, "Beam", "SetModuleTime(0, 0, 0.1) SetModuleChargingType(1)");
  // Control 9 is the one read for the first player's pod. It is held before the trigger so that no
  // update of the run finds it released.
  Hold(9, true);
  pod->TriggerModule();
  for (int32_t ms : {100, 100, 1, 500, 500}) Step(ms);
  EXPECT_EQ(pod->moduleState, kModuleRunning);
  Hold(9, false);
  Step();
  EXPECT_EQ(pod->moduleState, kModuleStopping);
}

TEST_F(PodModuleTest, TheSecondLocalPlayerHoldsHisOwnModuleControl) {
  StartInput();
  // The flags are replaced, not added to, so the pod no longer counts as the first player's.
  pod->flags = kEntityPlayerLocal2;
  Attach(kModuleAttack, "Beam", "SetModuleTime(0, 0, 0.1) SetModuleChargingType(1)");
  // Both controls are held at first and then just 48 is released. Control 9 stays down, so the
  // stop shows which of the two the pod reads.
  Hold(9, true);
  Hold(48, true);
  pod->TriggerModule();
  for (int32_t ms : {100, 100, 1, 500}) Step(ms);
  EXPECT_EQ(pod->moduleState, kModuleRunning);
  Hold(48, false);
  Step();
  EXPECT_EQ(pod->moduleState, kModuleStopping) << "player 1's control does not hold player 2's module";
}

// Charging type 2 holds the request back while the control is down and scales the action by charge
// time over full charge time. With 1 s of 2 the ratio is 0.5: the cost is 10 + (50 - 10) * 0.5 =
// 30, the shot 50 + (150 - 50) * 0.5 = 100 and the duration 0.25 s.
TEST_F(PodModuleTest, AChargedModuleScalesItsCostAndShotByTheChargeAndGetsThemBackAtTheStop) {
  StartInput();
  TPodModule* gun = Attach(kModuleAttack, "Charge",
                           "SetModuleConso(50, 0, 0, 0, 0) SetModuleTime(0, 0, 0.5) SetModuleChargingType(2)"
                           " SetModuleActiveConsoNrjDelayedMin(10) SetModuleChargingTimingDelayed(2)"
                           " SetModuleValTir(150) SetModuleValTirDelayedMin(50)");
  Hold(9, true);
  pod->TriggerModule();
  Step(500);
  EXPECT_EQ(pod->moduleState, kModuleRequested) << "charging while held";
  EXPECT_FLOAT_EQ(gun->charge, 0.5f);
  Hold(9, false);
  Step(500);  // the release frame charges too: 1 s of 2
  EXPECT_EQ(pod->moduleState, kModuleStarting);
  EXPECT_FLOAT_EQ(gun->chargeRatio, 0.5f);
  EXPECT_FLOAT_EQ(gun->energyCost, 30);
  EXPECT_EQ(gun->shotValue, 100);
  // The payment uses the scaled cost: 100 - 30 = 70.
  Step();
  EXPECT_FLOAT_EQ(pod->energy, 70);
  // The first step fires. The 300 ms after it are past the scaled 250 ms but would not be past the
  // full 500 ms.
  for (int32_t ms : {1, 300}) Step(ms);
  EXPECT_EQ(pod->moduleState, kModuleStopping) << "the duration was halved too";
  // The update that ends the action puts the script's own values back and empties the charge.
  Step();
  EXPECT_FLOAT_EQ(gun->energyCost, 50);
  EXPECT_EQ(gun->shotValue, 150);
  EXPECT_FLOAT_EQ(gun->duration, 0.5f);
  EXPECT_FLOAT_EQ(gun->charge, 0);
}

// A refused start has no stop phase to undo the scaling, so the refusal must restore the values
// itself. Otherwise the next charge would scale figures that are already reduced.
TEST_F(PodModuleTest, AChargedActionThatCannotStartKeepsItsOwnValuesForTheNextCharge) {
  StartInput();
  TPodModule* gun = Attach(kModuleAttack, "Charge",
                           "SetModuleConso(50, 20, 0, 0, 0) SetModuleTime(0, 0, 1) SetModuleChargingType(2)"
                           " SetModuleChargingTimingDelayed(1)");
  // The control is not held, so the 500 ms step charges half of 1 s and starts. A life of 10 is
  // not above the life cost, whether that is the whole 20 or half of it.
  pod->life = 10;  // at most the life cost: the start is refused
  pod->TriggerModule();
  Step(500);
  Step();
  EXPECT_EQ(pod->moduleState, kModuleReady);
  EXPECT_FLOAT_EQ(gun->energyCost, 50);
  EXPECT_FLOAT_EQ(gun->lifeCost, 20);
  EXPECT_FLOAT_EQ(gun->duration, 1);
}

// A charge time of 0 gives a ratio of 1 instead of a division by zero, so the full cost of 50
// applies after a single update.
TEST_F(PodModuleTest, WithoutAChargeTimeAChargedModuleStartsFullyCharged) {
  TPodModule* gun = Attach(kModuleAttack, "Charge",
                           "SetModuleConso(50, 0, 0, 0, 0) SetModuleChargingType(2) SetModuleChargingTimingDelayed(0)");
  pod->TriggerModule();
  Step();
  EXPECT_FLOAT_EQ(gun->chargeRatio, 1);
  EXPECT_FLOAT_EQ(gun->energyCost, 50);
}

// A charged shot's value scaled beyond the integers holds at their ends: a script's value at the
// top charged in full, one at the bottom, and a charge that overshoots a short charge time by a
// long frame.
TEST_F(PodModuleTest, AChargedShotValueBeyondTheIntegersHoldsAtTheirEnds) {
  // As a float 2147483647 becomes 2147483648, one past the top. In the second row the span down
  // from 50 is itself beyond the integers. In the third 0.5 s over a charge time of 0.1 s gives a
  // ratio of 5, hence 5000000000: the ratio is not capped at 1, the shot value is.
  const struct {
    const char* values;
    int32_t ms;
    int32_t expected;
  } kRows[] = {{"SetModuleValTir(2147483647) SetModuleChargingTimingDelayed(0)", 100, INT32_MAX},
               {"SetModuleValTir(-2147483648) SetModuleValTirDelayedMin(50) SetModuleChargingTimingDelayed(0)", 100,
                INT32_MIN},
               {"SetModuleValTir(1000000000) SetModuleChargingTimingDelayed(0.1)", 500, INT32_MAX}};
  for (const auto& row : kRows) {
    const std::string init = std::string("SetModuleConso(50, 0, 0, 0, 0) SetModuleChargingType(2) ") + row.values;
    // The row's index goes into the name, so each row has a script file and class of its own.
    TPodModule* gun = Attach(kModuleAttack, "Charge" + std::to_string(&row - kRows), init);
    // The row before left the pod in the starting state, where a trigger would be ignored.
    pod->moduleState = kModuleReady;
    pod->TriggerModule();
    Step(row.ms);
    EXPECT_EQ(pod->moduleState, kModuleStarting) << row.values;
    EXPECT_EQ(gun->shotValue, row.expected) << row.values;
  }
}

TEST_F(PodModuleTest, ASwitchTakesTheChangeTime) {
  StartSound();
  Attach(kModuleAttack, "Gun");
  Attach(kModuleDefence, "Shield");
  pod->moduleChangeTime = 1.5f;
  // Starts the module clock, so that the 2000 ms before the switch are credited to the attack
  // slot.
  pod->StartChronos();
  clock.Advance(2000);
  // Cleared so that the check after the switch shows CURRENT left as it was found.
  gTEntityManager->current = nullptr;
  pod->ChangeModule(kModuleDefence);
  EXPECT_EQ(pod->moduleState, kModuleSwitching);
  EXPECT_EQ(pod->activeModule, kModuleDefence);
  EXPECT_EQ(pod->animFinished, 1) << "no transition animation is loaded: nothing to wait for";
  EXPECT_TRUE(Played("ModulDEF"));
  EXPECT_TRUE(Played("V_Mode1")) << "the first player's pod gets the commentator's remark";
  EXPECT_EQ(pod->stats.timeInAttack, 2000u);
  EXPECT_EQ(gTEntityManager->current, nullptr);
  // 1400 ms are short of the change time of 1.5 s; the next step brings the total to 1501 ms.
  Step(1400);
  EXPECT_EQ(pod->moduleState, kModuleSwitching);
  Step(101);
  EXPECT_EQ(pod->moduleState, kModuleReady) << "the first update after 1.5 s";
  EXPECT_EQ(gCurrentModule, pod->modules[kModuleDefence]);
}

TEST_F(PodModuleTest, ASwitchWaitsForItsTransitionAnimationToEnd) {
  Attach(kModuleAttack, "Gun");
  Attach(kModuleSpeed, "Boost");
  pod->moduleChangeTime = 1.5f;
  pod->ChangeModule(kModuleSpeed);
  // Cleared after the call, because a switch asked for during an animation is refused.
  pod->animFinished = 0;  // as while the transition plays
  // The change time of 1.5 s is already over here, so the animation alone holds the switch back.
  Step(2000);
  EXPECT_EQ(pod->moduleState, kModuleSwitching);
  pod->animFinished = 1;
  Step();
  EXPECT_EQ(pod->moduleState, kModuleReady);
}

TEST_F(PodModuleTest, ASwitchIsRefusedWhileBusyWhileAnimatingAndToTheActiveModule) {
  Attach(kModuleAttack, "Gun", kGun);
  Attach(kModuleSpeed, "Boost");
  pod->ChangeModule(kModuleAttack);
  EXPECT_EQ(pod->moduleState, kModuleReady) << "already active";
  pod->animFinished = 0;
  pod->ChangeModule(kModuleSpeed);
  EXPECT_EQ(pod->moduleState, kModuleReady) << "an animation still plays";
  // Set back so that the running action is the one reason left to refuse the next switch.
  pod->animFinished = 1;
  pod->TriggerModule();
  for (int32_t ms : {100, 100, 301}) Step(ms);
  ASSERT_EQ(pod->moduleState, kModuleRunning);
  pod->ChangeModule(kModuleSpeed);
  EXPECT_EQ(pod->activeModule, kModuleAttack) << "an action runs";
  // A busy pod cannot be triggered again either.
  pod->TriggerModule();
  EXPECT_EQ(pod->moduleState, kModuleRunning);
}

// A refused trigger leaves the pod ready and keeps no request for later. The last trigger, with
// the block lifted and the filled slot active again, shows that the same pod still accepts one.
TEST_F(PodModuleTest, BlockedModulesAndEmptySlotsCannotBeTriggered) {
  Attach(kModuleAttack, "Gun", kGun);
  EXPECT_EQ(Run("SetBlkmod('P1', 1)"), "");
  pod->TriggerModule();
  EXPECT_EQ(pod->moduleState, kModuleReady);
  EXPECT_EQ(Run("SetBlkmod('P1', 0)"), "");
  pod->activeModule = kModuleSpeed;  // no module there
  pod->TriggerModule();
  EXPECT_EQ(pod->moduleState, kModuleReady);
  pod->activeModule = kModuleAttack;
  pod->TriggerModule();
  EXPECT_EQ(pod->moduleState, kModuleRequested);
}

// The extra update shows that the ignored stop queued nothing: Fnc2 does not run afterwards.
TEST_F(PodModuleTest, StoppingOutsideAnActionDoesNothing) {
  Attach(kModuleAttack, "Gun", kGun);
  pod->StopModule();
  EXPECT_EQ(pod->moduleState, kModuleReady);
  Step();
  EXPECT_EQ(Eval("calls"), "");
}

// What an action's scripts change of the pod's properties ends with the action.
TEST_F(PodModuleTest, ThePropertiesTheScriptsChangeComeBackAtFiringAndAtTheStop) {
  // Static because a Lua C function must be a plain function pointer: a lambda converts to one
  // only without captures, and it can reach a static local without capturing it. It is assigned on
  // each run, as the pod is new each time.
  static TEntityPod* boosted;
  boosted = pod;
  lua_register(L(), "Boost", [](lua_State* state) {
    boosted->maxEnergy = static_cast<float>(lua_tonumber(state, 1));
    return 0;
  });
  // Written by hand because the fixture's script bodies just note their calls, while these must
  // change a pod property.
  WriteScript("PODS/MODULES/Gun.lua",
              "Gun = {}\nfunction Gun.Init(self) SetModuleTime(0, 0.1, 0.1) end\n"
              "function Gun.Update(self) Boost(300) end\n"
              "function Gun.Fnc1(self) Boost(500) end\n"
              "function Gun.Fnc2(self) end\n");
  Replace(kModuleAttack, "Gun");
  pod->moduleChangeTime = 2;
  // Saves a maximum energy of 100 and a change time of 2, the values expected again at the end.
  EXPECT_EQ(Run("SavePodProperties('P1')"), "");
  pod->TriggerModule();
  Step();
  Step();
  EXPECT_FLOAT_EQ(pod->maxEnergy, 300) << "changed for the start";
  Step(101);
  EXPECT_EQ(pod->moduleState, kModuleRunning);
  EXPECT_FLOAT_EQ(pod->maxEnergy, 500) << "restored at firing, then changed for the run";
  Step(101);
  Step();
  EXPECT_EQ(pod->moduleState, kModuleReady);
  EXPECT_FLOAT_EQ(pod->maxEnergy, 100);
  EXPECT_FLOAT_EQ(pod->moduleChangeTime, 2);
}

TEST_F(PodModuleTest, RestoringBeforeAnySaveLeavesThePropertiesAsTheyAre) {
  pod->energyRegeneration = 7;
  // Nothing has been saved yet, so the call must keep 100 and 7 rather than copy values that were
  // never set.
  pod->RestorePodProperties();
  EXPECT_FLOAT_EQ(pod->maxLife, 100);
  EXPECT_FLOAT_EQ(pod->energyRegeneration, 7);
  pod->SavePodProperties();
  pod->energyRegeneration = 9;
  pod->maxLife = 1;
  pod->RestorePodProperties();
  EXPECT_FLOAT_EQ(pod->energyRegeneration, 7);
  EXPECT_FLOAT_EQ(pod->maxLife, 100);
}

TEST_F(PodModuleTest, AModuleWithoutScriptIsLoggedAndRunsWithoutCallingAnything) {
  // Replace makes the module without writing a script file for it first.
  Replace(kModuleAttack, "Nope");
  EXPECT_TRUE(log.Contains("Impossible d'ouvrir le fichier module Nope"));
  EXPECT_EQ(pod->modules[kModuleAttack]->moduleScript, nullptr);
  pod->TriggerModule();
  // Five updates, one for each move: starting, delayed, running, stopping, ready.
  for (int32_t ms : {100, 100, 1, 1, 100}) Step(ms);
  EXPECT_EQ(pod->moduleState, kModuleReady);
  EXPECT_FALSE(log.Contains("LUA ERROR"));
}

TEST_F(PodModuleTest, TheEffectScriptFollowsTheModuleScriptWithCurrentOnThePod) {
  // The effect script is found by the module's name with _sfx added, and it must exist before the
  // module is attached.
  WriteScript("PODS/MODULES/Gun_sfx.lua", ScriptClass("Gun_sfx", ""));
  TPodModule* gun = Attach(kModuleAttack, "Gun", kGun);
  ASSERT_NE(gun->effectScript, nullptr);
  EXPECT_EQ(gTEntityManager->current, pod) << "a new module leaves CURRENT on its pod";
  // Cleared so that the last check shows these calls leaving CURRENT as they found it.
  gTEntityManager->current = nullptr;
  gun->CallScriptUpdate();
  gun->Activate();
  gun->Deactivate();
  EXPECT_EQ(Eval("calls"), "Gun.U;Gun_sfx.U;Gun.F1;Gun_sfx.F1;Gun.F2;Gun_sfx.F2;");
  EXPECT_EQ(gTEntityManager->current, nullptr);
}

TEST_F(PodModuleTest, ReplacingAModuleLeavesTheNewOneCurrentAndTheOldOneGone) {
  Attach(kModuleSpeed, "Boost");
  TPodModule* turbo = Attach(kModuleSpeed, "Turbo");
  EXPECT_STREQ(pod->modules[kModuleSpeed]->name, "Turbo");
  EXPECT_EQ(gCurrentModule, turbo);
  // Deleting the current module clears gCurrentModule. The slot is cleared by hand, since the pod
  // would otherwise keep a pointer to freed memory.
  delete pod->modules[kModuleSpeed];
  pod->modules[kModuleSpeed] = nullptr;
  EXPECT_EQ(gCurrentModule, nullptr) << "no script function reaches a freed module";
  EXPECT_EQ(Run("SetModuleValTir(3)"), "");
}

// A script to run, the expression that reads the value back, and the text Lua gives for it.
struct TModuleValueCase {
  const char* set;
  const char* get;
  const char* expected;
};

TEST_F(PodModuleTest, TheModuleValuesKeepTheirLimits) {
  Attach(kModuleAttack, "Gun");
  // The rows share one module, so their order matters. The maximum of 80 cuts 120 down to 80,
  // while a later maximum of 20 leaves current points of 30 alone. The last row starts from the
  // integers' top: the first subtraction gives -1, the second would give -2147483649 and stops at
  // the bottom, and the third stays there.
  const TModuleValueCase cases[] = {
      {"SetModuleType(2)", "GetModuleType()", "2"},
      {"SetModuleType(7)", "GetModuleType()", "3"},
      {"SetModuleChargingType(9)", "GetModuleChargingType()", "3"},
      {"SetModuleChargingTimingDelayed(-1)", "GetModuleChargingTimingDelayed()", "0"},
      {"SetModuleActiveConsoNrjDelayedMin(-3)", "GetModuleActiveConsoNrjDelayedMin()", "0"},
      {"SetModuleValTirDelayedMin(12.9)", "GetModuleValTirDelayedMin()", "12"},
      {"SetModuleValTirDelayedMin(-2.5)", "GetModuleValTirDelayedMin()", "0"},
      {"SetModuleRatioDegaToNrj(1.5)", "GetModuleRatioDegaToNrj()", "1"},
      {"SetModuleRatioDegaToNrj(0.25)", "GetModuleRatioDegaToNrj()", "0.25"},
      {"SetModuleMaxLifePointsShield(80)", "GetModuleCurrentLifePointsShield()", "80"},
      {"SetModuleCurrentLifePointsShield(120)", "GetModuleCurrentLifePointsShield()", "80"},
      {"SetModuleCurrentLifePointsShield(30) SetModuleMaxLifePointsShield(20)", "GetModuleCurrentLifePointsShield()",
       "30"},
      {"SetModuleMissileDeflection(3)", "GetModuleMissileDeflection()", "3"},
      {"SetModuleValTirNRJ(-4)", "GetModuleValTirNRJ()", "-4"},
      {"AddPodModuleValTir('P1', 0, 5) AddPodModuleValTir('P1', 0, 5)", "GetModuleValTir()", "10"},
      // A sum beyond the integers stops at their ends (a script reads numbers as floats: the top
      // shows rounded up).
      {"AddPodModuleValTir('P1', 0, 2147483647) AddPodModuleValTir('P1', 0, 2147483647)", "GetModuleValTir()",
       "2147483648"},
      {"for i = 1, 3 do AddPodModuleValTir('P1', 0, -2147483648) end", "GetModuleValTir()", "-2147483648"},
  };
  for (const TModuleValueCase& c : cases) {
    EXPECT_EQ(Run(c.set), "") << c.set;
    EXPECT_EQ(Eval(c.get), c.expected) << c.set;
  }
  // A value brought within limits is told to the debug log under the script's name.
  const std::vector<std::string> lines = log.Lines();
  // These are the names as the log writes them, compared as whole lines; the third has a small c
  // where the script function has a capital.
  for (const char* function : {"SetModuleType", "SetModuleChargingType", "SetModulechargingTimingDelayed",
                               "SetModuleActiveConsoNrjDelayedMin", "SetModuleValTirDelayedMin",
                               "SetModuleRatioDegaToNrj", "SetModuleMaxLifePointsShield",
                               "SetModuleCurrentLifePointsShield"}) {
    const std::string text = std::string(function) + " - Attention la valeur passée est hors limite !";
    // SetModuleValTirDelayedMin changes both 12.9 and -2.5 yet logs one line, so not every change
    // of a value is reported.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), text), 1) << function;
  }
}

// Slot 2 is the speed slot, where each of the seven values grows by 1. The fifth consumption stays
// 5, because AddPodModuleConso takes four amounts. The call for slot 3 changes nothing and raises
// no script error.
TEST_F(PodModuleTest, ValuesAreAddedToTheNamedPodsSlot) {
  TPodModule* boost = Attach(kModuleSpeed, "Boost", "SetModuleConso(1, 2, 3, 4, 5) SetModuleTime(6, 7, 8)");
  EXPECT_EQ(Run("AddPodModuleConso('P1', 2, 1, 1, 1, 1) AddPodModuleTime('P1', 2, 1, 1, 1)"
                " AddPodModuleConso('P1', 3, 1, 1, 1, 1)"),
            "");
  const float expected[] = {2, 3, 4, 5, 7, 8, 9};
  const float actual[] = {boost->energyCost,    boost->lifeCost,   boost->energyPerSecond, boost->lifePerSecond,
                          boost->reloadTime,    boost->startDelay, boost->duration};
  for (int i = 0; i < 7; ++i) EXPECT_FLOAT_EQ(actual[i], expected[i]) << i;
  EXPECT_EQ(boost->fifthConsumption, 5);
}

TEST_F(PodModuleTest, WithoutACurrentModuleTheValueFunctionsDoNothing) {
  // A getter then gives 0 and a setter returns without a script error.
  gCurrentModule = nullptr;
  EXPECT_EQ(Run("SetModuleConso(1, 2, 3, 4, 5) SetModuleValTir(3)"), "");
  EXPECT_EQ(Eval("GetModuleValTir()"), "0");
  EXPECT_EQ(Eval("GetModuleChargingTimingDelayed()"), "0");
}

TEST_F(PodModuleTest, TheComboScriptIsTheFirstOfItsNamesThatExists) {
  Attach(kModuleAttack, "a");
  Attach(kModuleDefence, "b");
  Attach(kModuleSpeed, "c");
  // Both files exist and a_b_ is tried before _b_c, so just its Init runs; the search ends at the
  // first hit.
  for (const char* name : {"_b_c", "a_b_"}) WriteModule(name, std::string("calls = calls .. '") + name + ";'");
  pod->LoadPodCombo();
  EXPECT_EQ(Eval("calls"), "a_b_;");
}

TEST_F(PodModuleTest, EveryConfigurationScriptOfTheModelThatExistsIsInitialised) {
  Attach(kModuleAttack, "a");
  Attach(kModuleDefence, "b");
  Attach(kModuleSpeed, "c");
  // The prefix vul is the model's file name without its extension. Unlike the combo search, this
  // one goes on after a hit and runs the three matching files in its own order, not in the order
  // they are written here; _b_c lacks the prefix and is passed over.
  for (const char* name : {"vul_a_b_c", "vul__b_c", "vul_a__c", "_b_c"})
    WriteModule(name, std::string("calls = calls .. '") + name + ";'");
  EXPECT_EQ(Run("LoadPodConfig('P1')"), "");
  EXPECT_EQ(Eval("calls"), "vul_a_b_c;vul_a__c;vul__b_c;");
}

// The speed slot is empty. The file a_b_ exists and would be run if that slot were filled, so its
// silence shows that the slots are checked first.
TEST_F(PodModuleTest, CombinationsNeedAllThreeSlots) {
  Attach(kModuleAttack, "a");
  Attach(kModuleDefence, "b");
  WriteModule("a_b_", "calls = calls .. 'a_b_;'");
  pod->LoadPodCombo();
  pod->LoadPodConfig();
  EXPECT_EQ(Eval("calls"), "");
}

// A script's least shot value is a whole number: its fraction goes, a negative one is none, and one beyond
// the integers (or not a number) holds at their top (or at none) instead of converting out of range.
TEST_F(PodModuleTest, TheLeastShotValueIsAWholeNumberFromNoneToTheIntegersTop) {
  TPodModule* gun = Attach(kModuleAttack, "Gun");
  // Converting a float outside the integer range, or NaN, to int32_t is undefined in C++, so the
  // limits must be applied before the conversion.
  const struct {
    float value;
    int32_t expected;
  } kRows[] = {{12.9f, 12}, {-3.0f, 0}, {1e30f, INT32_MAX}, {-1e30f, 0}, {INFINITY, INT32_MAX}, {NAN, 0}};
  for (const auto& row : kRows) {
    // Called directly rather than through a script, so that infinity and NaN arrive as they are.
    gun->SetMinShotValue(row.value);
    EXPECT_EQ(gun->minShotValue, row.expected) << row.value;
  }
}

}  // namespace
