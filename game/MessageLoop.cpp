#include "game/MessageLoop.h"

#include <chrono>
#include <thread>

#include "core/AppState.h"
#include "game/GameFrame.h"
#include "game/GameMain.h"
#include "frontend/video/VideoPlayback.h"
#include "os/Events.h"

void WndProc(const os::Message& message) {
  if (gVideoPlaying) HandleVideoMessage(message);
  switch (message.kind) {
    case os::MessageKind::kDestroyed:
      gQuitRequested = 1;
      ExitGame();
      os::PostQuitMessage(0);
      break;
    case os::MessageKind::kFocusGained:
      gAppActive = 1;
      ResumeGame();
      break;
    case os::MessageKind::kFocusLost:
      gAppActive = 0;
      PauseGame();
      break;
    default:
      break;
  }
}

int MessageLoop() {
  for (;;) {
    os::Message message{};
    if (os::PeekMessage(message)) {
      if (message.kind == os::MessageKind::kQuit) return message.code;
      WndProc(message);
      if (gVideoPlaying && gVideoSkipRequested) {
        StopVideo();
        if (GetVideoPlayerState() == 0) gVideoPlaying = 0;
      }
      continue;
    }
    if (!gAppActive) {
      // Without the focus the game stands still until something happens.
      os::WaitMessage();
      continue;
    }
    if (gVideoPlaying) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      os::WaitMessage();
    } else {
      GameFrame();
    }
    if (gQuitRequested) {
      ExitGame();
      os::PostQuitMessage(0);
    }
  }
}
