// The demo game played with a pad and with the keys the player chooses: SDL's virtual pads walk
// the menus and drive the race through the pad's standard mapping, plugged in and out at any time;
// a key or button bound on the CONTROLS screen drives the pod, also after the game started again
// from its saves; a joystick without a mapping still works the menus raw.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/GameState.h"
#include "core/VideoSettings.h"
#include "frontend/TInterfaceMenu.h"
#include "game/DemoGame.h"
#include "game/DemoRaceFixture.h"
#include "game/ForwardingDevice.h"
#include "game/MessageLoop.h"
#include "game/MenuScreen.h"
#include "game/ProgramStart.h"
#include "game/ScriptEval.h"
#include "game/WindowedGame.h"
#include "gfx/Device.h"
#include "gfx/null/NullDevice.h"
#include "input/InputEvents.h"
#include "input/TInputPC.h"
#include "os/Events.h"
#include "os/SaveFiles.h"
#include "race/TEntityManager.h"
#include "race/TEntityPod.h"
#include "race/TTrack.h"
#include "script/ScriptGlobalVariables.h"
#include "support/VirtualPad.h"

namespace gametest {
namespace {

using namespace std::chrono_literals;

constexpr int kAccelerate = 6, kMenuEsc = 24;

class PadControls : public Windowed<Game> {
 protected:
  void SetUp() override {
    Windowed<Game>::SetUp();
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
  }
  void TearDown() override {
    Windowed<Game>::TearDown();
    pad_.Unplug();
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
  }

  // A pad in SDL's standard mapping: six axes, the fifteen buttons up to the d-pad's; its
  // triggers at rest, the low end of their axes.
  void PlugPad() {
    ASSERT_TRUE(pad_.Plug("Race Pad", 6, 15, 0)) << SDL_GetError();
    Trigger(SDL_CONTROLLER_AXIS_TRIGGERLEFT, false);
    Trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, false);
  }

  // The demo's own data and menus on the null graphics device, without its clips, up to its main
  // menu; again is a start of the game after an earlier one in the same folder.
  void StartGame(bool again = false, gfx::DeviceFactory device = gfx::null::CreateNullDevice) {
    if (!again) {
      ASSERT_TRUE(PackStage(SV_DEMO_DATA, dir.Path(), "StartInterface 1\nNoVideo 1\nDisplayInfo 0\n"));
    }
    StartNullEngineWithDemoData(dir.Path().string(), device);
    if (HasFatalFailure()) return;
    ASSERT_EQ(InitGame(), 1);
    Frames(3);
    ASSERT_EQ(Screen(), "menu_intro");
  }

  // The game ended and started again, as a new run of the program: nothing is kept but the files.
  void RestartGame() {
    ExitGame();
    gScriptGlobalVariables.clear();
    ResetProgramStart();
    StartGame(true);
  }

  // Each frame after the window's events, as the message loop takes them: pads plugged in and out
  // are seen there.
  void Frames(int n, int ms = 20) {
    for (int i = 0; i < n; ++i) {
      SDL_Event e;
      while (SDL_PollEvent(&e)) input::ProcessEvent(e);
      clock.Advance(ms);
      GameFrame();
    }
  }

  static std::string Screen() {
    if (gGameState != 1) return "race";
    return gTInterfaceMenu ? gTInterfaceMenu->currentInterface : "";
  }

  static void Key(SDL_Scancode key, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = key;
    input::ProcessEvent(e);
  }
  // Each press is held one frame and let go for two, as the menus take one step a press.
  void TapKey(SDL_Scancode key) {
    Key(key, true);
    Frames(1);
    Key(key, false);
    Frames(2);
  }
  void TapButton(SDL_GameControllerButton button) {
    SDL_JoystickSetVirtualButton(pad_.handle, button, SDL_PRESSED);
    Frames(1);
    SDL_JoystickSetVirtualButton(pad_.handle, button, SDL_RELEASED);
    Frames(2);
  }

