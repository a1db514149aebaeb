#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>

#include "input/PadLayout.h"
#include "input/TInputPC.h"
#include "input/lib/CInputEx.h"
#include "input/lib/KeyNames.h"

namespace {

struct ControlRule {
  int16_t required = -1;
  int16_t excluding[2] = {-1, -1};
  bool autoRepeat = false;
};

// Rules that every binding of a control follows: a strafe needs its turn held, the plain air
// brake stands back while a turn is held, menu-like keys repeat.
// Every element is filled before any is changed: GCC 12 evaluating this at compile time gave the
// touched elements of a value-initialised array zeros in place of their member initialisers, so the
// optimised build made control 0 a required control of the strafes and the air brake.
constexpr std::array<ControlRule, kControlCount> kRules = [] {
  std::array<ControlRule, kControlCount> r;
  r.fill(ControlRule{});
  r[4].required = 2;
  r[5].required = 3;
  r[28].excluding[0] = 2;
  r[28].excluding[1] = 3;
  r[43].required = 40;
  r[44].required = 41;
  r[42].excluding[0] = 40;
  r[42].excluding[1] = 41;
  for (int32_t c : {7, 8, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 29, 30, 31, 32, 33})
    r[c].autoRepeat = true;
  return r;
}();
static_assert(kRules[28].required == -1 && kRules[4].excluding[0] == -1 && !kRules[4].autoRepeat,
              "a rule lost its member initialisers");

constexpr int32_t kPauseControl = 37, kMenuTab = 26;

// The controls each configuration action binds, for player 1 and player 2 (-1 ends a list).
constexpr int8_t kActionControls[2][kConfigActionCount][3] = {
    {{0, -1, -1}, {1, -1, -1}, {2, -1, -1}, {3, -1, -1}, {28, 4, 5}, {-1, -1, -1}, {-1, -1, -1},
     {6, -1, -1}, {7, -1, -1}, {8, -1, -1}, {9, -1, -1}, {10, -1, -1}, {29, -1, -1}, {30, -1, -1},
     {31, -1, -1}, {33, -1, -1}, {32, -1, -1}, {11, -1, -1}},
    {{38, -1, -1}, {39, -1, -1}, {40, -1, -1}, {41, -1, -1}, {42, 43, 44}, {-1, -1, -1}, {-1, -1, -1},
     {45, -1, -1}, {46, -1, -1}, {47, -1, -1}, {48, -1, -1}, {49, -1, -1}, {50, -1, -1}, {51, -1, -1},
     {52, -1, -1}, {53, -1, -1}, {-1, -1, -1}, {-1, -1, -1}},
};

// Keyboard defaults by action; "" means no key, null leaves the action unset.
constexpr const char* kPlayer1Keys[kConfigActionCount] = {
    "", "", "LEFT", "RIGHT", "LEFT CONTROL", "LEFT CONTROL", "LEFT CONTROL", "UP", "ENTER", "DELETE",
    "LEFT SHIFT", "", "Q", "D", "S", "DOWN", "SPACE", "F1"};
constexpr const char* kPlayer2Keys[kConfigActionCount] = {
    "", "", "4 NUMPAD", "6 NUMPAD", "2 NUMPAD", "2 NUMPAD", "2 NUMPAD", "8 NUMPAD", "", "", "7 NUMPAD", "",
    "SUP", "END", "PAGE DOWN", "9 NUMPAD", nullptr, nullptr};

// A pad's defaults by action, in the standard pad layout: steering on the stick (the d-pad goes
// with it), the triggers for thrust and the air brake, the face buttons for the bonus and the
// modules, the shoulders for the module's trigger and the next module.
constexpr int32_t kPadDefaults[kConfigActionCount] = {
    -1, -1, kSourceLeft, kSourceRight, kSourceLeftTrigger, -1, -1, kSourceRightTrigger, -1, -1,
    input::kPadRightShoulder, -1, input::kPadX, input::kPadY, input::kPadB, input::kPadA,
    input::kPadLeftShoulder, input::kPadBack};

// The d-pad's button of a stick direction and back: on a pad either one reads for the other.
int32_t PadAlternative(int32_t code) {
  switch (code) {
    case kSourceLeft: return input::kPadLeft;
    case kSourceRight: return input::kPadRight;
    case kSourceUp: return input::kPadUp;
    case kSourceDown: return input::kPadDown;
    case input::kPadLeft: return kSourceLeft;
    case input::kPadRight: return kSourceRight;
    case input::kPadUp: return kSourceUp;
    case input::kPadDown: return kSourceDown;
    default: return -1;
  }
}

void FillDefaults(TInputConfig* config, const char* const (&keys)[kConfigActionCount]) {
  if (!config) return;
  for (int32_t a = 0; a < kConfigActionCount; ++a) config->actions[a] = keys[a] ? FindKeyCode(keys[a]) : -1;
}

void BuildBinding(TControlBinding& b, int32_t control, int32_t device, int32_t code) {
  const ControlRule& rule = kRules[control];
  b.device = device;
  b.entries[0] = static_cast<int16_t>(code);
  b.entries[1] = rule.required;
  b.entries[2] = -1;
  b.entries[3] = b.entries[4] = -1;
  b.entries[5] = rule.excluding[0];
  b.entries[6] = rule.excluding[1];
  b.analog = 0;
  b.ramp = 0;
  b.scale = 1.0f;
  b.autoRepeat = rule.autoRepeat ? 1 : 0;
  b.repeatCounter = 0;
}

TControlBinding& Allocated(std::unique_ptr<TControlBinding>& binding) {
  if (!binding) binding = std::make_unique<TControlBinding>();
  return *binding;
}

}  // namespace

