/*
 * Sets volume, pan, frequency, position and 3D values through the sound manager, then reads back
 * what reached the device buffer, the listener or the parameter record. A test opens the manager
 * with the flags it needs, loads the tone and plays it; Playing does the last two steps for 2D
 * plays. The flags choose the path: 0x21 computes 3D in software on 2D buffers, while a device
 * opened with 0x2 refuses the 3D calls. A return of 0 has two meanings, a refusal with an error
 * code and argument position or a plain no without an error, and ExpectError tells them apart.
 */
#include <gtest/gtest.h>

#include "audio/Device.h"
#include "sound/SoundFixture.h"

// The setters' laws as the device receives them, software 3D, and the coordinate conventions.

namespace {
using namespace soundtest;

class SoundSettersTest : public OpenedSoundTest {
 protected:
  // A playing 2D instance of a long tone.
  int32_t Playing(uint32_t flags = 0) {
    // Loads sound_ each time, so a test calls this once and starts further plays on the manager
    // directly.
    Load(&sound_, &tone_);
    int32_t instance = -1;
    // EXPECT and not ASSERT, because ASSERT can't be used in a function that returns a value.
    EXPECT_EQ(manager_.PlaySound2D(&sound_, flags, &instance), 1) << manager_.GetLastErrorText();
    return instance;
  }
  int32_t DeviceVolume(int32_t instance) {
    // Device volumes are 0 or below, so a 1 that survives shows that nothing was read.
    int32_t volume = 1;
    EXPECT_FALSE(audio::Failed(manager_.GetInstanceBuffer(instance)->GetVolume(&volume)));
    return volume;
  }
  int32_t DevicePan(int32_t instance) {
    int32_t pan = 1;
    EXPECT_FALSE(audio::Failed(manager_.GetInstanceBuffer(instance)->GetPan(&pan)));
    return pan;
  }
  void TearDown() override {
    // A test that stops on an early ASSERT can get here without a loaded sound.
    if (sound_.size) manager_.FreeSound(&sound_);
  }

