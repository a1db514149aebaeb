/*
 * Fires callbacks as a buffer's play cursor passes a sorted list of points.
 * SetNotificationPositions ends the previous watcher, turns the caller's table into byte offsets,
 * stores the points in the record and starts a thread that polls the cursor. The record's lock
 * guards the points, while the watcher's own mutex guards its stop flag and thread handle. Where
 * both are needed the record's lock comes first, and neither is held during a callback or a join.
 * A one-shot's watcher clears the points itself; otherwise StopNotifyThread ends the thread and
 * then clears them.
 */
#include <algorithm>
#include <chrono>
#include <new>
#include <system_error>
#include <vector>

#include "audio/Device.h"
#include "sound/lib/NotifyWatcher.h"
#include "sound/lib/SoundManager.h"

namespace {
constexpr auto kPollPeriod = std::chrono::milliseconds(10);
}

// --- the watcher thread ------------------------------------------------------------------------

void NotifyWatcher::Start(const std::shared_ptr<NotifyWatcher>& watcher, SoundManager* manager,
                          SoundInstanceRecord* buffer) {
  // Run begins by taking this same mutex, so it cannot go on until thread_ and id_ are stored.
  // Finish needs id_ to recognise its own thread.
  std::lock_guard lock(watcher->mutex_);
  watcher->thread_ = std::thread(&NotifyWatcher::Run, watcher, manager, buffer);
  watcher->id_ = watcher->thread_.get_id();
}

void NotifyWatcher::RequestStop() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
}

void NotifyWatcher::Finish() {
  std::unique_lock lock(mutex_);
  if (!thread_.joinable()) return;
  // A callback that stops its own buffer arrives here on the watcher thread, and a thread cannot
  // join itself. Detaching is enough, since Run holds a shared_ptr to the watcher.
  if (id_ == std::this_thread::get_id()) {
    thread_.detach();
    return;
  }
  std::thread thread = std::move(thread_);
  // Run takes mutex_ in StopRequested and WaitPoll, so joining with it held would deadlock.
  lock.unlock();
  thread.join();
}

bool NotifyWatcher::StopRequested() {
  std::lock_guard lock(mutex_);
  return stop_;
}

bool NotifyWatcher::WaitPoll() {
  std::unique_lock lock(mutex_);
  return wake_.wait_for(lock, kPollPeriod, [this] { return stop_; });
}

void NotifyWatcher::Run(std::shared_ptr<NotifyWatcher> self, SoundManager* manager, SoundInstanceRecord* buffer) {
  { std::lock_guard started(self->mutex_); }  // Start has stored the thread
  for (;;) {
    NotifyCallback callback = nullptr;
    int32_t given = 0;
    bool fire = false;
    {
      std::lock_guard lock(buffer->lock);
      if (self->StopRequested()) return;
      if (buffer->nextNotify >= buffer->notifyCount) {
        manager->FinishWatcher(buffer);
        return;
      }
      uint32_t cursor = 0;
      buffer->buffer->GetCurrentPosition(&cursor, nullptr);
      const int32_t next = buffer->nextNotify;
      const NotifyPosition* points = buffer->notifyPositions;
      const int64_t previous = points[next == 0 ? buffer->notifyCount - 1 : next - 1].position;
      const int64_t current = points[next].position;
      const int64_t span = current - previous;
      // With points at 1000 and 5000 and the second one next, span is 4000. Cursor 3000 leaves
      // 2000 ahead and waits, cursor 5200 gives -200 and fires, and cursor 500 gives 4500, more
      // than span, and fires as a wrap. A single point is its own predecessor with span 0, which
      // leaves only the first test.
      const int64_t ahead = current - static_cast<int64_t>(cursor);
      // Passed, or the cursor wrapped over the end and lies before the previous point.
      if (ahead < 0 || (ahead > span && span > 0)) {
        fire = true;
        callback = points[next].callback;
        given = points[next].given;
      }
    }
    if (fire) {
      // Called without buffer->lock, because the callback may stop or free the buffer, which takes
      // that lock.
      if (callback) callback(manager, buffer, given);
      if (self->StopRequested()) return;  // the callback stopped, perhaps freed, this buffer
      std::lock_guard lock(buffer->lock);
      if (++buffer->nextNotify == buffer->notifyCount && (buffer->flags & kInstanceLooping)) buffer->nextNotify = 0;
    }
    if (self->WaitPoll()) return;
  }
}

// --- notification points -----------------------------------------------------------------------

// Every point of a one-shot has passed: the watcher stops the buffer and drops the points itself.
void SoundManager::FinishWatcher(SoundInstanceRecord* buffer) {
  buffer->buffer->Stop();
  if (buffer->notify) buffer->notify->SetNotificationPositions(0, nullptr);
  // The record keeps its pointer to this watcher; a later StopNotifyThread joins the ended thread.
  ClearNotifyState(buffer);
}

