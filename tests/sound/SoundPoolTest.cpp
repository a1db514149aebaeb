/*
 * Exercises the sound manager's pool of playback buffers: how a play claims an instance index,
 * when that index is handed back, which indices and requests are refused, and how the byte count
 * and the memory limit steer reuse. A typical test opens the device with its own flags, loads two
 * short tones, plays them and waits for the buffer to fall idle before it looks at indices and
 * flags. The flags given to OpenWith decide much of the outcome: with kGameFlags a finished play
 * keeps its reservation until it is released, with kOpen2D alone it loses it. Most expectations
 * depend on which buffers are idle and unreserved at that moment, so plays, waits and releases
 * can't be reordered.
 */
#include <chrono>
#include <thread>

#include "SoundFixture.h"
#include "support/LogCapture.h"

namespace {

using namespace std::chrono_literals;
using soundtest::MemoryReader;
using soundtest::OpenedSoundTest;
using soundtest::Tone;

class PoolTest : public OpenedSoundTest {
 protected:
  // The body runs while the records and the inherited manager are still alive. The size check lets
  // a test that never loaded its tones be torn down as well.
  ~PoolTest() override {
    for (SoundRecord* sound : {&a_, &b_})
      if (sound->size == kSoundRecordSize) manager_.FreeSound(sound);
  }

  void LoadTones(int msA, int msB = 50) {
    readerA_.bytes = Tone(msA);
    readerB_.bytes = Tone(msB, 882);
    Load(&a_, &readerA_);
    Load(&b_, &readerB_);
  }

  // Polls every 10 ms, for about three seconds at most. It asks about the buffer and not the
  // instance, because outside keep mode IsInstancePlaying reports error -1510 for a finished play.
  // A failed ASSERT only leaves this helper; the calling test goes on.
  void WaitIdle(int32_t index) {
    SoundInstanceRecord* record = manager_.GetInstance(index);
    ASSERT_NE(record, nullptr);
    for (int i = 0; i < 300 && manager_.IsBufferPlaying(record); ++i) std::this_thread::sleep_for(10ms);
    ASSERT_EQ(manager_.IsBufferPlaying(record), 0);
  }

  MemoryReader readerA_, readerB_;
  SoundRecord a_, b_;
};

TEST_F(PoolTest, OverlappingPlaysGiveTwoInstancesAndTwoBuffers) {
  OpenWith(kGameFlags);
  LoadTones(300);
  int32_t first = -1, second = -1;
  ASSERT_EQ(manager_.PlaySound2D(&a_, 0, &first), 1) << manager_.GetLastErrorText();
  ASSERT_EQ(manager_.PlaySound2D(&a_, 0, &second), 1) << manager_.GetLastErrorText();
  EXPECT_NE(first, second);
  EXPECT_EQ(manager_.GetInstanceCount(), 2);
  EXPECT_EQ(a_.bufferCount, 2);
  EXPECT_EQ(readerA_.reads, 1);  // the data is uploaded from the sound, not read again
  // Each buffer counts with its full size, even when both play the same sound.
  EXPECT_EQ(manager_.GetAllocatedBytes(), 2 * a_.desc.bufferBytes);
  const auto flags = manager_.GetInstance(first)->flags.load();
  EXPECT_EQ(flags & (kInstanceReserved | kInstanceInUse), kInstanceReserved | kInstanceInUse);
  EXPECT_EQ(manager_.GetInstance(first)->owner, &a_);
}

// In keep-instances mode a finished buffer stays reserved until released; then it is reused
// without being listed twice.
TEST_F(PoolTest, ReleasedBufferIsReusedAndListedOnce) {
  OpenWith(kGameFlags);
  LoadTones(40);
  int32_t first = -1, second = -1, third = -1;
  ASSERT_EQ(manager_.PlaySound2D(&a_, 0, &first), 1);
  WaitIdle(first);
  // In keep mode asking about a finished play is no error; compare the -1510 outside it.
  EXPECT_EQ(manager_.IsInstancePlaying(first), 0);
  EXPECT_EQ(manager_.GetLastError(), 0);
  // The first buffer is idle by now but still reserved, so this play has to get an index of its
  // own.
  ASSERT_EQ(manager_.PlaySound2D(&a_, 0, &second), 1);
  EXPECT_NE(second, first);
  ASSERT_EQ(manager_.ReleaseInstance(first), 1);
  ASSERT_EQ(manager_.PlaySound2D(&a_, 0, &third), 1);
  EXPECT_EQ(third, first);
  EXPECT_EQ(a_.bufferCount, 2);
  // A third slot here would mean that the reused index had been added to the sound's list again.
  EXPECT_EQ(a_.slotCount, 2);
}

TEST_F(PoolTest, InstanceIndicesAreBounded) {
  OpenWith(kGameFlags);
  // Long enough to be still playing when asked, however busy the machine.
  LoadTones(2000);
  int32_t instance = -1;
  ASSERT_EQ(manager_.PlaySound2D(&a_, 0, &instance), 1);
  const int32_t count = manager_.GetInstanceCount();
  // One play makes the count 1, so the indices tried are 1, the first one past the end, then -1
  // and 101.
  for (int32_t index : {count, -1, count + 100}) {
    EXPECT_EQ(manager_.IsInstancePlaying(index), 0);
    ExpectError(-1360, 1);
    EXPECT_EQ(manager_.ReleaseInstance(index), 0);
    ExpectError(-1360, 1);
    EXPECT_EQ(manager_.StopInstance(index), 0);
    ExpectError(-1360, 1);
  }
  // The highest valid index is still accepted, and the refused stops above left the play running.
  EXPECT_EQ(manager_.IsInstancePlaying(count - 1), 1);
  // An emptied slot answers 0 without an error.
  manager_.FreeSound(&a_);
  EXPECT_EQ(manager_.IsInstancePlaying(instance), 0);
  ExpectError(0, 0);
  EXPECT_EQ(manager_.ReleaseInstance(instance), 0);
  ExpectError(0, 0);
}

TEST_F(PoolTest, FinishedInstanceBecomesUnavailableOutsideKeepMode) {
  OpenWith(kOpen2D);
  LoadTones(400);
  int32_t instance = -1;
  ASSERT_EQ(manager_.PlaySound2D(&a_, 0, &instance), 1);
  EXPECT_EQ(manager_.IsInstancePlaying(instance), 1);
  WaitIdle(instance);
  // A repeated question must get the same answer as the one that first finds the play over.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(manager_.IsInstancePlaying(instance), 0);
    ExpectError(-1510, 0);
    EXPECT_STREQ(manager_.GetLastErrorText(), "SoundManager Error -1510\tGiven instance is now unavailable (0).");
  }
  EXPECT_EQ(manager_.GetInstance(instance)->flags & (kInstanceReserved | kInstanceInUse), 0u);
  // Outside keep mode a stop hands the index back.
  int32_t other = -1;
  // A looping play doesn't end by itself, so only the stop can have cleared the reservation.
  ASSERT_EQ(manager_.PlaySound2D(&b_, kPlayLooping, &other), 1);
  ASSERT_EQ(manager_.StopInstance(other), 1);
  EXPECT_EQ(manager_.GetInstance(other)->flags & kInstanceReserved, 0u);
}

