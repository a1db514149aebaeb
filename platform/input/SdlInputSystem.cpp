#include <SDL2/SDL.h>

#include "input/InputEvents.h"
#include "input/InputSystem.h"
#include "input/SdlDevices.h"
#include "input/SdlScancodes.h"

namespace input {

namespace {

SystemFactory& Factory() {
  static SystemFactory factory;
  return factory;
}

std::string& PadMappingFile() {
  static std::string path;
  return path;
}

class SdlSystem : public System {
 public:
  SdlSystem() { hasHaptic_ = SDL_InitSubSystem(SDL_INIT_HAPTIC) == 0; }
  ~SdlSystem() override {
    if (hasHaptic_) SDL_QuitSubSystem(SDL_INIT_HAPTIC);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  }

  std::vector<DeviceInstance> EnumDevices(DeviceClass deviceClass) override {
    std::vector<DeviceInstance> list;
    switch (deviceClass) {
      case DeviceClass::Keyboard:
        list.push_back({KeyboardGuid(), "Keyboard", KeyboardGuid(), "Keyboard", {}});
        break;
      case DeviceClass::Mouse:
        list.push_back({MouseGuid(), "Mouse", MouseGuid(), "Mouse", {}});
        break;
      case DeviceClass::Joystick:
        SDL_JoystickUpdate();
        for (int i = 0; i < SDL_NumJoysticks(); ++i) {
          const bool pad = IsPad(i);
          const char* name = pad ? SDL_GameControllerNameForIndex(i) : SDL_JoystickNameForIndex(i);
          const std::string text = name ? name : "Joystick";
          list.push_back({JoystickIdentity(i), text, JoystickProduct(i), text, {}, pad});
        }
        break;
    }
    return list;
  }

  std::unique_ptr<Device> CreateDevice(const Guid& instance) override {
    if (instance == KeyboardGuid()) return OpenKeyboard();
    if (instance == MouseGuid()) return OpenMouse();
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
      if (JoystickIdentity(i) == instance) return OpenJoystick(i);
    return nullptr;
  }

  // Plugging is seen by SDL's event pump, which says so with a device event: nothing is looked
  // up from frame to frame.
  bool DevicesChanged() override { return TakeJoystickChange(); }

  uint16_t KeyboardLanguage() override {
    return LanguageFromKeymap([](int scancode) {
      return static_cast<int32_t>(SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(scancode)));
    });
  }

 private:
  bool hasHaptic_ = false;
};

}  // namespace

void SetSystemFactory(SystemFactory factory) { Factory() = std::move(factory); }

void SetPadMappingFile(std::string path) { PadMappingFile() = std::move(path); }

std::unique_ptr<System> CreateSystem() {
  if (Factory()) return Factory()();
  // SDL drops joystick presses (never releases) while no window of the process has the keyboard
  // focus, which the offscreen driver and some window managers never give: every button would
  // read released. The game already stops reading input while its window is inactive.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  // SDL reads its own mapping list and SDL_GAMECONTROLLERCONFIG as it starts; the player's own
  // file comes on top.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return nullptr;
  if (!PadMappingFile().empty()) SDL_GameControllerAddMappingsFromFile(PadMappingFile().c_str());
  return std::make_unique<SdlSystem>();
}

}  // namespace input