void SoundManager::ClearNotifyState(SoundInstanceRecord* buffer) {
  delete[] buffer->notifyPositions;
  buffer->notifyPositions = nullptr;
  buffer->notifyCount = 0;
  buffer->nextNotify = 0;
  buffer->notify = nullptr;
}

int32_t SoundManager::StopNotifyThread(SoundInstanceRecord* buffer) {
  if (!buffer || buffer->size != kSoundInstanceRecordSize) {
    SetLastError(-1360, 1);
    return 0;
  }
  std::shared_ptr<NotifyWatcher> watcher;
  {
    std::lock_guard lock(buffer->lock);
    // Moving the pointer out under the lock gives the watcher to one caller only. The lock must be
    // free again before the join, because Run needs it to reach its stop check.
    watcher = std::move(buffer->watcher);
  }
  if (watcher) {
    watcher->RequestStop();
    watcher->Finish();
  }
  std::lock_guard lock(buffer->lock);
  if (buffer->notify) buffer->notify->SetNotificationPositions(0, nullptr);
  ClearNotifyState(buffer);
  return 1;
}

int32_t SoundManager::SetNotificationPositions(SoundInstanceRecord* buffer, int32_t count, NotifyPosition* table) {
  SetLastError(0, 0);
  if (!buffer || buffer->size != kSoundInstanceRecordSize) {
    SetLastError(-1360, 1);
    return 0;
  }
  if (!table) {
    SetLastError(-1360, 3);
    return 0;
  }
  if (count <= 0) {
    SetLastError(-1360, 2);
    return 0;
  }
  std::stable_sort(table, table + count,
                   [](const NotifyPosition& a, const NotifyPosition& b) { return a.position < b.position; });
  // Points set again replace the old ones: the running watcher ends first.
  StopNotifyThread(buffer);

  std::lock_guard lock(buffer->lock);
  if (!buffer->notify) {
    const audio::Result result =
        buffer->buffer ? buffer->buffer->GetNotify(&buffer->notify) : audio::kErrInvalidCall;
    if (audio::Failed(result)) {
      buffer->notify = nullptr;
      SetLastError(-1330, result);
      return 0;
    }
  }
  auto* points = new (std::nothrow) NotifyPosition[static_cast<size_t>(count)];
  std::vector<uint32_t> offsets;
  try {
    offsets.resize(static_cast<size_t>(count));
  } catch (const std::bad_alloc&) {
    delete[] points;
    points = nullptr;
  }
  if (!points) {
    SetLastError(-1130, 0);
    return 0;
  }
  for (int32_t i = 0; i < count; ++i) {
    const NotifyPosition& given = table[i];
    points[i] = given;
    // The callback receives the caller's own number, even where position becomes a byte offset.
    points[i].given = given.position;
    int64_t percentOffset = 0;
    if (given.position > 0 && (given.unit & kNotifyPercent)) {
      if (!buffer->owner) {
        delete[] points;
        SetLastError(-1450, 0);
        return 0;
      }
      const SoundBufferDesc& desc = buffer->owner->desc;
      // 100 percent of 44100 bytes with a blockAlign of 4 gives 44096, the start of the last
      // block. The product is 64-bit because bytes times 100 can exceed 32 bits.
      percentOffset = static_cast<int64_t>(uint64_t{desc.bufferBytes} * static_cast<uint64_t>(given.position) / 100) -
                      desc.format->blockAlign;
      points[i].position = static_cast<int32_t>(percentOffset);
      points[i].unit &= ~kNotifyBytes;
    }
    const int64_t offset = given.position <= 0 ? 0 : (given.unit & kNotifyBytes) ? given.position : percentOffset;
    // A small share can fall below zero, such as 1 percent of 200 bytes less a block of 4, and is
    // raised to 0.
    offsets[static_cast<size_t>(i)] = static_cast<uint32_t>(std::max<int64_t>(offset, 0));
  }
  const audio::Result result = buffer->notify->SetNotificationPositions(static_cast<uint32_t>(count), offsets.data());
  if (audio::Failed(result)) {
    delete[] points;
    SetLastError(-1340, result);
    return 0;
  }
  buffer->notifyPositions = points;
  buffer->notifyCount = count;
  buffer->nextNotify = 0;
  try {
    auto watcher = std::make_shared<NotifyWatcher>();
    // The new thread has to wait for buffer->lock, held here until the return, so it finds the
    // watcher already stored.
    NotifyWatcher::Start(watcher, this, buffer);
    buffer->watcher = std::move(watcher);
  } catch (const std::exception&) {
    const audio::Result cleared = buffer->notify->SetNotificationPositions(0, nullptr);
    ClearNotifyState(buffer);
    SetLastError(-1340, cleared);
    return 0;
  }
  return 1;
}
