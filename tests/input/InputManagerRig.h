#pragma once
#include <memory>
#include <vector>

#include "input/FakeInputSystem.h"
#include "input/TInputPC.h"
#include "support/FakeClock.h"

namespace testsupport {

// A keyboard, a mouse and a 16-button joystick: the table holds the joystick at 0, the mouse at 1
// and the keyboard at 2; the configurations are the joystick's (0) and the keyboard's (1).
struct RigDevices {
  std::shared_ptr<FakeDeviceSpec> keyboard = FakeKeyboard();
  std::shared_ptr<FakeDeviceSpec> mouse = FakeMouse();
  std::shared_ptr<FakeDeviceSpec> pad = FakeJoystick(10, "Pad", 16);
  std::vector<std::shared_ptr<FakeDeviceSpec>> All() const { return {keyboard, mouse, pad}; }
};

// An input manager over fake devices, on a clock the test drives.
class InputManagerRig {
 public:
  explicit InputManagerRig(std::vector<std::shared_ptr<FakeDeviceSpec>> devices, int32_t players = 1,
                           uint16_t language = 0x0409)
      : fake_(std::move(devices), language) {
    Start(players);
  }
  ~InputManagerRig() { Stop(); }

  void Start(int32_t players = 1) {
    manager = std::make_unique<TInputPC>(&manager, &manager, players);
    gTInput = manager.get();
  }
  void Stop() {
    gTInput = nullptr;
    manager.reset();
  }

  // One frame of the given length.
  void Frame(uint64_t ms = 16) {
    clock.Advance(ms);
    manager->Update();
  }
  uint16_t Control(int32_t control) const { return manager->GetControl(control); }

  FakeClock clock;
  std::unique_ptr<TInputPC> manager;

 private:
  ScopedFakeInput fake_;
};

}  // namespace testsupport
