#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "core/DebugLog.h"
#include "input/TInputPC.h"
#include "input/lib/CInputEx.h"

namespace {

enum : int32_t {
  kKindAxisX = 0, kKindAxisY = 1, kKindAxisZ = 2, kKindAxisRx = 3, kKindAxisRy = 4, kKindAxisRz = 5,
  kKindPovHorizontal = 8, kKindPovVertical = 9, kKindButton = 10,
};
constexpr int32_t kModeButtons = 3;

void Report(int32_t* out, int32_t value) {
  if (out) *out = value;
}

}  // namespace

int32_t TInputPC::SetConfigControl(int32_t index, int32_t action, int32_t timeoutMs) {
  TInputConfig* config = GetConfigAt(index);
  if (!config) {
    DebugPrintf("ERROR in SetConfigControl(): Cannot get the config number '%d' !", index);
    return 0;
  }
  if (action < 0 || action >= kConfigActionCount) {
    DebugPrintf("ERROR in SetConfigControl(): Unknown control '%d' !", action);
    return 0;
  }
  acquisitionConfig = config;
  acquisitionAction = static_cast<int16_t>(action);
  acquisitionStopwatch.Start();
  acquisitionTimeout = timeoutMs;
  acquisitionActive = true;
  acquisitionArmed = false;
  ResetControls();
  // Lets go of the key that chose the action before listening.
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  return 1;
}

int32_t TInputPC::UpdateAcquisition() {
  if (!acquisitionActive) return 0;
  return textGrab ? UpdateTextGrab() : AcquisitionStep();
}

void TInputPC::EndAcquisition() {
  acquisitionConfig = nullptr;
  acquisitionActive = false;
  acquisitionAction = -1;
}

void TInputPC::StoreAcquired(int32_t code) {
  // An action that had the key takes the one it replaces: the two swap, and no action is left
  // without a key.
  int32_t& taken = acquisitionConfig->actions[acquisitionAction];
  for (int32_t& other : acquisitionConfig->actions)
    if (other == code && &other != &taken) other = taken;
  taken = code;
}

int32_t TInputPC::AcquisitionStep() {
  if (!acquisitionConfig) {
    acquisitionActive = false;
    return 0;
  }
  if (acquisitionAction < 0 || acquisitionAction >= kConfigActionCount ||
      acquisitionStopwatch.Elapsed() > acquisitionTimeout) {
    EndAcquisition();
    return 0;
  }
  ResetControls();
  int32_t device, kind, code, sign;
  if (!AcqiereKey(0, kModeButtons, &device, &kind, &code, &sign)) {
    acquisitionArmed = true;
    return 1;
  }
  // Still the key or button that chose the action (a press longer than the pause before
  // listening): it is not the one the player means.
  if (!acquisitionArmed) return 1;
  ResetControls();
  int32_t result = 1;
  // Escape on the keyboard keeps the old key: it pauses the race and leaves the menus, and a
  // player action on it would act at the same time.
  const bool cancelled = device == keyboardDevice && kind == kKindButton && code == FindKeyCode("ESC");
  if (device == acquisitionConfig->device && !cancelled) {
    switch (kind) {
      case kKindButton: StoreAcquired(code); break;
      case kKindAxisY: StoreAcquired(sign == 0 ? kSourceUp : kSourceDown); break;
      case kKindAxisX: StoreAcquired(sign == 0 ? kSourceRight : kSourceLeft); break;
      case kKindAxisZ: StoreAcquired(kSourceLeftTrigger); break;
      case kKindAxisRz: StoreAcquired(kSourceRightTrigger); break;
      default: result = 0; break;
    }
  }
  DebugPrintf("============>>>>>>>>>     Stop acquisition mode !!!!!!!!!!!!!!!");
  EndAcquisition();
  return result;
}

int32_t TInputPC::AcqiereKey(int32_t typeFilter, int32_t mode, int32_t* device, int32_t* kind, int32_t* code,
                             int32_t* sign) {
  if (!inputLib) {
    DebugPrintf("ERROR in AcqiereKey(): Objet CInputEx non alloué !\n");
    return 0;
  }
  const int32_t count = inputLib->GetDeviceCount();
  auto wanted = [&](int32_t i) {
    return (typeFilter == 0 || inputLib->GetDeviceType(i) == typeFilter) && inputLib->IsDeviceCreated(i);
  };
  std::vector<bool> read(static_cast<size_t>(std::max(count, 0)), false);
  for (int32_t i = 0; i < count; ++i)
    if (wanted(i)) read[static_cast<size_t>(i)] = inputLib->UpdateDevice(i);
  std::this_thread::yield();
  auto found = [&](int32_t i, int32_t k, int32_t c, int32_t s) {
    Report(device, i);
    Report(kind, k);
    Report(code, c);
    Report(sign, s);
    return 1;
  };
  for (int32_t i = 0; i < count; ++i) {
    if (!wanted(i) || !read[static_cast<size_t>(i)]) continue;
    if (mode == kModeButtons) {
      for (int32_t n = 0; n < inputLib->GetButtonCount(i); ++n) {
        const uint32_t button = inputLib->GetButtonCode(i, static_cast<uint32_t>(n));
        if (inputLib->IsButtonDown(i, button)) return found(i, kKindButton, static_cast<int32_t>(button), 0);
      }
    }
    if (inputLib->GetDeviceType(i) != kDeviceJoystick) continue;
    // Only a stick or trigger pushed half way is taken: one resting off centre is no choice.
    auto pushed = [](int32_t v) { return 2 * std::abs(v) >= kAxisPressThreshold ? v : 0; };
    const int32_t x = pushed(inputLib->GetAxisX(i)), y = pushed(inputLib->GetAxisY(i)),
                  z = pushed(inputLib->GetAxisZ(i));
    if (std::abs(x) > 0 || std::abs(y) > 0 || std::abs(z) > 0)
      DebugPrintf("v0=%d - v1=%d - v2=%d", std::abs(x), std::abs(y), std::abs(z));
    if (std::abs(x) > std::abs(y)) return found(i, kKindAxisX, 0, x <= 0 ? 1 : 0);
    if (std::abs(y) > std::abs(x)) return found(i, kKindAxisY, 0, y <= 0 ? 1 : 0);
    const int32_t rx = pushed(inputLib->GetAxisRx(i)), ry = pushed(inputLib->GetAxisRy(i)), rz = pushed(inputLib->GetAxisRz(i));
    if (std::abs(rx) > std::abs(ry)) return found(i, kKindAxisRx, 0, rx <= 0 ? 1 : 0);
    if (std::abs(ry) > std::abs(rx)) return found(i, kKindAxisRy, 0, ry <= 0 ? 1 : 0);
    // A pad's triggers rest at the centre of the range; a raw joystick's Z may rest anywhere.
    if (inputLib->IsPad(i)) {
      if (z > 0 && z >= rz) return found(i, kKindAxisZ, 0, 0);
      if (rz > 0) return found(i, kKindAxisRz, 0, 0);
    }
    if (mode != kModeButtons) continue;
    for (int32_t p = 0; p < inputLib->GetPOVCount(i); ++p) {
      switch (inputLib->GetPOV(i, p)) {
        case 0: return found(i, kKindPovVertical, 0, 0);
        case 9000: return found(i, kKindPovHorizontal, 0, 0);
        case 18000: return found(i, kKindPovVertical, 0, 1);
        case 27000: return found(i, kKindPovHorizontal, 0, 1);
        default: break;
      }
    }
  }
  return 0;
}
