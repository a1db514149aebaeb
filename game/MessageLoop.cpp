#include "game/MessageLoop.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "core/AppState.h"
#include "core/FrameTime.h"
#include "core/GameState.h"
#include "core/VideoSettings.h"
#include "game/ConfigIni.h"
#include "game/DemoRaceSummary.h"
#include "game/FramePacer.h"
#include "game/GameFrame.h"
#include "game/GameMain.h"
#include "game/LaunchOptions.h"
#include "game/RenderScaleProbe.h"
#include "game/WindowPlacement.h"
#include "frontend/video/VideoPlayback.h"
#include "input/TInputPC.h"
#include "netgame/TNetworkManager.h"
#include "os/Events.h"
#include "os/Window.h"
#include "race/TTrack.h"
#include "render/TRenderEngine.h"

namespace {
// The rate of the display the window is on, read again when the window moves or changes size.
int gRefreshRate = 0;

void ReadRefreshRate() { gRefreshRate = gHWnd ? gHWnd->DisplayRefreshRate() : 0; }

double FrameRate() {
  return TFramePacer::FramesPerSecond(gVideoSettings.frameCap, gRefreshRate, gVideoSettings.vsync != 0,
                                      !gHWnd || os::DrawsUnseen());
}

// Until a render scale is chosen, the race's frames choose it: at the rate the player capped the
// pictures at, else the display's. Nobody sees the offscreen driver's pictures: no rate to keep.
void ProbeRenderScale(TRenderScaleProbe& probe) {
  if (gVideoSettings.renderScaleChosen || !gHWnd || os::DrawsUnseen()) return;
  if (gGameState < 2 || !gTrack || !gTrack->IsLoaded() || gPaused || RaceHeldByPopup()) return;
  const double rate = TFramePacer::FramesPerSecond(std::max(gVideoSettings.frameCap, 0), gRefreshRate, false, false);
  const TRenderScaleProbe::TStep step = probe.Frame(gRenderScale, gFrameTime * 1000.0, 1000.0 / rate);
  gRenderScale = step.scale;
  if (!step.chosen) return;
  gVideoSettings.renderScaleChosen = 1;
  WriteConfigIniSoon();
}
}  // namespace

bool StandsStillWithoutFocus() {
  return !gAppActive && !TNetworkManager::isInitialized() && gGameState >= 2 && gTrack && gTrack->IsLoaded();
}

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
      ResumeGame(kPauseFocus);
      break;
    case os::MessageKind::kFocusLost:
      gAppActive = 0;
      PauseGame(kPauseFocus);
      break;
    case os::MessageKind::kToggleFullScreen:
      ToggleFullScreen();
      break;
    case os::MessageKind::kResized:
      ReadRefreshRate();
      TakeDrawableSize();
      break;
    default:
      break;
  }
}

int MessageLoop() {
  // Once the game is torn down and its quit message posted, the loop only waits for that message.
  // A poll may come back empty before it (SDL ends each round of polls with an empty one): a
  // frame then ran on the torn-down game, which was torn down again and a second quit message
  // posted; that message ended the next run of the game in the same process at once, without its
  // teardown, and the run after that found the graphics kit still open.
  bool ended = false;
  // Whether the race standing still without the focus still owes the window its picture: the window
  // shows the last frame's, until the window system loses it or the window changes.
  bool stillPictureOwed = true;
  int32_t framesRun = 0;
  TFramePacer pacer;
  TRenderScaleProbe probe;
  ReadRefreshRate();
  for (;;) {
    os::Message message{};
    if (os::PeekMessage(message)) {
      if (message.kind == os::MessageKind::kQuit) return message.code;
      if (ended) continue;
      pacer.PlayerActed(TFramePacer::Clock::now());
      WndProc(message);
      if (message.kind == os::MessageKind::kExposed || message.kind == os::MessageKind::kResized)
        stillPictureOwed = true;
      if (message.kind == os::MessageKind::kDestroyed) ended = true;
      if (gVideoPlaying && gVideoSkipRequested) {
        StopVideo();
        if (GetVideoPlayerState() == 0) gVideoPlaying = 0;
      }
      continue;
    }
    if (ended) {
      // An ended game waits for its quit message.
      os::WaitMessage();
      continue;
    }
    if (StandsStillWithoutFocus()) {
      // The race stands still until something happens; its picture is drawn again whenever the
      // window system asks, or a window uncovered would show what lay over it.
      if (stillPictureOwed && gTRenderEngine) gTRenderEngine->RenderRace();
      stillPictureOwed = false;
      os::WaitMessage();
      continue;
    }
    if (gVideoPlaying) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      os::WaitMessage();
    } else {
      // Until the next frame is due, the loop sleeps, woken early only by a message.
      const auto now = TFramePacer::Clock::now();
      // Nothing moves there but what the player moves; a network game's stations are heard in frames.
      const bool still = (gGameState == 1 || gPaused) && !TNetworkManager::isInitialized();
      pacer.SetRate(pacer.StillRate(FrameRate(), still, now));
      const auto wait = pacer.Wait(now);
      if (wait > TFramePacer::Clock::duration::zero()) {
        os::WaitMessageFor(static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(wait).count()));
        continue;
      }
      pacer.FrameBegun(TFramePacer::Clock::now());
      TellConfigIniFailures();
      GameFrame();
      stillPictureOwed = true;
      ProbeRenderScale(probe);
      // A key, button, stick or trigger held on sends no events, and is no less the player's act:
      // a held d-pad scrolls the menus at their pace.
      if (gTInput && gTInput->AnyHeld()) pacer.PlayerActed(TFramePacer::Clock::now());
      if (gDemoRaceFrames > 0 && ++framesRun >= gDemoRaceFrames) {
        // Said before the race is torn down with the game.
        std::printf("%s\n", DemoRaceSummary(framesRun).c_str());
        std::fflush(stdout);
        gQuitRequested = 1;
      }
    }
    if (gQuitRequested) {
      ExitGame();
      os::PostQuitMessage(0);
      ended = true;
    }
  }
}