int32_t FindKeyCode(const char* name) {
  for (int32_t code = 0; code < 256; ++code)
    if (std::strcmp(gKeyNames[code].name, name) == 0) return code;
  return 0;
}

int32_t TInputPC::SetControl(int32_t control, int32_t key, int32_t keyboard, int32_t joystickCode, int32_t joystick) {
  if (control < 0 || control >= kControlCount) return 0;
  TControl& c = controls[control];
  c.value = 0;
  if (keyboard >= 0 && key != -1) {
    TControlBinding& b = Allocated(c.primary);
    BuildBinding(b, control, keyboard, key);
    // Key code 255 stands for no key.
    for (int16_t& entry : b.entries)
      if (entry == 255) entry = -1;
  }
  if (joystick >= 0 && joystickCode != -1) {
    TControlBinding& b = Allocated(c.secondary);
    BuildBinding(b, control, joystick, joystickCode);
    // A stick steers by how far it is pushed; for a control that repeats like a key (the menus')
    // it is a key pressed from half way.
    b.analog = IsAxisSource(joystickCode) && !b.autoRepeat ? 1 : 0;
    if (inputLib && inputLib->IsPad(joystick)) b.entries[3] = static_cast<int16_t>(PadAlternative(joystickCode));
  }
  return 1;
}

void TInputPC::ClearControl(int32_t control) {
  if (control < 0 || control >= kControlCount) return;
  controls[control].value = 0;
  controls[control].primary.reset();
  controls[control].secondary.reset();
}

int32_t TInputPC::AssignConfig(int32_t player, const TInputConfig* config, const TInputConfig* second) {
  if ((player != kPlayer1 && player != kPlayer2) || !config) return 0;
  for (int32_t a = 0; a < kConfigActionCount; ++a) {
    for (int8_t control : kActionControls[player][a]) {
      if (control < 0) break;
      SetControl(control, config->actions[a], config->device, second ? second->actions[a] : -1,
                 second ? second->device : -1);
    }
  }
  return 1;
}

void TInputPC::ClearPlayersControls() {
  // Control 11 (action 17) is cleared with the others, so that an unset action never keeps the
  // binding of an earlier configuration.
  for (int32_t control : {0, 1, 2, 3, 28, 4, 5, 6, 7, 8, 9, 10, 29, 30, 31, 33, 32, 11}) ClearControl(control);
  if (localPlayers == 2)
    for (int32_t control = 38; control <= 53; ++control) ClearControl(control);
}

void TInputPC::SetDefaultKeyboardConfig(TInputConfig* config) { FillDefaults(config, kPlayer1Keys); }
void TInputPC::SetDefaultKeyboardConfig2(TInputConfig* config) { FillDefaults(config, kPlayer2Keys); }

void TInputPC::SetDefaultPadConfig(TInputConfig* config) {
  if (config) std::copy(std::begin(kPadDefaults), std::end(kPadDefaults), config->actions);
}

void TInputPC::SetGlobalControls() {
  static constexpr struct {
    int32_t control;
    const char* key;
    int32_t joystick;
  } kShared[] = {{20, "UP", kSourceUp},  {21, "DOWN", kSourceDown}, {22, "LEFT", kSourceLeft},
                 {23, "RIGHT", kSourceRight}, {24, "ESC", 1}, {25, "ENTER", 0}, {26, "TAB", -1}, {27, "C", -1},
                 {34, "DOWN", -1}, {35, "UP", -1}, {36, "RIGHT CONTROL", -1}, {37, "ESC", -1}, {12, "F2", -1}};
  // A pad's Start pauses the race as Escape does, and its Y is the menus' Tab.
  const bool pad = inputLib && inputLib->IsPad(joystickDevice);
  auto padButton = [&](int32_t control) {
    if (control == kPauseControl) return static_cast<int32_t>(input::kPadStart);
    return control == kMenuTab ? static_cast<int32_t>(input::kPadY) : -1;
  };
  for (const auto& s : kShared) {
    const int32_t joystick = pad && padButton(s.control) >= 0 ? padButton(s.control) : s.joystick;
    SetControl(s.control, FindKeyCode(s.key), keyboardDevice, joystick, joystickDevice);
  }
}
