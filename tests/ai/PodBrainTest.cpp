#include <gtest/gtest.h>

#include <string>

#include "ai/TBehaviourModule.h"
#include "ai/TBehaviourNetwork.h"
#include "ai/TPodAI.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {

// A property file with two crisp shapes, and the measures the tests feed through them.
constexpr char kProperties[] =
    "(interval any  :type int :shape simple :values 0 100)\n"
    "(interval low  :type int :shape simple :values 0 30)\n"
    "(interval seen :type int :shape simple :values 1 100)\n"
    "(property 9  :type int :satisfied low)\n"
    "(property 13 :type int :satisfied low)\n"
    "(property 20 :type int :satisfied seen)\n"
    "(property 3  :type int :satisfied any)\n";

// Brains built from files of the test's own data folder.
class PodBrain : public ::testing::Test {
 protected:
  std::unique_ptr<TPodAI> Brain(const std::string& actions, const std::string& modules) {
    dir.Write("IA/script.txt", kProperties);
    dir.Write("IA/actions.txt", actions);
    dir.Write("IA/modules.txt", modules);
    return std::make_unique<TPodAI>(0, "IA\\script.txt", "IA\\actions.txt", "IA\\modules.txt");
  }
  // Inputs that make every action of the tests' files possible.
  static TBrainInputs Healthy() {
    TBrainInputs in;
    in.life = 100;
    in.energy = 100;
    in.lifeBonusScore = 50;
    in.podCount = 4;
    in.rank = 1;
    return in;
  }
  static int32_t Think(TPodAI& brain, const TBrainInputs& in, int times = 3) {
    for (int i = 0; i < times; ++i) {
      brain.SetInputs(in);
      brain.Update();
    }
    int32_t module = 0, flags = 0;
    brain.GetOutput(&module, &flags);
    return flags;
  }

  testsupport::TempDir dir;
  testsupport::ScopedCurrentDir cd{dir.Path()};
  testsupport::LogCapture log;
};

TEST_F(PodBrain, InASmokeZoneAPodHoldingSmokeCanOnlyUseIt) {
  // Driving to a life bonus is worth more than the smoke, yet only the smoke may win.
  auto brain = Brain("(action go-life 1 :condition-list 3 :activate 0.1)\n"
                     "(action use-smoke 1048576 :condition-list 34 :activate 0.1 :decay 0.9)\n",
                     "");
  TBrainInputs in = Healthy();
  EXPECT_EQ(Think(*brain, in), 1);
  in.inSmokeZone = true;
  in.holdsSmoke = true;
  TPodAI fresh(0, "IA\\script.txt", "IA\\actions.txt", "IA\\modules.txt");
  Think(fresh, in);
  EXPECT_EQ(fresh.actionResult, 1048576) << "the life action is disabled";
  // Without smoke in the stock every action competes again.
  in.holdsSmoke = false;
  Think(fresh, in, 30);
  EXPECT_EQ(fresh.actionResult, 1);
}

TEST_F(PodBrain, LateInTheRaceAHealthyPodSeesItsLifeAndEnergyCapped) {
  // From 80 % to 100 % of the race, above 0.5 of health, life and energy count as at most 110 - progress.
  auto brain = Brain("(parameter 80 100 50 100 0.5 110)\n", "");
  struct Case {
    int32_t progress, life, energy, seenLife, seenEnergy;
  } cases[] = {
      {79, 100, 100, 100, 100},  // before the window
      {85, 100, 100, 25, 25},
      {85, 90, 10, 25, 10},      // only lowered, never raised
      {85, 40, 40, 40, 40},      // 0.8 x 0.4 + 0.2 x 0.4 is not above 0.5
      {100, 100, 100, 100, 100}, // the window ends before 100
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.progress);
    TBrainInputs in = Healthy();
    in.progress = c.progress;
    in.life = c.life;
    in.energy = c.energy;
    brain->SetInputs(in);
    EXPECT_EQ(brain->Property(9)->value, c.seenLife);
    EXPECT_EQ(brain->Property(13)->value, c.seenEnergy);
  }
}

TEST_F(PodBrain, TheModuleNetworkChoosesTheModuleAndTellsTheActionNetwork) {
  // The module network reads the mirror of property 20: a pod behind.
  auto brain = Brain("", "(action defend 27 :condition-list 20 :activate 0.1)\n");
  TBrainInputs in = Healthy();
  Think(*brain, in);
  EXPECT_EQ(brain->moduleOutput, kBrainModuleNone) << "nobody behind";
  in.distanceBehind = 30;
  Think(*brain, in);
  EXPECT_EQ(brain->moduleOutput, kBrainModuleDefence);
  EXPECT_EQ(brain->ActionFact(23)->state, 1);
  EXPECT_EQ(brain->ActionFact(21)->state, 0);
  EXPECT_EQ(brain->ActionFact(22)->state, 0);
  EXPECT_TRUE(brain->lastSatisfied[2]);
}

TEST_F(PodBrain, TheActionFlagsAddTheFirstExecutableAction) {
  auto brain = Brain("(action use-motorup 256 :condition-list 28 :decay 0.9)\n"
                     "(action use-noturn 512 :condition-list 3)\n",
                     "");
  TBrainInputs in = Healthy();
  in.holdsMotorUp = true;  // both actions are executable; the second one wins
  EXPECT_EQ(Think(*brain, in), 0x300);
  in.holdsMotorUp = false;
  EXPECT_EQ(Think(*brain, in), 0x200) << "the winner is the only executable action";

  // Ids are output bits: one past them adds as 32-bit flags do, whatever the file gives.
  auto farBits = Brain("(action use-motorup 256 :condition-list 28 :decay 0.9)\n"
                       "(action all 2147483647 :condition-list 3)\n",
                       "");
  in.holdsMotorUp = true;
  EXPECT_EQ(Think(*farBits, in), static_cast<int32_t>(0x800000FFu));
}

TEST_F(PodBrain, AMissingFileLeavesItsPartEmptyAndTheBrainIncomplete) {
  dir.Write("IA/script.txt", kProperties);
  TPodAI noActions(0, "IA\\script.txt", "IA\\missing.txt", "IA\\script.txt");
  EXPECT_FALSE(noActions.Complete());
  EXPECT_TRUE(noActions.ActionNetwork().modules.empty());
  TPodAI noProperties(0, "IA\\none.txt", "IA\\script.txt", "IA\\script.txt");
  EXPECT_FALSE(noProperties.Complete());
  EXPECT_EQ(noProperties.Property(9), nullptr);
  EXPECT_EQ(noProperties.ActionFact(27), nullptr);
  noProperties.SetInputs(Healthy());  // every input is dropped
  noProperties.Update();
  int32_t module = -1, flags = -1;
  noProperties.GetOutput(&module, &flags);
  EXPECT_EQ(module, 0);
  EXPECT_EQ(flags, 0);
}

}  // namespace
