/*
 * Opens a cut-scene's files, joins the decoder to a renderer and a sound, and drives it by a
 * clock. Open builds everything in state 3; Run starts the clocks and a ticker thread, which only
 * posts wake-ups and leaves the media alone. While running, HandleMessage takes a wake-up, reads
 * Now and updates the media to that time. Stop joins the thread before Close frees what the media
 * uses.
 */
#include "frontend/video/CVideoGraph.h"

#include <chrono>
#include <string>

#include "core/DebugLog.h"
#include "core/FileInterface.h"
#include "frontend/video/CVideoSound.h"
#include "os/Events.h"
#include "video/Media.h"

namespace {

// A sound whose play cursor has not moved for this long has stalled: the pictures go on by the
// program's clock instead of waiting for it.
constexpr double kSoundStall = 1.0;
constexpr auto kTick = std::chrono::milliseconds(5);

void LogMediaNote(const char* line) { DebugPrintf("CVideoGraph: %s", line); }

}  // namespace

// A file opened through the game's file functions, read by the media.
struct CVideoGraph::File {
  void* handle = nullptr;
  ~File() {
    if (handle) gFileInterface->close(handle);
  }
  bool Open(const char* path) {
    handle = gFileInterface->open(path, "rb");
    return handle != nullptr;
  }
  // The handle stays owned by this File, which therefore has to outlive the media reading through
  // it.
  video::Input Functions() {
    video::Input input;
    input.handle = handle;
    input.size = GetFileLength(handle);
    input.read = [](void* h, uint8_t* buffer, int size) {
      return static_cast<int>(gFileInterface->read(buffer, 1, static_cast<size_t>(size), h));
    };
    input.seek = [](void* h, int64_t offset, int whence) -> int64_t {
      if (gFileInterface->seek(h, static_cast<long>(offset), whence) != 0) return -1;
      return gFileInterface->tell(h);
    };
    return input;
  }
};

CVideoGraph::CVideoGraph() = default;
CVideoGraph::~CVideoGraph() { Close(); }

bool CVideoGraph::SetCallbacks(CVideoRenderer::CheckSizeCallback checkSize, ClosedCallback closed,
                               CVideoRenderer::FirstFrameCallback firstFrame, CVideoRenderer::FrameCallback frame,
                               void* context) {
  if (!checkSize && !closed && !firstFrame && !frame) return false;
  closed_ = closed;
  context_ = context;
  renderer_.SetCallbacks(checkSize, firstFrame, frame, context);
  return true;
}

bool CVideoGraph::Open(const char* path, const char* soundPath, int fullScreen, int targetWidth, int targetHeight,
                       CVideoClock* clock) {
  if (!path || open_) return false;
  fullScreen_ = fullScreen;
  // open_ is still false here, so Close would do nothing: the parts are freed by hand, the media
  // before the files it reads, and closed_ is not called.
  auto fail = [&](const char* why) {
    DebugPrintf("ERROR in CVideoGraph::Open(%s): %s", path, why);
    media_.reset();
    sound_.reset();
    videoFile_.reset();
    soundFile_.reset();
    return false;
  };
  videoFile_ = std::make_unique<File>();
  if (!videoFile_->Open(path)) return fail("cannot open the file");
  video::Input soundInput;
  if (soundPath) {
    soundFile_ = std::make_unique<File>();
    if (!soundFile_->Open(soundPath)) return fail("cannot open the sound file");
    soundInput = soundFile_->Functions();
  }
  std::string error;
  media_ = video::Media::Open(videoFile_->Functions(), soundPath ? &soundInput : nullptr, &error, LogMediaNote);
  if (!media_) return fail(error.c_str());
  if (media_->HasSound()) {
    sound_ = CVideoSound::Create();
    if (!sound_) DebugPrintf("CVideoGraph::Open(%s): no sound device, the video plays silent", path);
  }
  renderer_.NotifyTargetSize(targetWidth, targetHeight);
  if (!media_->Connect(&renderer_, sound_.get())) return fail("the picture's size is refused");
  injectedClock_ = clock != nullptr;
  clock_ = clock ? clock : sound_ ? static_cast<CVideoClock*>(sound_.get()) : &systemClock_;
  offset_ = 0;
  // Below 0, so that a first reading of 0 already counts as progress and sets lastProgress_.
  lastSoundTime_ = -1;
  open_ = true;
  state_ = 3;
  return true;
}

