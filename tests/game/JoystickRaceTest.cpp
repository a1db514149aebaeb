// SDL's virtual joystick drives the player's pod in the demo race: the stick and a button bound
// to the pod's controls steer and drive it, and centred they let go.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cmath>
#include <cstdlib>
#include <memory>

#include "game/DemoRaceFixture.h"
#include "core/AppState.h"
#include "input/TInputPC.h"
#include "os/Window.h"
#include "race/TEntityPod.h"
#include "support/VirtualPad.h"

namespace {

constexpr int kAccelerate = 6, kLeft = 2, kRight = 3;
constexpr int kDriveButton = 0;

class JoystickRace : public gametest::DemoRace {
 protected:
  void SetUp() override {
    // The input library takes its devices for the game's window.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    DemoRace::SetUp();
    window_ = os::Window::Create("skyvolta3", 64, 64);
    ASSERT_NE(window_, nullptr);
    gHWnd = window_.get();
    // Plugged in before the game starts, as a player's pad is: the input manager takes it then.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
    ASSERT_TRUE(pad_.Plug("Race Pad", 2, 4, 0)) << SDL_GetError();
  }
  void TearDown() override {
    DemoRace::TearDown();
    gHWnd = nullptr;
    window_.reset();
    pad_.Unplug();
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
  }

  // The pod's drive and steering on the pad alone, as a joystick configuration binds them.
  static void BindPad() {
    ASSERT_GE(gTInput->joystickDevice, 0) << "the input manager took the pad";
    for (int control : {kAccelerate, kLeft, kRight}) gTInput->ClearControl(control);
    gTInput->SetControl(kAccelerate, -1, -1, kDriveButton, gTInput->joystickDevice);
    gTInput->SetControl(kLeft, -1, -1, kSourceLeft, gTInput->joystickDevice);
    gTInput->SetControl(kRight, -1, -1, kSourceRight, gTInput->joystickDevice);
  }

  // The pod's heading on the ground, degrees about the vertical.
  static float Heading(const TEntity* pod) {
    gfx::Matrix m;
    pod->phyObject->GetMatrix(&m);
    return std::atan2(-m.up.x, -m.up.z) * 57.29578f;  // the nose is along -up
  }

  std::unique_ptr<os::Window> window_;
  testsupport::VirtualPad pad_;
};

TEST_F(JoystickRace, TheStickAndAButtonDriveThePodAndCentredLetGo) {
  StartDemoRace();
  BindPad();
  Go();
  auto* pod = static_cast<TEntityPod*>(gTEntityManager->player1);
  const gfx::V3d start = Position(pod);

  SDL_JoystickSetVirtualButton(pad_.handle, kDriveButton, SDL_PRESSED);
  Frames(50);
  EXPECT_EQ(gTInput->GetControl(kAccelerate), 255);
  const gfx::V3d driven = Position(pod);
  EXPECT_GT(std::hypot(driven.x - start.x, driven.z - start.z), 10) << "the held button drives the pod";

  const float before = Heading(pod);
  SDL_JoystickSetVirtualAxis(pad_.handle, 0, 32767);  // the stick right
  Frames(25);
  EXPECT_GT(gTInput->GetControl(kRight), 200);
  EXPECT_EQ(gTInput->GetControl(kLeft), 0);
  const float turned = std::remainder(Heading(pod) - before, 360.0f);
  EXPECT_GT(std::fabs(turned), 5) << "the stick turns the pod";

  SDL_JoystickSetVirtualAxis(pad_.handle, 0, 0);
  SDL_JoystickSetVirtualButton(pad_.handle, kDriveButton, SDL_RELEASED);
  Frames(2);
  EXPECT_EQ(gTInput->GetControl(kRight), 0) << "the centred stick lets go";
  EXPECT_EQ(gTInput->GetControl(kAccelerate), 0) << "the released button lets go";
}

}  // namespace
