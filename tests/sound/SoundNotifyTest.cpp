/*
 * Tests notification points: positions in a buffer at which a watcher thread calls back while the
 * buffer plays. The callbacks write into a shared Seen, and the test thread polls its count with a
 * time limit before looking at the rest. The tests cover the order of points, repeated passes,
 * refused arguments, and callbacks that stop their buffer or free its sound from the watcher
 * thread itself.
 */
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "SoundFixture.h"

namespace {

using namespace std::chrono_literals;
using soundtest::MemoryReader;
using soundtest::OpenedSoundTest;
using soundtest::Tone;

// What the callbacks saw, shared with the watcher threads.
struct Seen {
  // Guards the two vectors. The count is atomic so that the polling loops can read it without the
  // lock.
  std::mutex mutex;
  std::vector<int32_t> given;
  std::vector<uint32_t> cursors;
  std::atomic<int> count{0};
};

void Record(SoundManager* manager, SoundInstanceRecord* instance, int32_t given) {
  // While a callback runs, nextNotify still names the point that fired, so its user pointer leads
  // to the test's Seen.
  auto* seen = static_cast<Seen*>(instance->notifyPositions[instance->nextNotify].user);
  uint32_t cursor = 0;
  manager->GetBufferPosition(instance, &cursor);
  std::lock_guard lock(seen->mutex);
  seen->given.push_back(given);
  seen->cursors.push_back(cursor);
  // Raised last and under the lock: a test that sees a count of 3 and then takes the lock finds
  // three entries in both vectors.
  ++seen->count;
}

// Returns false at the limit, so a callback that never comes fails the test and does not hang it.
// The condition is tried once more after the last sleep, before the time is checked.
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = 3000ms) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

class NotifyTest : public OpenedSoundTest {
 protected:
  void SetUp() override { OpenWith(kGameFlags); }
  // Frees the sound here because reader_, sound_ and seen_ are destroyed before the base class's
  // manager_. The size check skips a sound that was never loaded or that a callback has already
  // freed.
  ~NotifyTest() override {
    if (sound_.size == kSoundRecordSize) manager_.FreeSound(&sound_);
  }

  // A private buffer holding a tone of the given length.
  SoundInstanceRecord* PrivateBuffer(int ms) {
    reader_.bytes = Tone(ms);
    Load(&sound_, &reader_);
    // The private request is needed: SetNotificationPositions refuses a shared buffer with -1330.
    SoundInstanceRecord* buffer = manager_.GetFreeBuffer(&sound_, kRequest2D | kRequestPrivate);
    EXPECT_NE(buffer, nullptr) << manager_.GetLastErrorText();
    return buffer;
  }

  MemoryReader reader_;
  SoundRecord sound_;
  Seen seen_;
};

TEST_F(NotifyTest, UnsortedPointsAreSortedAndFireInOrderUpToTheEnd) {
  SoundInstanceRecord* buffer = PrivateBuffer(200);
  ASSERT_NE(buffer, nullptr);
  NotifyPosition points[3] = {{kNotifyPercent, 100, Record, &seen_, 0},
                              {kNotifyPercent, 25, Record, &seen_, 0},
                              {kNotifyPercent, 50, Record, &seen_, 0}};
  ASSERT_EQ(manager_.SetNotificationPositions(buffer, 3, points), 1) << manager_.GetLastErrorText();
  // The caller's own array is put in order, and keeps its percentages.
  EXPECT_EQ(points[0].position, 25);
  EXPECT_EQ(points[1].position, 50);
  EXPECT_EQ(points[2].position, 100);
  const uint32_t size = sound_.desc.bufferBytes;
  // 200 ms is 8820 bytes, and the 100 percent point is placed at 8818, the start of the last
  // 2-byte frame. The library's copy holds byte offsets and keeps the caller's number in given,
  // which is what the callback receives.
  EXPECT_EQ(buffer->notifyPositions[2].position, static_cast<int32_t>(size - 2));
  EXPECT_EQ(buffer->notifyPositions[2].given, 100);
  ASSERT_EQ(manager_.PlayBuffer(buffer, 0, 0), 1);
  ASSERT_TRUE(WaitFor([&] { return seen_.count == 3; }));
  {
    std::lock_guard lock(seen_.mutex);
    EXPECT_EQ(seen_.given, (std::vector<int32_t>{25, 50, 100}));
    // The margin is one frame: a quarter of 8820 is 2205, which is not on a frame boundary.
    EXPECT_GT(seen_.cursors[0], size / 4 - 2);
    EXPECT_GT(seen_.cursors[1], size / 2 - 2);
    EXPECT_GT(seen_.cursors[2], size - 2);  // the one-shot has reached its end
  }
  // The watcher of a one-shot ends after its last point and drops the points.
  ASSERT_TRUE(WaitFor([&] {
    // The watcher may be dropping the points on its own thread at this moment, so the count is
    // read under the buffer's lock.
    std::lock_guard lock(buffer->lock);
    return buffer->notifyCount == 0;
  }));
  EXPECT_EQ(buffer->notifyPositions, nullptr);
  EXPECT_EQ(manager_.IsBufferPlaying(buffer), 0);
}

