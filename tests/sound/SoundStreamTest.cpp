/*
 * Plays tones from an in-memory source through the sound manager's streams and checks how a stream
 * opens, refills, loops, ends and closes. Each test passes the static callbacks of StreamSource
 * with the source's address as user pointer, so the library's reads, seeks and closes move and
 * count on that one object. A source shorter than the ring becomes a plain sound; a longer one is
 * fed in segments while the test thread sleeps, which is why the tests poll with a time limit. A
 * source has to outlive its stream, because closing the stream calls back into it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "audio/Device.h"
#include "sound/SoundFixture.h"
#include "sound/lib/SoundStream.h"

namespace {
using namespace soundtest;
using namespace std::chrono_literals;

// A seekable source in memory behind the reader callbacks: a 16-byte header, then the PCM bytes.
struct StreamSource {
  std::vector<uint8_t> bytes;
  // Offset into bytes with the header counted, so the PCM data starts at 16 and not at 0.
  size_t position = 0;
  // closes shows whether a stream gave its source back exactly once; rewinds rises on an absolute
  // Seek only.
  int opens = 0, closes = 0, rewinds = 0;
  bool failInfo = false;
  // Tests overwrite these before opening to pose as another format; the PCM bytes stay as they
  // are.
  int32_t rate = 22050, bits = 16, channels = 1;  // what the header says
  static constexpr int32_t kHeader = 16;

  // The header bytes stay zero, since Info answers from the fields and not from them. With them in
  // front, the data start of 16 can be told from a plain 0, which the dataStart check below relies
  // on.
  explicit StreamSource(const std::vector<uint8_t>& pcm) : bytes(kHeader, 0) {
    bytes.insert(bytes.end(), pcm.begin(), pcm.end());
  }
  // Leaves the position at the first PCM byte and reports the size without the header, so the
  // library's byte counts cover sound data only.
  static int32_t Info(const char*, int32_t* size, int32_t* rate, int32_t* bits, int32_t* channels, void* user) {
    auto* self = static_cast<StreamSource*>(user);
    ++self->opens;
    // Fails before an output is written, so the caller's size and format keep what they held.
    if (self->failInfo) return 0;
    self->position = kHeader;
    *size = static_cast<int32_t>(self->bytes.size()) - kHeader;
    *rate = self->rate;
    *bits = self->bits;
    *channels = self->channels;
    return 1;
  }
  static int32_t Read(void* destination, int32_t count, void* user) {
    auto* self = static_cast<StreamSource*>(user);
    // A read is all or nothing: a count that reaches past the end copies nothing and leaves the
    // position alone. The last piece of a source must therefore be asked for with its exact
    // length.
    if (self->position + static_cast<size_t>(count) > self->bytes.size()) return 0;
    std::memcpy(destination, self->bytes.data() + self->position, static_cast<size_t>(count));
    self->position += static_cast<size_t>(count);
    return 1;
  }
  // Origin 1 sets the position from the start of bytes, header included; origin 2 moves it from
  // where it stands, so an offset of 0 with origin 2 only reports it. Other origins give -1 and
  // move nothing.
  static int32_t Seek(int32_t offset, int32_t origin, void* user) {
    auto* self = static_cast<StreamSource*>(user);
    if (origin == 1) {
      self->position = static_cast<size_t>(offset);
      ++self->rewinds;
    } else if (origin == 2) {
      self->position += static_cast<size_t>(offset);
    } else {
      return -1;
    }
    return static_cast<int32_t>(self->position);
  }
  static int32_t Close(void* user) {
    ++static_cast<StreamSource*>(user)->closes;
    return 1;
  }
};

class SoundStreamTest : public OpenedSoundTest {
 protected:
  void SetUp() override { OpenWith(kGameFlags); }
  // A failed open is recorded by EXPECT_EQ but does not end the test, so callers must check the
  // result with ASSERT_NE before they use it.
  SoundStreamRecord* Open(StreamSource& source, uint32_t flags) {
    SoundStreamRecord* stream = nullptr;
    EXPECT_EQ(manager_.OpenStream("music", flags, &stream, StreamSource::Info, StreamSource::Read,
                                  StreamSource::Seek, StreamSource::Close, &source),
              1)
        << manager_.GetLastErrorText();
    return stream;
  }
  // 22050 Hz mono: segments of 1380 bytes, a ring of 44160 bytes.
  static constexpr int32_t kRing = 44160;
};

// 300 ms at 44100 bytes per second are 13230 bytes, less than the ring of 44160. The stream then
// holds a sound and no ring instance, yet the same stream calls have to work on it.
TEST_F(SoundStreamTest, AShortSourcePlaysAsAPlainSound) {
  StreamSource source(Tone(300));
  SoundStreamRecord* stream = Open(source, 0);
  ASSERT_NE(stream, nullptr);
  ASSERT_NE(stream->sound, nullptr);
  EXPECT_EQ(stream->instance, nullptr);
  EXPECT_EQ(manager_.IsStreamPlaying(stream), 1);
  EXPECT_EQ(manager_.PauseStream(stream), 1);
  EXPECT_EQ(manager_.IsStreamPlaying(stream), 0);
  EXPECT_EQ(manager_.ContinueStream(stream), 1);
  EXPECT_EQ(manager_.SetStreamVolume(stream, 50), 1);
  EXPECT_EQ(manager_.CloseStream(stream), 1);
}

// Two and a half rings: the end point fires three times, the third stops the stream.
TEST_F(SoundStreamTest, ALongSourceIsRefilledUntilItsEnd) {
  // 2503 ms give 110382 bytes, or 2.4996 rings, so total / kRing is 2 and passesLeft runs 2, 1, 0,
  // -1.
  StreamSource source(Tone(2503));
  const auto total = static_cast<int32_t>(source.bytes.size()) - StreamSource::kHeader;
  SoundStreamRecord* stream = Open(source, 0);
  ASSERT_NE(stream, nullptr);
  ASSERT_NE(stream->instance, nullptr);
  EXPECT_EQ(stream->segmentSize, 1380);
  EXPECT_EQ(stream->segmentCount * stream->segmentSize, kRing);
  EXPECT_EQ(stream->dataStart, StreamSource::kHeader);
  EXPECT_EQ(stream->passesLeft, total / kRing);
  // This must be read right after opening: a segment of 1380 bytes lasts about 31 ms, and refills
  // raise the count from then on.
  EXPECT_EQ(stream->deliveredBytes, kRing) << "the first fill";
  // Polls for 6 s at most, so a stream that never ends fails the next check and does not hang the
  // test.
  for (int i = 0; i < 600 && manager_.IsStreamPlaying(stream); ++i) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(manager_.IsStreamPlaying(stream), 0) << "ended by itself";
  EXPECT_EQ(stream->deliveredBytes, total);
  EXPECT_EQ(stream->passesLeft, -1);
  EXPECT_EQ(manager_.CloseStream(stream), 1);
  EXPECT_EQ(source.closes, 1);
}

TEST_F(SoundStreamTest, ALoopingSourceWrapsToItsStart) {
  // 1500 ms are 66150 bytes: the first fill takes 44160 and the refills need the start again after
  // 21990 more. The sleep of 2.5 s outlasts the whole source, so only a stream that wrapped is
  // still playing.
  StreamSource source(Tone(1500));
  SoundStreamRecord* stream = Open(source, kStreamLoop);
  ASSERT_NE(stream, nullptr);
  EXPECT_TRUE(stream->flags & kStreamLooping);
  std::this_thread::sleep_for(2500ms);
  EXPECT_EQ(manager_.IsStreamPlaying(stream), 1);
  EXPECT_GE(source.rewinds, 1) << "the source was read again from its data start";
  EXPECT_EQ(manager_.StopStream(stream), 1);
  EXPECT_EQ(manager_.ContinueStream(stream), 0) << "a stopped stream cannot go on";
  EXPECT_EQ(manager_.CloseStream(stream), 1);
}

TEST_F(SoundStreamTest, OpeningChecksItsArguments) {
  // One source and one stream pointer serve all the refusals, so the null check near the end
  // covers each of them. ExpectError must directly follow the call it checks, as it looks at the
  // manager's last error.
  StreamSource source(Tone(2000));
  SoundStreamRecord* stream = nullptr;
  EXPECT_EQ(manager_.OpenStream(nullptr, 0, &stream, StreamSource::Info, StreamSource::Read, StreamSource::Seek,
                                StreamSource::Close, &source),
            0);
  ExpectError(-1360, 1);
  EXPECT_EQ(manager_.OpenStream("music", 0, &stream, StreamSource::Info, StreamSource::Read, nullptr,
                                StreamSource::Close, &source),
            0);
  ExpectError(-1360, 4);
  // The arguments are valid from here on; the source itself refuses, which gives another error
  // code than a bad argument.
  source.failInfo = true;
  EXPECT_EQ(manager_.OpenStream("music", 0, &stream, StreamSource::Info, StreamSource::Read, StreamSource::Seek,
                                StreamSource::Close, &source),
            0);
  ExpectError(-1370, 0);
  EXPECT_EQ(stream, nullptr);
  EXPECT_EQ(manager_.CloseStream(nullptr), 0);
  ExpectError(-1360, 1);
}

// A damaged header's format whose bytes per second or ring do not fit 32 bits, or that has no
// whole byte per sample, can be neither cut into segments nor timed: refused, its source closed.
TEST_F(SoundStreamTest, AFormatBeyondThirtyTwoBitsIsRefused) {
  // Worked out: 0x40000000 Hz x 2 channels x 2 bytes is 2^32, which wraps to 0 in 32 bits.
  // INT32_MAX bytes per second still fit, but a ring rounded up beyond one second does not.
  // 0x40000000 channels x 2 bytes is 2^31, one more than INT32_MAX. 4 bits / 8 is 0 whole bytes.
  const struct {
    const char* name;
    int32_t rate, bits, channels;
  } cases[] = {
      {"stereo 16-bit at 0x40000000 Hz", 0x40000000, 16, 2},
      {"mono 8-bit at the largest rate", INT32_MAX, 8, 1},
      {"channels beyond the bytes per second", 22050, 16, 0x40000000},
      {"4-bit samples", 22050, 4, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StreamSource source(Tone(2000));
    source.rate = c.rate;
    source.bits = c.bits;
    source.channels = c.channels;
    SoundStreamRecord* stream = nullptr;
    EXPECT_EQ(manager_.OpenStream("music", 0, &stream, StreamSource::Info, StreamSource::Read, StreamSource::Seek,
                                  StreamSource::Close, &source),
              0);
    ExpectError(-1370, 0);
    EXPECT_EQ(stream, nullptr);
    EXPECT_EQ(source.closes, 1);
  }
}

// Segment settings that make no ring are refused where they are given; the setting in force stays
// and streams go on using it.
TEST_F(SoundStreamTest, SegmentSettingsThatMakeNoRingAreRefused) {
  // A valid setting goes in first, so the loop can tell a setting that was kept from one that was
  // reset.
  ASSERT_EQ(manager_.SetStreamSegments(8, 4096), 1);
  // -2 x -4096 is a positive 8192, so checking the product alone would let it pass; 65536 x 65536
  // is 2^32 and wraps to 0. The detail is 1 for the count, 2 for the size and 0 when only their
  // product is at fault.
  const struct {
    int32_t count, size, detail;
  } cases[] = {{-2, -4096, 1}, {0, 4096, 1}, {8, -1, 2}, {8, 0, 2}, {65536, 65536, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << " x " << c.size);
    EXPECT_EQ(manager_.SetStreamSegments(c.count, c.size), 0);
    ExpectError(-1360, c.detail);
    EXPECT_EQ(manager_.GetStreamSegmentCount(), 8);
    EXPECT_EQ(manager_.GetStreamSegmentSize(), 4096);
  }
  // 1000 ms are 44100 bytes, more than the ring of 8 x 4096 = 32768, so the stream does need the
  // ring.
  StreamSource source(Tone(1000));
  SoundStreamRecord* stream = Open(source, kStreamManagerSegments);
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(stream->segmentCount * stream->segmentSize, 32768);
  EXPECT_EQ(manager_.CloseStream(stream), 1);
}

// Closing the device frees every buffer; the streams still open are closed afterwards by their
// owner, their sources closed once.
TEST_F(SoundStreamTest, StreamsCloseAfterTheDevice) {
  // One stream of each kind: the long source holds a ring instance, the short one a plain sound,
  // and both must still be closable once the device is gone.
  StreamSource longSource(Tone(2000)), shortSource(Tone(300));
  SoundStreamRecord* ring = Open(longSource, kStreamLoop);
  SoundStreamRecord* plain = Open(shortSource, 0);
  ASSERT_NE(ring, nullptr);
  ASSERT_NE(plain, nullptr);
  ASSERT_NE(ring->instance, nullptr);
  // The stream records outlive the device, so reading ring->instance afterwards is valid; it must
  // be null because its buffer no longer exists.
  EXPECT_EQ(manager_.Close(), 1);
  EXPECT_EQ(ring->instance, nullptr) << "the device let go of the ring it freed";
  EXPECT_EQ(manager_.CloseStream(ring), 1);
  EXPECT_EQ(manager_.CloseStream(plain), 1);
  EXPECT_EQ(longSource.closes, 1);
}

// A tone of 1.8 s through a ring of 8 segments of 4096 bytes (0.74 s): heard whole, once, and
// the stream's callbacks told of each refill and of its end.
TEST_F(SoundStreamTest, AStreamWithCallbacksPlaysAGeneratedToneWhole) {
  StreamSource source(Tone(1800));
  const auto total = static_cast<int32_t>(source.bytes.size()) - StreamSource::kHeader;
  // Static, since lambdas without captures, as function pointers need, can reach no local of the
  // test; atomic, since the callbacks run while this thread polls. Statics keep their values when
  // the test is repeated, hence the reset.
  static std::atomic<int> ends, refills;
  ends = 0;
  refills = 0;
  const StreamCallbacks callbacks{[](SoundManager*, SoundStreamRecord*, void*) { ++ends; }, nullptr,
                                  [](SoundManager*, SoundStreamRecord*, void*) { ++refills; }};
  ASSERT_EQ(manager_.SetStreamSegments(8, 4096), 1);
  SoundStreamRecord* stream = nullptr;
  ASSERT_EQ(manager_.OpenStreamWithCallbacks(&callbacks, "music", kStreamManagerSegments, &stream, StreamSource::Info,
                                             StreamSource::Read, StreamSource::Seek, StreamSource::Close, &source),
            1)
      << manager_.GetLastErrorText();
  EXPECT_EQ(stream->segmentCount * stream->segmentSize, 32768);
  int32_t bytes = 0;
  ASSERT_EQ(manager_.GetStreamTotalBytes(stream, &bytes), 1);
  EXPECT_EQ(bytes, total);
  // The watcher stops the stream, then tells its end: wait for both.
  for (int i = 0; i < 400 && (manager_.IsStreamPlaying(stream) || ends == 0); ++i) std::this_thread::sleep_for(10ms);
  ASSERT_EQ(manager_.GetStreamPosition(stream, &bytes), 1);
  EXPECT_EQ(bytes, total);
  EXPECT_EQ(ends, 1);
  // 1800 ms are 79380 bytes; without the first 32768 there remain 46612, or 11 full segments of
  // 4096 and a rest.
  EXPECT_GE(refills, (total - 32768) / 4096);
  EXPECT_EQ(manager_.GetStreamPosition(stream, nullptr), 0);
  ExpectError(-1360, 2);
  EXPECT_EQ(manager_.CloseStream(stream), 1);
  // The device is closed before the captured mix is read, so the recording is complete.
  manager_.Close();
  const auto mix = testsupport::WaveCapture::Get().Read();
  const auto bursts = testsupport::FindBursts(mix.left, 0.05f, 2000);
  // A gap between refills would split the tone into several bursts, and a ring played on past the
  // end would lengthen it.
  ASSERT_EQ(bursts.size(), 1u);
  EXPECT_NEAR(double(bursts[0].Length()) / testsupport::WaveCapture::kRate, 1.8, 0.05);
}

TEST_F(SoundStreamTest, AThreeDStreamMovesWithItsParameters) {
  StreamSource source(Tone(2000));
  Sound3DParams params;
  ASSERT_EQ(manager_.Init3DParams(&params), 1);
  ASSERT_EQ(manager_.Set3DPosition(&params, 0, 0, 5), 1);
  SoundStreamRecord* stream = nullptr;
  ASSERT_EQ(manager_.OpenStream3D("music", &params, 0, &stream, StreamSource::Info, StreamSource::Read,
                                  StreamSource::Seek, StreamSource::Close, &source),
            1)
      << manager_.GetLastErrorText();
  ASSERT_NE(stream->instance, nullptr);
  ASSERT_NE(stream->instance->buffer3D, nullptr);
  // Changing the params alone does not move the stream; they reach its buffer with the Apply call,
  // and the position is read back from the buffer itself.
  ASSERT_EQ(manager_.Set3DPosition(&params, 3, 0, 0), 1);
  ASSERT_EQ(manager_.Apply3DParamsToStream(stream, &params), 1);
  audio::Buffer3DParams placed;
  ASSERT_FALSE(audio::Failed(stream->instance->buffer3D->GetAllParameters(&placed)));
  EXPECT_FLOAT_EQ(placed.position.x, 3);
  SoundBufferInfo info;
  ASSERT_EQ(manager_.GetStreamInfo(stream, &info), 1);
  EXPECT_EQ(info.format.samplesPerSec, 22050u);
  // One past the largest pan of 100; the refusal leaves the stream usable for the calls after it.
  EXPECT_EQ(manager_.SetStreamPan(stream, 101), 0);
  ExpectError(-1360, 2);
  EXPECT_EQ(manager_.SetStreamFrequency(stream, 44100), 1);
  EXPECT_EQ(manager_.CloseStream(stream), 1);
  EXPECT_EQ(manager_.OpenStream3D("music", nullptr, 0, &stream, StreamSource::Info, StreamSource::Read,
                                  StreamSource::Seek, StreamSource::Close, &source),
            0);
  ExpectError(-1360, 2);
}

}  // namespace
