#pragma once
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "frontend/video/CVideoClock.h"
#include "frontend/video/CVideoRenderer.h"

namespace os {
struct Message;
}
namespace video {
class Media;
}
class CVideoSound;

// One open cut-scene: the video file and its sound file read through the game's file functions
// (so the archives serve them), the media, the renderer, the sound and the clock it runs on; while
// it runs, a ticker wakes the message loop, whose wake-up messages bring the media to the clock.
class CVideoGraph {
 public:
  using ClosedCallback = void (*)(void* context);

  CVideoGraph();
  ~CVideoGraph();
  CVideoGraph(const CVideoGraph&) = delete;
  CVideoGraph& operator=(const CVideoGraph&) = delete;

  // False when all four are missing.
  bool SetCallbacks(CVideoRenderer::CheckSizeCallback checkSize, ClosedCallback closed,
                    CVideoRenderer::FirstFrameCallback firstFrame, CVideoRenderer::FrameCallback frame, void* context);
  // The pictures are scaled to the target's width. clock: the clock to run on (tests); null runs
  // on the sound, or on the program's clock when there is no sound. False, logged, when a file is
  // missing or refused or the size check refuses the video; what was made is closed again.
  bool Open(const char* path, const char* soundPath, int fullScreen, int targetWidth, int targetHeight,
            CVideoClock* clock);
  bool Run();
  bool Stop();
  // Stops, frees everything and calls the closed callback; only when open.
  void Close();
  // 1 running, 2 paused, 3 stopped; 0 when not open.
  int GetState() const;
  // 2 once the cut-scene has played to its end; 0 otherwise.
  int HandleMessage(const os::Message& message);
  bool IsOpen() const { return open_; }
  // The media's time (seconds) on the clock it runs on.
  double Now();
  // The cut-scene's sound, null when it plays silent.
  CVideoSound* Sound() const { return sound_.get(); }

 private:
  struct File;
  void StartTicker();
  void StopTicker();

  std::unique_ptr<File> videoFile_;
  std::unique_ptr<File> soundFile_;
  std::unique_ptr<video::Media> media_;
  std::unique_ptr<CVideoSound> sound_;
  CVideoRenderer renderer_;
  CVideoSystemClock systemClock_;  // runs beside the sound too, to notice a sound that stalls
  CVideoClock* clock_ = nullptr;
  bool injectedClock_ = false;
  double offset_ = 0;  // added to the clock once the sound stalled and the program's clock took over
  double lastSoundTime_ = -1;
  double lastProgress_ = 0;
  ClosedCallback closed_ = nullptr;
  void* context_ = nullptr;
  bool open_ = false;
  bool closing_ = false;
  int state_ = 0;
  int fullScreen_ = 0;
  std::thread ticker_;
  std::mutex tickerMutex_;
  std::condition_variable tickerWake_;
  bool tickerStop_ = false;
  std::atomic<bool> wakePending_{false};
};
