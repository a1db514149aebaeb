#pragma once

union SDL_Event;

namespace os {

// What the game's message loop sees of the window's events. Everything the loop does not act
// on (keys, mouse, joysticks) arrives as kOther and has already gone to the event observer.
// kToggleFullScreen is the player's F11 or Alt+Enter, which no key observer sees; kResized tells
// that the window's size changed (by the player, a maximise or full screen); kExposed that the
// window system lost what the window showed (uncovered, shown again) and asks for it again.
enum class MessageKind {
  kQuit,
  kDestroyed,
  kFocusGained,
  kFocusLost,
  kWakeUp,
  kToggleFullScreen,
  kResized,
  kExposed,
  kOther
};

struct Message {
  MessageKind kind;
  int code;  // the exit code of kQuit
};

// Starts the event queue (the window starts it too); false when it cannot start.
bool StartEvents();
void StopEvents();

// Takes the next message off the queue without waiting; false when none is waiting.
bool PeekMessage(Message& message);
// Waits until a message is waiting, without taking it.
void WaitMessage();
// The same for at most that many milliseconds.
void WaitMessageFor(int milliseconds);

// Queue a message from any thread: the quit message with its exit code, and an empty message
// that only wakes a waiting loop.
void PostQuitMessage(int code);
void PostWakeUp();
// What the window system sends when the user closes the window or the focus moves; tests and
// the offscreen driver use them to act as the user.
void PostWindowClose();
void PostFocusChange(bool gained);

// Sees every event the pump takes, before it becomes a message (the input layer tracks keys,
// mouse and joysticks from them).
using EventObserver = void (*)(const SDL_Event& event);
void SetEventObserver(EventObserver observer);

}  // namespace os