double CVideoGraph::Now() {
  if (!clock_) return 0;
  const double now = clock_->Now() + offset_;
  if (clock_ != sound_.get()) return now;
  const double wall = systemClock_.Now();
  if (now > lastSoundTime_) {
    lastSoundTime_ = now;
    lastProgress_ = wall;
  } else if (wall - lastProgress_ > kSoundStall) {
    DebugPrintf("CVideoGraph: the sound stalled at %.2f s, the pictures go on without it", now);
    clock_ = &systemClock_;
    // Keeps the time continuous across the switch: with the sound stuck at 7.5 s and the program's
    // clock at 8.7 s the offset is -1.2, so at 8.8 s Now answers 7.6.
    offset_ = now - wall;
  }
  return now;
}

bool CVideoGraph::Run() {
  if (!open_) return false;
  if (state_ == 1) return true;
  // The sound is written ahead before the device starts on it.
  if (state_ == 3 && clock_->Now() == 0) media_->Update(0);
  systemClock_.Run();
  clock_->Run();
  if (clock_ == sound_.get() && !sound_->IsRunning()) {
    DebugPrintf("CVideoGraph::Run: the sound does not play, the pictures go on without it");
    clock_ = &systemClock_;
  }
  state_ = 1;
  // With a given clock no ticker runs; the wake-up messages have to come from elsewhere.
  if (!injectedClock_) StartTicker();
  return true;
}

bool CVideoGraph::Stop() {
  if (!open_) return false;
  StopTicker();
  if (clock_) clock_->Pause();
  // Pausing both clocks keeps the stopped time from counting as a stall after the next Run.
  if (clock_ != &systemClock_) systemClock_.Pause();
  if (sound_ && clock_ != sound_.get()) sound_->Pause();
  state_ = 3;
  return true;
}

void CVideoGraph::Close() {
  if (!open_ || closing_) return;
  closing_ = true;
  Stop();
  open_ = false;
  media_.reset();
  sound_.reset();
  clock_ = nullptr;
  videoFile_.reset();
  soundFile_.reset();
  state_ = 0;
  closing_ = false;
  // Called last, when the graph already reports state 0 and holds no files.
  if (closed_) closed_(context_);
}

int CVideoGraph::GetState() const { return open_ ? state_ : 0; }

int CVideoGraph::HandleMessage(const os::Message& message) {
  if (!open_) return 0;
  if (message.kind != os::MessageKind::kWakeUp || state_ != 1) return 0;
  // Cleared before the update, so the ticker can post the next wake-up while this one is served.
  wakePending_ = false;
  media_->Update(Now());
  return media_ && media_->Finished() ? 2 : 0;
}

void CVideoGraph::StartTicker() {
  StopTicker();
  tickerStop_ = false;
  ticker_ = std::thread([this] {
    std::unique_lock lock(tickerMutex_);
    // The wait releases the mutex and answers false after each 5 ms without a stop, true once
    // tickerStop_ is set.
    while (!tickerWake_.wait_for(lock, kTick, [this] { return tickerStop_; })) {
      // One wake-up at a time: a busy loop does not pile them up.
      if (!wakePending_.exchange(true)) os::PostWakeUp();
    }
  });
}

void CVideoGraph::StopTicker() {
  if (!ticker_.joinable()) return;
  {
    // Set under the mutex, so the change cannot fall between the ticker's test and its wait and be
    // missed. The join comes after the lock is released, since the ticker needs the mutex to leave
    // its wait.
    std::lock_guard lock(tickerMutex_);
    tickerStop_ = true;
  }
  tickerWake_.notify_all();
  ticker_.join();
}
