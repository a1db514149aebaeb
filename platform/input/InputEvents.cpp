#include "input/InputEvents.h"

#include <SDL2/SDL_events.h>
#include <SDL2/SDL_keyboard.h>

#include <cstring>
#include <string>
#include <utility>

#include "input/SdlScancodes.h"

namespace input {

namespace {
std::array<uint8_t, 256> gKeys{};
// Keys gone down since the last latch, and those gone down before it, which count until the next.
std::array<uint8_t, 256> gKeysPressed{};
std::array<uint8_t, 256> gKeysTapped{};
MouseState gMouse;
// Buttons gone down since the last latch, so that a click quicker than a frame is seen.
std::array<uint8_t, 5> gPressed{};
bool gJoystickChanged = false;
// Text typed since the last take, as UTF-8; bounded, since nothing takes it while no entry runs.
std::string gTyped;
constexpr size_t kMaxTyped = 512;

void SetMouseButton(uint8_t sdlButton, bool down) {
  // SDL numbers buttons from 1: left, middle, right, X1, X2. The game's order is left, right, middle.
  static constexpr int kOrder[] = {-1, 0, 2, 1, 3, 4};
  if (sdlButton < 1 || sdlButton > 5) return;
  gMouse.buttons[kOrder[sdlButton]] = down ? 1 : 0;
  if (down) gPressed[kOrder[sdlButton]] = 1;
}
}  // namespace

void ProcessEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      if (const uint8_t code = KeyCodeFromScancode(event.key.keysym.scancode)) {
        gKeys[code] = event.type == SDL_KEYDOWN ? 1 : 0;
        if (event.type == SDL_KEYDOWN) gKeysPressed[code] = 1;
      }
      break;
    case SDL_MOUSEMOTION:
      gMouse.x = event.motion.x;
      gMouse.y = event.motion.y;
      gMouse.dx += event.motion.xrel;
      gMouse.dy += event.motion.yrel;
      break;
    case SDL_TEXTINPUT:
      if (gTyped.size() + std::strlen(event.text.text) <= kMaxTyped) gTyped += event.text.text;
      break;
    case SDL_MOUSEWHEEL:
      gMouse.wheel += event.wheel.y;
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      SetMouseButton(event.button.button, event.type == SDL_MOUSEBUTTONDOWN);
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) ReleaseAllKeys();
      break;
    case SDL_JOYDEVICEADDED:
    case SDL_JOYDEVICEREMOVED:
      gJoystickChanged = true;
      break;
    default:
      break;
  }
}

bool TakeJoystickChange() { return std::exchange(gJoystickChanged, false); }

void ReleaseAllKeys() {
  gKeys.fill(0);
  gKeysPressed.fill(0);
  gKeysTapped.fill(0);
  gMouse.buttons.fill(0);
  gMouse.frameButtons.fill(0);
  gPressed.fill(0);
}

bool KeyDown(uint8_t code) { return gKeys[code] | gKeysTapped[code]; }

void LatchKeys() {
  gKeysTapped = gKeysPressed;
  gKeysPressed.fill(0);
}

const MouseState& CurrentMouse() { return gMouse; }

void LatchMouseButtons() {
  for (size_t i = 0; i < gPressed.size(); ++i) gMouse.frameButtons[i] = gMouse.buttons[i] | gPressed[i];
  gPressed.fill(0);
}

void StartTextInput() {
  gTyped.clear();
  SDL_StartTextInput();
}

void StopTextInput() { SDL_StopTextInput(); }

std::string TakeTypedText() {
  std::string taken;
  taken.swap(gTyped);
  return taken;
}

MouseState TakeMouseMotion() {
  MouseState taken = gMouse;
  gMouse.dx = gMouse.dy = gMouse.wheel = 0;
  return taken;
}

}  // namespace input
