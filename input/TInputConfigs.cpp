/*
 * Manages the list of device configurations, moves them to and from save records, and turns action
 * codes into names for display. Records read back are kept in savedConfigs_, from which a
 * configuration takes its actions now or when its device appears later. Changing actions in the
 * list is followed by AssignPlayersControls, which binds the players' controls again from the
 * default and chosen configurations. Devices are recognised by their product and instance GUIDs,
 * since their numbers are only positions in the current enumeration.
 */
#include <cstdio>
#include <cstring>
#include <new>

#include "core/DebugLog.h"
#include "core/ListLinks.h"
#include "input/PadLayout.h"
#include "input/TInputPC.h"
#include "input/lib/CInputEx.h"
#include "input/lib/KeyNames.h"

TInputConfig* TInputPC::GetConfigAt(int32_t index) const {
  if (index < 0 || index >= configs.count) {
    DebugPrintf("ERROR in GetConfigAt(): configIndex '%d' is out of range !", index);
    return nullptr;
  }
  TInputConfig* c = configs.head;
  while (index-- > 0) c = c->next;
  return c;
}

// A null or unlisted configuration gives -1, which is how InitDevices marks a player without a
// default one.
int32_t TInputPC::IndexOfConfig(const TInputConfig* config) const {
  int32_t index = 0;
  for (const TInputConfig* c = configs.head; c; c = c->next, ++index)
    if (c == config) return index;
  return -1;
}

// Returns null for a null name or when memory runs out. The actions start at -1, so a
// configuration binds nothing until defaults or saved actions are written into it.
TInputConfig* TInputPC::CreateConfig(const char* name, int32_t device, const input::Guid& product,
                                     const input::Guid& instance) {
  if (!name) return nullptr;
  auto* config = new (std::nothrow) TInputConfig;
  if (!config) return nullptr;
  config->name = name;
  config->device = device;
  config->productGuid = product;
  config->instanceGuid = instance;
  for (int32_t& code : config->actions) code = -1;
  LinkAtTail(configs, config);
  return config;
}

// Unlinks the configuration and clears the manager's pointers to it before freeing it, since they
// would otherwise dangle. Later configurations move down one index, so an index taken before the
// call may name another one afterwards.
void TInputPC::DeleteConfig(TInputConfig* config) {
  if (!config) return;
  (config->prev ? config->prev->next : configs.head) = config->next;
  (config->next ? config->next->prev : configs.tail) = config->prev;
  --configs.count;
  for (int32_t player : {kPlayer1, kPlayer2}) {
    if (defaultConfig[player] == config) defaultConfig[player] = nullptr;
    if (chosenConfig[player] == config) chosenConfig[player] = nullptr;
  }
  if (acquisitionConfig == config) acquisitionConfig = nullptr;
  delete config;
}

// Clears the old bindings first, then binds each local player's default configuration with the
// chosen one beside it. A chosen configuration equal to the default binds nothing here, so
// "default only" has to be expressed as a null choice.
int32_t TInputPC::AssignPlayersControls() {
  ClearPlayersControls();
  for (int32_t player = kPlayer1; player < localPlayers; ++player)
    if (defaultConfig[player] && defaultConfig[player] != chosenConfig[player])
      AssignConfig(player, defaultConfig[player], chosenConfig[player]);
  return 1;
}

int32_t TInputPC::SaveConfigToBackup(const TInputConfig* config, TBackupControlConfig* saved) {
  if (!saved || !config) return 1;
  // The GUIDs stored in the configuration are the fallback; GetDeviceInfo receives the addresses
  // of both pointers and can redirect them to the library's own.
  const input::Guid* product = &config->productGuid;
  const input::Guid* instance = &config->instanceGuid;
  if (inputLib) inputLib->GetDeviceInfo(config->device, &product, nullptr, &instance, nullptr, nullptr);
  std::memcpy(saved->productGuid, product->bytes.data(), sizeof saved->productGuid);
  std::memcpy(saved->instanceGuid, instance->bytes.data(), sizeof saved->instanceGuid);
  std::memcpy(saved->actions, config->actions, sizeof saved->actions);
  return 1;
}

