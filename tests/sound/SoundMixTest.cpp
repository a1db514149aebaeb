#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "sound/SoundFixture.h"

// What the library's 2D and 3D settings do to the mix, heard in the mixer's wave-file output.

namespace {
using namespace soundtest;
using namespace std::chrono_literals;
using testsupport::FindBursts;
using testsupport::Rms;
using testsupport::WaveCapture;

class SoundMixTest : public OpenedSoundTest {
 protected:
  // Plays the loaded sound in 3D at the position and waits for its end.
  void Play3DAt(SoundRecord* sound, float x, float y, float z, float vx = 0, float vy = 0, float vz = 0) {
    Sound3DParams params;
    ASSERT_EQ(manager_.Init3DParams(&params), 1);
    ASSERT_EQ(manager_.Set3DPosition(&params, x, y, z), 1);
    ASSERT_EQ(manager_.Set3DVelocity(&params, vx, vy, vz), 1);
    int32_t instance = -1;
    ASSERT_EQ(manager_.PlaySound3D(sound, &params, 0, &instance), 1) << manager_.GetLastErrorText();
    WaitForEnd(instance);
  }
  void WaitForEnd(int32_t instance) {
    for (int i = 0; i < 300 && manager_.IsInstancePlaying(instance); ++i) std::this_thread::sleep_for(10ms);
    ASSERT_EQ(manager_.ReleaseInstance(instance), 1);
  }
  WaveCapture::Mix CloseAndRead() {
    EXPECT_EQ(manager_.Close(), 1);
    return WaveCapture::Get().Read();
  }
  // Root mean square over the middle half of each burst of the left or right channel.
  static std::vector<double> BurstLevels(const std::vector<float>& channel, size_t minGap = 8000) {
    std::vector<double> levels;
    for (const auto& burst : FindBursts(channel, 0.01f, minGap)) levels.push_back(Rms(channel, burst.MidBegin(), burst.MidEnd()));
    return levels;
  }
};

// The device mixes a little ahead of the play cursor: the middle of a second-long sound is well
// past what was mixed before the pan changed.
TEST_F(SoundMixTest, APanFullLeftIsSilentOnTheRight) {
  OpenWith(kGameFlags);
  MemoryReader tone{Tone(1000)};
  SoundRecord sound;
  Load(&sound, &tone);
  int32_t instance = -1;
  ASSERT_EQ(manager_.PlaySound2D(&sound, 0, &instance), 1);
  ASSERT_EQ(manager_.SetInstancePan(instance, -100), 1);
  WaitForEnd(instance);
  manager_.FreeSound(&sound);
  const auto mix = CloseAndRead();
  const auto bursts = FindBursts(mix.left, 0.01f);
  ASSERT_EQ(bursts.size(), 1u);
  EXPECT_GT(Rms(mix.left, bursts[0].MidBegin(), bursts[0].MidEnd()), 0.1);
  EXPECT_LT(testsupport::Peak(mix.right, bursts[0].MidBegin(), bursts[0].MidEnd()), 1e-3);
}

TEST_F(SoundMixTest, ASourceBehindAndLeftOfTheListenerIsLouderLeft) {
  OpenWith(kGameFlags);
  MemoryReader tone{Tone(300)};
  SoundRecord sound;
  Load(&sound, &tone);
  Play3DAt(&sound, -3, 0, -3);  // the listener looks along +z with y up
  manager_.FreeSound(&sound);
  const auto mix = CloseAndRead();
  const auto bursts = FindBursts(mix.left, 0.01f);
  ASSERT_EQ(bursts.size(), 1u);
  const double left = Rms(mix.left, bursts[0].MidBegin(), bursts[0].MidEnd());
  const double right = Rms(mix.right, bursts[0].MidBegin(), bursts[0].MidEnd());
  EXPECT_GT(left, right * 1.5) << left << " " << right;
}

// Within its minimum distance a source is heard whole; beyond it, the more roll-off the softer,
// and no roll-off at all leaves it whole.
TEST_F(SoundMixTest, DistanceAttenuationFollowsTheRollOffFactor) {
  OpenWith(kGameFlags);
  MemoryReader tone{Tone(300)};
  SoundRecord sound;
  Load(&sound, &tone);
  const struct {
    float rolloff, distance;
  } plays[] = {{1, 0.5f}, {1, 4}, {2, 4}, {0, 4}};
  for (const auto& play : plays) {
    ASSERT_EQ(manager_.SetListenerRolloffFactor(play.rolloff), 1);
    Play3DAt(&sound, 0, 0, play.distance);  // the play commits the listener
    std::this_thread::sleep_for(300ms);
  }
  manager_.FreeSound(&sound);
  const auto mix = CloseAndRead();
  const auto levels = BurstLevels(mix.left);
  ASSERT_EQ(levels.size(), 4u);
  EXPECT_LT(levels[1], levels[0] * 0.5);
  EXPECT_LT(levels[2], levels[1] * 0.75);
  EXPECT_NEAR(levels[3] / levels[0], 1.0, 0.1);
}

TEST_F(SoundMixTest, ADopplerShiftRaisesThePitchOfASourceComingCloser) {
  OpenWith(kGameFlags);
  MemoryReader tone{Tone(400)};
  SoundRecord sound;
  Load(&sound, &tone);
  Play3DAt(&sound, 0, 0, 5, 0, 0, -100);  // toward the listener at 100 units a second
  manager_.FreeSound(&sound);
  const auto mix = CloseAndRead();
  const auto bursts = FindBursts(mix.left, 0.01f);
  ASSERT_EQ(bursts.size(), 1u);
  const double heard = testsupport::ToneFrequency(mix.left, bursts[0].MidBegin(), bursts[0].MidEnd(), WaveCapture::kRate);
  EXPECT_NEAR(heard / 441, 343.3 / 243.3, 0.04) << heard;
}

TEST_F(SoundMixTest, AReverbSettingLeavesATailAfterTheSoundEnds) {
  OpenWith(kGameFlags);
  MemoryReader tone{Tone(100)};
  SoundRecord sound;
  Load(&sound, &tone);
  const audio::ReverbProperties hall{10, 1.0f, 1.0f, 1.0f};
  ASSERT_EQ(manager_.SetEAXReverb(&hall), 1);
  Sound3DParams params;
  ASSERT_EQ(manager_.Init3DParams(&params), 1);
  ASSERT_EQ(manager_.Set3DPosition(&params, 0, 0, 1), 1);
  // Wet, then dry: the buffer the second play takes again has no share of the reverb left.
  for (int round = 0; round < 2; ++round) {
    if (round == 1) {
      ASSERT_EQ(manager_.SetSoundReverbMix(&sound, 0), 1) << manager_.GetLastErrorText();
    }
    int32_t instance = -1;
    ASSERT_EQ(manager_.PlaySound3D(&sound, &params, 0, &instance), 1) << manager_.GetLastErrorText();
    ASSERT_EQ(manager_.GetEAXLevel(), 2);
    if (round == 0) {
      ASSERT_EQ(manager_.SetInstanceReverbMix(instance, 1), 1) << manager_.GetLastErrorText();
    }
    WaitForEnd(instance);
    std::this_thread::sleep_for(1500ms);
  }
  manager_.FreeSound(&sound);
  const auto mix = CloseAndRead();
  const auto bursts = FindBursts(mix.left, 0.05f, 20000);
  ASSERT_EQ(bursts.size(), 2u);
  std::vector<double> tails;
  for (const auto& burst : bursts) {
    // From 80 ms to 280 ms after the dry sound's end.
    const size_t dryEnd = burst.begin + WaveCapture::kRate / 10;
    tails.push_back(Rms(mix.left, dryEnd + WaveCapture::kRate * 8 / 100, dryEnd + WaveCapture::kRate * 28 / 100));
  }
  EXPECT_GT(tails[0], 0.01);
  EXPECT_LT(tails[1], 1e-3);
}

}  // namespace