TEST_F(PoolTest, FreeAllInstacesListsWhatFitsAndKeepsTheRest) {
  OpenWith(kGameFlags);
  LoadTones(30);
  int32_t instances[3];
  for (int32_t& instance : instances) ASSERT_EQ(manager_.PlaySound2D(&a_, 0, &instance), 1);
  for (int32_t instance : instances) WaitIdle(instance);
  testsupport::LogCapture log;
  manager_.SetDebugMode(1);
  // Three finished but reserved instances meet an array with room for one. The first index is
  // written and its reservation dropped; the other two stay reserved and trace one line each,
  // hence the count of 2 below.
  int32_t freed[1] = {-1}, count = -1;
  ASSERT_EQ(manager_.FreeAllInstaces(freed, &count, 1), 1);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(freed[0], instances[0]);
  EXPECT_EQ(manager_.GetInstance(instances[0])->flags & kInstanceReserved, 0u);
  EXPECT_NE(manager_.GetInstance(instances[1])->flags & kInstanceReserved, 0u);
  EXPECT_NE(manager_.GetInstance(instances[2])->flags & kInstanceReserved, 0u);
  int traced = 0;
  for (const auto& line : log.Lines())
    traced += line == "FreeAllInstaces : No enough memory to store freed instances";
  EXPECT_EQ(traced, 2);
  // The error detail is the position of the refused argument: 1 for the null array, 2 for the null
  // count.
  EXPECT_EQ(manager_.FreeAllInstaces(nullptr, &count, 1), 0);
  ExpectError(-1360, 1);
  EXPECT_EQ(manager_.FreeAllInstaces(freed, nullptr, 1), 0);
  ExpectError(-1360, 2);
}

TEST_F(PoolTest, OutsideKeepModeFreeAllInstacesDoesNothing) {
  OpenWith(kOpen2D);
  int32_t freed[4], count = -1;
  // A return of 0 is no failure here: count is still written, going from -1 to 0, and no error is
  // set.
  EXPECT_EQ(manager_.FreeAllInstaces(freed, &count, 4), 0);
  EXPECT_EQ(count, 0);
  ExpectError(0, 0);
}

