#pragma once
// What the node programs of the demo's LAN tests share: one copy of the game in a process of its
// own, headless (null graphics, no sound device), on the middleware's port given by the test,
// its game clock at twice the real one's pace, and Lua expressions evaluated between frames.
#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "Facade/ProductFacade.h"
#include "Network/LinkSettings.h"
#include "Network/NetworkSubsystem.h"
#include "core/AppState.h"
#include "game/DemoGame.h"
#include "game/DemoGenerated.h"
#include "game/GameFrame.h"
#include "game/GameMain.h"
#include "game/LuaText.h"
#include "game/MessageLoop.h"
#include "game/ProgramStart.h"
#include "gfx/Engine.h"
#include "gfx/null/NullDevice.h"
#include "input/InputEvents.h"
#include "netdup/NodeReport.h"
#include "os/Clock.h"
#include "os/DebugLogSink.h"
#include "os/Events.h"
#include "os/Window.h"
#include "render/TRenderEngine.h"
#include "script/TScriptManager.h"
#include "support/TempDir.h"
#include "support/TypedText.h"

namespace lannode {

using Clock = std::chrono::steady_clock;

// The demo's data packed with Game.ini's switches replaced by these lines, and what edit changes
// in the staged folder; the demo's generated files beside it.
inline bool WriteGame(const std::filesystem::path& dir, const std::string& gameIni,
                      const gametest::StageEdit& edit = {}) {
  return gametest::PackStage(SV_DEMO_DATA, dir, gameIni, edit) && gametest::CopyDemoGenerated(dir);
}

// The expression's value as text, or "ERROR" and Lua's message.
inline std::string Lua(const std::string& expression) {
  std::string text;
  return gametest::EvalLuaText(expression, &text) ? text : "ERROR " + text;
}

// A key goes down or up, as the window system gives it to the game.
inline void PushKey(Uint32 type, SDL_Scancode scancode) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.scancode = scancode;
  SDL_PushEvent(&e);
}

// Keys given to the game one frame after another: each goes down for one frame, then up, with a
// few frames between keys. A typed character's key goes down with the text the system makes of it.
// The buttons of a pad (SDL's virtual joystick, in the standard pad mapping) go down and up alike,
// in turn with the keys.
class Keys {
 public:
  Keys() = default;
  explicit Keys(SDL_Joystick* pad) : pad_(pad) {}
  void Tap(SDL_Scancode key) { steps_.push_back({key, '\0'}); }
  void Press(SDL_GameControllerButton button) { steps_.push_back({SDL_SCANCODE_UNKNOWN, '\0', button}); }
  void Type(const std::string& text) {
    for (char c : text) {
      if (c >= 'A' && c <= 'Z') steps_.push_back({static_cast<SDL_Scancode>(SDL_SCANCODE_A + (c - 'A')), c});
      else if (c >= '1' && c <= '9') steps_.push_back({static_cast<SDL_Scancode>(SDL_SCANCODE_1 + (c - '1')), c});
      else if (c == '0') steps_.push_back({SDL_SCANCODE_0, c});
    }
  }
  bool Idle() const { return steps_.empty() && !held_; }
  // Before each frame.
  void Step() {
    if (held_) {
      Give(held_.value(), false);
      held_.reset();
      gap_ = 4;
    } else if (gap_ > 0) {
      --gap_;
    } else if (!steps_.empty()) {
      held_ = steps_.front();
      steps_.pop_front();
      Give(held_.value(), true);
    }
  }

 private:
  struct Input {
    SDL_Scancode key;
    char text;
    SDL_GameControllerButton button = SDL_CONTROLLER_BUTTON_INVALID;
  };
  void Give(const Input& input, bool down) {
    if (input.button != SDL_CONTROLLER_BUTTON_INVALID) {
      if (pad_) SDL_JoystickSetVirtualButton(pad_, input.button, down ? SDL_PRESSED : SDL_RELEASED);
      return;
    }
    PushKey(down ? SDL_KEYDOWN : SDL_KEYUP, input.key);
    if (down && input.text) {
      const char text[2] = {input.text, '\0'};
      SDL_Event e = testsupport::TypedTextEvent(text);
      SDL_PushEvent(&e);
    }
  }
  SDL_Joystick* pad_ = nullptr;
  std::deque<Input> steps_;
  std::optional<Input> held_;
  int gap_ = 10;
};

inline const Clock::time_point gStart = Clock::now();
inline int64_t RealMs() { return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - gStart).count(); }

// The game's clock runs at twice the real one's pace on every station, so that they race at the
// same pace and the race takes half the time. It moves on a thread of its own, also while a frame
// blocks: the race start's waits for the other stations do, and the countdown after them must
// take its time on the game's clock, or a station that waited long reaches "go" at once and asks
// the others, before they have set themselves up to hear it, whether they are ready.
constexpr int64_t kPace = 2;

