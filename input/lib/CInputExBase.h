/*
 * Declares the interface through which callers drive input devices and their force-feedback
 * effects; CInputEx implements it. The base keeps only a window and an enabled flag for the
 * derived class, with the device state living elsewhere. Most calls name a device by index, and
 * effect calls add an effect id and sometimes n, the slot of one effect under that id. In CInputEx
 * a device needs InitForceFeedback switched on before its effects can be created, edited or
 * started.
 */
#pragma once
#include <cstdint>

#include "input/InputTypes.h"
#include "input/lib/CInputDevice.h"
#include "input/lib/ForceEffectTypes.h"

// The input library's interface: every operation addresses a device by its index in the device table.
class CInputExBase {
 public:
  CInputExBase();
  // Virtual, so that deleting an implementation through a base pointer also runs the derived
  // destructor.
  virtual ~CInputExBase();

  virtual int32_t CreateDevice(int32_t index, bool absoluteAxes, bool exclusive, bool foreground,
                               bool forceFeedback) = 0;
  virtual bool DeleteDevice(int32_t index) = 0;
  virtual int32_t EnumerateDevices() = 0;
  virtual int32_t GetDeviceCount() = 0;
  virtual bool IsDeviceCreated(int32_t index) = 0;
  virtual bool SetAutoCenter(int32_t index, bool on) = 0;
  virtual bool SetAxisRange(int32_t index, int32_t minimum, int32_t maximum) = 0;
  virtual bool SetDeadZone(int32_t index, int32_t deadZone) = 0;
  virtual bool UpdateDevice(int32_t index) = 0;
  // In CInputEx, switching on twice keeps the existing effects and returns true, while switching
  // off a device that has no manager returns false.
  virtual bool InitForceFeedback(int32_t index, bool on) = 0;
  virtual void SetChangeCallback(int32_t index, InputChangeCallback callback, uint32_t user, bool on) = 0;
  virtual bool ReservedSlot(uint32_t a, uint32_t b, uint32_t c) = 0;
  virtual int32_t GetDeviceType(int32_t index) = 0;
  virtual bool GetDeviceInfo(int32_t index, const input::Guid** productGuid, const char** productName,
                             const input::Guid** instanceGuid, const char** instanceName,
                             const input::Guid** forceFeedbackDriver) = 0;
  virtual int32_t GetAxisCount(int32_t index) = 0;
  virtual int32_t GetButtonCount(int32_t index) = 0;
  virtual int32_t GetPOVCount(int32_t index) = 0;
  virtual bool HasForceFeedback(int32_t index) = 0;
  virtual int32_t GetAxisX(int32_t index) = 0;
  virtual int32_t GetAxisY(int32_t index) = 0;
  virtual int32_t GetAxisZ(int32_t index) = 0;
  virtual int32_t GetAxisRx(int32_t index) = 0;
  virtual int32_t GetAxisRy(int32_t index) = 0;
  virtual int32_t GetAxisRz(int32_t index) = 0;
  virtual bool IsButtonDown(int32_t index, uint32_t code) = 0;
  virtual uint32_t GetButtonCode(int32_t index, uint32_t n) = 0;
  virtual int32_t GetSlider(int32_t index, int32_t n) = 0;
  virtual uint32_t GetPOV(int32_t index, int32_t n) = 0;
  // Needs no device: the descriptions are loaded once, and each device then refers to them by id.
  virtual int32_t LoadEffectFile(const char* path) = 0;
  virtual bool StartEffect(int32_t index, int32_t id) = 0;
  // Gives -1 when the device has no effect manager or the built-in description cannot be made.
  virtual int32_t CreateEffect(int32_t index, int32_t type, int32_t a, float b) = 0;
  virtual bool CreateEffectsFromFile(int32_t index, int32_t id) = 0;
  virtual bool ReleaseEffect(int32_t index, int32_t id) = 0;
  // Takes no device index because the id is withdrawn from every device that uses these
  // descriptions.
  virtual void UnloadEffectFile(int32_t id) = 0;
  virtual bool StopEffect(int32_t index, int32_t id) = 0;
  virtual int32_t GetEffectCount(int32_t index, int32_t id) = 0;
  // The name handed back points into the description itself, so it must not be used after that
  // description is unloaded.
  virtual bool GetEffectInfo(int32_t index, int32_t id, int32_t n, EffectInfo* info) = 0;
  virtual bool GetEffectParams(int32_t index, int32_t id, int32_t n, EffectParams* params) = 0;
  // A differing axisCount gives false, but the other fields have been stored by then.
  virtual bool SetEffectParams(int32_t index, int32_t id, int32_t n, const EffectParams* params) = 0;
  // Moves at most two axes; entries past the effect's own axis count keep the caller's values.
  virtual bool GetEffectAxes(int32_t index, int32_t id, int32_t n, EffectAxes* axes) = 0;
  virtual bool SetEffectAxes(int32_t index, int32_t id, int32_t n, const EffectAxes* axes) = 0;
  virtual bool GetEffectDirection(int32_t index, int32_t id, int32_t n, EffectAxes* directions) = 0;
  virtual bool SetEffectDirection(int32_t index, int32_t id, int32_t n, const EffectAxes* directions) = 0;
  virtual bool GetEffectEnvelope(int32_t index, int32_t id, int32_t n, EffectEnvelope* envelope) = 0;
  virtual bool SetEffectEnvelope(int32_t index, int32_t id, int32_t n, const EffectEnvelope* envelope) = 0;
  virtual bool GetEffectCondition(int32_t index, int32_t id, int32_t n, EffectCondition* condition) = 0;
  virtual bool SetEffectCondition(int32_t index, int32_t id, int32_t n, const EffectCondition* condition) = 0;
  virtual bool GetEffectPeriodic(int32_t index, int32_t id, int32_t n, EffectPeriodic* periodic) = 0;
  virtual bool SetEffectPeriodic(int32_t index, int32_t id, int32_t n, const EffectPeriodic* periodic) = 0;
  virtual bool GetEffectConstantForce(int32_t index, int32_t id, int32_t n, EffectConstantForce* force) = 0;
  virtual bool SetEffectConstantForce(int32_t index, int32_t id, int32_t n, const EffectConstantForce* force) = 0;
  virtual bool GetEffectRamp(int32_t index, int32_t id, int32_t n, EffectRamp* ramp) = 0;
  virtual bool SetEffectRamp(int32_t index, int32_t id, int32_t n, const EffectRamp* ramp) = 0;
  virtual bool UpdateEffect(int32_t index, int32_t id, int32_t n) = 0;
  virtual int32_t DetectKeyboardLayout(int32_t languageId) = 0;
  virtual void SetKeyboardLayout(int32_t layout) = 0;
  virtual bool CreateDirectInput() = 0;

 protected:
  void* window_ = nullptr;
  // Starts false; Initialize refuses to work until CheckVersion has set it.
  bool enabled_ = false;
};
