#pragma once
#include <memory>

#include "frontend/video/CVideoGraph.h"

namespace os {
struct Message;
}

// A reusable cut-scene player: opens a file into a graph of its own, runs, stops and closes it,
// and hands the graph the frame callbacks its owner gives.
class CVideoPlayer {
 public:
  CVideoPlayer() = default;
  virtual ~CVideoPlayer();
  CVideoPlayer(const CVideoPlayer&) = delete;
  CVideoPlayer& operator=(const CVideoPlayer&) = delete;

  // Closes any previous video; without a path it stops there with true. clock: see CVideoGraph.
  virtual bool Open(const char* path, const char* soundPath, int fullScreen, CVideoClock* clock);
  virtual void Close();
  virtual bool Run();
  virtual bool Stop();
  // 3 stopped, 2 paused, 1 running; 0 without an open graph.
  int GetState() const;
  // 0 nothing; 1 without a graph; 2 the video has played to its end.
  int HandleMessage(const os::Message& message);
  // False when all four are missing.
  bool SetCallbacks(CVideoRenderer::CheckSizeCallback checkSize, CVideoGraph::ClosedCallback closed,
                    CVideoRenderer::FirstFrameCallback firstFrame, CVideoRenderer::FrameCallback frame, void* context);
  CVideoGraph* Graph() const { return graph_.get(); }

 protected:
  int targetWidth_ = 640;
  int targetHeight_ = 480;

 private:
  std::unique_ptr<CVideoGraph> graph_;
  CVideoRenderer::CheckSizeCallback checkSize_ = nullptr;
  CVideoGraph::ClosedCallback closed_ = nullptr;
  CVideoRenderer::FirstFrameCallback firstFrame_ = nullptr;
  CVideoRenderer::FrameCallback frame_ = nullptr;
  void* context_ = nullptr;
  bool closing_ = false;
};