namespace {
// A saved action names a key or button (0 to 255), none (-1), a stick direction or a trigger.
bool KnownActionCode(int32_t code) { return code >= kSourceRightTrigger && code <= 255; }

// One unknown code rejects the whole record, so a configuration is not left with a mixture of old
// and damaged actions.
bool KnownActionCodes(const TBackupControlConfig& saved) {
  for (int32_t a = 0; a < kConfigActionCount; ++a) {
    if (KnownActionCode(saved.actions[a])) continue;
    DebugPrintf("ERROR in TInputPC::LoadConfigFromBackup(): Unknown code '%d' for the control '%d' !",
                saved.actions[a], a);
    return false;
  }
  return true;
}

bool SameInstance(const TInputConfig& c, const TBackupControlConfig& saved) {
  return std::memcmp(c.instanceGuid.bytes.data(), saved.instanceGuid, 16) == 0;
}
bool SameProduct(const TInputConfig& c, const TBackupControlConfig& saved) {
  return std::memcmp(c.productGuid.bytes.data(), saved.productGuid, 16) == 0;
}

TBackupControlConfig RecordOf(const TInputConfig& c) {
  TBackupControlConfig r;
  std::memcpy(r.productGuid, c.productGuid.bytes.data(), sizeof r.productGuid);
  std::memcpy(r.instanceGuid, c.instanceGuid.bytes.data(), sizeof r.instanceGuid);
  std::memcpy(r.actions, c.actions, sizeof r.actions);
  return r;
}

// Names of a pad's buttons in the standard pad layout.
constexpr const char* kPadButtonNames[input::kPadButtonCount] = {
    "A", "B", "X", "Y", "BACK", "GUIDE", "START", "LEFT STICK", "RIGHT STICK", "LB", "RB",
    "D-PAD UP", "D-PAD DOWN", "D-PAD LEFT", "D-PAD RIGHT", "MISC", "PADDLE 1", "PADDLE 2", "PADDLE 3",
    "PADDLE 4", "TOUCHPAD"};

// Null means there is nothing to show: an unset action (-1) or a button number past the end of the
// pad's table.
const char* PadCodeName(int32_t code) {
  switch (code) {
    case kSourceLeft: return "STICK LEFT";
    case kSourceRight: return "STICK RIGHT";
    case kSourceUp: return "STICK UP";
    case kSourceDown: return "STICK DOWN";
    case kSourceLeftTrigger: return "LT";
    case kSourceRightTrigger: return "RT";
    default: return code >= 0 && code < input::kPadButtonCount ? kPadButtonNames[code] : nullptr;
  }
}
}  // namespace

// The players' default configurations are tested first, as each has its own key set. Rebinding
// comes last, after the actions it reads have been reset.
void TInputPC::ResetConfigs() {
  for (TInputConfig* c = configs.head; c; c = c->next) {
    if (c == defaultConfig[kPlayer1]) {
      SetDefaultKeyboardConfig(c);
    } else if (c == defaultConfig[kPlayer2]) {
      SetDefaultKeyboardConfig2(c);
    } else if (inputLib && inputLib->IsPad(c->device)) {
      SetDefaultPadConfig(c);
    } else {
      for (int32_t& code : c->actions) code = -1;
    }
  }
  // Devices that are not plugged in go back to their defaults too.
  savedConfigs_.clear();
  AssignPlayersControls();
}

// Only the instance decides whether a saved record is already represented. If a pad took its
// actions from another pad of the same product, both records are written, and the absent pad keeps
// its own.
std::vector<TBackupControlConfig> TInputPC::SavedConfigs() const {
  std::vector<TBackupControlConfig> records;
  for (const TInputConfig* c = configs.head; c; c = c->next) records.push_back(RecordOf(*c));
  for (const TBackupControlConfig& saved : savedConfigs_) {
    bool here = false;
    for (const TInputConfig* c = configs.head; c && !here; c = c->next) here = SameInstance(*c, saved);
    if (!here) records.push_back(saved);
  }
  return records;
}

// An exact instance wins wherever it stands in the list: with a product match at record 0 and an
// instance match at record 1, record 1 is taken. The first product match is used only after the
// whole list has been searched. With no match the actions stay as they are, which lets AddJoystick
// set pad defaults beforehand.
void TInputPC::TakeSavedActions(TInputConfig* config) {
  const TBackupControlConfig* byProduct = nullptr;
  for (const TBackupControlConfig& saved : savedConfigs_) {
    if (SameInstance(*config, saved)) {
      std::memcpy(config->actions, saved.actions, sizeof config->actions);
      return;
    }
    if (!byProduct && SameProduct(*config, saved)) byProduct = &saved;
  }
  if (byProduct) std::memcpy(config->actions, byProduct->actions, sizeof config->actions);
}

