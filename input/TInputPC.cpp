/*
 * Opens the keyboards and joysticks, gives each a configuration, polls them and turns their state
 * into control values. InitDevices enumerates once at start; after that each PollDevices call also
 * looks for newly plugged joysticks, then updates the devices in use. The other methods read that
 * polled state through the bindings in controls. keyboardDevice and joystickDevice serve the
 * global controls, while defaultConfig and chosenConfig decide what drives each player. A device
 * number of -1 means none, and polling skips it.
 */
#include "input/TInputPC.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "core/DebugLog.h"
#include "core/InputSettings.h"
#include "input/InputEvents.h"
#include "input/lib/CInputEx.h"

TInputPC* gTInput = nullptr;

bool ControlActive(int32_t control) { return gTInput && gTInput->GetControl(control) != 0; }

void ResetInputControls() {
  if (gTInput) gTInput->ResetControls();
}

// Any player count other than 2 becomes 1. The result of InitDevices is not kept, so the object
// also exists when no device could be opened, and its methods have to cope with a null inputLib or
// a keyboardDevice of -1.
TInputPC::TInputPC(void* instance, void* window, int32_t players)
    : localPlayers(players == 2 ? 2 : 1), instance_(instance), window_(window) {
  acquisitionStopwatch.Start();
  grabStopwatch.Start();
  InitDevices();
}

TInputPC::~TInputPC() {
  for (TControl& c : controls) {
    c.primary.reset();
    c.secondary.reset();
  }
  if (inputLib) {
    // Devices are released while the configurations still exist, because the list supplies their
    // numbers. The keyboard and the menus' joystick are skipped in the loop and released once
    // after it.
    for (TInputConfig* c = configs.head; c; c = c->next)
      if (c->device != keyboardDevice && c->device != joystickDevice) inputLib->DeleteDevice(c->device);
    inputLib->DeleteDevice(keyboardDevice);
    inputLib->DeleteDevice(joystickDevice);
  }
  while (configs.head) DeleteConfig(configs.head);
  inputLib.reset();
  // ChatHook reaches the manager through gTInput, so the callback is removed only by the manager
  // gTInput names; destroying another one leaves the chat connected.
  if (gNetChatCallback == &TInputPC::ChatHook && gTInput == this) gNetChatCallback = nullptr;
}

int32_t TInputPC::InitDevices() {
  // Chat is set up before the library, so chat lines work even if the input library fails below.
  ResetChat();
  gNetChatCallback = &TInputPC::ChatHook;
  inputLib.reset(new (std::nothrow) CInputEx);
  if (!inputLib) {
    DebugPrintf("ERROR in TInputPC::TInputPC(): Cannot allocate the input interface !");
    return 0;
  }
  if (!inputLib->CheckVersion(kInputLibraryVersion)) {
    DebugPrintf("ERROR in TInputPC::TInputPC(): Cannot initialize the input interface !");
    return 0;
  }
  if (!inputLib->Initialize(instance_, window_)) {
    DebugPrintf("ERROR in TInputPC::TInputPC(): Cannot create the input interface !");
    return 0;
  }
  inputLib->SetKeyboardLayout(0);
  const int32_t count = inputLib->EnumerateDevices();
  int32_t keyboards = 0;
  TInputConfig* sharedKeyboardConfig = nullptr;  // player 2's on player 1's keyboard
  for (int32_t i = 0; i < count; ++i) {
    const input::Guid* product = nullptr;
    const input::Guid* instance = nullptr;
    const char* name = nullptr;
    if (!inputLib->GetDeviceInfo(i, &product, nullptr, &instance, &name, nullptr)) {
      DebugPrintf("ERROR in TInputPC::TInputPC(): Cannot get the device '%d' !", i);
      continue;
    }
    LogDevice(i, name);
    const int32_t type = inputLib->GetDeviceType(i);
    if (type == kDeviceKeyboard) {
      if (inputLib->CreateDevice(i, true, true, true, true) < 0) {
        DebugPrintf("ERROR in TInputPC::TInputPC(): Cannot create the keyboard device ('%d') !", i);
        continue;
      }
      ++keyboards;
      DebugPrintf("Keyboard '%d' created !", keyboards);
      char configName[300];
      std::snprintf(configName, sizeof configName, "%s %d", name, keyboards);
      TInputConfig* config = CreateConfig(configName, i, *product, *instance);
      // The first keyboard is player 1's. With two local players it also gets a second
      // configuration for player 2, which serves until another keyboard turns up.
      if (keyboards == 1) {
        defaultConfig[kPlayer1] = config;
        SetDefaultKeyboardConfig(config);
        keyboardDevice = i;
        if (localPlayers == 2) {
          std::snprintf(configName, sizeof configName, "%s 2", name);
          sharedKeyboardConfig = CreateConfig(configName, i, *product, *instance);
          defaultConfig[kPlayer2] = sharedKeyboardConfig;
        }
      } else if (keyboards == 2 && localPlayers == 2) {
        // Replaces the configuration shared with player 1's keyboard; that one is still in the
        // list and is removed after the loop.
        defaultConfig[kPlayer2] = config;
      }
    } else if (type == kDeviceJoystick) {
      AddJoystick(i);
    } else if (type != kDeviceMouse) {
      DebugPrintf("ERROR in TInputPC::TInputPC(): Unknown device ('%d') !", i);
    }
  }
  if (keyboards == 0) {
    DebugPrintf("ERROR in TInputPC::TInputPC(): No keyboard detected !");
    return 0;
  }
  defaultDevice[kPlayer1] = defaultConfig[kPlayer1]->device;
  if (localPlayers == 2 && defaultConfig[kPlayer2]) {
    // The second key set goes to whichever configuration player 2 ended up with, on a shared
    // keyboard or a separate one.
    SetDefaultKeyboardConfig2(defaultConfig[kPlayer2]);
    if (sharedKeyboardConfig && defaultConfig[kPlayer2] != sharedKeyboardConfig) DeleteConfig(sharedKeyboardConfig);
    // On a shared keyboard player 2 has no further device to poll, so -1 is stored.
    defaultDevice[kPlayer2] =
        defaultConfig[kPlayer2]->device == defaultDevice[kPlayer1] ? -1 : defaultConfig[kPlayer2]->device;
  }
  // Indices are taken only now, because deleting the shared configuration shifts those behind it:
  // with player 1's at 0, the shared one at 1 and the second keyboard's at 2, the last ends at 1.
  for (int32_t player : {kPlayer1, kPlayer2}) defaultConfigIndex[player] = IndexOfConfig(defaultConfig[player]);
  SetGlobalControls();
  AssignConfig(kPlayer1, defaultConfig[kPlayer1], nullptr);
  if (localPlayers == 2) AssignConfig(kPlayer2, defaultConfig[kPlayer2], nullptr);
  // A pad drives player 1's pod beside the keyboard until the player chooses otherwise.
  if (chosenConfig[kPlayer1]) AssignPlayersControls();
  PollDevices();
  return 1;
}

