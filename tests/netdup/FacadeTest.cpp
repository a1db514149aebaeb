#include <gtest/gtest.h>

#include <memory>

#include "Facade/ProductFacade.h"
#include "Facade/ProductInfo.h"
#include "Facade/Subsystems.h"
#include "Network/NetworkSubsystem.h"
#include "TraceCapture.h"
#include "Utility/SystemError.h"

namespace {

std::uint32_t UtilityInstanceError() {
  try {
    UtilitySubsystem::GetInstance();
  } catch (const SystemError& e) {
    return e.GetCode();
  }
  return 0;
}

TEST(ProductInfoTest, TextsAndWords) {
  NetDupProductInfo oNetDup;
  EXPECT_STREQ("NetDup", oNetDup.GetName());
  EXPECT_EQ("Version 1.5 (Build 415, Ansi, Release)", oNetDup.GetFullText());
  EXPECT_EQ("Version 1.5 (Build 415)", oNetDup.GetBuildText());
  EXPECT_EQ(0x00010005u, oNetDup.GetVersionWord());
  EXPECT_EQ(0x019F0001u, oNetDup.GetBuildWord());
  ProductInfo oBase;
  EXPECT_EQ("Version 1.0 [Generic Product]", oBase.GetVersionText());
}

TEST(FacadeTest, TraceProductInfoWritesFourLinesAtLevelOne) {
  netduptest::TraceCapture oCapture(1);
  Trace::GetInstance()->ShowThreadID(false);
  NetDup::TraceProductInfo("Race");
  const auto vLines = oCapture.Lines();
  ASSERT_EQ(4u, vLines.size());
  EXPECT_EQ("NetDup, Version 1.5 (Build 415, Ansi, Release)", vLines[0]);
  EXPECT_FALSE(vLines[1].empty());
  EXPECT_EQ("Race", vLines[2]);
  EXPECT_EQ("", vLines[3]);
}

// The subsystems live exactly as long as a facade does, across two rounds; a second facade is refused
// and deleting it leaves the first one working.
TEST(FacadeTest, LifecycleSecondFacadeAndTeardown) {
  EXPECT_EQ(SYSTEMERROR_FACADE_NOT_INITIALIZED, UtilityInstanceError());
  for (int iRound = 0; iRound < 2; ++iRound) {
    auto pFirst = std::make_unique<NetDup>();
    ASSERT_TRUE(pFirst->IsValid());
    EXPECT_NE(nullptr, pFirst->GetNode());
    EXPECT_NE(nullptr, pFirst->GetStore());
    EXPECT_NE(nullptr, UtilitySubsystem::GetTaskScheduler());
    EXPECT_TRUE(NetworkSubsystem::IsStarted());
    {
      NetDup oSecond;
      EXPECT_FALSE(oSecond.IsValid());
    }
    EXPECT_EQ(1u, ProductFacade::GetFacadeCount());
    EXPECT_NE(nullptr, UtilitySubsystem::GetInstance());
    EXPECT_EQ(pFirst.get(), ControlInterface::GetInstance(INSTANCE_PRODUCT_FACADE));
    pFirst.reset();
    EXPECT_EQ(0u, ProductFacade::GetFacadeCount());
    EXPECT_EQ(SYSTEMERROR_FACADE_NOT_INITIALIZED, UtilityInstanceError());
    EXPECT_FALSE(NetworkSubsystem::IsStarted());
    char szText[64];
    SystemError::GetErrorText(0xE0010004, szText, sizeof szText);
    EXPECT_STREQ("Unknown error code", szText);
  }
}

}  // namespace
