#pragma once
#include <cstdlib>
#include <memory>

#include "core/AppState.h"
#include "game/GameFixture.h"
#include "os/Window.h"

namespace gametest {

// A game fixture with the game's main window, on SDL's offscreen driver: what the sound library
// opens on.
template <class Base>
class Windowed : public Base {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    Base::SetUp();
    window = os::Window::Create("skyvolta3", 64, 64);
    ASSERT_NE(window, nullptr);
    gHWnd = window.get();
  }
  void TearDown() override {
    Base::TearDown();
    gHWnd = nullptr;
  }

  std::unique_ptr<os::Window> window;
};

using WindowedGame = Windowed<Game>;

}  // namespace gametest