// savedConfigs_ is filled before the loop because TakeSavedActions reads from it, and it stays
// filled afterwards for devices that AddJoystick opens later.
void TInputPC::RestoreConfigs(const std::vector<TBackupControlConfig>& records) {
  savedConfigs_.clear();
  for (const TBackupControlConfig& saved : records)
    if (KnownActionCodes(saved)) savedConfigs_.push_back(saved);
  for (TInputConfig* c = configs.head; c; c = c->next) TakeSavedActions(c);
  AssignPlayersControls();
}

int32_t TInputPC::LoadConfigFromBackup(const TBackupControlConfig* record) {
  if (!record || configs.count == 0) return 0;
  const TBackupControlConfig& saved = *record;
  // The codes come from a player's save file: one that names no key, button or direction is a
  // damaged save, whose configuration is not taken.
  if (!KnownActionCodes(saved)) return 0;
  // Both GUIDs have to match here, unlike in TakeSavedActions, where the same product is enough.
  TInputConfig* found = configs.head;
  while (found && (!SameProduct(*found, saved) || !SameInstance(*found, saved))) found = found->next;
  // A configuration in use by player 2 is refused, so that loading player 1's record cannot change
  // player 2's keys.
  if (!found || found == defaultConfig[kPlayer2] || found == chosenConfig[kPlayer2]) return 0;
  // The earlier choice is dropped first; if the record belongs to player 1's default
  // configuration, the choice stays null and the default is bound alone.
  chosenConfig[kPlayer1] = nullptr;
  chosenDevice[kPlayer1] = -1;
  if (found != defaultConfig[kPlayer1]) {
    chosenConfig[kPlayer1] = found;
    // chosenDevice lists only devices needing an extra poll. With default devices 0 and -1, a
    // configuration on device 2 stores 2, while one on device 0 stores -1 because that device is
    // already covered.
    const bool isDefault = found->device == defaultDevice[kPlayer1] || found->device == defaultDevice[kPlayer2];
    chosenDevice[kPlayer1] = isDefault ? -1 : found->device;
  }
  // The actions have to be in place before the controls are bound again, or the bindings would be
  // made from the old ones.
  std::memcpy(found->actions, saved.actions, sizeof found->actions);
  AssignPlayersControls();
  return 1;
}

// Returns null for an unset or unknown control. A joystick's name lives in keyNameBuffer and lasts
// until the next call that writes there, so a caller that needs two names has to copy the first; a
// keyboard's name comes from gKeyNames.
const char* TInputPC::GetConfigControl(int32_t index, int32_t action) {
  const TInputConfig* config = GetConfigAt(index);
  if (!config) {
    DebugPrintf("ERROR in GetConfigControl(): Cannot get the config number '%d' !", index);
    return nullptr;
  }
  if (action < 0 || action >= kConfigActionCount) {
    DebugPrintf("ERROR in GetConfigControl(): Unknown control '%d' !", action);
    return nullptr;
  }
  const int32_t code = config->actions[action];
  switch (inputLib ? inputLib->GetDeviceType(config->device) : 0) {
    case kDeviceKeyboard:
      if (code < 0) return nullptr;
      // A code above 255 would index past the key codes, so it shows the name of entry 0.
      return gKeyNames[code <= 255 ? code : 0].name;
    case kDeviceJoystick:
      keyNameBuffer[0] = '\0';
      if (inputLib->IsPad(config->device)) {
        const char* name = PadCodeName(code);
        // The longest pad names have 11 characters, which fits the 20 bytes of keyNameBuffer; a
        // longer name added to the table has to respect that size.
        return name ? std::strcpy(keyNameBuffer, name) : nullptr;
      }
      switch (code) {
        case kSourceLeft: return std::strcpy(keyNameBuffer, "JLF");
        case kSourceRight: return std::strcpy(keyNameBuffer, "JRG");
        case kSourceUp: return std::strcpy(keyNameBuffer, "JUP");
        case kSourceDown: return std::strcpy(keyNameBuffer, "JDN");
        default:
          // Any negative code other than the four directions has no name on a raw joystick. Button
          // 7 gives "JB7", and from 100 up the number is replaced by a question mark.
          if (code < 0) return nullptr;
          if (code >= 100) return std::strcpy(keyNameBuffer, "JB?");
          std::snprintf(keyNameBuffer, sizeof keyNameBuffer, "JB%d", code);
          return keyNameBuffer;
      }
    default:
      return nullptr;
  }
}
