#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "input/TInput.h"
#include "input/TBackupControlConfig.h"
#include "input/TInputConfig.h"

class CInputEx;

enum : int32_t { kPlayer1 = 0, kPlayer2 = 1 };
enum : int32_t { kTextGrabEnter = 0, kTextGrabCancelled = 1, kTextGrabTab = 2 };
constexpr int32_t kChatLines = 5;
constexpr int32_t kMaxGrabbedText = 128;

// The network game's hook for chat lines (text, 1 when typed here); the input manager installs it.
using NetChatCallback = void (*)(const char* line, int32_t local);
extern NetChatCallback gNetChatCallback;

// Called when a text grab ends with notification; the menu interface installs it to tell the
// script objects of its entities.
extern void (*gTextGrabEndHook)();

// The input manager: keyboards and joysticks into the table of controls, control
// configurations, key acquisition, text grab and the chat lines.
class TInputPC : public TInput {
 public:
  // instance and window are handed to the input library; localPlayers is 1 or 2.
  TInputPC(void* instance, void* window, int32_t localPlayers = 1);
  ~TInputPC() override;
  TInputPC(const TInputPC&) = delete;
  TInputPC& operator=(const TInputPC&) = delete;

  int32_t InitDevices();
  void PollDevices() override;
  int16_t GetBindingValue(int32_t control, int32_t entry, int32_t secondary) override;
  int32_t SetControlBinding(const TControlBinding* binding, int32_t control) override;

  // Bindings.
  int32_t SetControl(int32_t control, int32_t key, int32_t keyboardDevice, int32_t joystickCode, int32_t joystickDevice);
  void ClearControl(int32_t control);
  int32_t AssignConfig(int32_t player, const TInputConfig* config, const TInputConfig* second);
  void ClearPlayersControls();
  void SetDefaultKeyboardConfig(TInputConfig* config);
  void SetDefaultKeyboardConfig2(TInputConfig* config);
  // A pad's defaults: the stick or the d-pad steers, the right trigger accelerates, the left one
  // brakes, the face buttons choose the modules and use the bonus.
  void SetDefaultPadConfig(TInputConfig* config);
  void SetGlobalControls();

  // Configurations.
  TInputConfig* GetConfigAt(int32_t index) const;
  int32_t IndexOfConfig(const TInputConfig* config) const;
  TInputConfig* CreateConfig(const char* name, int32_t device, const input::Guid& product, const input::Guid& instance);
  void DeleteConfig(TInputConfig* config);
  int32_t AssignPlayersControls();
  // Player 1's configuration into the save's record and back; without a record (no save object)
  // saving does nothing and loading takes nothing.
  int32_t SaveConfigToBackup(const TInputConfig* config, TBackupControlConfig* saved);
  int32_t LoadConfigFromBackup(const TBackupControlConfig* saved);
  const char* GetConfigControl(int32_t index, int32_t action);
  // Every configuration back to its defaults (a keyboard's or a pad's keys, none on a joystick
  // read raw), and the players' controls bound again.
  void ResetConfigs();
  // The configurations kept from one run to the next: one record per configuration of a device
  // here, and those read earlier for devices that are not plugged in.
  std::vector<TBackupControlConfig> SavedConfigs() const;
  // Takes records read back: each configuration of the same device (the same instance, else the
  // same product) gets its actions, now or when its device is plugged in; the players' controls
  // are bound again. Records with a code that names no key, button or axis are left out.
  void RestoreConfigs(const std::vector<TBackupControlConfig>& records);

  // Key acquisition.
  int32_t SetConfigControl(int32_t index, int32_t action, int32_t timeoutMs);
  int32_t UpdateAcquisition() override;
  int32_t AcqiereKey(int32_t typeFilter, int32_t mode, int32_t* device, int32_t* kind, int32_t* code, int32_t* sign);

