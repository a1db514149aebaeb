#include "FuzzSound.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>

#include "FuzzTarget.h"
#include "sound/lib/SoundManager.h"
#include "sound/lib/SoundStream.h"

namespace fuzz {
namespace {

using namespace std::chrono_literals;

constexpr int kRefills = 3;
constexpr auto kLongest = 250ms;
constexpr uint32_t kGameOpenFlags = 0x100011;  // 3D, keep instances

// The mixer writes to a wave file, paced as a sound card would take its output; nothing reads the
// mix, so the file is the null device's.
SoundManager& OpenedLibrary() {
  static SoundManager* const manager = [] {
    const std::string text = "[general]\ndrivers = wave\nperiod_size = 512\n[wave]\nfile = /dev/null\n";
    const std::string config = WriteInput(reinterpret_cast<const uint8_t*>(text.data()), text.size(), "alsoft.conf");
    setenv("ALSOFT_CONF", config.c_str(), 1);
    setenv("ALSOFT_LOGLEVEL", "0", 1);
    auto* opened = new SoundManager;
    static int window;
    if (!opened->Init(SoundManager::kHeaderVersion, 0) ||
        !opened->Open(&window, opened->GetDevice(0), kGameOpenFlags))
      std::abort();
    // The game starts its music silent and fades it in.
    opened->SetPlayParameters(0, 0, 0, 0);
    // Closed at the end, so that the mixer ends before the library.
    std::atexit([] { delete manager; });
    return opened;
  }();
  return *manager;
}

// What the stream's watcher tells of its refills.
struct Refills {
  std::mutex mutex;
  std::condition_variable told;
  int count = 0;
};
Refills gRefills;

void Refilled(SoundManager*, SoundStreamRecord*, void*) {
  {
    std::lock_guard lock(gRefills.mutex);
    ++gRefills.count;
  }
  gRefills.told.notify_all();
}

}  // namespace

void PlayStream(const StreamOpener& open, bool loop) {
  SoundManager& manager = OpenedLibrary();
  {
    std::lock_guard lock(gRefills.mutex);
    gRefills.count = 0;
  }
  const StreamCallbacks callbacks{nullptr, nullptr, Refilled};
  SoundStreamRecord* stream = nullptr;
  if (!open(manager, &callbacks, kPlayStoredParameters | (loop ? kStreamLooping : 0u), &stream)) return;
  // A stream that stops by itself (a failed read) says nothing: it is looked at between waits.
  const auto end = std::chrono::steady_clock::now() + kLongest;
  std::unique_lock lock(gRefills.mutex);
  while (!stream->sound && std::chrono::steady_clock::now() < end) {
    if (gRefills.told.wait_for(lock, 10ms, [] { return gRefills.count >= kRefills; })) break;
    lock.unlock();
    const bool playing = manager.IsStreamPlaying(stream);
    lock.lock();
    if (!playing) break;
  }
  lock.unlock();
  manager.StopStream(stream);
  manager.CloseStream(stream);
}

}  // namespace fuzz