  // The number of the screen's menu line with that text.
  static int LineOf(const std::string& text) {
    const std::string menu = MenuScreenObject() + ".menu";
    const int count = static_cast<int>(EvalNumber("#" + menu + ".lines"));
    for (int i = 1; i <= count; ++i)
      if (EvalText(menu + ".lines[" + std::to_string(i) + "].text") == text) return i;
    ADD_FAILURE() << "no line " << text << " on " << Screen();
    return 1;
  }
  // Walks the menu to the line with the keyboard's arrows.
  void MoveToLine(const std::string& text) {
    const int target = LineOf(text);
    for (int at = static_cast<int>(EvalNumber(MenuScreenObject() + ".menu.chosen")); at != target;
         at += at < target ? 1 : -1)
      TapKey(at < target ? SDL_SCANCODE_DOWN : SDL_SCANCODE_UP);
  }
  // The same, and chooses the line with Enter.
  void ChooseWithKeys(const std::string& text) {
    MoveToLine(text);
    TapKey(SDL_SCANCODE_RETURN);
    Frames(2);
  }

  // The race alone on the demo track, started as the race screen starts it, up to its "go".
  void StartRaceAlone() {
    RunLua("SetGlobalVariable('RaceAlone', 1) StartModeArcade()");
    Frames(3);
    ASSERT_EQ(Screen(), "race");
    ASSERT_NE(gTEntityManager, nullptr);
    Frames(1, 3600);
    Frames(2);
  }

  // How far the player's pod goes in a second.
  float DriveOneSecond() {
    gfx::V3d start, end;
    gTEntityManager->player1->phyObject->GetPosition(&start);
    Frames(50);
    gTEntityManager->player1->phyObject->GetPosition(&end);
    return std::hypot(end.x - start.x, end.z - start.z);
  }

  void Trigger(SDL_GameControllerAxis axis, bool pressed) {
    SDL_JoystickSetVirtualAxis(pad_.handle, axis, pressed ? 32767 : -32768);
  }

  testsupport::VirtualPad pad_;
};

TEST_F(PadControls, APadWalksTheMenusAndItsRightTriggerDrivesThePod) {
  PlugPad();
  StartGame();
  TapButton(SDL_CONTROLLER_BUTTON_A);  // PLAY, with no player yet: the profiles
  ASSERT_EQ(Screen(), "menu_profile");
  TapButton(SDL_CONTROLLER_BUTTON_A);  // NEW PROFILE: its name is typed
  TapButton(SDL_CONTROLLER_BUTTON_A);  // none: "PILOT 1", then the race screen
  Frames(2);
  ASSERT_EQ(Screen(), "menu_track");
  // B is the menus' back key: back to the main menu, and A on PLAY comes again.
  SDL_JoystickSetVirtualButton(pad_.handle, SDL_CONTROLLER_BUTTON_B, SDL_PRESSED);
  Frames(1);
  EXPECT_EQ(EvalNumber("PushEsc()"), 1);
  SDL_JoystickSetVirtualButton(pad_.handle, SDL_CONTROLLER_BUTTON_B, SDL_RELEASED);
  Frames(2);
  ASSERT_EQ(Screen(), "menu_intro");
  TapButton(SDL_CONTROLLER_BUTTON_A);
  Frames(2);
  ASSERT_EQ(Screen(), "menu_track");
  // The d-pad moves down to the race alone and A starts it.
  TapButton(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  EXPECT_EQ(EvalNumber(MenuScreenObject() + ".menu.chosen"), 2);
  TapButton(SDL_CONTROLLER_BUTTON_A);
  Frames(3);
  ASSERT_EQ(Screen(), "race");
  Frames(1, 3600);

  Trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, true);
  Frames(1);
  EXPECT_EQ(gTInput->GetControl(kAccelerate), 255);
  EXPECT_GT(DriveOneSecond(), 10) << "the right trigger drives the pod";
  Trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, false);
  Frames(1);
  EXPECT_EQ(gTInput->GetControl(kAccelerate), 0);

