#pragma once
#include <map>
#include <memory>

#include "input/lib/CForceEffectFiles.h"
#include "input/lib/CInputExBase.h"

// The version text a caller must present before the library works.
inline constexpr char kInputLibraryVersion[] = "v1.00.03";

// The input library's one object.
class CInputEx : public CInputExBase {
 public:
  CInputEx() = default;
  ~CInputEx() override;

  // True, and the library enabled, when the text is exactly the library's version.
  bool CheckVersion(const char* version);
  // Stores the program instance and window and starts the device layer; false while not enabled.
  bool Initialize(void* instance, void* window);
  void* GetInstance() const;
  void* GetWindow() const { return window_; }
  input::Device* GetDevice(int32_t index);
  // True for a device of the table read in the standard pad layout (input/PadLayout.h).
  bool IsPad(int32_t index);
  // Joysticks plugged in since the table was filled join its end; the number added, 0 when
  // nothing was plugged in or out since the last call.
  int32_t AddAttachedDevices();
  // Whether the device of the table is plugged in: a keyboard or mouse always is, a joystick when
  // the system still lists its identity.
  bool IsAttached(int32_t index);

  int32_t CreateDevice(int32_t index, bool absoluteAxes, bool exclusive, bool foreground, bool forceFeedback) override;
  bool DeleteDevice(int32_t index) override;
  int32_t EnumerateDevices() override;
  int32_t GetDeviceCount() override;
  bool IsDeviceCreated(int32_t index) override;
  bool SetAutoCenter(int32_t index, bool on) override;
  bool SetAxisRange(int32_t index, int32_t minimum, int32_t maximum) override;
  bool SetDeadZone(int32_t index, int32_t deadZone) override;
  bool UpdateDevice(int32_t index) override;
  bool InitForceFeedback(int32_t index, bool on) override;
  void SetChangeCallback(int32_t index, InputChangeCallback callback, uint32_t user, bool on) override;
  bool ReservedSlot(uint32_t a, uint32_t b, uint32_t c) override;
  int32_t GetDeviceType(int32_t index) override;
  bool GetDeviceInfo(int32_t index, const input::Guid** productGuid, const char** productName,
                     const input::Guid** instanceGuid, const char** instanceName,
                     const input::Guid** forceFeedbackDriver) override;
  int32_t GetAxisCount(int32_t index) override;
  int32_t GetButtonCount(int32_t index) override;
  int32_t GetPOVCount(int32_t index) override;
  bool HasForceFeedback(int32_t index) override;
  int32_t GetAxisX(int32_t index) override;
  int32_t GetAxisY(int32_t index) override;
  int32_t GetAxisZ(int32_t index) override;
  int32_t GetAxisRx(int32_t index) override;
  int32_t GetAxisRy(int32_t index) override;
  int32_t GetAxisRz(int32_t index) override;
  bool IsButtonDown(int32_t index, uint32_t code) override;
  uint32_t GetButtonCode(int32_t index, uint32_t n) override;
  int32_t GetSlider(int32_t index, int32_t n) override;
  uint32_t GetPOV(int32_t index, int32_t n) override;
  int32_t LoadEffectFile(const char* path) override;
  bool StartEffect(int32_t index, int32_t id) override;
  int32_t CreateEffect(int32_t index, int32_t type, int32_t a, float b) override;
  bool CreateEffectsFromFile(int32_t index, int32_t id) override;
  bool ReleaseEffect(int32_t index, int32_t id) override;
  void UnloadEffectFile(int32_t id) override;
  bool StopEffect(int32_t index, int32_t id) override;
  int32_t GetEffectCount(int32_t index, int32_t id) override;
  bool GetEffectInfo(int32_t index, int32_t id, int32_t n, EffectInfo* info) override;
  bool GetEffectParams(int32_t index, int32_t id, int32_t n, EffectParams* params) override;
  bool SetEffectParams(int32_t index, int32_t id, int32_t n, const EffectParams* params) override;
  bool GetEffectAxes(int32_t index, int32_t id, int32_t n, EffectAxes* axes) override;
  bool SetEffectAxes(int32_t index, int32_t id, int32_t n, const EffectAxes* axes) override;
  bool GetEffectDirection(int32_t index, int32_t id, int32_t n, EffectAxes* directions) override;
  bool SetEffectDirection(int32_t index, int32_t id, int32_t n, const EffectAxes* directions) override;
  bool GetEffectEnvelope(int32_t index, int32_t id, int32_t n, EffectEnvelope* envelope) override;
  bool SetEffectEnvelope(int32_t index, int32_t id, int32_t n, const EffectEnvelope* envelope) override;
  bool GetEffectCondition(int32_t index, int32_t id, int32_t n, EffectCondition* condition) override;
  bool SetEffectCondition(int32_t index, int32_t id, int32_t n, const EffectCondition* condition) override;
  bool GetEffectPeriodic(int32_t index, int32_t id, int32_t n, EffectPeriodic* periodic) override;
  bool SetEffectPeriodic(int32_t index, int32_t id, int32_t n, const EffectPeriodic* periodic) override;
  bool GetEffectConstantForce(int32_t index, int32_t id, int32_t n, EffectConstantForce* force) override;
  bool SetEffectConstantForce(int32_t index, int32_t id, int32_t n, const EffectConstantForce* force) override;
  bool GetEffectRamp(int32_t index, int32_t id, int32_t n, EffectRamp* ramp) override;
  bool SetEffectRamp(int32_t index, int32_t id, int32_t n, const EffectRamp* ramp) override;
  bool UpdateEffect(int32_t index, int32_t id, int32_t n) override;
  int32_t DetectKeyboardLayout(int32_t languageId) override;
  void SetKeyboardLayout(int32_t layout) override;
  bool CreateDirectInput() override;

 private:
  CInputDevice* Object(int32_t index);
  // The record of an index that has a device object and an open device.
  InputDeviceRecord* OpenRecord(int32_t index);
  int32_t AxisValue(int32_t index, int axis, bool negate);
  CForceEffectManager* Manager(int32_t index);
  // The description behind slot n of an effect id on a device.
  ForceEffectDescription* Description(int32_t index, int32_t id, int32_t n);

  std::map<int32_t, std::unique_ptr<CInputDevice>> devices_;
  CForceEffectFiles effectFiles_;
  int32_t directInputRefs_ = 0;  // references this object holds on the device layer
};