void TInputPC::LogDevice(int32_t i, const char* name) {
  DebugPrintf("Device %d _____________________________________________", i);
  if (name && *name) DebugPrintf("  Name: %s", name);
  DebugPrintf("   Nombre d'axe : %d", inputLib->GetAxisCount(i));
  DebugPrintf("   Nombre de bouton : %d", inputLib->GetButtonCount(i));
  DebugPrintf("   Nombre de POV : %d", inputLib->GetPOVCount(i));
  DebugPrintf("   Presence FFB : %s", inputLib->HasForceFeedback(i) ? "Detected" : "Not detected");
}

// Serves both the start-up enumeration and joysticks plugged in later. A joystick that cannot be
// opened gets no configuration and changes neither joystickDevice nor player 1's choice.
TInputConfig* TInputPC::AddJoystick(int32_t i) {
  if (inputLib->CreateDevice(i, true, true, false, true) < 0) {
    DebugPrintf("ERROR in TInputPC::TInputPC(): Cannot create the joystick device ('%d') !", i);
    return nullptr;
  }
  ++joystickCount_;
  DebugPrintf("Joystick '%d' created !", joystickCount_);
  // GetBindingValue relies on this range: it doubles the axis value, so full deflection of 128
  // gives 256, close to the 255 of a pressed button.
  DebugPrintf(inputLib->SetAxisRange(i, -128, 128) ? "Initialisation range succed." : "Initialisation range failed !");
  inputLib->SetAutoCenter(i, !inputLib->HasForceFeedback(i));
  // The player's dead zone (hundredths of a percent here): SDL adds none, and a stick that rests
  // off centre would steer the pod and walk the menus by itself.
  if (!inputLib->SetDeadZone(i, gStickDeadZone * 100)) DebugPrintf("Initialisation DeadZone failed !");
  const input::Guid* product = nullptr;
  const input::Guid* instance = nullptr;
  const char* name = nullptr;
  inputLib->GetDeviceInfo(i, &product, nullptr, &instance, &name, nullptr);
  TInputConfig* config = CreateConfig(name ? name : "", i, *product, *instance);
  if (!config) return nullptr;
  const bool pad = inputLib->IsPad(i);
  if (pad) SetDefaultPadConfig(config);
  // Saved actions come after the pad defaults so that they replace them. A raw joystick without a
  // record keeps every action unset.
  TakeSavedActions(config);
  // The first pad, or the first joystick while there is no pad, works the menus; the first pad
  // also drives player 1's pod beside the keyboard, unless the player chose a configuration.
  if (joystickDevice < 0 || (pad && !inputLib->IsPad(joystickDevice))) joystickDevice = i;
  // An existing choice is respected, so AddPluggedDevices has to clear a choice whose pad is gone
  // before calling this method.
  if (pad && !chosenConfig[kPlayer1]) {
    chosenConfig[kPlayer1] = config;
    chosenDevice[kPlayer1] = i;
  }
  return config;
}