  // Text grab.
  int32_t StartTextGrab(const int32_t* device, int32_t maximum, int32_t tabAllowed);
  int32_t AddGrabbedChar(char c);
  int32_t RemoveGrabbedChar(int32_t position);
  int32_t StopTextGrab(int32_t reason, int32_t notify);
  int32_t UpdateTextGrab();

  // Chat lines; any thread may add a line.
  void ResetChat();
  void AddChatLine(const char* text, int32_t local);
  int32_t GetLastChatLine();
  // The line at a position 0 to 4, oldest first; empty outside.
  std::string GetChatLineAt(int32_t position);
  int32_t IsLocalChatLine(int32_t position);
  // The hook handed to the network game: adds the line when the manager exists.
  static void ChatHook(const char* text, int32_t local);

  std::unique_ptr<CInputEx> inputLib;
  int32_t keyboardDevice = -1;
  int32_t joystickDevice = -1;
  TInputConfigList configs;
  TInputConfig* defaultConfig[2] = {};
  int32_t defaultConfigIndex[2] = {-1, -1};
  TInputConfig* chosenConfig[2] = {};
  // Further devices to poll: the default and the chosen configurations' devices of each player.
  int32_t defaultDevice[2] = {-1, -1};
  int32_t chosenDevice[2] = {-1, -1};
  int32_t localPlayers;

  // Key acquisition (the active flag is shared with text grab).
  bool acquisitionActive = false;
  // Acquisition takes an input only once nothing was held, so that the key or button that
  // started it is not taken.
  bool acquisitionArmed = false;
  TInputConfig* acquisitionConfig = nullptr;
  int16_t acquisitionAction = -1;
  TStopwatch acquisitionStopwatch;
  int32_t acquisitionTimeout = 0;
  char keyNameBuffer[20] = {};

  // Text grab.
  bool textGrab = false;
  char grabbedText[kMaxGrabbedText + 1] = {};
  int32_t grabbedLength = 0;
  int32_t grabbedMaximum = kMaxGrabbedText;
  int32_t grabDevice = -1;
  bool grabTabAllowed = false;
  bool grabRepeating = false;
  bool grabHeld = false;
  int32_t grabLastKey = -1;
  int32_t grabKeyDownAtStart = -1;  // a key down as the grab started, which acts only once let go
  TStopwatch grabStopwatch;
  int32_t grabEndReason = kTextGrabEnter;

 private:
  struct ChatLine {
    char text[256];
    int32_t local;
  };
  struct GrabKeys {
    bool looked = false;
    int32_t esc = 0, enter = 0, enterNumpad = 0, del = 0, sup = 0, tab = 0;
  };

  int32_t AcquisitionStep();
  void LogDevice(int32_t index, const char* name);
  // Opens a joystick of the table with its configuration; null when it cannot be opened.
  TInputConfig* AddJoystick(int32_t index);
  // Takes in the joysticks plugged in since the last frame.
  void AddPluggedDevices();
  // The actions of a restored record for the configuration's device, when there is one.
  void TakeSavedActions(TInputConfig* config);
  void EndAcquisition();
  void HandleGrabbedKey(int32_t code);
  void AddTypedText();
  void StoreAcquired(int32_t code);
  bool IsPollable(int32_t device) const;

  GrabKeys grabKeys_;
  int32_t joystickCount_ = 0;
  std::vector<TBackupControlConfig> savedConfigs_;
  std::mutex chatMutex_;
  ChatLine chat_[kChatLines] = {};
  int32_t chatOrder_[kChatLines] = {0, 1, 2, 3, 4};
  void* instance_;
  void* window_;
};

extern TInputPC* gTInput;

// Whether the input manager's control is on; false without an input manager.
bool ControlActive(int32_t control);
// Clears the input manager's controls, when there is one, so that what is held acts no further.
void ResetInputControls();

// Code of the first key-name entry with that name; 0 when none has it.
int32_t FindKeyCode(const char* name);
