// The network settings, the subsystem's process-wide objects, the rate counters and the emulated line.
#include <gtest/gtest.h>

#include "Network/LinkSettings.h"
#include "Network/NetworkSubsystem.h"
#include "Network/PacketCompression.h"
#include "Network/PacketEncryption.h"
#include "Network/TransportCounters.h"
#include "Utility/CounterManager.h"
#include "Utility/LocalClock.h"
#include "Utility/SystemError.h"

namespace {

// The settings are static and outlast a subsystem, so the test resets them at both ends. The inner
// block bounds the subsystem's life: the same setter is accepted before it, refused inside it and
// accepted again after it.
TEST(NetworkSettings, ChangeOnlyWhileTheSubsystemDoesNotExist) {
  ASSERT_TRUE(NetworkSubsystem::ResetSettings());
  EXPECT_EQ(NetworkSubsystem::GetSilenceTimeout(), 5000u);
  EXPECT_EQ(NetworkSubsystem::GetDefaultPort(), 9103);
  EXPECT_EQ(NetworkSubsystem::GetWindowSize(), 8);
  EXPECT_EQ(NetworkSubsystem::GetTickPeriod(), 10u);
  // A value other than the default 5000, so that the check inside the block can tell a kept
  // setting from a reset one.
  EXPECT_TRUE(NetworkSubsystem::SetSilenceTimeout(30000));
  {
    // Locals are destroyed in reverse order, so the manager, declared first, outlives the
    // subsystem.
    CounterManager oManager;
    NetworkSubsystem oSubsystem;
    EXPECT_TRUE(NetworkSubsystem::IsStarted());
    // Cleared so that the error read below can only come from the refused setter.
    SystemError::ClearLast();
    EXPECT_FALSE(NetworkSubsystem::SetSilenceTimeout(1));
    EXPECT_EQ(SystemError::GetLast(), SYSTEMERROR_NET_ALREADY_INITIALIZED);
    NetworkSubsystem::SetTickPeriod(50);  // refused silently
    EXPECT_FALSE(NetworkSubsystem::SetCompressionKind(2));
    EXPECT_FALSE(NetworkSubsystem::ResetSettings());
    // Still 30000: neither the refused 1 nor the refused reset, which would have given 5000, got
    // through.
    EXPECT_EQ(NetworkSubsystem::GetSilenceTimeout(), 30000u);
    EXPECT_EQ(NetworkSubsystem::GetTickPeriod(), 10u);
  }
  EXPECT_FALSE(NetworkSubsystem::IsStarted());
  EXPECT_TRUE(NetworkSubsystem::SetSilenceTimeout(5000));
  EXPECT_TRUE(NetworkSubsystem::ResetSettings());
}

// Two subsystems are built in turn under one manager. The switches are changed between the blocks,
// while no subsystem exists, and the second one shows them in which objects it has.
TEST(NetworkSettings, TheSubsystemBuildsItsObjectsFromTheSwitches) {
  ASSERT_TRUE(NetworkSubsystem::ResetSettings());
  CounterManager oManager;
  {
    NetworkSubsystem oSubsystem;
    EXPECT_NE(NetworkSubsystem::GetCounters(), nullptr);
    EXPECT_NE(NetworkSubsystem::GetEncryption(), nullptr);
    EXPECT_NE(NetworkSubsystem::GetCompression(), nullptr);
    EXPECT_EQ(NetworkSubsystem::GetInputLinkSettings(), nullptr);  // no emulation by default
  }
  // The accessors are static and can be called at any time, so a caller must expect null outside a
  // subsystem's life.
  EXPECT_EQ(NetworkSubsystem::GetCounters(), nullptr);
  ASSERT_TRUE(NetworkSubsystem::DisableEncryption());
  ASSERT_TRUE(NetworkSubsystem::DisableCompression());
  ASSERT_TRUE(NetworkSubsystem::EnableEmulation());
  {
    NetworkSubsystem oSubsystem;
    EXPECT_EQ(NetworkSubsystem::GetEncryption(), nullptr);
    EXPECT_EQ(NetworkSubsystem::GetCompression(), nullptr);
    EXPECT_NE(NetworkSubsystem::GetInputLinkSettings(), nullptr);
    EXPECT_NE(NetworkSubsystem::GetOutputLinkSettings(), nullptr);
  }
  // No subsystem exists here, so it is the value 4 itself that is refused, with another error than
  // a change made too late.
  EXPECT_FALSE(NetworkSubsystem::SetCompressionKind(4));
  EXPECT_EQ(SystemError::GetLast(), SYSTEMERROR_GEN_INVALID_PARAMETER);
  EXPECT_FALSE(NetworkSubsystem::IsGlobalBroadcastEnabled());
  ASSERT_TRUE(NetworkSubsystem::EnableGlobalBroadcast());
  ASSERT_TRUE(NetworkSubsystem::ResetSettings());
  EXPECT_TRUE(NetworkSubsystem::IsGlobalBroadcastEnabled());  // reset leaves it
  // Encryption was disabled and emulation enabled above, so these two show that the reset does
  // restore the switches, unlike the broadcast flag.
  EXPECT_TRUE(NetworkSubsystem::IsEncryptionEnabled());
  EXPECT_FALSE(NetworkSubsystem::IsEmulationEnabled());
}

TEST(NetworkSettings, EachStartHasAFreshDefaultKeyUnlessOneWasSet) {
  ASSERT_TRUE(NetworkSubsystem::ResetSettings());
  CounterManager oManager;
  // Each call starts and ends its own subsystem, so two calls compare two starts. The encrypted
  // bytes are copied into the string before the buffer and the subsystem go.
  auto encrypt = [] {
    NetworkSubsystem oSubsystem;
    Buffer oBuffer(16);
    oBuffer.Write("same bytes", 10);
    NetworkSubsystem::GetEncryption()->EncryptBuffer(oBuffer);
    return std::string(reinterpret_cast<const char*>(oBuffer.GetData()), oBuffer.GetContentSize());
  };
  const std::string sDefault = encrypt();
  // Set between two starts: the next subsystem takes this key, and the one after it is back to the
  // default.
  ASSERT_TRUE(NetworkSubsystem::SetEncryptionKey(1, 2, 3, 4, 5));
  const std::string sOwn = encrypt();
  EXPECT_NE(sOwn, sDefault);
  EXPECT_EQ(encrypt(), sDefault);  // the set key went with the subsystem
}

// Add only gathers an amount; Sample makes it the current value and starts the next period.
// Samples of 10 and 20 give a total of 30 and an average of 30 / 2 = 15.
TEST(RateCounter, SamplesPerPeriodAndNeverGoesBelowZero) {
  RateCounter oCounter;
  EXPECT_STREQ(oCounter.GetName(), "Unnamed");
  oCounter.Add(10);
  oCounter.Sample();
  oCounter.Add(20);
  oCounter.Sample();
  EXPECT_EQ(oCounter.GetValue(RateCounter::CURRENT), 20u);
  EXPECT_EQ(oCounter.GetValue(RateCounter::TOTAL), 30u);
  EXPECT_EQ(oCounter.GetValue(RateCounter::AVERAGE), 15u);
  EXPECT_EQ(oCounter.GetValue(RateCounter::MINIMUM), 10u);
  EXPECT_EQ(oCounter.GetValue(RateCounter::MAXIMUM), 20u);
  // A late packet: one less on the current value, counted as a sampling of it.
  oCounter.Add(7);
  // The decrement works on the last sample, 20 to 19, and not on the 7 still being gathered, which
  // becomes the current value at the next Sample.
  oCounter.Decrement();
  EXPECT_EQ(oCounter.GetCurrent(), 19u);
  EXPECT_EQ(oCounter.GetSamplings(), 3u);
  EXPECT_EQ(oCounter.GetValue(RateCounter::MINIMUM), 10u);
  EXPECT_EQ(oCounter.GetValue(RateCounter::MAXIMUM), 20u);
  oCounter.Sample();  // what was added meanwhile is untouched
  EXPECT_EQ(oCounter.GetCurrent(), 7u);
  EXPECT_EQ(oCounter.GetValue(RateCounter::MINIMUM), 7u);
  // A reset starts the samplings again: the first one after it sets the minimum and the average, and the
  // maximum keeps the highest value seen.
  oCounter.Reset();
  oCounter.Add(5);
  oCounter.Sample();
  EXPECT_EQ(oCounter.GetValue(RateCounter::TOTAL), 5u);
  EXPECT_EQ(oCounter.GetValue(RateCounter::AVERAGE), 5u);
  EXPECT_EQ(oCounter.GetValue(RateCounter::MINIMUM), 5u);
  EXPECT_EQ(oCounter.GetValue(RateCounter::MAXIMUM), 20u);

  // Before any sampling the decrement sets the bounds; at 0 it stays there.
  RateCounter oFresh("Packet Lost");
  // The floor matters because an unsigned value decremented from 0 would wrap to a huge one.
  oFresh.Decrement();
  EXPECT_EQ(oFresh.GetCurrent(), 0u);
  EXPECT_EQ(oFresh.GetSamplings(), 1u);
  EXPECT_EQ(oFresh.GetValue(RateCounter::MINIMUM), 0u);
  EXPECT_EQ(oFresh.GetValue(RateCounter::MAXIMUM), 0u);
}

TEST(TransportCounters, NamesIndexesAndTheLossRatio) {
  CounterManager oManager;
  TransportCounters oCounters;
  EXPECT_STREQ(oCounters.Get(TransportCounters::PACKET_LOST)->GetName(), "Packet Lost");
  EXPECT_EQ(oCounters.Get(5), nullptr);
  EXPECT_EQ(SystemError::GetLast(), SYSTEMERROR_GEN_PARAMETER_OUT_OF_RANGE);
  EXPECT_EQ(oCounters.GetValue(7, 1), 0u);
  // With nothing received yet the ratio is 0, not the result of a division by zero.
  EXPECT_DOUBLE_EQ(oCounters.GetLossRatio(), 0);
  oCounters.Get(TransportCounters::PACKET_RECV)->Add(1000);
  oCounters.Get(TransportCounters::PACKET_LOST)->Add(21);
  oManager.Refresh();  // the counters are registered
  EXPECT_EQ(oCounters.GetValue(TransportCounters::PACKET_RECV, RateCounter::CURRENT), 1000u);
  // Lost over received, 21 / 1000; over the sum of both it would be 21 / 1021, about 0.0206.
  EXPECT_DOUBLE_EQ(oCounters.GetLossRatio(), 0.021);
}

TEST(LinkSettings, ThePacerSpacesDatagramsByTheirSizeAndCarriesFractions) {
  LinkSettings oLink;
  const Time tNow = LocalClock::GetInstance()->GetTime();
  // The clock may tick between the two readings, hence the 1 ms allowed.
  EXPECT_LE(oLink.GetPacer().NextIOTime(1000) - tNow, 1);  // unlimited: now
  oLink.SetBandwidth(64000);
  oLink.SetOverhead(28);
  // 972 bytes and 28 of overhead are 8000 bits, which take 125 ms at 64000 bits per second. Even
  // the first datagram is due only after its own 125 ms.
  const Time t1 = oLink.GetPacer().NextIOTime(972);
  const Time t2 = oLink.GetPacer().NextIOTime(972);
  EXPECT_EQ(t2 - t1, 125);
  EXPECT_GE(t1 - tNow, 125);
  LinkSettings oHalf;
  oHalf.SetBandwidth(64000);
  const Time a = oHalf.GetPacer().NextIOTime(100);  // 12.5 ms
  const Time b = oHalf.GetPacer().NextIOTime(100);
  // The half millisecond is carried over: due times of 12.5 and 25 ms become 12 and 25 in whole
  // milliseconds, 13 apart. Dropping the fraction each time would give 12.
  EXPECT_EQ(b - a, 13);
}

TEST(LinkSettings, TheRouterCapacityAndTheLossProbabilityAreChecked) {
  LinkSettings oLink;
  EXPECT_TRUE(oLink.Reserve(3000));
  // The default capacity holds 3000 but not 4500. The refused amount is not kept, so releasing
  // 3000 is enough for the 1500 to fit.
  EXPECT_FALSE(oLink.Reserve(1500));
  oLink.Release(3000);
  EXPECT_TRUE(oLink.Reserve(1500));
  EXPECT_FALSE(oLink.SetLossProbability(1.5));
  EXPECT_EQ(SystemError::GetLast(), SYSTEMERROR_GEN_PARAMETER_OUT_OF_RANGE);
  EXPECT_TRUE(oLink.SetLossProbability(0.25));
  EXPECT_DOUBLE_EQ(oLink.GetLossProbability(), 0.25);
}

// Each draw is uniform in [0, 1): over 10,000 datagrams the share lost is the probability, within five
// standard deviations, and every loss is counted.
TEST(LinkSettings, ReceivedDatagramsAreLostWithTheLossProbability) {
  constexpr std::uint32_t NB_DRAWS = 10000;
  // For 0.1 the standard deviation is sqrt(10000 * 0.1 * 0.9) = 30, so 1000 give or take 150; for
  // 0.5 it is 50, so 5000 give or take 250. The ends need no margin, as a draw is never below 0
  // and always below 1.
  const struct {
    double dProbability;
    std::uint32_t ulLeast, ulMost;
  } aCases[] = {{0.0, 0, 0}, {0.1, 850, 1150}, {0.5, 4750, 5250}, {1.0, NB_DRAWS, NB_DRAWS}};
  for (const auto& oCase : aCases) {
    // A new link for each case, so that its count of losses starts at 0 and can be compared with
    // this case's alone.
    LinkSettings oLink;
    ASSERT_TRUE(oLink.SetLossProbability(oCase.dProbability));
    std::uint32_t ulLost = 0;
    for (std::uint32_t ul = 0; ul < NB_DRAWS; ++ul)
      if (oLink.LosesDatagram()) ++ulLost;
    EXPECT_GE(ulLost, oCase.ulLeast) << oCase.dProbability;
    EXPECT_LE(ulLost, oCase.ulMost) << oCase.dProbability;
    EXPECT_EQ(oLink.GetNbLost(), ulLost) << oCase.dProbability;
  }
}

}  // namespace
