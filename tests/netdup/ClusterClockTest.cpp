#include "Cluster/ClusterClock.h"

#include <gtest/gtest.h>

#include "Utility/SystemError.h"

namespace {

class ClusterClockTest : public ::testing::Test {
 protected:
  void TearDown() override { ClusterClockSettings::ResetDefaults(); }
  ClusterClock m_oClock;
};

TEST_F(ClusterClockTest, APrimaryResetReadsOneThenFollowsTheLocalClock) {
  m_oClock.SetTimeAt(Time(0), Time(7000));
  EXPECT_EQ(m_oClock.GetTimeAt(Time(7000)), Time(1));  // never 0
  EXPECT_EQ(m_oClock.GetTimeAt(Time(7250)), Time(250));
}

TEST(ClusterClockInstance, WithoutASessionThereIsNoSessionTime) {
  // A clock that no algorithm keeps is no session's.
  ClusterClock oLoose;
  SystemError::ClearLast();
  EXPECT_EQ(ClusterClock::GetInstance(), nullptr);
  EXPECT_EQ(ClusterClock::GetTime(), Time(0));
  EXPECT_EQ(SystemError::GetLast(), SYSTEMERROR_GEN_NOT_INITIALIZED);
}

TEST(ClusterClockCorrection, HalfTheTripBeyondBothWaitsIsAdded) {
  struct Case {
    std::uint64_t ui64Sent, ui64Primary;
    std::uint32_t ulPrimaryWait;
    std::uint64_t ui64Received, ui64Now, ui64Expected;
  };
  const Case aCases[] = {
      {1000, 5000, 0, 1040, 1040, 5020},   // R 40, D 0, L 0
      {1000, 5000, 10, 1040, 1040, 5015},  // the primary's wait is not trip
      {1000, 5000, 0, 1030, 1040, 5025},   // D 10: its own wait counts whole
      {1000, 5000, 0, 1041, 1041, 5020},   // an odd trip truncates
  };
  for (const Case& c : aCases)
    EXPECT_EQ(ClusterClock::CorrectedTime(Time(c.ui64Sent), Time(c.ui64Primary), c.ulPrimaryWait, Time(c.ui64Received),
                                          Time(c.ui64Now)),
              Time(c.ui64Expected))
        << c.ulPrimaryWait << " " << c.ui64Received;
}

TEST_F(ClusterClockTest, PulsesAverageTheirSamplesThenMoveByOneOverW) {
  // The first response sets the offset exactly.
  m_oClock.SyncPulseAt(Time(5020), Time(1000));
  EXPECT_EQ(m_oClock.GetTimeAt(Time(1000)), Time(5020));
  EXPECT_EQ(m_oClock.GetNbPulses(), 0u);
  // Pulses with samples 4000, 4010, 4030: the first replaces the set value, then plain means.
  m_oClock.SyncPulseAt(Time(6000), Time(2000));
  EXPECT_DOUBLE_EQ(m_oClock.GetOffset(), 4000);
  m_oClock.SyncPulseAt(Time(6010), Time(2000));
  EXPECT_DOUBLE_EQ(m_oClock.GetOffset(), 4005);
  m_oClock.SyncPulseAt(Time(6030), Time(2000));
  EXPECT_DOUBLE_EQ(m_oClock.GetOffset(), (4000.0 + 4010 + 4030) / 3);
  EXPECT_EQ(m_oClock.GetTimeAt(Time(3000)), Time(3000 + 4013));  // the offset truncated toward zero
  // Up to the 24th pulse the mean holds; from the 25th each moves by 1/25 of the difference.
  for (int i = 4; i <= 24; ++i) m_oClock.SyncPulseAt(Time(6000 + 20), Time(2000));
  const double dMean = (4000.0 + 4010 + 4030 + 21 * 4020) / 24;
  EXPECT_NEAR(m_oClock.GetOffset(), dMean, 1e-9);
  m_oClock.SyncPulseAt(Time(2000 + 4520), Time(2000));
  EXPECT_NEAR(m_oClock.GetOffset(), dMean + (4520 - dMean) / 25, 1e-9);
}

TEST_F(ClusterClockTest, ANegativeOffsetWorksAsWell) {
  m_oClock.SetTimeAt(Time(100), Time(50000));
  EXPECT_EQ(m_oClock.GetTimeAt(Time(50400)), Time(500));
  m_oClock.SyncPulseAt(Time(200), Time(50000));
  EXPECT_DOUBLE_EQ(m_oClock.GetOffset(), -49800);
}

TEST_F(ClusterClockTest, SettersRefuseOutOfRangeAndKeepTheirValue) {
  EXPECT_FALSE(ClusterClockSettings::SetNbFastSyncs(0));
  EXPECT_EQ(SystemError::GetLast(), SYSTEMERROR_GEN_PARAMETER_OUT_OF_RANGE);
  EXPECT_EQ(ClusterClockSettings::GetNbFastSyncs(), 25);
  EXPECT_FALSE(ClusterClockSettings::SetNbInitialSyncs(-3));
  EXPECT_EQ(ClusterClockSettings::GetNbInitialSyncs(), 10);
  EXPECT_FALSE(ClusterClockSettings::SetResyncPeriod(0));
  EXPECT_TRUE(ClusterClockSettings::SetResyncPeriod(ClusterClockSettings::NEVER));
  EXPECT_EQ(ClusterClockSettings::GetResyncPeriod(), -1);
  EXPECT_FALSE(m_oClock.SetRate(-1));
  EXPECT_FALSE(m_oClock.Resume());
  EXPECT_EQ(SystemError::GetLast(), SYSTEMERROR_GEN_INVALID_OPERATION);
  EXPECT_TRUE(m_oClock.Pause());
  EXPECT_FALSE(m_oClock.Pause());
  EXPECT_TRUE(m_oClock.Resume());
}

TEST_F(ClusterClockTest, ASmallerWindowAveragesOverIt) {
  ASSERT_TRUE(ClusterClockSettings::SetNbFastSyncs(2));
  m_oClock.SetTimeAt(Time(0), Time(0));
  m_oClock.SyncPulseAt(Time(100), Time(0));  // the first pulse replaces
  EXPECT_DOUBLE_EQ(m_oClock.GetOffset(), 100);
  m_oClock.SyncPulseAt(Time(200), Time(0));  // the second is the window's: alpha 1/2
  EXPECT_DOUBLE_EQ(m_oClock.GetOffset(), 150);
}

}  // namespace
