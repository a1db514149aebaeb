#include "os/Events.h"

#include <SDL.h>

#include <atomic>
#include <bitset>

namespace os {
namespace {
std::atomic<EventObserver> gObserver{nullptr};
std::atomic<Uint32> gUserEvent{0};

enum UserCode : Sint32 { kQuitCode = 1, kWakeUpCode = 2 };

Uint32 UserEvent() {
  Uint32 type = gUserEvent.load();
  if (type == 0) {
    const Uint32 registered = SDL_RegisterEvents(1);
    if (registered == static_cast<Uint32>(-1)) return 0;
    if (!gUserEvent.compare_exchange_strong(type, registered)) return type;
    type = registered;
  }
  return type;
}

void PushUser(Sint32 code, int data) {
  SDL_Event event{};
  event.type = UserEvent();
  event.user.code = code;
  event.user.data1 = reinterpret_cast<void*>(static_cast<intptr_t>(data));
  if (event.type != 0) SDL_PushEvent(&event);
}

Message Translate(const SDL_Event& event) {
  if (event.type == SDL_QUIT) return {MessageKind::kDestroyed, 0};
  if (event.type == SDL_WINDOWEVENT) {
    switch (event.window.event) {
      case SDL_WINDOWEVENT_CLOSE: return {MessageKind::kDestroyed, 0};
      case SDL_WINDOWEVENT_FOCUS_GAINED: return {MessageKind::kFocusGained, 0};
      case SDL_WINDOWEVENT_FOCUS_LOST: return {MessageKind::kFocusLost, 0};
      case SDL_WINDOWEVENT_SIZE_CHANGED: return {MessageKind::kResized, 0};
      case SDL_WINDOWEVENT_EXPOSED: return {MessageKind::kExposed, 0};
      default: return {MessageKind::kOther, 0};
    }
  }
  if (event.type != 0 && event.type == gUserEvent.load()) {
    if (event.user.code == kQuitCode)
      return {MessageKind::kQuit, static_cast<int>(reinterpret_cast<intptr_t>(event.user.data1))};
    return {MessageKind::kWakeUp, 0};
  }
  return {MessageKind::kOther, 0};
}

bool IsEnter(SDL_Scancode scancode) { return scancode == SDL_SCANCODE_RETURN || scancode == SDL_SCANCODE_KP_ENTER; }

// F11, or Enter with Alt held, switches full screen: the menus never see such an Enter. Held down,
// it switches once.
bool IsFullScreenKey(const SDL_Event& event) {
  if (event.type != SDL_KEYDOWN) return false;
  const SDL_Keysym& key = event.key.keysym;
  return key.scancode == SDL_SCANCODE_F11 || (IsEnter(key.scancode) && (key.mod & KMOD_ALT));
}

// The full-screen keys held as this program saw them go down. SDL flags a key-down as a repeat
// whenever its own record holds the key down, also when the key-up went astray while the window
// manager took the window in or out of full screen: only a key-down of a key held here is a repeat.
std::bitset<SDL_NUM_SCANCODES> gFullScreenKeysHeld;

void FollowFullScreenKeys(const SDL_Event& event) {
  if (event.type == SDL_KEYUP) gFullScreenKeysHeld.reset(event.key.keysym.scancode);
  if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) gFullScreenKeysHeld.reset();
}

void PushWindowEvent(Uint8 which) {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.event = which;
  SDL_PushEvent(&event);
}
}  // namespace

bool StartEvents() { return SDL_InitSubSystem(SDL_INIT_EVENTS) == 0; }
void StopEvents() { SDL_QuitSubSystem(SDL_INIT_EVENTS); }

bool PeekMessage(Message& message) {
  SDL_Event event;
  if (!SDL_PollEvent(&event)) return false;
  if (IsFullScreenKey(event)) {
    const SDL_Scancode key = event.key.keysym.scancode;
    message = {gFullScreenKeysHeld.test(key) ? MessageKind::kOther : MessageKind::kToggleFullScreen, 0};
    gFullScreenKeysHeld.set(key);
    return true;
  }
  FollowFullScreenKeys(event);
  if (EventObserver observer = gObserver.load()) observer(event);
  message = Translate(event);
  return true;
}

void WaitMessage() { SDL_WaitEvent(nullptr); }
void WaitMessageFor(int milliseconds) { SDL_WaitEventTimeout(nullptr, milliseconds); }

void PostQuitMessage(int code) { PushUser(kQuitCode, code); }
void PostWakeUp() { PushUser(kWakeUpCode, 0); }
void PostWindowClose() { PushWindowEvent(SDL_WINDOWEVENT_CLOSE); }
void PostFocusChange(bool gained) {
  PushWindowEvent(gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST);
}

void SetEventObserver(EventObserver observer) { gObserver.store(observer); }

}  // namespace os
