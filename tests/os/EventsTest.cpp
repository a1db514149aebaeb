#include "os/Events.h"

#include <gtest/gtest.h>

#include <SDL2/SDL_events.h>

#include <thread>
#include <vector>

namespace {

int gObserved = 0;
void Observe(const SDL_Event&) { ++gObserved; }

class Events : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(os::StartEvents());
    os::Message m{};
    while (os::PeekMessage(m)) {
    }
  }
  void TearDown() override {
    os::SetEventObserver(nullptr);
    os::StopEvents();
  }
};

TEST_F(Events, PostedMessagesComeBackInOrder) {
  gObserved = 0;
  os::SetEventObserver(Observe);
  os::PostFocusChange(false);
  os::PostFocusChange(true);
  os::PostWindowClose();
  os::PostQuitMessage(7);
  std::thread([] { os::PostWakeUp(); }).join();
  std::vector<os::MessageKind> kinds;
  os::Message m{};
  int code = -1;
  while (os::PeekMessage(m)) {
    kinds.push_back(m.kind);
    if (m.kind == os::MessageKind::kQuit) code = m.code;
  }
  EXPECT_EQ(kinds, (std::vector<os::MessageKind>{os::MessageKind::kFocusLost, os::MessageKind::kFocusGained,
                                                 os::MessageKind::kDestroyed, os::MessageKind::kQuit,
                                                 os::MessageKind::kWakeUp}));
  EXPECT_EQ(code, 7);
  EXPECT_EQ(gObserved, 5);
}

TEST_F(Events, WaitReturnsOnceAMessageIsPostedFromAnotherThread) {
  std::thread poster([] { os::PostWakeUp(); });
  os::WaitMessage();
  poster.join();
  // The video driver may queue events of its own meanwhile: the wake-up must be among them.
  os::Message m{};
  int wakeUps = 0;
  while (os::PeekMessage(m)) wakeUps += m.kind == os::MessageKind::kWakeUp;
  EXPECT_EQ(wakeUps, 1);
}

// F11 switches full screen once a press. A key-down that SDL flags as a repeat only because the
// key-up went astray (the window manager moving the window in or out of full screen) is a press.
TEST_F(Events, EachPressOfF11SwitchesFullScreenOnceAlsoWhenSdlTakesItForARepeat) {
  auto key = [](Uint32 type, SDL_Scancode scancode, bool repeat, Uint16 mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = scancode;
    e.key.keysym.mod = mod;
    e.key.repeat = repeat ? 1 : 0;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
  };
  auto toggles = [] {
    int n = 0;
    os::Message m{};
    while (os::PeekMessage(m)) n += m.kind == os::MessageKind::kToggleFullScreen;
    return n;
  };
  key(SDL_KEYDOWN, SDL_SCANCODE_F11, true);  // its key-up went astray before
  EXPECT_EQ(toggles(), 1);
  key(SDL_KEYDOWN, SDL_SCANCODE_F11, true);  // held: the system's repeats
  key(SDL_KEYDOWN, SDL_SCANCODE_F11, true);
  EXPECT_EQ(toggles(), 0);
  key(SDL_KEYUP, SDL_SCANCODE_F11, false);
  key(SDL_KEYDOWN, SDL_SCANCODE_F11, false);
  EXPECT_EQ(toggles(), 1);
  // The focus lost with the key down: the key-up goes to another window.
  os::PostFocusChange(false);
  key(SDL_KEYDOWN, SDL_SCANCODE_F11, true);
  EXPECT_EQ(toggles(), 1);
  key(SDL_KEYUP, SDL_SCANCODE_F11, false);
  key(SDL_KEYDOWN, SDL_SCANCODE_RETURN, false, KMOD_LALT);
  key(SDL_KEYDOWN, SDL_SCANCODE_RETURN, true, KMOD_LALT);
  key(SDL_KEYUP, SDL_SCANCODE_RETURN, false, KMOD_LALT);
  EXPECT_EQ(toggles(), 1) << "Alt+Enter held switches once";
  // Each key on its own: Alt+Enter pressed while F11 is still held switches again.
  key(SDL_KEYDOWN, SDL_SCANCODE_F11, false);
  key(SDL_KEYDOWN, SDL_SCANCODE_RETURN, false, KMOD_LALT);
  key(SDL_KEYUP, SDL_SCANCODE_F11, false);
  key(SDL_KEYUP, SDL_SCANCODE_RETURN, false, KMOD_LALT);
  EXPECT_EQ(toggles(), 2);
}

}  // namespace
