/*
 * Keeps the callbacks and gives them to a fresh graph for each video opened, so they last from one
 * video to the next. The other calls pass to that graph, and answer false, 0 or 1 when there is
 * none.
 */
#include "frontend/video/CVideoPlayer.h"

CVideoPlayer::~CVideoPlayer() { CVideoPlayer::Close(); }

bool CVideoPlayer::SetCallbacks(CVideoRenderer::CheckSizeCallback checkSize, CVideoGraph::ClosedCallback closed,
                                CVideoRenderer::FirstFrameCallback firstFrame, CVideoRenderer::FrameCallback frame,
                                void* context) {
  if (!checkSize && !closed && !firstFrame && !frame) return false;
  checkSize_ = checkSize;
  closed_ = closed;
  firstFrame_ = firstFrame;
  frame_ = frame;
  context_ = context;
  return true;
}

bool CVideoPlayer::Open(const char* path, const char* soundPath, int fullScreen, CVideoClock* clock) {
  Close();
  if (!path) return true;
  graph_ = std::make_unique<CVideoGraph>();
  // Without callbacks set beforehand the graph refuses them and Open fails.
  if (!graph_->SetCallbacks(checkSize_, closed_, firstFrame_, frame_, context_) ||
      !graph_->Open(path, soundPath, fullScreen, targetWidth_, targetHeight_, clock)) {
    graph_.reset();
    return false;
  }
  return true;
}

void CVideoPlayer::Close() {
  if (closing_ || !graph_) return;
  // The closed callback runs inside graph_->Close() with graph_ still set; the flag makes a nested
  // Close return instead of freeing the graph in use.
  closing_ = true;
  graph_->Stop();
  graph_->Close();
  graph_.reset();
  closing_ = false;
}

bool CVideoPlayer::Run() { return graph_ && graph_->Run(); }

bool CVideoPlayer::Stop() { return graph_ && graph_->Stop(); }

int CVideoPlayer::GetState() const { return graph_ ? graph_->GetState() : 0; }

int CVideoPlayer::HandleMessage(const os::Message& message) { return graph_ ? graph_->HandleMessage(message) : 1; }