// At the memory limit the idle, unreserved buffer that started longest ago makes room.
TEST_F(PoolTest, AtTheMemoryLimitTheOldestIdleBufferIsRecycled) {
  OpenWith(kGameFlags);
  LoadTones(40, 40);
  // Room for exactly one buffer of each sound. Starting b_ while a_ holds one would just reach
  // this limit, and that is already enough to recycle.
  manager_.MemoryLimit() = a_.desc.bufferBytes + b_.desc.bufferBytes;
  // StartSound2D leaves its buffer unreserved even in keep mode, which is what lets it be
  // recycled. It returns no index, so the test asks GetLastInstance.
  ASSERT_EQ(manager_.StartSound2D(&a_, 0), 1);
  const int32_t aIndex = manager_.GetLastInstance();
  WaitIdle(aIndex);
  std::this_thread::sleep_for(5ms);
  ASSERT_EQ(manager_.StartSound2D(&b_, 0), 1);
  EXPECT_EQ(manager_.GetLastInstance(), aIndex);
  EXPECT_EQ(manager_.GetInstanceCount(), 1);
  // The slot keeps its index but changes hands: a_ loses its only buffer and b_ becomes the owner.
  EXPECT_EQ(a_.bufferCount, 0);
  EXPECT_EQ(b_.bufferCount, 1);
  EXPECT_EQ(manager_.GetInstance(aIndex)->owner, &b_);
  EXPECT_EQ(manager_.GetAllocatedBytes(), b_.desc.bufferBytes);

  // A reserved or paused buffer is never taken.
  int32_t reserved = -1;
  WaitIdle(aIndex);
  ASSERT_EQ(manager_.PlaySound2D(&a_, 0, &reserved), 1);
  WaitIdle(reserved);
  // With the reservation cleared on the next line, the paused bit alone protects this finished
  // buffer.
  manager_.GetInstance(reserved)->flags |= kInstancePaused;
  manager_.GetInstance(reserved)->flags &= ~kInstanceReserved;
  ASSERT_EQ(manager_.StartSound2D(&b_, 0), 1);
  EXPECT_NE(manager_.GetLastInstance(), reserved);
}

TEST_F(PoolTest, ByteCountIsOnlyLoweredByWhatItRaised) {
  OpenWith(kGameFlags);
  SoundInstanceRecord* raw = manager_.CreateRawBuffer(1000, 22050, 16, 1, kRequest2D);
  ASSERT_NE(raw, nullptr);
  EXPECT_EQ(manager_.GetAllocatedBytes(), 1000u);
  // This slot has no buffer, so freeing it must leave the 1000 bytes of the raw one counted.
  SoundInstanceRecord* empty = manager_.AllocInstanceSlot(nullptr);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(manager_.FreeBuffer(empty), 1);
  EXPECT_EQ(manager_.GetAllocatedBytes(), 1000u);
  EXPECT_EQ(manager_.FreeBuffer(raw), 1);
  // Freeing a record twice succeeds both times, but the second call subtracts nothing; otherwise
  // the count would not end at 0.
  EXPECT_EQ(manager_.FreeBuffer(raw), 1);
  EXPECT_EQ(manager_.GetAllocatedBytes(), 0u);
  // A record without a buffer is never taken as idle.
  EXPECT_EQ(manager_.FindOldestIdleBuffer(), nullptr);
}

TEST_F(PoolTest, BadRequestsAreRefusedWithTheirArgument) {
  OpenWith(kGameFlags);
  LoadTones(40);
  struct Case {
    int32_t bytes, rate, bits, channels;
    uint32_t kind;
    // Position of the refused argument, counted from 1: bytes is 1, rate 2, bits 3, channels 4 and
    // kind 5.
    int32_t detail;
  } raw[] = {{0, 22050, 16, 1, kRequest2D, 1},  {-4, 22050, 16, 1, kRequest2D, 1},
             {100, 22050, 16, 1, 0x3, 5},       {100, 22050, 16, 1, kRequestPrivate, 5},
             {100, 0, 16, 1, kRequest2D, 2},    {100, 22050, 0, 1, kRequest2D, 3},
             {100, 22050, 16, 0, kRequest2D, 4}};
  for (const auto& c : raw) {
    EXPECT_EQ(manager_.CreateRawBuffer(c.bytes, c.rate, c.bits, c.channels, c.kind), nullptr);
    ExpectError(-1360, c.detail);
  }
  EXPECT_EQ(manager_.GetFreeBuffer(&a_, 0), nullptr);
  ExpectError(-1360, 2);
  // This record never went through Load, so it is refused as argument 1 although the kind is
  // valid.
  SoundRecord notLoaded;
  EXPECT_EQ(manager_.GetFreeBuffer(&notLoaded, kRequest2D), nullptr);
  ExpectError(-1360, 1);
  // A refused request must not leave a slot behind.
  EXPECT_EQ(manager_.GetInstanceCount(), 0);
}

// The first 3D buffer tells what reverb the device offers.
TEST_F(PoolTest, FirstThreeDBufferProbesTheReverb) {
  OpenWith(kGameFlags);
  LoadTones(40);
  // The level stays at -1 until a 3D buffer has been made; opening the device isn't enough.
  EXPECT_EQ(manager_.GetEAXLevel(), -1);
  SoundInstanceRecord* buffer = manager_.GetFreeBuffer(&a_, kRequest3D);
  ASSERT_NE(buffer, nullptr) << manager_.GetLastErrorText();
  EXPECT_NE(buffer->buffer3D, nullptr);
  EXPECT_EQ(manager_.IsBuffer3D(buffer), 1);
  EXPECT_EQ(manager_.GetEAXLevel(), 2);
  EXPECT_EQ(manager_.CommitListener(), 1);
  EXPECT_EQ(manager_.FindBufferOfKind(kRequest3D), buffer);
  EXPECT_EQ(manager_.FindBufferOfKind(kRequest2D), nullptr);
}

}  // namespace