TEST_F(NotifyTest, LoopingBufferFiresAtEveryPassUntilStopped) {
  SoundInstanceRecord* buffer = PrivateBuffer(100);
  ASSERT_NE(buffer, nullptr);
  // 100 ms is 4410 bytes, so byte 2000 is passed once in each round of the loop.
  NotifyPosition point{kNotifyBytes, 2000, Record, &seen_, 0};
  ASSERT_EQ(manager_.SetNotificationPositions(buffer, 1, &point), 1);
  ASSERT_EQ(manager_.PlayBuffer(buffer, kPlayLooping, 0), 1);
  ASSERT_TRUE(WaitFor([&] { return seen_.count >= 3; }));
  ASSERT_EQ(manager_.StopBuffer(buffer), 1);
  const int after = seen_.count;
  // Longer than one round of 100 ms, so a watcher that was still running would have fired again.
  std::this_thread::sleep_for(150ms);
  EXPECT_EQ(seen_.count, after);
  EXPECT_EQ(buffer->watcher, nullptr);
  EXPECT_EQ(buffer->notifyCount, 0);
}

TEST_F(NotifyTest, PointsNeedAnOwnerForPercentagesAndAPrivateBuffer) {
  // A raw buffer belongs to no sound. A percentage is refused for it, while a byte offset is
  // accepted.
  SoundInstanceRecord* raw = manager_.CreateRawBuffer(4000, 22050, 16, 1, kRequest2D | kRequestPrivate);
  ASSERT_NE(raw, nullptr) << manager_.GetLastErrorText();
  NotifyPosition percent{kNotifyPercent, 50, Record, &seen_, 0};
  EXPECT_EQ(manager_.SetNotificationPositions(raw, 1, &percent), 0);
  ExpectError(-1450, 0);
  EXPECT_EQ(raw->notifyCount, 0);
  NotifyPosition bytes{kNotifyBytes, 3000, Record, &seen_, 0};
  EXPECT_EQ(manager_.SetNotificationPositions(raw, 1, &bytes), 1);
  // The buffer is 4000 bytes long, so the last valid offset is 3999.
  NotifyPosition beyond{kNotifyBytes, 4000, Record, &seen_, 0};
  EXPECT_EQ(manager_.SetNotificationPositions(raw, 1, &beyond), 0);
  EXPECT_EQ(manager_.GetLastError(), -1340);
  EXPECT_EQ(raw->watcher, nullptr);

  SoundInstanceRecord* shared = manager_.CreateRawBuffer(4000, 22050, 16, 1, kRequest2D);
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(manager_.SetNotificationPositions(shared, 1, &bytes), 0);
  EXPECT_EQ(manager_.GetLastError(), -1330);

  EXPECT_EQ(manager_.SetNotificationPositions(nullptr, 1, &bytes), 0);
  ExpectError(-1360, 1);
  EXPECT_EQ(manager_.SetNotificationPositions(raw, 0, &bytes), 0);
  ExpectError(-1360, 2);
  EXPECT_EQ(manager_.SetNotificationPositions(raw, 1, nullptr), 0);
  ExpectError(-1360, 3);
}

// A callback may stop its own buffer: the watcher must not wait for itself.
TEST_F(NotifyTest, CallbackStoppingItsOwnBufferDoesNotHang) {
  SoundInstanceRecord* buffer = PrivateBuffer(300);
  ASSERT_NE(buffer, nullptr);
  auto stopSelf = [](SoundManager* manager, SoundInstanceRecord* instance, int32_t) {
    // The user pointer must be fetched before StopBuffer, which drops the points it is read from.
    auto* seen = static_cast<Seen*>(instance->notifyPositions[instance->nextNotify].user);
    manager->StopBuffer(instance);
    ++seen->count;
  };
  NotifyPosition points[2] = {{kNotifyBytes, 1000, stopSelf, &seen_, 0}, {kNotifyBytes, 8000, Record, &seen_, 0}};
  ASSERT_EQ(manager_.SetNotificationPositions(buffer, 2, points), 1);
  ASSERT_EQ(manager_.PlayBuffer(buffer, kPlayLooping, 0), 1);
  ASSERT_TRUE(WaitFor([&] { return seen_.count == 1; }));
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(seen_.count, 1);  // the second point never fires
  EXPECT_EQ(manager_.IsBufferPlaying(buffer), 0);
  EXPECT_EQ(buffer->notifyCount, 0);
}

// The play-once pattern: the last point frees the sound, and with it the buffer the watcher watches.
TEST_F(NotifyTest, CallbackFreeingItsSoundLeavesNothingBehind) {
  // Static, so the lambda can reach it without a capture, and reset below in case the test runs
  // again in the same process.
  static std::atomic<int> freed{0};
  freed = 0;
  auto freeOwner = [](SoundManager* manager, SoundInstanceRecord* instance, int32_t) {
    // The instance goes with its sound, so nothing may use it after this call. Only the static
    // counter is touched.
    manager->FreeSound(instance->owner);
    ++freed;
  };
  SoundInstanceRecord* buffer = PrivateBuffer(60);
  ASSERT_NE(buffer, nullptr);
  // Taken while the buffer exists, so that the slot can be looked up later without reading through
  // the freed pointer.
  const int32_t index = manager_.GetInstanceIndex(buffer);
  NotifyPosition point{kNotifyPercent, 100, freeOwner, nullptr, 0};
  ASSERT_EQ(manager_.SetNotificationPositions(buffer, 1, &point), 1);
  ASSERT_EQ(manager_.PlayBuffer(buffer, 0, 0), 1);
  ASSERT_TRUE(WaitFor([&] { return freed == 1; }));
  // The zero size also keeps the fixture's destructor from freeing the sound a second time.
  EXPECT_EQ(sound_.size, 0);
  EXPECT_EQ(manager_.GetInstance(index), nullptr);
  EXPECT_EQ(manager_.GetAllocatedBytes(), 0u);
  std::this_thread::sleep_for(30ms);  // the detached watcher leaves on its own
}

}  // namespace