void TInputPC::AddPluggedDevices() {
  // The old count is read before adding, because the loops below take the new devices to be
  // numbered from there: with 3 known and 2 added, they are 3 and 4.
  const int32_t count = inputLib->GetDeviceCount();
  const int32_t added = inputLib->AddAttachedDevices();
  if (added <= 0) return;
  // The previous choice and joystick are remembered so that controls are bound again only if one
  // of them really changes.
  const TInputConfig* chosen = chosenConfig[kPlayer1];
  const int32_t joystick = joystickDevice;
  // A pad plugged in while the one in use is gone takes its place, whatever its make or the
  // device node it came under: the menus' joystick, and player 1's pad.
  if (joystickDevice >= 0 && !inputLib->IsAttached(joystickDevice)) joystickDevice = -1;
  bool newPad = false;
  // Looks through all the new devices before opening any. A plain joystick does not displace
  // player 1's absent pad, since without a new pad nothing would fill the emptied choice.
  for (int32_t i = count; i < count + added; ++i) newPad = newPad || inputLib->IsPad(i);
  if (newPad && chosen && !inputLib->IsAttached(chosen->device)) {
    chosenConfig[kPlayer1] = nullptr;
    chosenDevice[kPlayer1] = -1;
  }
  for (int32_t i = count; i < count + added; ++i) {
    const char* name = nullptr;
    inputLib->GetDeviceInfo(i, nullptr, nullptr, nullptr, &name, nullptr);
    LogDevice(i, name);
    AddJoystick(i);
  }
  if (joystickDevice != joystick) SetGlobalControls();
  if (chosenConfig[kPlayer1] != chosen) AssignPlayersControls();
}

// Excludes the two devices PollDevices updates by itself, so that they are not updated twice in
// one poll.
bool TInputPC::IsPollable(int32_t device) const {
  return device >= 0 && device != keyboardDevice && device != joystickDevice;
}

void TInputPC::PollDevices() {
  if (!inputLib) return;
  // The keyboard is read as it stands now, with the keys tapped since the last poll.
  input::LatchKeys();
  // keyboardDevice stays -1 until InitDevices has opened a keyboard, so a failed start does not go
  // looking for new devices. Adding them before the updates lets a new pad be read in the same
  // poll.
  if (keyboardDevice >= 0) AddPluggedDevices();
  if (keyboardDevice >= 0) inputLib->UpdateDevice(keyboardDevice);
  if (joystickDevice >= 0) inputLib->UpdateDevice(joystickDevice);
  for (int32_t device : {defaultDevice[0], defaultDevice[1], chosenDevice[0], chosenDevice[1]})
    if (IsPollable(device)) inputLib->UpdateDevice(device);
}

// Gives the strength of one entry of a control's primary or secondary binding, 0 when it is idle,
// unbound or out of range. Codes of 0 or more are keys or buttons and give 255 when down; negative
// codes are axis directions, except -1, which is unset and gives 0.
int16_t TInputPC::GetBindingValue(int32_t control, int32_t entry, int32_t secondary) {
  if (control < 0 || control >= kControlCount || entry < 0 || entry > 6 || !inputLib) return 0;
  const TControlBinding* b = secondary ? controls[control].secondary.get() : controls[control].primary.get();
  if (!b) return 0;
  const int16_t code = b->entries[entry];
  if (code >= 0) return inputLib->IsButtonDown(b->device, static_cast<uint32_t>(code)) ? 255 : 0;
  int32_t v = 0;
  switch (code) {
    // Opposite directions read the same axis with opposite signs, so at most one of them is
    // positive: at X = -100, left gives 200 and right gives 0.
    case kSourceLeft: v = -inputLib->GetAxisX(b->device); break;
    case kSourceRight: v = inputLib->GetAxisX(b->device); break;
    case kSourceUp: v = inputLib->GetAxisY(b->device); break;
    case kSourceDown: v = -inputLib->GetAxisY(b->device); break;
    case kSourceLeftTrigger: v = inputLib->GetAxisZ(b->device); break;
    case kSourceRightTrigger: v = inputLib->GetAxisRz(b->device); break;
    default: return 0;
  }
  // The half of the axis pointing the other way counts as 0. The cap keeps the doubled value
  // within int16_t, whose largest value is 0x7FFF.
  return static_cast<int16_t>(v > 0 ? std::min(2 * v, 0x7FFF) : 0);
}

// Copies the binding over an existing primary one and does not create a missing one. Control 0 is
// refused here, although GetBindingValue accepts it.
int32_t TInputPC::SetControlBinding(const TControlBinding* binding, int32_t control) {
  if (!binding || control < 1 || control >= kControlCount || !controls[control].primary) return 0;
  *controls[control].primary = *binding;
  return 1;
}
