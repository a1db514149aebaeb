/*
 * Runs a table of calls twice on one manager, first through the SM_ function and then on the
 * SoundManager itself, and compares the results as text along with the error code and detail. One
 * macro builds both calls of a row from the same name and arguments, so the two cannot drift
 * apart. The whole table runs between Init and Open, then again after Open. Further tests make and
 * destroy a library through the flat functions, and drive a sound with two playing instances
 * through them.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "sound/SoundFixture.h"
#include "sound/lib/SoundFlat.h"

// Every function of the flat interface reaches its library operation: called with the same
// arguments, on a closed and on an open library, both give the same result and the same error.

namespace {
using namespace soundtest;

// A result in a form that compares: texts by their characters, everything else by its value.
std::string Outcome(const char* text) { return text ? std::string("text:") + text : "null text"; }
// Partial ordering prefers this overload to the plain value one for pointers, while a const char*
// goes to the non-template text overload above. Handles and records are therefore compared by
// address and never read.
template <class T>
std::string Outcome(T* pointer) {
  // std::to_string takes no pointers, hence the integer. A null handle gives "pointer:0", which
  // differs from the "value:0" of a call that returns a number.
  return "pointer:" + std::to_string(reinterpret_cast<uintptr_t>(pointer));
}
// Integers and floats end here. A call that returns nothing would not compile as an argument, so
// each function in the table has to return something.
template <class T>
std::string Outcome(T value) {
  return "value:" + std::to_string(value);
}

// One row of the table. Both calls take the manager when they run, so the constant table holds no
// library and each test can pass its own.
struct Pair {
  const char* name;
  std::function<std::string(SoundManager*)> flat, direct;
};

// FLAT(GetDevice, 0) becomes the name "GetDevice", SM_GetDevice(m, 0) and m->GetDevice(0). For a
// row without arguments, such as FLAT(GetWindow), __VA_OPT__ drops the comma after m, giving
// SM_GetWindow(m).
#define FLAT(name, ...)                                                                  \
  Pair {                                                                                 \
    #name, [](SoundManager* m) { return Outcome(SM_##name(m __VA_OPT__(, ) __VA_ARGS__)); }, \
        [](SoundManager* m) { return Outcome(m->name(__VA_ARGS__)); }                    \
  }

// The arguments are all null or zero, so a row needs no setup of its own. Rows run in this order
// on one manager, and what one changes stays for the next. Each operation is called twice in a
// row, so it must give the same answer when repeated: Close, which gives 1 and then 0, could not
// be a row here.
const Pair kPairs[] = {
      // Errors and trace.
      FLAT(GetLastError),
      FLAT(GetErrorText, 0, 0),
      FLAT(GetLastErrorText),
      FLAT(GetLibraryName),
      // Device.
      FLAT(GetDeviceCount),
      FLAT(GetDevice, 0),
      FLAT(GetDeviceCaps, nullptr),
      FLAT(GetSpeakerConfig, nullptr),
      FLAT(SetCooperativeLevel, nullptr, 0),
      FLAT(SetPrimaryFormat, 0, 0, 0),
      FLAT(GetWindow),
      FLAT(GetOpenFlags),
      // Settings.
      FLAT(SetCoordinateSystem, 0, nullptr),
      FLAT(SetInvertPan, 0),
      FLAT(SetArchive, nullptr),
      FLAT(ResetPlayParameters),
      FLAT(SetPlayParameters, 0, 0, 0, 0),
      FLAT(ResetStreamSegments),
      FLAT(SetStreamSegments, 0, 0),
      FLAT(GetEAXLevel),
      FLAT(GetLastInstance),
      // Loading and sounds.
      FLAT(LoadSoundUser, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0),
      FLAT(LoadSoundUserFill, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0),
      FLAT(LoadSoundFile, nullptr, nullptr, 0),
      FLAT(FreeSound, nullptr),
      FLAT(StartSound2D, nullptr, 0),
      FLAT(StartSound3D, nullptr, nullptr, 0),
      FLAT(StopSound, nullptr),
      FLAT(PauseSound, nullptr),
      FLAT(ContinueSound, nullptr),
      FLAT(IsSoundPlaying, nullptr),
      FLAT(SetSoundVolume, nullptr, 0),
      FLAT(SetSoundPan, nullptr, 0),
      FLAT(SetSoundFrequency, nullptr, 0),
      FLAT(SetSoundPosition, nullptr, 0),
      FLAT(Apply3DParamsToSound, nullptr, nullptr),
      FLAT(SetSoundReverbMix, nullptr, 0.0f),
      FLAT(PlaySoundOnceUser, nullptr, nullptr, nullptr, nullptr, nullptr),
      FLAT(PlaySoundOnceFile, nullptr),
      // Instances.
      FLAT(PlaySound2D, nullptr, 0, nullptr),
      FLAT(PlaySound3D, nullptr, nullptr, 0, nullptr),
      FLAT(StopInstance, 0),
      FLAT(PauseInstance, 0),
      FLAT(ContinueInstance, 0),
      FLAT(IsInstancePlaying, 0),
      FLAT(SetInstanceVolume, 0, 0),
      FLAT(SetInstancePan, 0, 0),
      FLAT(SetInstanceFrequency, 0, 0),
      FLAT(SetInstancePosition, 0, 0),
      FLAT(GetInstancePosition, 0, nullptr),
      FLAT(Apply3DParams, 0, nullptr),
      FLAT(GetInstanceInfo, 0, nullptr),
      FLAT(SetInstanceReverbMix, 0, 0.0f),
      FLAT(ReleaseInstance, 0),
      FLAT(FreeAllInstaces, nullptr, nullptr, 0),
      // Buffers.
      FLAT(GetFreeBuffer, nullptr, 0),
      FLAT(CreateBuffer, nullptr, nullptr, 0),
      FLAT(CreateRawBuffer, 0, 0, 0, 0, 0),
      FLAT(FillBuffer, nullptr, 0, 0, nullptr),
      FLAT(PlayBuffer, nullptr, 0, 0),
      FLAT(IsBufferPlaying, nullptr),
      FLAT(IsBufferIdle, nullptr),
      FLAT(IsBuffer3D, nullptr),
      FLAT(StopBuffer, nullptr),
      FLAT(PauseBuffer, nullptr),
      FLAT(ContinueBuffer, nullptr),
      FLAT(SetBufferVolume, nullptr, 0),
      FLAT(SetBufferPan, nullptr, 0),
      FLAT(SetBufferFrequency, nullptr, 0),
      FLAT(SetBufferPosition, nullptr, 0),
      FLAT(GetBufferPosition, nullptr, nullptr),
      FLAT(GetBufferInfo, nullptr, nullptr),
      FLAT(Apply3DParamsToBuffer, nullptr, nullptr),
      FLAT(SetBufferReverbMix, nullptr, 0.0f),
      FLAT(SetNotificationPositions, nullptr, 0, nullptr),
      FLAT(StopNotifyThread, nullptr),
      // Streams.
      FLAT(OpenStream, nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
      FLAT(OpenStream3D, nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
      FLAT(OpenStreamFile, nullptr, 0, nullptr),
      FLAT(OpenStream3DFile, nullptr, nullptr, 0, nullptr),
      FLAT(OpenStreamWithCallbacks, nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
      FLAT(OpenStream3DWithCallbacks, nullptr, nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
      FLAT(OpenStreamFileWithCallbacks, nullptr, nullptr, 0, nullptr),
      FLAT(OpenStream3DFileWithCallbacks, nullptr, nullptr, nullptr, 0, nullptr),
      FLAT(CloseStream, nullptr),
      FLAT(IsStreamPlaying, nullptr),
      FLAT(StopStream, nullptr),
      FLAT(PauseStream, nullptr),
      FLAT(ContinueStream, nullptr),
      FLAT(SetStreamFrequency, nullptr, 0),
      FLAT(SetStreamVolume, nullptr, 0),
      FLAT(SetStreamPan, nullptr, 0),
      FLAT(GetStreamTotalBytes, nullptr, nullptr),
      FLAT(GetStreamPosition, nullptr, nullptr),
      FLAT(GetStreamInfo, nullptr, nullptr),
      FLAT(Apply3DParamsToStream, nullptr, nullptr),
      FLAT(SetStreamReader, nullptr, nullptr),
      // Listener and reverb.
      FLAT(ResetListener),
      FLAT(SetListenerDistanceFactor, 0.0f),
      FLAT(SetListenerDopplerFactor, 0.0f),
      FLAT(SetListenerRolloffFactor, 0.0f),
      FLAT(SetListenerOrientation, nullptr, nullptr),
      FLAT(SetListenerPosition, nullptr),
      FLAT(SetListenerVelocity, nullptr),
      FLAT(CommitListener),
      FLAT(SetEAXReverb, nullptr),
      FLAT(SetEAXEnvironment, 0),
      FLAT(SetEAXVolume, 0.0f),
      FLAT(SetEAXDecayTime, 0.0f),
      FLAT(SetEAXDamping, 0.0f),
      // 3D parameters.
      FLAT(Init3DParams, nullptr),
      FLAT(Init3DParamsCone, nullptr),
      FLAT(Set3DConeAngles, nullptr, 0, 0),
      FLAT(Set3DConeOrientation, nullptr, nullptr),
      FLAT(Set3DConeOutsideVolume, nullptr, 0),
      FLAT(Set3DConeOutsideVolumePercent, nullptr, 0),
      FLAT(Set3DMaxDistance, nullptr, 0.0f),
      FLAT(Set3DMinDistance, nullptr, 0.0f),
      FLAT(Set3DMode, nullptr, 0),
      FLAT(Set3DPositionVector, nullptr, nullptr),
      FLAT(Set3DVelocityVector, nullptr, nullptr),
      // Record accessors.
      FLAT(GetInstanceBuffer, 0),
      FLAT(GetInstance3DBuffer, 0),
      FLAT(GetInstanceNotify, 0),
      FLAT(GetInstancePropertySet, 0),
      FLAT(GetListenerInterface),
};

#undef FLAT

class SoundFlatTest : public OpenedSoundTest {
 protected:
  // Runs each row on the fixture's manager as it stands. The state text only labels the failure
  // messages, so the caller must bring the library into that state first.
  void ExpectSameOutcomes(const char* state) {
    for (const Pair& pair : kPairs) {
      // The result becomes a string of its own at once, so a later call that rewrites a text held
      // by the library cannot change what is compared.
      const std::string flat = pair.flat(&manager_);
      // The error has to be saved before the direct call, which may set its own. Read afterwards,
      // it would be compared with itself and the check could not fail.
      const int32_t flatCode = manager_.GetLastError(), flatDetail = manager_.GetLastErrorDetail();
      const std::string direct = pair.direct(&manager_);
      // The name and state are needed in the message because all rows fail at the same source
      // line.
      EXPECT_EQ(flat, direct) << pair.name << " " << state;
      EXPECT_EQ(flatCode, manager_.GetLastError()) << pair.name << " " << state;
      EXPECT_EQ(flatDetail, manager_.GetLastErrorDetail()) << pair.name << " " << state;
    }
  }
};

TEST_F(SoundFlatTest, EveryForwarderGivesItsOperationsResultAndError) {
  // OpenWith is not used here because it goes straight from Init to Open, and the first pass needs
  // the library in between. The wave capture is still fetched before Init, as OpenWith does.
  testsupport::WaveCapture::Get();
  ASSERT_EQ(SM_Init(&manager_, SoundManager::kHeaderVersion), 1);
  ExpectSameOutcomes("closed");
  ASSERT_EQ(SM_Open(&manager_, &window_, SM_GetDevice(&manager_, 0), kGameFlags), 1);
  ExpectSameOutcomes("open");
  EXPECT_EQ(SM_Close(&manager_), 1);
  // Closing a closed library is refused. The error is read from the manager, which shows that the
  // flat call recorded it there.
  EXPECT_EQ(SM_Close(&manager_), 0);
  ExpectError(-1020, 0);
}

TEST_F(SoundFlatTest, TheLifeCycleFunctionsMakeAndEndALibrary) {
  // Null is accepted. The result is null here and for a real library below, so a caller can write
  // the result back over its own pointer.
  EXPECT_EQ(SM_Destroy(nullptr), nullptr);
  SoundManager* made = SM_Create();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(SM_InitCheck(made, SoundManager::kHeaderVersion, 1), 1);
  EXPECT_NE(made->GetDirectSoundVersionText(), nullptr) << "the check reads the device layer's version";
  EXPECT_EQ(SM_Destroy(made), nullptr);
}

// The sound forms through the flat interface act on every buffer of the sound.
TEST_F(SoundFlatTest, PauseContinueAndStopReachEveryBufferOfASound) {
  // Two seconds of tone are 44100 frames, long enough that neither instance should end by itself
  // while the states are checked.
  OpenWith(kGameFlags);
  MemoryReader tone{Tone(2000)};
  SoundRecord sound;
  Load(&sound, &tone);
  int32_t first = -1, second = -1;
  ASSERT_EQ(SM_PlaySound2D(&manager_, &sound, 0, &first), 1);
  ASSERT_EQ(SM_PlaySound2D(&manager_, &sound, 0, &second), 1);
  // With one instance returned twice, the sums below would count the same buffer two times.
  ASSERT_NE(first, second);
  EXPECT_EQ(SM_PauseSound(&manager_, &sound), 1);
  // Each call adds 1 for a playing instance, so 0 means both are paused and 2 means both run
  // again.
  EXPECT_EQ(SM_IsInstancePlaying(&manager_, first) + SM_IsInstancePlaying(&manager_, second), 0);
  EXPECT_EQ(SM_ContinueSound(&manager_, &sound), 1);
  EXPECT_EQ(SM_IsInstancePlaying(&manager_, first) + SM_IsInstancePlaying(&manager_, second), 2);
  EXPECT_EQ(SM_StopSound(&manager_, &sound), 1);
  EXPECT_EQ(SM_IsSoundPlaying(&manager_, &sound), 0);
  // The record and its reader are locals that go before the fixture's manager does, so the sound
  // is freed while both still exist.
  EXPECT_EQ(SM_FreeSound(&manager_, &sound), 1);
}

}  // namespace
