// Script functions of the players' control configurations, key redefinition, text entry and
// the chat lines.
#include <string>

#include "script/ScriptFncControls.h"

#include "core/DebugLog.h"
#include "frontend/TBackup.h"
#include "frontend/TInterfaceMenu.h"
#include "input/TInputConfig.h"
#include "input/TInputPC.h"
#include "race/EntitySnapshot.h"
#include "race/PodScriptCalls.h"
#include "race/TEntityManager.h"
#include "script/ScriptBinding.h"

namespace {

// The player number is used as an index into the per-player arrays of gTInput, so it must pass
// this test first.
bool IsPlayer(int32_t player) { return player == kPlayer1 || player == kPlayer2; }

int8_t AssignConfigToPlayer(int32_t player, int32_t index) {
  if (!gTInput) return 0;
  TInputPC& in = *gTInput;
  // The configuration is looked up before the player is checked, so when both are wrong only the
  // configuration is reported.
  TInputConfig* config = in.GetConfigAt(index);
  if (!config) {
    DebugPrintf("SCRIPT ERROR in AssignConfigToPlayer(): configIndex '%d' is out of range !", index);
    return 0;
  }
  if (!IsPlayer(player)) {
    DebugPrintf("SCRIPT ERROR in AssignConfigToPlayer(): playerIndex '%d' is out of range !", player);
    return 0;
  }
  // A configuration serves one player only.
  if (player == kPlayer1) {
    // Player 1 may take neither the default nor the chosen configuration of player 2; the refusal
    // comes before anything is saved.
    if (config == in.defaultConfig[kPlayer2] || config == in.chosenConfig[kPlayer2]) return 0;
    // Saved ahead of the next test, so that player 1's return to his own default is recorded too.
    // Without a backup a null target is passed.
    in.SaveConfigToBackup(config, gTBackup ? &gTBackup->controlConfig : nullptr);
    // For his own default the call ends here with success, and chosenConfig and chosenDevice stay
    // as they were.
    if (config == in.defaultConfig[kPlayer1]) return 1;
  } else if (config == in.defaultConfig[kPlayer1] || config == in.defaultConfig[kPlayer2] ||
             config == in.chosenConfig[kPlayer1]) {
    // Player 2 is held to more: both defaults and player 1's chosen configuration are refused, and
    // nothing is saved for him.
    return 0;
  }
  in.chosenConfig[player] = config;
  // A configuration counts as a keyboard one when its device is either player's default device. It
  // then gets -1 as chosen device, while any other keeps its device number.
  const bool keyboard = config->device == in.defaultDevice[kPlayer1] || config->device == in.defaultDevice[kPlayer2];
  in.chosenDevice[player] = keyboard ? -1 : config->device;
  return 1;
}

const char* GetPlayerConfig(int32_t player) {
  if (!IsPlayer(player)) {
    DebugPrintf("SCRIPT ERROR in GetPlayerConfig(): playerIndex '%d' is out of range !", player);
    return nullptr;
  }
  // Null means that there is no input or that this player has no chosen configuration. The
  // returned text belongs to the configuration.
  const TInputConfig* config = gTInput ? gTInput->chosenConfig[player] : nullptr;
  return config ? config->name.c_str() : nullptr;
}

int8_t GetPlayerConfigIndex(int32_t player) {
  if (!IsPlayer(player)) {
    DebugPrintf("SCRIPT ERROR in GetPlayerConfig(): playerIndex '%d' is out of range !", player);
    return -1;
  }
  const TInputConfig* config = gTInput ? gTInput->chosenConfig[player] : nullptr;
  // The index is narrowed to int8_t; -1 stands for no chosen configuration as well as for a bad
  // player.
  return config ? static_cast<int8_t>(gTInput->IndexOfConfig(config)) : -1;
}

int32_t GetPlayerDefaultConfigIndex(int32_t player) {
  if (!IsPlayer(player)) {
    DebugPrintf("SCRIPT ERROR in GetPlayerConfig(): Player '%d' is out of range !", player);
    return -1;
  }
  return gTInput ? gTInput->defaultConfigIndex[player] : -1;
}

int32_t GetConfigNum() { return gTInput ? static_cast<int32_t>(gTInput->configs.count) : 0; }

const char* GetConfigName(int32_t index) {
  const TInputConfig* config = gTInput ? gTInput->GetConfigAt(index) : nullptr;
  // A missing gTInput ends here too, and is logged with the same message as a wrong index.
  if (!config) {
    DebugPrintf("SCRIPT ERROR in GetConfigName(): configIndex '%d' is out of range !", index);
    return nullptr;
  }
  return config->name.c_str();
}

// The game has one layout of its own for keyboards and for pads, configuration 0; the players'
// changes to it are their configurations.
int32_t GetPadConfig() { return 0; }
// Configuration 0 puts every control configuration back to the game's layout and binds the
// players' controls again; any other does nothing.
void SetPadConfig(int32_t configuration) {
  // Affects the configurations of both players at once, not just one.
  if (gTInput && configuration == 0) gTInput->ResetConfigs();
}

int32_t AddPlayersControls() { return gTInput ? gTInput->AssignPlayersControls() : 0; }

int8_t SetConfigControl(int32_t index, int32_t action, int32_t timeoutMs) {
  return gTInput && gTInput->SetConfigControl(index, action, timeoutMs) ? 1 : 0;
}

const char* GetConfigControl(int32_t index, int32_t action) {
  return gTInput ? gTInput->GetConfigControl(index, action) : nullptr;
}

// A running text grab does not count, so a script sees 1 only while a control is being redefined.
int8_t IsInAcqMode() { return gTInput && gTInput->acquisitionActive && !gTInput->textGrab ? 1 : 0; }

// Differs from StartTextGrabNoTab in the last argument, 1 here and 0 there, and in reducing the
// result to 0 or 1.
int8_t StartTextGrab(int32_t maximum) {
  return gTInput && gTInput->StartTextGrab(&gTInput->keyboardDevice, maximum, 1) ? 1 : 0;
}
int32_t StartTextGrabNoTab(int32_t maximum) {
  return gTInput ? gTInput->StartTextGrab(&gTInput->keyboardDevice, maximum, 0) : 0;
}
// Ends the grab with the cancelled reason, which IsGrabbedTextCanceled can then report.
int8_t StopTextGrab() { return gTInput && gTInput->StopTextGrab(kTextGrabCancelled, 1) ? 1 : 0; }
const char* GetGrabbedText() { return gTInput ? gTInput->grabbedText : nullptr; }
// Returns the end reason itself and not a plain yes or no, with -1 when there is no input.
int8_t IsGrabbedTextCanceled() { return gTInput ? static_cast<int8_t>(gTInput->grabEndReason) : -1; }

int8_t ResetChat() {
  if (!gTInput) return 0;
  gTInput->ResetChat();
  return 1;
}
int32_t GetMaxLineForChat() { return gTInput ? kChatLines : -1; }
int8_t GetLastChatLine() { return gTInput ? static_cast<int8_t>(gTInput->GetLastChatLine()) : -1; }

// The line's copy lives until the next call.
const char* GetChatLineAt(int32_t position) {
  static std::string line;
  // Valid positions run from 0 to kChatLines - 1, the count that GetMaxLineForChat gives to
  // scripts.
  if (!gTInput || position < 0 || position >= kChatLines) return nullptr;
  // The static string keeps the text alive after the return; a local one would leave the script
  // with a dangling pointer.
  line = gTInput->GetChatLineAt(position);
  return line.c_str();
}
int8_t IsLocalChatLine(int32_t position) { return gTInput && gTInput->IsLocalChatLine(position) ? 1 : 0; }

// Each entity's Notify runs with the entity as its manager's CURRENT.
void NotifyEntities(TEntityManager* manager) {
  if (!manager) return;
  // Goes through a snapshot because a Notify script may add or remove entities, which would
  // disturb a loop over the live list.
  for (TEntity* entity : Snapshot(manager->entities)) {
    TEntity* saved = manager->current;
    manager->current = entity;
    ScriptNotify(*entity, 1);
    // Puts back the entity that was current before, so a notification sent from within another
    // script does not change that script's CURRENT.
    manager->current = saved;
  }
}

}  // namespace

