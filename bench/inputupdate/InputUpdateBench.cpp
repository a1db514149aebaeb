#include <benchmark/benchmark.h>

#include "input/InputManagerRig.h"

// One frame of the input manager: every device polled and the 54 controls worked out, with a
// joystick chosen for player 1 so that both bindings of the player's controls are live.
static void BM_InputUpdate(benchmark::State& state) {
  auto keyboard = testsupport::FakeKeyboard();
  auto pad = testsupport::FakeJoystick(10, "Pad", 16);
  testsupport::InputManagerRig rig({keyboard, testsupport::FakeMouse(), pad});
  TInputPC& in = *rig.manager;
  TInputConfig* config = in.GetConfigAt(0);
  for (int32_t a = 0; a < kConfigActionCount; ++a) config->actions[a] = a % 2 ? kSourceRight : a;
  in.chosenConfig[kPlayer1] = config;
  in.AssignPlayersControls();
  pad->SetAxis(0, 64);
  keyboard->SetButton(0xC8, true);
  for (auto _ : state) {
    rig.Frame(16);
    benchmark::DoNotOptimize(in.controls[3].value);
  }
}
BENCHMARK(BM_InputUpdate);
