/*
 * Tests how LoadDeplacementIni fills the global steering settings from IA/Deplacement.ini, and
 * what it passes on to gPhyAiMotionSettings. Each Deplacement test runs in its own temporary
 * directory, where the relative path finds only what the test wrote.
 */
#include <gtest/gtest.h>

#include "ai/AiServices.h"
#include "physics/TPhyPod.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {
using testsupport::ScopedCurrentDir;
using testsupport::TempDir;

class Deplacement : public ::testing::Test {
 protected:
  void SetUp() override {
    // Loading writes to both globals, so they are saved here and put back in TearDown; the test of
    // the built-in values would otherwise depend on the order of the tests.
    saved = gDeplacementSettings;
    savedMotion = gPhyAiMotionSettings;
  }
  void TearDown() override {
    gDeplacementSettings = saved;
    gPhyAiMotionSettings = savedMotion;
  }
  TDeplacementSettings saved;
  TPhyAiMotionSettings savedMotion;
  TempDir dir;
  // Must stay below dir, whose path it needs when it is constructed.
  ScopedCurrentDir cd{dir.Path()};
};

TEST_F(Deplacement, WithoutTheFileTheBuiltInValuesStay) {
  testsupport::LogCapture log;
  EXPECT_EQ(LoadDeplacementIni(), 0);
  EXPECT_TRUE(log.Contains("Impossible de loader IA\\Deplacement.ini"));
  EXPECT_FLOAT_EQ(gDeplacementSettings.coneVisionTir, 10.0f);
  EXPECT_FLOAT_EQ(gDeplacementSettings.distanceDetectCol, 8.0f);
  EXPECT_FLOAT_EQ(gDeplacementSettings.forceTranslationMax, 6.0f);
}

TEST_F(Deplacement, TheFileSetsEveryKeyAndAMissingKeyReadsZero) {
  dir.Write("IA/Deplacement.ini", "ConeVisionTir 15\nFacteurDeCouple 0.5\nCoupleMax 80\n");
  EXPECT_EQ(LoadDeplacementIni(), 1);
  EXPECT_FLOAT_EQ(gDeplacementSettings.coneVisionTir, 15.0f);
  EXPECT_FLOAT_EQ(gDeplacementSettings.facteurDeCouple, 0.5f);
  EXPECT_FLOAT_EQ(gDeplacementSettings.coupleMax, 80.0f);
  // The built-in value is 8, yet a key absent from an existing file gives 0.
  EXPECT_FLOAT_EQ(gDeplacementSettings.distanceDetectCol, 0.0f);
  EXPECT_FLOAT_EQ(gDeplacementSettings.angleMax, 0.0f);
  // The four controller values go to the physical pods' steering.
  EXPECT_FLOAT_EQ(gPhyAiMotionSettings.torqueFactor, 0.5f);
  EXPECT_FLOAT_EQ(gPhyAiMotionSettings.maxTorque, 80.0f);
  EXPECT_FLOAT_EQ(gPhyAiMotionSettings.forceFactor, 0.0f);
  EXPECT_FLOAT_EQ(gPhyAiMotionSettings.maxForce, 0.0f);
}

TEST(AiServices, NothingToRelease) { EXPECT_EQ(ReleaseIa(), 1); }

}  // namespace
