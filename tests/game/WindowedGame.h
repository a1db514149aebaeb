#pragma once
#include <cstdlib>
#include <memory>

#include "core/AppState.h"
#include "game/GameFixture.h"
#include "os/Window.h"

namespace gametest {

// The game with its main window, on SDL's offscreen driver: what the sound library opens on.
class WindowedGame : public Game {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    Game::SetUp();
    window = os::Window::Create("skyvolta3", 64, 64);
    ASSERT_NE(window, nullptr);
    gHWnd = window.get();
  }
  void TearDown() override {
    Game::TearDown();
    gHWnd = nullptr;
  }

  std::unique_ptr<os::Window> window;
};

}  // namespace gametest