  // Start pauses the race.
  SDL_JoystickSetVirtualButton(pad_.handle, SDL_CONTROLLER_BUTTON_START, SDL_PRESSED);
  Frames(2);
  EXPECT_TRUE(gTInterfaceMenu->HasPopup()) << "the pause popup is open";
}

TEST_F(PadControls, APadPluggedInDuringTheRaceDrivesItAlsoPluggedOutAndInAgain) {
  StartGame();
  StartRaceAlone();
  PlugPad();
  Trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, true);
  EXPECT_GT(DriveOneSecond(), 10) << "a pad plugged in after the start drives";

  pad_.Unplug();
  Frames(25);
  EXPECT_EQ(gTInput->GetControl(kAccelerate), 0) << "a pad plugged out lets go";

  PlugPad();
  Trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, true);
  EXPECT_GT(DriveOneSecond(), 10) << "plugged in again, the pad drives again";
}

// The pad in use unplugged, a pad of another make takes over: it drives the pod, pauses the race
// and walks the menus, without a restart.
TEST_F(PadControls, APadOfAnotherMakePluggedInAfterTheFirstWentTakesOver) {
  PlugPad();
  StartGame();
  StartRaceAlone();
  pad_.Unplug();
  Frames(5);
  testsupport::VirtualPad other;
  ASSERT_TRUE(other.Plug("Other Make Pad", 6, 15, 0)) << SDL_GetError();
  SDL_JoystickSetVirtualAxis(other.handle, SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768);
  SDL_JoystickSetVirtualAxis(other.handle, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
  EXPECT_GT(DriveOneSecond(), 10) << "its right trigger drives";
  SDL_JoystickSetVirtualAxis(other.handle, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
  SDL_JoystickSetVirtualButton(other.handle, SDL_CONTROLLER_BUTTON_START, SDL_PRESSED);
  Frames(2);
  EXPECT_TRUE(gTInterfaceMenu->HasPopup()) << "its Start pauses";
  SDL_JoystickSetVirtualButton(other.handle, SDL_CONTROLLER_BUTTON_START, SDL_RELEASED);
  Frames(2);
  // The pause menu's second line, QUIT RACE, by its d-pad.
  SDL_JoystickSetVirtualButton(other.handle, SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDL_PRESSED);
  Frames(1);
  EXPECT_EQ(gTInput->GetControl(21), 255) << "its d-pad works the menus";
  SDL_JoystickSetVirtualButton(other.handle, SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDL_RELEASED);
  Frames(2);
  other.Unplug();
}

TEST_F(PadControls, KeysBoundOnTheControlsScreenDriveThePodAlsoAfterARestartUntilTheReset) {
  PlugPad();
  StartGame();
  ChooseWithKeys("OPTIONS");
  ASSERT_EQ(Screen(), "menu_options");
  ChooseWithKeys("CONTROLS");
  ASSERT_EQ(Screen(), "menu_controls");
  const std::string keyboard = "GetPlayerDefaultConfigIndex(0)", pad = "GetPlayerConfigIndex(0)";
  EXPECT_EQ(EvalText("GetConfigControl(" + keyboard + ", 7)"), "UP");
  EXPECT_EQ(EvalText("GetConfigControl(" + pad + ", 7)"), "RT");

  // ACCELERATE on the keyboard: Enter, then W.
  ChooseWithKeys("ACCELERATE");
  EXPECT_EQ(EvalNumber("IsInAcqMode()"), 1);
  TapKey(SDL_SCANCODE_W);
  EXPECT_EQ(EvalNumber("IsInAcqMode()"), 0);
  EXPECT_EQ(EvalText("GetConfigControl(" + keyboard + ", 7)"), "W");
  // On the pad, the column to the right: Y.
  TapKey(SDL_SCANCODE_RIGHT);
  TapKey(SDL_SCANCODE_RETURN);
  Frames(1);
  TapButton(SDL_CONTROLLER_BUTTON_Y);
  EXPECT_EQ(EvalText("GetConfigControl(" + pad + ", 7)"), "Y");
  EXPECT_EQ(EvalText("GetConfigControl(" + pad + ", 13)"), "RT") << "MODULE 2 took ACCELERATE's RT for its Y";
  ASSERT_TRUE(os::FileExists("SAVE\\controls.dat")) << "kept at once";

  StartRaceAlone();
  Key(SDL_SCANCODE_W, true);
  EXPECT_GT(DriveOneSecond(), 10) << "W drives";
  Key(SDL_SCANCODE_W, false);
  Key(SDL_SCANCODE_UP, true);
  Frames(1);
  EXPECT_EQ(gTInput->GetControl(kAccelerate), 0) << "Up no longer accelerates";
  Key(SDL_SCANCODE_UP, false);

  RestartGame();
  EXPECT_EQ(EvalText("GetConfigControl(" + keyboard + ", 7)"), "W") << "read back from the saves";
  EXPECT_EQ(EvalText("GetConfigControl(" + pad + ", 7)"), "Y");
  StartRaceAlone();
  Key(SDL_SCANCODE_W, true);
  EXPECT_GT(DriveOneSecond(), 10) << "W drives after the restart";
  Key(SDL_SCANCODE_W, false);
  SDL_JoystickSetVirtualButton(pad_.handle, SDL_CONTROLLER_BUTTON_Y, SDL_PRESSED);
  EXPECT_GT(DriveOneSecond(), 10) << "so does the pad's Y";
  SDL_JoystickSetVirtualButton(pad_.handle, SDL_CONTROLLER_BUTTON_Y, SDL_RELEASED);

  RestartGame();
  ChooseWithKeys("OPTIONS");
  ChooseWithKeys("CONTROLS");
  ChooseWithKeys("RESET TO DEFAULTS");
  EXPECT_EQ(EvalText("GetConfigControl(" + keyboard + ", 7)"), "UP");
  EXPECT_EQ(EvalText("GetConfigControl(" + pad + ", 7)"), "RT");
  EXPECT_EQ(EvalText("GetConfigControl(" + pad + ", 13)"), "Y");
  RestartGame();
  EXPECT_EQ(EvalText("GetConfigControl(" + keyboard + ", 7)"), "UP") << "the defaults are kept too";
  Key(SDL_SCANCODE_UP, true);
  Frames(1);
  EXPECT_EQ(gTInput->GetControl(kAccelerate), 255);
  Key(SDL_SCANCODE_UP, false);
}

// Worn and cheap sticks rest off centre: up to about 15 % they press nothing, in the menus, in
// the race or on the CONTROLS screen, while the keyboard and the d-pad work as ever. Pushed
// further, a stick steers beyond its dead zone and works the menus from half way.
TEST_F(PadControls, AStickRestingOffCentrePressesNothingAndWorksFromItsThresholds) {
  constexpr int kMenuUp = 20, kMenuDown = 21, kMenuRight = 23, kSteerLeft = 2, kSteerRight = 3;
  PlugPad();
  auto stick = [&](double x, double y) {
    SDL_JoystickSetVirtualAxis(pad_.handle, SDL_CONTROLLER_AXIS_LEFTX, static_cast<Sint16>(x * 32767));
    SDL_JoystickSetVirtualAxis(pad_.handle, SDL_CONTROLLER_AXIS_LEFTY, static_cast<Sint16>(y * 32767));
  };
  stick(0.15, -0.15);
  StartGame();
  const std::string chosen = MenuScreenObject() + ".menu.chosen";
  static constexpr double kRests[][2] = {{0.03, 0.03}, {-0.05, 0.05}, {0.10, -0.10}, {-0.15, -0.15}, {0.15, 0.15}};
  for (const auto& rest : kRests) {
    SCOPED_TRACE(testing::Message() << "stick resting at " << rest[0] << ", " << rest[1]);
    stick(rest[0], rest[1]);
    Frames(30);
    EXPECT_EQ(EvalNumber(chosen), 1) << "the cursor stays on PLAY";
    TapKey(SDL_SCANCODE_DOWN);
    EXPECT_EQ(EvalNumber(chosen), 2) << "the keyboard's Down moves it";
    TapKey(SDL_SCANCODE_UP);
    EXPECT_EQ(EvalNumber(chosen), 1) << "and its Up";
    TapButton(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    EXPECT_EQ(EvalNumber(chosen), 2) << "so does the d-pad";
    TapButton(SDL_CONTROLLER_BUTTON_DPAD_UP);
    EXPECT_EQ(EvalNumber(chosen), 1);
  }

  // A key rebound with the stick resting off centre: the acquisition waits for the button.
  stick(-0.15, 0.12);
  ChooseWithKeys("OPTIONS");
  ChooseWithKeys("CONTROLS");
  ASSERT_EQ(Screen(), "menu_controls");
  MoveToLine("ACCELERATE");
  TapKey(SDL_SCANCODE_RIGHT);
  TapKey(SDL_SCANCODE_RETURN);
  Frames(10);
  EXPECT_EQ(EvalNumber("IsInAcqMode()"), 1) << "the resting stick is not taken";
  TapButton(SDL_CONTROLLER_BUTTON_Y);
  EXPECT_EQ(EvalText("GetConfigControl(GetPlayerConfigIndex(0), 7)"), "Y");

  StartRaceAlone();
  for (const auto& rest : kRests) {
    SCOPED_TRACE(testing::Message() << "stick resting at " << rest[0] << ", " << rest[1]);
    stick(rest[0], rest[1]);
    Frames(5);
    EXPECT_EQ(gTInput->GetControl(kSteerLeft) + gTInput->GetControl(kSteerRight), 0) << "the pod goes straight";
    SDL_JoystickSetVirtualButton(pad_.handle, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, SDL_PRESSED);
    Frames(1);
    EXPECT_EQ(gTInput->GetControl(kSteerRight), 255) << "the d-pad steers fully";
    SDL_JoystickSetVirtualButton(pad_.handle, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, SDL_RELEASED);
  }
  // Pushed to the right: how far steers, and the menus' Right is pressed only from half way.
  static constexpr struct {
    double at;
    bool steers, presses;
  } kPushes[] = {{0.15, false, false}, {0.35, true, false}, {0.55, true, false}, {0.75, true, true}, {1.0, true, true}};
  uint16_t last = 0;
  for (const auto& push : kPushes) {
    SCOPED_TRACE(testing::Message() << "stick pushed to " << push.at);
    stick(0, 0);
    Frames(2);
    stick(push.at, 0.05);
    Frames(1);
    const uint16_t steer = gTInput->GetControl(kSteerRight);
    EXPECT_EQ(steer > 0, push.steers);
    EXPECT_GE(steer, last) << "further steers more";
    last = steer;
    EXPECT_EQ(gTInput->GetControl(kMenuRight) != 0, push.presses);
    EXPECT_EQ(gTInput->GetControl(kMenuUp) + gTInput->GetControl(kMenuDown), 0);
  }
  EXPECT_EQ(last, 255) << "the whole travel remains beyond the dead zone";
}

// The pause is left as it was opened, with Escape or with the pad's Start, and a key held on
// across its opening or its closing neither closes it nor opens it again; a key tapped quicker
// than a frame counts.
TEST_F(PadControls, ThePauseKeyOrStartLeavesThePauseAndAHeldKeyActsOnce) {
  PlugPad();
  StartGame();
  StartRaceAlone();
  auto paused = [] { return gTInterfaceMenu->HasPopup(); };
  auto start = [&](bool down) {
    SDL_JoystickSetVirtualButton(pad_.handle, SDL_CONTROLLER_BUTTON_START, down ? SDL_PRESSED : SDL_RELEASED);
  };
  const struct {
    const char* name;
    std::function<void(bool)> press;
  } kPauseKeys[] = {{"Escape", [](bool down) { Key(SDL_SCANCODE_ESCAPE, down); }}, {"Start", start}};
  for (const auto& key : kPauseKeys) {
    SCOPED_TRACE(key.name);
    key.press(true);
    Frames(1);
    EXPECT_TRUE(paused());
    Frames(40);  // held on for most of a second
    EXPECT_TRUE(paused()) << "held on, the key does not close the pause";
    key.press(false);
    Frames(2);
    EXPECT_TRUE(paused());
    key.press(true);
    Frames(2);
    EXPECT_FALSE(paused()) << "pressed again, it leaves the pause";
    Frames(40);
    EXPECT_FALSE(paused()) << "held on, the key does not open the pause again";
    key.press(false);
    Frames(2);
    EXPECT_FALSE(paused());
  }
  // Opened with Start, left with Escape.
  TapButton(SDL_CONTROLLER_BUTTON_START);
  EXPECT_TRUE(paused());
  TapKey(SDL_SCANCODE_ESCAPE);
  EXPECT_FALSE(paused());
  // Escape down and up between two frames opens and closes the pause.
  for (bool open : {true, false}) {
    Key(SDL_SCANCODE_ESCAPE, true);
    Key(SDL_SCANCODE_ESCAPE, false);
    Frames(2);
    EXPECT_EQ(paused(), open) << "a tap quicker than a frame counts";
  }
}

// A key, button, stick or trigger held on sends no events: the frames' pace learns from the
// controls that the player still acts, also between the repeats of a held d-pad.
TEST_F(PadControls, AHeldKeyButtonStickOrTriggerCountsAsThePlayerActing) {
  PlugPad();
  StartGame();
  Frames(5);
  EXPECT_FALSE(gTInput->AnyHeld()) << "nothing held";
  const struct {
    const char* name;
    std::function<void(bool)> hold;
  } kHolds[] = {
      {"d-pad", [&](bool on) {
         SDL_JoystickSetVirtualButton(pad_.handle, SDL_CONTROLLER_BUTTON_DPAD_DOWN, on ? SDL_PRESSED : SDL_RELEASED);
       }},
      {"key", [](bool on) { Key(SDL_SCANCODE_DOWN, on); }},
      {"stick", [&](bool on) { SDL_JoystickSetVirtualAxis(pad_.handle, SDL_CONTROLLER_AXIS_LEFTY, on ? 32767 : 0); }},
      {"trigger", [&](bool on) { Trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, on); }},
  };
  for (const auto& held : kHolds) {
    SCOPED_TRACE(held.name);
    held.hold(true);
    for (int i = 0; i < 30; ++i) {
      Frames(1);
      ASSERT_TRUE(gTInput->AnyHeld()) << "frame " << i;
    }
    held.hold(false);
    Frames(1);
    EXPECT_FALSE(gTInput->AnyHeld());
  }
}

// When each picture was shown, on the null back end.
std::vector<std::chrono::steady_clock::time_point> gShownAt;
class TimedDevice : public ForwardingDevice {
 public:
  TimedDevice() : ForwardingDevice(gfx::null::CreateNullDevice()) {}
  bool ShowRaster(const gfx::Raster& raster, bool waitVSync) override {
    gShownAt.push_back(std::chrono::steady_clock::now());
    return Inner().ShowRaster(raster, waitVSync);
  }
};

// The program's own loop, its frames paced at 25 a second, with the pad's d-pad held down on the
// main menu: past the second after which the menus left alone slow to two pictures a second, they
// keep their full rate, as the held d-pad scrolls them at it.
TEST_F(PadControls, TheMenusKeepTheirFullRateWhileTheDPadIsHeldWithoutEvents) {
  PlugPad();
  gShownAt.clear();
  StartGame(false, [] { return std::unique_ptr<gfx::Device>(new TimedDevice); });
  if (HasFatalFailure()) return;
  const TVideoSettings settings = gVideoSettings;
  gVideoSettings.frameCap = 25;
  os::SetEventObserver(input::ProcessEvent);
  SDL_JoystickSetVirtualButton(pad_.handle, SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDL_PRESSED);
  const auto start = std::chrono::steady_clock::now();
  std::thread closer([] {
    std::this_thread::sleep_for(2600ms);
    os::PostWindowClose();
  });
  gQuitRequested = 0;
  EXPECT_EQ(MessageLoop(), 0);
  closer.join();
  os::SetEventObserver(nullptr);
  gVideoSettings = settings;
  // The second from 1.6 s on, well after the idle rate would have set in.
  const auto from = start + 1600ms;
  const auto late = std::count_if(gShownAt.begin(), gShownAt.end(),
                                   [&](auto at) { return at >= from && at < from + 1s; });
  EXPECT_GE(late, 12) << "pictures in a second with the d-pad held, the cap being 25";
}

// The menus' hints name the keys of the device the player works them with: a pad's A, B and Y
// (its Y is the menus' Tab), or the keyboard's Enter, Escape and Tab.
TEST_F(PadControls, TheMenusHintsNameTheButtonsOfTheDeviceInUse) {
  PlugPad();
  StartGame();
  const std::string hint = "Menu.KeyName('ENTER') .. Menu.KeyName('ESC') .. Menu.KeyName('TAB')";
  EXPECT_EQ(EvalText(hint), "ENTERESCTAB");
  TapButton(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  EXPECT_EQ(EvalText(hint), "ABY");
  SDL_JoystickSetVirtualButton(pad_.handle, SDL_CONTROLLER_BUTTON_Y, SDL_PRESSED);
  Frames(1);
  EXPECT_EQ(EvalNumber("PushTab()"), 1) << "the pad's Y is the menus' Tab";
  SDL_JoystickSetVirtualButton(pad_.handle, SDL_CONTROLLER_BUTTON_Y, SDL_RELEASED);
  Frames(2);
  TapKey(SDL_SCANCODE_UP);
  EXPECT_EQ(EvalText(hint), "ENTERESCTAB");
}

TEST_F(PadControls, AJoystickWithoutAMappingWorksTheMenusRaw) {
  ASSERT_TRUE(pad_.Plug("Odd Stick", 2, 4, 0, SDL_JOYSTICK_TYPE_UNKNOWN)) << SDL_GetError();
  StartGame();
  EXPECT_EQ(gTInput->chosenConfig[kPlayer1], nullptr) << "a joystick read raw drives nothing by itself";
  // Its stick down three lines from PLAY to OPTIONS, then its button 0 chooses.
  for (int i = 0; i < 3; ++i) {
    SDL_JoystickSetVirtualAxis(pad_.handle, 1, 32767);
    Frames(1);
    SDL_JoystickSetVirtualAxis(pad_.handle, 1, 0);
    Frames(2);
  }
  TapButton(static_cast<SDL_GameControllerButton>(0));
  Frames(2);
  EXPECT_EQ(Screen(), "menu_options");
  SDL_JoystickSetVirtualButton(pad_.handle, 1, SDL_PRESSED);
  Frames(1);
  EXPECT_EQ(gTInput->GetControl(kMenuEsc), 255) << "its button 1 is the back key";
  SDL_JoystickSetVirtualButton(pad_.handle, 1, SDL_RELEASED);
}

}  // namespace
}  // namespace gametest