inline void StartPacedClock() {
  os::SetFakeTimeMs(1000);
  std::thread([] {
    const int64_t start = RealMs();
    for (;;) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      os::SetFakeTimeMs(1000 + static_cast<uint64_t>(kPace * (RealMs() - start)));
    }
  }).detach();
}

// The refreshes a second of the display the node stands in for, on the game's clock; 0 for none.
// A station on a machine of its own shows each frame full screen (the game's default mode) on a
// display with vertical sync, which holds the frame until its next refresh; the null device
// shows nothing and waits for nothing, so without this a node runs frames as fast as its share of
// the machine lets it, and the more work a frame holds the fewer frames it runs. A node never
// chooses a video mode and its cameras show nothing on the null device, so it waits after every
// frame.
inline int gDisplayRate = 0;

// Waits for the display's next refresh: a fixed grid of ticks from the node's start, at the
// game's clock's pace, so that a frame that misses one waits for the next.
inline void WaitForRefresh() {
  const auto period = std::chrono::nanoseconds(1000000000LL / (gDisplayRate * kPace));
  const auto ticks = (Clock::now() - gStart) / period + 1;
  std::this_thread::sleep_until(gStart + ticks * period);
}

// One turn of the game's message loop: the window events that came in (keys the node gave the
// game, a focus change) through the game's window procedure, then a frame, or, where the game
// stands still without the focus, the wait for the next event. A program asked to end (SIGTERM or
// SIGINT, which SDL turns into its quit event) has ended its game in the window procedure, as the
// program's own loop has it: the node ends there too, and never runs a frame or a script on the
// game it tore down.
inline void Frame() {
  for (os::Message message{}; os::PeekMessage(message);) {
    WndProc(message);
    if (message.kind == os::MessageKind::kDestroyed) {
      os::StopEvents();
      std::_Exit(0);
    }
  }
  if (StandsStillWithoutFocus()) os::WaitMessage();
  else GameFrame();
  if (gDisplayRate > 0) WaitForRefresh();
  else std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

// Polls the expression between frames until it reads "1"; false after the limit.
inline bool FramesUntil(const std::string& expression, int seconds) {
  const Clock::time_point end = Clock::now() + std::chrono::seconds(seconds);
  while (Clock::now() < end) {
    if (Lua(expression) == "1") return true;
    Frame();
  }
  return false;
}

// The station's network settings from the node's arguments (port, then the role followed by
// " emulate" for the emulation device); its debug log lines that interest the test go out as
// "LOG <line>". False for bad arguments.
inline bool SetUpStation(int argc, char** argv, bool (*interesting)(const std::string&)) {
  if (argc < 3) return false;
  ProductFacade::SetHostName("127.0.0.1");
  if (!NetworkSubsystem::SetDefaultPort(static_cast<uint16_t>(std::atoi(argv[1])))) return false;
  if (std::string(argv[2]).find("emulate") != std::string::npos) {
    NetworkSubsystem::EnableEmulation();
    NetworkSubsystem::SetWindowSize(1024);
  }
  setenv("ALSOFT_DRIVERS", "null", 1);
  static bool (*sInteresting)(const std::string&) = interesting;
  os::SetDebugLogSink([](std::string_view line) {
    std::string text(line);
    while (!text.empty() && text.back() == '\n') text.pop_back();
    if (sInteresting(text)) netduptest::Report("LOG " + text);
  });
  return true;
}

// The game started in its folder, up to its first frame; False when a step fails. With a window
// (in SDL's offscreen driver) the game has a keyboard, and the keys given through SDL's event
// queue reach its input.
inline bool StartGame(const std::filesystem::path& dir, bool window = false) {
  std::filesystem::current_path(dir);
  if (!os::StartEvents()) return false;
  os::SetEventObserver(input::ProcessEvent);
  static std::unique_ptr<os::Window> sWindow;
  if (window) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (!(sWindow = os::Window::Create("skyvolta3", 640, 480))) return false;
    gHWnd = sWindow.get();
  }
  gametest::ResetProgramStart();
  StartPacedClock();
  gfx::SetDeviceFactory(gfx::null::CreateNullDevice);
  if (CreateRenderEngine() != 1 || gTRenderEngine->Open(nullptr) != 1 || gTRenderEngine->Start() != 1) return false;
  if (InitGame() != 1) return false;
  GameFrame();  // the first frame: texts, settings, the menus' objects
  return true;
}

// The emulated line of the "emulate" role: 5% loss and 100 ms latency.
inline void EmulateLine() {
  LinkSettings* in = NetworkSubsystem::GetInputLinkSettings();
  LinkSettings* out = NetworkSubsystem::GetOutputLinkSettings();
  if (in && out) {
    in->SetQueueCapacity(1 << 20);
    out->SetLatency(100);
    in->SetLossProbability(0.05);
  }
}

}  // namespace lannode
