/*
 * Plays generated tones through an audio device and checks the recording made by the wave capture,
 * along with the error codes, cursors and status bits the device reports. In the fixture's tests
 * that listen, buffers are made and played, then Finish releases them and the device before the
 * recording is read. The recording is cut into bursts over a threshold, so sounds played one after
 * another need a silent gap between them. The last two suites open their own devices: one moves
 * time on by explicit render calls instead of the clock, the other opens what the enumeration
 * lists.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "audio/Device.h"
#include "support/WaveCapture.h"

namespace {

using namespace std::chrono_literals;
using testsupport::FindBursts;
using testsupport::Peak;
using testsupport::Rms;
using testsupport::WaveCapture;

// Rate of the source tones, not of the recording. Positions in a captured mix count in
// WaveCapture::kRate, so the two must not be mixed up when turning samples into time.
constexpr int kRate = 22050;

// Samples a sine that starts at phase zero. With the 441 Hz used here a period is exactly 50
// frames at the default rate.
std::vector<uint8_t> Tone16(double hz, int ms, double amplitude = 0.5, int rate = kRate) {
  // Integer division drops a part frame: 150 ms gives 22050 * 150 / 1000 = 3307 frames, which is
  // 6614 bytes.
  const int frames = rate * ms / 1000;
  std::vector<uint8_t> bytes(frames * 2);
  for (int i = 0; i < frames; ++i) {
    // An amplitude of at most 1 keeps the rounded value inside int16_t; a larger one would not fit
    // the cast.
    const auto v = static_cast<int16_t>(std::lround(std::sin(2 * M_PI * hz * i / rate) * amplitude * 32767));
    // 16-bit PCM stores the low byte first: -2 is 0xFFFE and becomes the bytes FE FF.
    bytes[2 * i] = static_cast<uint8_t>(v & 0xFF);
    bytes[2 * i + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
  }
  return bytes;
}

// One channel of 16 bits makes a frame of 2 bytes, so the byte rate is twice the sample rate,
// 44100 at the default, and the block alignment is 2. CreateBuffer refuses a format whose
// alignment disagrees.
audio::WaveFormat Mono16(int rate = kRate) {
  return audio::WaveFormat{audio::kFormatPcm, 1, uint32_t(rate), uint32_t(rate) * 2, 2, 16, 0};
}

// Leaves out 3D control and position notifications; tests that need those add the flag, and one
// test relies on their absence to see the requests refused.
constexpr uint32_t kFlags2D =
    audio::kBufferStatic | audio::kBufferCtrlFrequency | audio::kBufferCtrlPan | audio::kBufferCtrlVolume;

// Opens a fresh device for each test. Buffers held as locals of a test body are gone before the
// fixture and its device are destroyed, which keeps the order that Finish sets up by hand.
class DeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WaveCapture::Get();
    // A fatal failure in SetUp makes gtest skip the test body, so the tests can use device_
    // without checking it.
    ASSERT_EQ(audio::CreateDevice(nullptr, &device_), audio::kOk);
  }

  // Creates a buffer exactly as long as the bytes and fills it from offset 0. EXPECT is used
  // because gtest's ASSERT macros only work in functions returning void; after a failure the
  // result may therefore be null. The descriptor points at the format, and the default temporary
  // lives until the call is over.
  std::unique_ptr<audio::Buffer> MakeBuffer(const std::vector<uint8_t>& bytes, uint32_t flags = kFlags2D,
                                            const audio::WaveFormat& format = Mono16()) {
    audio::BufferDesc desc{flags, uint32_t(bytes.size()), &format};
    std::unique_ptr<audio::Buffer> buffer;
    EXPECT_EQ(device_->CreateBuffer(desc, &buffer), audio::kOk);
    if (buffer) Write(*buffer, 0, bytes);
    return buffer;
  }

  // Locking a range that runs over the end yields two parts, so the source is split at n1. For 20
  // bytes at offset 90 of a 100-byte buffer, the first 10 go to the end and the other 10 to the
  // start.
  static void Write(audio::Buffer& buffer, uint32_t offset, const std::vector<uint8_t>& bytes) {
    void *p1, *p2;
    uint32_t n1, n2;
    ASSERT_EQ(buffer.Lock(offset, uint32_t(bytes.size()), &p1, &n1, &p2, &n2), audio::kOk);
    std::memcpy(p1, bytes.data(), n1);
    if (n2) std::memcpy(p2, bytes.data() + n1, n2);
    ASSERT_EQ(buffer.Unlock(p1, n1, p2, n2), audio::kOk);
  }

  // Polls every 10 ms, up to 300 times, so a sound gets about 3 seconds to finish before the final
  // check fails. It plays without looping, since a looping sound would not end by itself.
  static void PlayToEnd(audio::Buffer& buffer) {
    ASSERT_EQ(buffer.Play(0), audio::kOk);
    uint32_t status = audio::kStatusPlaying;
    for (int i = 0; i < 300 && (status & audio::kStatusPlaying); ++i) {
      std::this_thread::sleep_for(10ms);
      buffer.GetStatus(&status);
    }
    ASSERT_EQ(status, 0u);
  }

  // Closes the device (buffers first) and reads what it wrote.
  WaveCapture::Mix Finish(std::vector<std::unique_ptr<audio::Buffer>*> buffers) {
    // Gives the device a little more time to output the end of the last sound before it is closed.
    std::this_thread::sleep_for(60ms);
    // Takes pointers to the caller's unique_ptrs so that it can release them ahead of the device;
    // afterwards both they and device_ are null.
    for (auto* b : buffers) b->reset();
    device_.reset();
    return WaveCapture::Get().Read();
  }

  std::unique_ptr<audio::Device> device_;
};

// Also when played again: the voice then gets a new source of the library's, which must be given
// the volume again.
TEST_F(DeviceTest, LevelOfMinus602IsHalfTheAmplitudeOfZero) {
  auto loud = MakeBuffer(Tone16(441, 150));
  auto soft = MakeBuffer(Tone16(441, 150));
  // Levels are in hundredths of a decibel: 10^(-6.02 / 20) is 0.5.
  ASSERT_EQ(soft->SetVolume(-602), audio::kOk);
  PlayToEnd(*loud);
  // Without this gap the sounds could run into one burst, and the count of three below would not
  // hold.
  std::this_thread::sleep_for(300ms);
  PlayToEnd(*soft);
  std::this_thread::sleep_for(300ms);
  PlayToEnd(*soft);
  const auto mix = Finish({&loud, &soft});
  const auto bursts = FindBursts(mix.left, 0.02f);
  ASSERT_EQ(bursts.size(), 3u);
  const double loudPeak = Peak(mix.left, bursts[0].begin, bursts[0].end);
  for (size_t b : {1u, 2u}) EXPECT_NEAR(Peak(mix.left, bursts[b].begin, bursts[b].end) / loudPeak, 0.5, 0.02) << b;
}

// Each buffer is judged on both channels during its own burst: the louder channel finds the burst,
// and the other is measured over the same range.
TEST_F(DeviceTest, PanToOneSideLowersTheOther) {
  auto right = MakeBuffer(Tone16(441, 150));
  auto left = MakeBuffer(Tone16(441, 150));
  ASSERT_EQ(right->SetPan(2000), audio::kOk);  // left 20 dB down
  ASSERT_EQ(left->SetPan(audio::kPanLeft), audio::kOk);
  EXPECT_EQ(left->SetPan(10001), audio::kErrInvalidParam);
  PlayToEnd(*right);
  std::this_thread::sleep_for(300ms);
  PlayToEnd(*left);
  const auto mix = Finish({&right, &left});
  // The right channel hears the first buffer at full level, so its first burst marks where that
  // sound lies. The expected ratio is 10^(-20 / 20) = 0.1.
  const auto bursts = FindBursts(mix.right, 0.02f);
  ASSERT_GE(bursts.size(), 1u);
  const auto& b = bursts[0];
  EXPECT_NEAR(Peak(mix.left, b.begin, b.end) / Peak(mix.right, b.begin, b.end), 0.1, 0.01);
  const auto leftBursts = FindBursts(mix.left, 0.02f);
  // The first sound, though 20 dB down on the left, still has to rise over the 0.02 threshold
  // there; that makes the fully left sound the second burst.
  ASSERT_EQ(leftBursts.size(), 2u);
  const auto& l = leftBursts[1];
  EXPECT_LT(Peak(mix.right, l.begin, l.end), 1e-4);
}

TEST_F(DeviceTest, DoubledFrequencyDoublesTheTone) {
  auto normal = MakeBuffer(Tone16(441, 200));
  auto doubled = MakeBuffer(Tone16(441, 200));
  // Playing at 44100 instead of 22050 runs through the same frames twice as fast, so 441 Hz comes
  // out as 882 Hz and 200 ms shrink to 100 ms.
  ASSERT_EQ(doubled->SetFrequency(2 * kRate), audio::kOk);
  uint32_t frequency = 0;
  doubled->GetFrequency(&frequency);
  EXPECT_EQ(frequency, uint32_t(2 * kRate));
  EXPECT_EQ(doubled->SetFrequency(99), audio::kErrInvalidParam);
  PlayToEnd(*normal);
  std::this_thread::sleep_for(300ms);
  PlayToEnd(*doubled);
  const auto mix = Finish({&normal, &doubled});
  const auto bursts = FindBursts(mix.left, 0.02f);
  ASSERT_EQ(bursts.size(), 2u);
  const double f1 = testsupport::ToneFrequency(mix.left, bursts[0].MidBegin(), bursts[0].MidEnd(), WaveCapture::kRate);
  const double f2 = testsupport::ToneFrequency(mix.left, bursts[1].MidBegin(), bursts[1].MidEnd(), WaveCapture::kRate);
  EXPECT_NEAR(f1, 441, 5);
  EXPECT_NEAR(f2, 882, 10);
}

TEST_F(DeviceTest, LoopingCursorWrapsAndOneShotEndsAtItsSize) {
  const auto bytes = Tone16(441, 100);
  auto loop = MakeBuffer(bytes);
  ASSERT_EQ(loop->Play(audio::kPlayLooping), audio::kOk);
  uint32_t previous = 0, wraps = 0;
  // 40 polls of 10 ms cover at least 400 ms of a 100 ms loop, about four rounds; asking for only
  // two wraps leaves room for uneven timing.
  for (int i = 0; i < 40; ++i) {
    std::this_thread::sleep_for(10ms);
    uint32_t cursor = 0, write = 0;
    ASSERT_EQ(loop->GetCurrentPosition(&cursor, &write), audio::kOk);
    // A looping cursor stays below the size, 4410 bytes here, whereas a one-shot that has ended
    // reports the size itself, as checked at the end.
    ASSERT_LT(cursor, bytes.size());
    if (cursor < previous) ++wraps;
    previous = cursor;
  }
  uint32_t status = 0;
  loop->GetStatus(&status);
  EXPECT_EQ(status, audio::kStatusPlaying | audio::kStatusLooping);
  EXPECT_GE(wraps, 2u);
  ASSERT_EQ(loop->Stop(), audio::kOk);
  uint32_t stoppedAt = 0;
  loop->GetCurrentPosition(&stoppedAt, nullptr);
  std::this_thread::sleep_for(30ms);
  uint32_t later = 0;
  loop->GetCurrentPosition(&later, nullptr);
  EXPECT_EQ(later, stoppedAt);  // a stop keeps the position

  auto once = MakeBuffer(bytes);
  PlayToEnd(*once);
  uint32_t end = 0;
  once->GetCurrentPosition(&end, nullptr);
  EXPECT_EQ(end, bytes.size());
}

TEST_F(DeviceTest, BytesWrittenAheadOfThePlayingCursorAreHeard) {
  const uint32_t size = kRate * 2;  // one second of silence, looping
  auto ring = MakeBuffer(std::vector<uint8_t>(size, 0));
  ASSERT_EQ(ring->Play(audio::kPlayLooping), audio::kOk);
  std::this_thread::sleep_for(100ms);
  // The offset below is cleared of its lowest bit so that it starts on a whole 16-bit sample. Were
  // play at 30000, (30000 + 17640) % 44100 would give 3540, back at the start of the ring.
  uint32_t play = 0, write = 0;
  ASSERT_EQ(ring->GetCurrentPosition(&play, &write), audio::kOk);
  // 0.4 s ahead of the cursor, wrapping over the end for some starting points.
  Write(*ring, (play + size * 4 / 10) % size & ~1u, Tone16(441, 100));
  // The tone is reached 0.4 s after the cursor was read and would come round again at 1.4 s, so
  // stopping after 0.7 s leaves it heard once.
  std::this_thread::sleep_for(700ms);
  ring->Stop();
  const auto mix = Finish({&ring});
  const auto bursts = FindBursts(mix.left, 0.02f);
  ASSERT_EQ(bursts.size(), 1u);
  EXPECT_GE(double(bursts[0].Length()) / WaveCapture::kRate, 0.09);
}

TEST_F(DeviceTest, ReverbOnLeavesATailThatReverbOffDoesNot) {
  const audio::ReverbProperties hangar{10, 1.0f, 4.0f, 1.0f};
  // Plays the same tone under the given reverb volume and returns the RMS of a 200 ms stretch
  // after it.
  auto tailEnergy = [&](float volume) {
    // Finish closed the device at the end of the first run, so the second has to open another.
    if (!device_) { EXPECT_EQ(audio::CreateDevice(nullptr, &device_), audio::kOk); }
    auto voice = MakeBuffer(Tone16(441, 100, 0.8), kFlags2D | audio::kBufferCtrl3D);
    audio::PropertySet* props = nullptr;
    EXPECT_EQ(voice->GetPropertySet(&props), audio::kOk);
    uint32_t support = 0;
    EXPECT_EQ(props->QuerySupport(audio::PropertySetId::ListenerReverb, audio::kListenerReverbAll, &support),
              audio::kOk);
    EXPECT_EQ(support, audio::kSupportGet | audio::kSupportSet);
    audio::ReverbProperties reverb = hangar;
    reverb.volume = volume;
    EXPECT_EQ(props->Set(audio::PropertySetId::ListenerReverb, audio::kListenerReverbAll, &reverb, sizeof reverb),
              audio::kOk);
    PlayToEnd(*voice);
    // Together with the wait in Finish this keeps the device running past the 280 ms after the
    // tone at which the measured stretch ends.
    std::this_thread::sleep_for(400ms);
    const auto mix = Finish({&voice});
    const auto bursts = FindBursts(mix.left, 0.05f, 20000);
    EXPECT_GE(bursts.size(), 1u);
    if (bursts.empty()) return 0.0;
    // From 80 ms to 280 ms after the dry sound ended; without reverb the sound ends where it
    // falls silent, with reverb its tail hides that end.
    const size_t dryEnd = volume > 0 ? bursts[0].begin + WaveCapture::kRate / 10 : bursts.back().end;
    const size_t from = dryEnd + WaveCapture::kRate * 8 / 100, to = dryEnd + WaveCapture::kRate * 28 / 100;
    return to <= mix.left.size() ? Rms(mix.left, from, to) : 0.0;
  };
  const double wet = tailEnergy(1.0f);
  const double dry = tailEnergy(0.0f);
  EXPECT_GT(wet, 0.01);
  EXPECT_LT(dry, 1e-4);
}

// Writes 1 to bytes 90 to 99 and 2 to bytes 0 to 9 through one wrapped lock, then reads them back
// through a duplicate made afterwards.
TEST_F(DeviceTest, LockOverTheEndGivesTwoPartsAndDuplicatesShareBytes) {
  auto buffer = MakeBuffer(std::vector<uint8_t>(100, 0));
  void *p1, *p2;
  uint32_t n1, n2;
  ASSERT_EQ(buffer->Lock(90, 20, &p1, &n1, &p2, &n2), audio::kOk);
  EXPECT_EQ(n1, 10u);
  EXPECT_EQ(n2, 10u);
  std::memset(p1, 1, n1);
  std::memset(p2, 2, n2);
  ASSERT_EQ(buffer->Unlock(p1, n1, p2, n2), audio::kOk);

  std::unique_ptr<audio::Buffer> copy;
  ASSERT_EQ(device_->DuplicateBuffer(*buffer, &copy), audio::kOk);
  ASSERT_EQ(copy->Lock(0, 100, &p1, &n1, &p2, &n2), audio::kOk);
  EXPECT_EQ(n1, 100u);
  EXPECT_EQ(n2, 0u);
  const auto* bytes = static_cast<const uint8_t*>(p1);
  EXPECT_EQ(bytes[0], 2);
  EXPECT_EQ(bytes[9], 2);
  EXPECT_EQ(bytes[10], 0);
  EXPECT_EQ(bytes[95], 1);
  copy->Unlock(p1, n1, p2, n2);
  audio::BufferCaps caps;
  ASSERT_EQ(copy->GetCaps(&caps), audio::kOk);
  EXPECT_EQ(caps.bufferBytes, 100u);
}

TEST_F(DeviceTest, RefusesWhatItCannotPlay) {
  // The formats stay alive as locals because the descriptors in the table hold pointers to them.
  // Each is consistent but for the point under test: the stereo one is valid in itself and clashes
  // only with the 3D flag, and 99 bytes are 33 whole frames of 24 bits.
  const audio::WaveFormat stereo{audio::kFormatPcm, 2, kRate, kRate * 4, 4, 16, 0};
  const audio::WaveFormat badAlign{audio::kFormatPcm, 1, kRate, kRate * 2, 4, 16, 0};
  const audio::WaveFormat bits24{audio::kFormatPcm, 1, kRate, kRate * 3, 3, 24, 0};
  const audio::WaveFormat slow{audio::kFormatPcm, 1, 50, 100, 2, 16, 0};
  const audio::WaveFormat mono = Mono16();
  struct Case {
    const char* what;
    audio::BufferDesc desc;
  } cases[] = {
      {"no format", {kFlags2D, 100, nullptr}},
      {"stereo 3D", {kFlags2D | audio::kBufferCtrl3D, 100, &stereo}},
      {"block alignment", {kFlags2D, 100, &badAlign}},
      {"24 bits", {kFlags2D, 99, &bits24}},
      {"rate", {kFlags2D, 100, &slow}},
      {"empty", {kFlags2D, 0, &mono}},
  };
  for (const auto& c : cases) {
    std::unique_ptr<audio::Buffer> buffer;
    EXPECT_EQ(device_->CreateBuffer(c.desc, &buffer), audio::kErrInvalidParam) << c.what;
    EXPECT_FALSE(buffer) << c.what;
  }
  auto plain = MakeBuffer(std::vector<uint8_t>(100, 0));
  audio::Notify* notify = nullptr;
  audio::Buffer3D* b3d = nullptr;
  EXPECT_EQ(plain->GetNotify(&notify), audio::kErrUnsupported);
  EXPECT_EQ(plain->Get3D(&b3d), audio::kErrUnsupported);
  EXPECT_EQ(plain->SetVolume(1), audio::kErrInvalidParam);
  auto notifying = MakeBuffer(std::vector<uint8_t>(100, 0), kFlags2D | audio::kBufferCtrlPositionNotify);
  ASSERT_EQ(notifying->GetNotify(&notify), audio::kOk);
  // Positions run from 0 to size - 1, so 99 is the last one accepted for 100 bytes.
  const uint32_t inside[] = {0, 99}, outside[] = {100};
  EXPECT_EQ(notify->SetNotificationPositions(2, inside), audio::kOk);
  EXPECT_EQ(notify->SetNotificationPositions(1, outside), audio::kErrInvalidParam);
}

// The wall clock runs on while nothing renders; a render of several voice chunks in one call still
// feeds the voices as it goes, so that a sound ends after exactly its length.
TEST(RenderOnDemandTest, ASoundPlaysOnlyAsTheDeviceRendersAndEndsOnceItsLengthIsRendered) {
  // The mode is needed only while the device is opened: it is switched back right after, yet this
  // device goes on waiting for RenderDevices.
  audio::RenderOnDemand(true);
  std::unique_ptr<audio::Device> device;
  ASSERT_EQ(audio::CreateDevice(nullptr, &device), audio::kOk);
  audio::RenderOnDemand(false);
  const auto bytes = Tone16(441, 1000);
  const audio::WaveFormat format = Mono16();
  const audio::BufferDesc desc{kFlags2D, uint32_t(bytes.size()), &format};
  // Declared after the device so that the buffers are destroyed before it.
  std::unique_ptr<audio::Buffer> once, loop;
  ASSERT_EQ(device->CreateBuffer(desc, &once), audio::kOk);
  ASSERT_EQ(device->CreateBuffer(desc, &loop), audio::kOk);
  ASSERT_EQ(once->Play(0), audio::kOk);
  ASSERT_EQ(loop->Play(audio::kPlayLooping), audio::kOk);
  const auto cursor = [&] {
    uint32_t play = 0;
    EXPECT_EQ(once->GetCurrentPosition(&play, nullptr), audio::kOk);
    return play;
  };
  const auto status = [](audio::Buffer& buffer) {
    uint32_t value = 0;
    EXPECT_EQ(buffer.GetStatus(&value), audio::kOk);
    return value;
  };
  // Real time passes without a render, and the cursor must not follow it.
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(cursor(), 0u);
  // 10 ms of the sound's bytes either way.
  const double slack = kRate * 2 / 100.0;
  EXPECT_EQ(audio::RenderDevices(500), 0u);
  EXPECT_NEAR(cursor(), bytes.size() / 2.0, slack);
  // 500 + 490 = 990 ms leave the sound 10 ms short of its end; the next 20 ms carry it over, and
  // that call returns 1.
  EXPECT_EQ(audio::RenderDevices(490), 0u);
  EXPECT_EQ(status(*once), audio::kStatusPlaying);
  EXPECT_NEAR(cursor(), bytes.size() * 0.99, slack);
  EXPECT_EQ(audio::RenderDevices(20), 1u) << "the one-shot ends, the looping sound plays on";
  EXPECT_EQ(status(*once), 0u);
  EXPECT_EQ(cursor(), bytes.size());
  EXPECT_EQ(status(*loop), audio::kStatusPlaying | audio::kStatusLooping);
  // Three more rounds of the one-second loop: a wrap is not counted as an end.
  EXPECT_EQ(audio::RenderDevices(3000), 0u);
  EXPECT_EQ(status(*loop), audio::kStatusPlaying | audio::kStatusLooping);
}

TEST(DeviceEnumerationTest, ListsTheDefaultDeviceFirstAndOpensEveryListedOne) {
  WaveCapture::Get();
  // Copies of the callback's arguments. The id may be null, so hasId records that apart from the
  // value.
  struct Found {
    bool hasId;
    audio::DeviceId id;
    std::string description;
  };
  std::vector<Found> found;
  ASSERT_EQ(audio::EnumerateDevices(
                [](const audio::DeviceId* id, const char* description, const char*, void* user) {
                  static_cast<std::vector<Found>*>(user)->push_back({id != nullptr, id ? *id : audio::DeviceId{},
                                                                     description});
                  return true;
                },
                &found),
            audio::kOk);
  // The entry without an id, the default device, plus at least one that has an id; the loop below
  // therefore starts at 1.
  ASSERT_GE(found.size(), 2u);
  EXPECT_FALSE(found[0].hasId);
  for (size_t i = 1; i < found.size(); ++i) {
    std::unique_ptr<audio::Device> device;
    EXPECT_EQ(audio::CreateDevice(&found[i].id, &device), audio::kOk) << found[i].description;
  }
  audio::DeviceId unknown{};
  std::unique_ptr<audio::Device> device;
  EXPECT_EQ(audio::CreateDevice(&unknown, &device), audio::kErrNoDriver);
}

}  // namespace