  // Two seconds, long enough for the checks to find the tone still playing.
  MemoryReader tone_{Tone(2000)};
  SoundRecord sound_;
};

TEST_F(SoundSettersTest, VolumeAndPanLawsWithMasterVolumeAndInversion) {
  OpenWith(kGameFlags);
  const int32_t instance = Playing();
  // Device values are hundredths of a decibel: 50 percent is 20 * log10(0.5) = -6.02 dB, so -602,
  // and 10 percent is -2000. The master volume scales that figure and not the loudness: at 50 the
  // -602 becomes -301, and at 0 any volume gives 0. Pan follows the same curve on the side being
  // turned down, so 50 gives 602 and 100 gives 10000; the master volume doesn't touch it, and
  // inversion flips its sign.
  const struct {
    int32_t master, invert, volume, pan;
    int32_t deviceVolume, devicePan;
  } cases[] = {
      {100, 0, 50, 50, -602, 602},   {50, 0, 50, -50, -301, -602}, {0, 0, 10, 0, 0, 0},
      {100, 0, 10, 100, -2000, 10000}, {100, 1, 100, 100, 0, -10000}, {100, 0, 0, -100, -10000, -10000},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(manager_.SetMasterVolume(c.master), 1);
    // Inversion is set before the pan, so that the pan sent below already takes it into account.
    manager_.SetInvertPan(c.invert);
    ASSERT_EQ(manager_.SetInstanceVolume(instance, c.volume), 1) << manager_.GetLastErrorText();
    ASSERT_EQ(manager_.SetInstancePan(instance, c.pan), 1) << manager_.GetLastErrorText();
    EXPECT_EQ(DeviceVolume(instance), c.deviceVolume) << c.master << " " << c.volume;
    EXPECT_EQ(DevicePan(instance), c.devicePan) << c.invert << " " << c.pan;
  }
  // Out of range is refused and leaves the buffer as it was.
  EXPECT_EQ(manager_.SetInstanceVolume(instance, 101), 0);
  ExpectError(-1360, 2);
  EXPECT_EQ(manager_.SetSoundPan(&sound_, -101), 0);
  ExpectError(-1360, 2);
  // The last row left volume 0 at master 100, which is -10000; the refused 101 must not have
  // replaced it.
  EXPECT_EQ(DeviceVolume(instance), -10000);
  EXPECT_EQ(manager_.SetMasterVolume(101), 0);
}

TEST_F(SoundSettersTest, StoredPlayParametersOutOfRangeLeaveTheBufferAndClampTheFrequency) {
  OpenWith(kGameFlags);
  const int32_t first = Playing();
  ASSERT_EQ(manager_.SetInstanceVolume(first, 50), 1);
  ASSERT_EQ(manager_.SetInstancePan(first, 50), 1);
  // Stopping and releasing makes the buffer free for the next play but leaves its volume and pan
  // as they were set.
  ASSERT_EQ(manager_.StopInstance(first), 1);
  ASSERT_EQ(manager_.ReleaseInstance(first), 1);
  // The call accepts all of this, and the limits apply when a play uses it. Neither -150 nor 200
  // is a valid volume or pan, so both are skipped and the buffer keeps -602 and 602 from the
  // earlier play. The frequency of 50 is raised to the minimum of 100 instead.
  ASSERT_EQ(manager_.SetPlayParameters(-150, 200, 50, 0), 1);
  int32_t instance = -1;
  ASSERT_EQ(manager_.PlaySound2D(&sound_, kPlayStoredParameters, &instance), 1);
  ASSERT_EQ(instance, first) << "the idle buffer is taken again";
  EXPECT_EQ(DeviceVolume(instance), -602);
  EXPECT_EQ(DevicePan(instance), 602);
  uint32_t frequency = 0;
  ASSERT_FALSE(audio::Failed(manager_.GetInstanceBuffer(instance)->GetFrequency(&frequency)));
  EXPECT_EQ(frequency, 100u);
}

TEST_F(SoundSettersTest, PositionsAreClampedBelowTheSoundAndReadBack) {
  OpenWith(kGameFlags);
  const int32_t instance = Playing();
  // A paused buffer doesn't move on between setting a position and reading it back.
  ASSERT_EQ(manager_.PauseInstance(instance), 1);
  // Far beyond the end of the tone. The call still succeeds and lands on the last byte,
  // bufferBytes - 1.
  ASSERT_EQ(manager_.SetSoundPosition(&sound_, 1u << 30), 1);
  uint32_t position = 0;
  ASSERT_EQ(manager_.GetInstancePosition(instance, &position), 1);
  EXPECT_EQ(position, sound_.desc.bufferBytes - 1);
  ASSERT_EQ(manager_.SetInstancePosition(instance, 1000), 1);
  ASSERT_EQ(manager_.GetInstancePosition(instance, &position), 1);
  EXPECT_EQ(position, 1000u);
  EXPECT_EQ(manager_.GetInstancePosition(instance, nullptr), 0);
  ExpectError(-1360, 2);
  // Too low a frequency is raised to 100 and accepted, unlike a volume or pan out of range.
  EXPECT_EQ(manager_.SetSoundFrequency(&sound_, 5), 1);
  uint32_t frequency = 0;
  ASSERT_FALSE(audio::Failed(manager_.GetInstanceBuffer(instance)->GetFrequency(&frequency)));
  EXPECT_EQ(frequency, 100u);
}

// The listener at the origin looking along +z; minimum distance 1, maximum 100.
TEST_F(SoundSettersTest, SoftwareThreeDTurnsPositionsIntoVolumeAndPan) {
  OpenWith(0x21);
  Load(&sound_, &tone_);
  // Volume falls as minimum distance over distance: 10 away gives 1/10, so 10 percent, and the
  // same distance behind the listener gives 9. At 0.5, inside the minimum, it is full. At 200 the
  // distance is held at the maximum of 100, giving 1 percent, while with a maximum of 0 the same
  // distance gives 0. Sources straight ahead or behind have pan 0, those to the side are full left
  // or right.
  const struct {
    float x, y, z, maxDistance;
    int32_t volume, pan;  // what the library computes, as percentages
  } cases[] = {
      {10, 0, 0, 100, 10, 100}, {0, 0, -10, 100, 9, 0}, {0, 0, 0.5f, 100, 100, 0},
      {-200, 0, 0, 100, 1, -100}, {200, 0, 0, 0, 0, 100},
  };
  for (const auto& c : cases) {
    Sound3DParams params;
    ASSERT_EQ(manager_.Init3DParams(&params), 1);
    ASSERT_EQ(manager_.Set3DPosition(&params, c.x, c.y, c.z), 1);
    ASSERT_EQ(manager_.Set3DMaxDistance(&params, c.maxDistance), 1);
    int32_t instance = -1;
    ASSERT_EQ(manager_.PlaySound3D(&sound_, &params, 0, &instance), 1) << manager_.GetLastErrorText();
    EXPECT_EQ(manager_.GetInstance(instance)->buffer3D, nullptr) << "software 3D plays on 2D buffers";
    EXPECT_EQ(DeviceVolume(instance), SoundManager::VolumeToDecibels(0, 100, c.volume)) << c.x << " " << c.z;
    // The percentage passed on is what remains for the quieter side: pan 100 leaves 0 for the
    // left, pan -100 leaves 0 for the right. The negation makes right positive.
    const int32_t pan = c.pan > 0 ? -SoundManager::PanToDecibels(0, 100, 100 - c.pan)
                        : c.pan < 0 ? SoundManager::PanToDecibels(0, 100, 100 + c.pan)
                                    : 0;
    EXPECT_EQ(DevicePan(instance), pan) << c.x << " " << c.z;
    // Stopped and released in each round, so that plays from earlier rows don't pile up.
    ASSERT_EQ(manager_.StopInstance(instance), 1);
    ASSERT_EQ(manager_.ReleaseInstance(instance), 1);
  }
}

TEST_F(SoundSettersTest, SoftwareThreeDFollowsTheListenerAtEachCommit) {
  OpenWith(0x21);
  Load(&sound_, &tone_);
  Sound3DParams params;
  ASSERT_EQ(manager_.Init3DParams(&params), 1);
  ASSERT_EQ(manager_.Set3DPosition(&params, 0, 0, 10), 1);
  int32_t instance = -1;
  // Looping keeps the instance playing until the commit below, which has to update it.
  ASSERT_EQ(manager_.PlaySound3D(&sound_, &params, kPlayLooping, &instance), 1);
  EXPECT_EQ(DevicePan(instance), 0);
  // Looking straight up the right is taken as z: the source is then full left, and never behind.
  ASSERT_EQ(manager_.SetListenerOrientationXYZ(0, 1, 0, 0, 0, -1), 1);
  // The new orientation reaches a playing instance only here, where its volume and pan are worked
  // out again.
  ASSERT_EQ(manager_.CommitListener(), 1);
  EXPECT_EQ(DevicePan(instance), -10000);
  // The distance is still 10, so the volume is 10 percent; counted as behind, it would be 9.
  EXPECT_EQ(DeviceVolume(instance), SoundManager::VolumeToDecibels(0, 100, 10));
}

TEST_F(SoundSettersTest, CoordinateSystemsConvertEveryVectorHandedIn) {
  OpenWith(kGameFlags);
  Sound3DParams params;
  ASSERT_EQ(manager_.Init3DParamsCone(&params), 1);
  EXPECT_EQ(params.params.insideConeAngle, 0u);
  EXPECT_FLOAT_EQ(params.params.coneOrientation.x, 1);
  // Kind 2 negates y, so (1, 2, 3) is stored as (1, -2, 3). Conversion happens as a vector is
  // handed in, so the record itself already shows it.
  ASSERT_EQ(manager_.SetCoordinateSystem(2, nullptr), 1);
  ASSERT_EQ(manager_.Set3DPosition(&params, 1, 2, 3), 1);
  ASSERT_EQ(manager_.Set3DVelocity(&params, 4, 5, 6), 1);
  ASSERT_EQ(manager_.Set3DConeOrientationXYZ(&params, 0, 1, 0), 1);
  ASSERT_EQ(manager_.SetListenerPositionXYZ(7, 8, 9), 1);
  EXPECT_FLOAT_EQ(params.params.position.y, -2);
  EXPECT_FLOAT_EQ(params.params.velocity.y, -5);
  EXPECT_FLOAT_EQ(params.params.coneOrientation.y, -1);
  EXPECT_FLOAT_EQ(manager_.GetListener().params.position.y, -8);
  // Kind 4 hands each vector to the caller's converter; any other kind leaves them alone.
  ASSERT_EQ(manager_.SetCoordinateSystem(4, [](float* v) { std::swap(v[0], v[2]); }), 1);
  ASSERT_EQ(manager_.Set3DPosition(&params, 1, 2, 3), 1);
  EXPECT_FLOAT_EQ(params.params.position.x, 3);
  // This converter would set x to 0. That x comes out as 1 shows that kind 3 never called it.
  ASSERT_EQ(manager_.SetCoordinateSystem(3, [](float* v) { v[0] = 0; }), 1);
  ASSERT_EQ(manager_.Set3DPosition(&params, 1, 2, 3), 1);
  EXPECT_FLOAT_EQ(params.params.position.x, 1);
  // Scalars are never converted.
  ASSERT_EQ(manager_.SetCoordinateSystem(2, nullptr), 1);
  ASSERT_EQ(manager_.Set3DConeOutsideVolumePercent(&params, 50), 1);
  EXPECT_EQ(params.params.coneOutsideVolume, -602);
}

TEST_F(SoundSettersTest, ListenerFactorsAndReverbWaitForTheCommit) {
  OpenWith(kGameFlags);
  ASSERT_EQ(manager_.SetListenerDistanceFactor(2), 1);
  ASSERT_EQ(manager_.SetListenerRolloffFactor(3), 1);
  ASSERT_EQ(manager_.SetListenerDopplerFactor(0.5f), 1);
  ASSERT_EQ(manager_.SetListenerVelocityXYZ(1, 2, 3), 1);
  audio::ListenerParams sent;
  ASSERT_EQ(manager_.CommitListener(), 1);
  // Read from the device's listener and not from the manager's own copy, which holds the values
  // before the commit too.
  ASSERT_FALSE(audio::Failed(manager_.GetListenerInterface()->GetAllParameters(&sent)));
  EXPECT_FLOAT_EQ(sent.distanceFactor, 2);
  EXPECT_FLOAT_EQ(sent.rolloffFactor, 3);
  EXPECT_FLOAT_EQ(sent.dopplerFactor, 0.5f);
  EXPECT_FLOAT_EQ(sent.velocity.z, 3);
  // The reverb stays pending until a 3D buffer can carry it.
  ASSERT_EQ(manager_.SetEAXEnvironment(5), 1);
  ASSERT_EQ(manager_.SetEAXVolume(0.5f), 1);
  ASSERT_EQ(manager_.SetEAXDecayTime(2), 1);
  ASSERT_EQ(manager_.SetEAXDamping(0.25f), 1);
  // No 3D buffer exists yet, so the reverb level is still unknown although the setters above all
  // returned 1.
  EXPECT_EQ(manager_.GetEAXLevel(), -1);
  Load(&sound_, &tone_);
  Sound3DParams params;
  ASSERT_EQ(manager_.Init3DParams(&params), 1);
  int32_t instance = -1;
  // This first 3D buffer brings the pending reverb to the device, where it is read back through
  // the instance's property set.
  ASSERT_EQ(manager_.PlaySound3D(&sound_, &params, 0, &instance), 1);
  audio::ReverbProperties reverb;
  ASSERT_FALSE(audio::Failed(manager_.GetInstancePropertySet(instance)->Get(
      audio::PropertySetId::ListenerReverb, audio::kListenerReverbAll, &reverb, sizeof reverb)));
  EXPECT_EQ(reverb.environment, 5u);
  EXPECT_FLOAT_EQ(reverb.decayTime, 2);
  EXPECT_FLOAT_EQ(reverb.damping, 0.25f);
  // Reverb setters need an open device; a 2D buffer has no share of the reverb to set.
  EXPECT_EQ(manager_.SetEAXReverb(nullptr), 0);
  ExpectError(-1360, 1);
  int32_t flat = -1;
  ASSERT_EQ(manager_.PlaySound2D(&sound_, 0, &flat), 1);
  // Returns 0 without an error, so a caller can't tell from the last error that nothing was set.
  EXPECT_EQ(manager_.SetInstanceReverbMix(flat, 0.5f), 0);
  ExpectError(0, 0);
}

TEST_F(SoundSettersTest, ThreeDOperationsRefuseTwoDDevicesAndBadRecords) {
  OpenWith(0x2);
  Sound3DParams params;
  EXPECT_EQ(manager_.Init3DParamsCone(&params), 0);
  ExpectError(-1320, 0);
  EXPECT_EQ(manager_.SetListenerDopplerFactor(1), 0);
  ExpectError(-1320, 0);
  // The same manager is closed and opened again on its first device, this time with flags that
  // allow 3D.
  ASSERT_EQ(manager_.Close(), 1);
  ASSERT_EQ(manager_.Open(&window_, manager_.GetDevice(0), kGameFlags), 1);
  // Never passed to Init3DParams, so it is refused as argument 1 here and as argument 2 further
  // down.
  Sound3DParams unset;
  EXPECT_EQ(manager_.Set3DVelocity(&unset, 1, 1, 1), 0);
  ExpectError(-1360, 1);
  Load(&sound_, &tone_);
  int32_t instance = -1;
  ASSERT_EQ(manager_.PlaySound2D(&sound_, 0, &instance), 1);
  ASSERT_EQ(manager_.Init3DParams(&params), 1);
  EXPECT_EQ(manager_.Apply3DParamsToSound(&sound_, &params), 0) << "a 2D buffer ends the call";
  ExpectError(0, 0);
  EXPECT_EQ(manager_.Apply3DParamsToSound(&sound_, &unset), 0);
  ExpectError(-1360, 2);
}

}  // namespace
