#pragma once
#include <array>
#include <cstdint>
#include <string>

union SDL_Event;

namespace input {

// The window's event pump hands every event here. Keys and mouse buttons are tracked from the
// events themselves, so events that were pushed rather than typed count too; losing the focus
// releases every key and button.
void ProcessEvent(const SDL_Event& event);

// True once after a joystick was plugged in or out, as SDL's device events said.
bool TakeJoystickChange();

// Releases every key and mouse button (also done when the window loses the focus).
void ReleaseAllKeys();

// Key state by key code: non-zero while held, and until the next latch for a key that went down
// before the last latch, however soon it went up.
bool KeyDown(uint8_t code);
// Once a frame, before the keys are read: a key tapped quicker than a frame counts for that frame.
void LatchKeys();

struct MouseState {
  int32_t x = 0, y = 0;           // position in the window
  int32_t dx = 0, dy = 0, wheel = 0;  // motion since the last TakeMouseMotion
  std::array<uint8_t, 5> buttons{};
  std::array<uint8_t, 5> frameButtons{};  // down at the last latch, or gone down since the one before
};

// Typed text, with the keyboard's layout and the system's input method: what a key or a
// composition typed, not which keys went down. Starting forgets what was typed before.
void StartTextInput();
void StopTextInput();
// The text typed since the last take (UTF-8), emptied.
std::string TakeTypedText();

const MouseState& CurrentMouse();
// Once a frame: sets frameButtons, which count a button that went down and up since the last latch.
void LatchMouseButtons();
// Returns the motion gathered since the last call and starts gathering again.
MouseState TakeMouseMotion();

}  // namespace input