// Tells the menu's own entities first, then those of the popups. Without a menu there is nobody to
// tell.
void NotifyScriptsOfTextGrabEnd() {
  if (!gTInterfaceMenu) return;
  NotifyEntities(gTInterfaceMenu->interfaceManager);
  NotifyEntities(gTInterfaceMenu->popupManager);
}

// Only the functions listed here are offered to scripts; NotifyScriptsOfTextGrabEnd is absent
// because C++ code calls it.
void AttachScriptFncControls() {
  SV_ATTACH_SCRIPT_BODY(AssignConfigToPlayer);
  SV_ATTACH_SCRIPT_BODY(GetPlayerConfig);
  SV_ATTACH_SCRIPT_BODY(GetPlayerConfigIndex);
  SV_ATTACH_SCRIPT_BODY(GetPlayerDefaultConfigIndex);
  SV_ATTACH_SCRIPT_BODY(GetConfigNum);
  SV_ATTACH_SCRIPT_BODY(GetConfigName);
  SV_ATTACH_SCRIPT_BODY(AddPlayersControls);
  SV_ATTACH_SCRIPT_BODY(GetPadConfig);
  SV_ATTACH_SCRIPT_BODY(SetPadConfig);
  SV_ATTACH_SCRIPT_BODY(SetConfigControl);
  SV_ATTACH_SCRIPT_BODY(GetConfigControl);
  SV_ATTACH_SCRIPT_BODY(IsInAcqMode);
  SV_ATTACH_SCRIPT_BODY(StartTextGrab);
  SV_ATTACH_SCRIPT_BODY(StartTextGrabNoTab);
  SV_ATTACH_SCRIPT_BODY(StopTextGrab);
  SV_ATTACH_SCRIPT_BODY(GetGrabbedText);
  SV_ATTACH_SCRIPT_BODY(IsGrabbedTextCanceled);
  SV_ATTACH_SCRIPT_BODY(ResetChat);
  SV_ATTACH_SCRIPT_BODY(GetMaxLineForChat);
  SV_ATTACH_SCRIPT_BODY(GetLastChatLine);
  SV_ATTACH_SCRIPT_BODY(GetChatLineAt);
  SV_ATTACH_SCRIPT_BODY(IsLocalChatLine);
}
