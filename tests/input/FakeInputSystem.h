/*
 * Stands in for the input system and its devices so that the library can run without hardware.
 * ScopedFakeInput installs a factory; the FakeInputSystem it makes lists specs by class and opens
 * them by instance id as FakeDevice objects. Each FakeDevice answers from its FakeDeviceSpec and
 * records calls there, and effects made through it write to an EffectLog. Specs and logs are held
 * by shared pointer, so a test can change answers during use and inspect results after the device
 * or effect is gone.
 */
#pragma once
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "input/InputSystem.h"

namespace testsupport {

// A scripted device: a test sets its answers and its state block and watches what it was told.
struct FakeDeviceSpec {
  input::DeviceClass deviceClass = input::DeviceClass::Joystick;
  input::DeviceInstance instance;
  input::Capabilities caps;
  std::vector<input::DeviceObject> objects;
  bool openFails = false;
  bool capsFail = false;
  bool enumObjectsFails = false;
  input::Result formatResult = input::Result::Ok;
  input::Result cooperativeResult = input::Result::Ok;
  input::Result rangeResult = input::Result::Ok;
  input::Result getRangeResult = input::Result::Ok;
  int32_t rangeMin = 0, rangeMax = 65535;
  input::Result deadZoneResult = input::Result::Ok;
  input::Result autoCenterResult = input::Result::Ok;
  bool acquireFails = false;
  std::deque<input::Result> pollResults;   // next answers of Poll, then Ok
  std::deque<input::Result> stateResults;  // next answers of GetState, then Ok
  // Axes and sliders fill bytes 0 to 31, four hats 32 to 47 and 256 buttons 48 to 303. The setters
  // below assume this layout, and their arguments are not range checked.
  uint8_t state[304] = {};
  input::Result effectResult = input::Result::Ok;

  // What the device was told.
  input::DataFormat format;
  int opens = 0, acquires = 0, unacquires = 0, polls = 0;
  bool autoCenter = false;
  // Kept by the spec as well as the effect, so the counters can still be read once the effect is
  // destroyed.
  struct EffectLog {
    input::ForceEffect effect;
    int starts = 0, stops = 0, unloads = 0, updates = 0;
    bool alive = true;
  };
  std::vector<std::shared_ptr<EffectLog>> effects;

  void SetAxis(int axis, int32_t value) { PutU32(4 * axis, static_cast<uint32_t>(value)); }
  void SetPov(int pov, uint32_t value) { PutU32(32 + 4 * pov, value); }
  // The high bit marks a pressed button, as in DirectInput. The code must be 0 to 255 to stay
  // inside the block.
  void SetButton(int code, bool down) { state[48 + code] = down ? 0x80 : 0; }
  // Stores the low byte first; the offset may be at most 300, since four bytes are written.
  void PutU32(int offset, uint32_t v) {
    for (int b = 0; b < 4; ++b) state[offset + b] = static_cast<uint8_t>(v >> (8 * b));
  }
};

class FakeEffect : public input::Effect {
 public:
  explicit FakeEffect(std::shared_ptr<FakeDeviceSpec::EffectLog> log) : log_(std::move(log)) {}
  // Lets a test see that the library released the effect, which the counters alone would not show.
  ~FakeEffect() override { log_->alive = false; }
  // The comma operator bumps the counter and then yields Ok as the returned value.
  input::Result Start(uint32_t) override { return ++log_->starts, input::Result::Ok; }
  input::Result Stop() override { return ++log_->stops, input::Result::Ok; }
  input::Result Unload() override { return ++log_->unloads, input::Result::Ok; }
  input::Result SetParameters(const input::ForceEffect& e) override {
    log_->effect = e;
    return ++log_->updates, input::Result::Ok;
  }

 private:
  std::shared_ptr<FakeDeviceSpec::EffectLog> log_;
};

class FakeDevice : public input::Device {
 public:
  explicit FakeDevice(std::shared_ptr<FakeDeviceSpec> spec) : s_(std::move(spec)) {}
  input::Result GetCapabilities(input::Capabilities& caps) override {
    // The output is filled even when the call reports failure, so a caller must go by the result
    // and not by the data.
    caps = s_->caps;
    return s_->capsFail ? input::Result::Failed : input::Result::Ok;
  }
  input::Result EnumObjects(std::vector<input::DeviceObject>& objects) override {
    objects = s_->objects;
    return s_->enumObjectsFails ? input::Result::Failed : input::Result::Ok;
  }
  input::Result SetDataFormat(const input::DataFormat& format) override {
    // Recorded before the answer is given, so a test can inspect a refused format too.
    s_->format = format;
    return s_->formatResult;
  }
  input::Result SetCooperativeLevel(bool, bool) override { return s_->cooperativeResult; }
  input::Result SetRange(int32_t, int32_t) override { return s_->rangeResult; }
  input::Result GetRange(int32_t& minimum, int32_t& maximum) override {
    minimum = s_->rangeMin;
    maximum = s_->rangeMax;
    return s_->getRangeResult;
  }
  input::Result SetDeadZone(uint32_t) override { return s_->deadZoneResult; }
  input::Result SetAutoCenter(bool on) override {
    s_->autoCenter = on;
    return s_->autoCenterResult;
  }
  input::Result Acquire() override {
    ++s_->acquires;
    return s_->acquireFails ? input::Result::Failed : input::Result::Ok;
  }
  input::Result Unacquire() override { return ++s_->unacquires, input::Result::Ok; }
  input::Result Poll() override {
    ++s_->polls;
    return Next(s_->pollResults);
  }
  input::Result GetState(uint8_t* data, uint32_t size) override {
    const input::Result r = Next(s_->stateResults);
    // On failure the caller's buffer is left untouched, so any zeros seen afterwards were put
    // there by the library. The copy stops at 304 bytes even if a larger size is asked for.
    if (input::Succeeded(r)) std::copy(s_->state, s_->state + std::min<uint32_t>(size, 304), data);
    return r;
  }
  input::Result CreateEffect(const input::ForceEffect& effect, std::unique_ptr<input::Effect>& out) override {
    // A refusal adds no log and leaves the output pointer as it was. Otherwise the logs are kept
    // in order of creation.
    if (s_->effectResult != input::Result::Ok) return s_->effectResult;
    auto log = std::make_shared<FakeDeviceSpec::EffectLog>();
    log->effect = effect;
    s_->effects.push_back(log);
    out = std::make_unique<FakeEffect>(log);
    return input::Result::Ok;
  }

 private:
  // Takes one scripted answer per call, then falls back to Ok. A queue of {InputLost} fails the
  // first call and lets the retry succeed.
  static input::Result Next(std::deque<input::Result>& q) {
    if (q.empty()) return input::Result::Ok;
    const input::Result r = q.front();
    q.pop_front();
    return r;
  }
  std::shared_ptr<FakeDeviceSpec> s_;
};

class FakeInputSystem : public input::System {
 public:
  explicit FakeInputSystem(std::vector<std::shared_ptr<FakeDeviceSpec>> devices, uint16_t language = 0x0409)
      : devices_(std::move(devices)), language_(language) {}
  // Keeps the order of the spec list within a class, which fixes the table indexes the tests rely
  // on. Devices that refuse to open are listed too.
  std::vector<input::DeviceInstance> EnumDevices(input::DeviceClass deviceClass) override {
    std::vector<input::DeviceInstance> list;
    for (const auto& d : devices_)
      if (d->deviceClass == deviceClass) list.push_back(d->instance);
    return list;
  }
  std::unique_ptr<input::Device> CreateDevice(const input::Guid& instance) override {
    for (const auto& d : devices_) {
      // The first spec with a matching id decides the outcome, so seeds must differ between the
      // devices of one test.
      if (!(d->instance.instance == instance)) continue;
      if (d->openFails) return nullptr;
      // Counts successful opens only, as a refusal has already returned.
      ++d->opens;
      return std::make_unique<FakeDevice>(d);
    }
    return nullptr;
  }
  uint16_t KeyboardLanguage() override { return language_; }

 private:
  std::vector<std::shared_ptr<FakeDeviceSpec>> devices_;
  uint16_t language_;
};

// Fills the bytes with seed, seed + 1 and so on, wrapping past 255. Different seeds give different
// ids, since the first byte is the seed itself.
inline input::Guid MakeGuid(uint8_t seed) {
  input::Guid g;
  for (size_t i = 0; i < g.bytes.size(); ++i) g.bytes[i] = static_cast<uint8_t>(seed + i);
  return g;
}

// A joystick with two axes, a hat and the given buttons; a keyboard with a few keys; a mouse.
inline std::shared_ptr<FakeDeviceSpec> FakeJoystick(uint8_t seed, const std::string& name, int buttons = 4,
                                                    bool forceFeedback = false) {
  auto d = std::make_shared<FakeDeviceSpec>();
  d->deviceClass = input::DeviceClass::Joystick;
  d->instance = {MakeGuid(seed), name, MakeGuid(seed + 100), name, {}};
  d->objects = {{input::ObjectKind::AxisX, 0}, {input::ObjectKind::AxisY, 4}, {input::ObjectKind::Pov, 0}};
  for (int i = 0; i < buttons; ++i) d->objects.push_back({input::ObjectKind::Button, static_cast<uint32_t>(i)});
  // Set once from the arguments, so objects a test adds later are not counted unless it changes
  // the capabilities too.
  d->caps = {forceFeedback ? input::kCapsForceFeedback : 0u, 2, static_cast<uint32_t>(buttons), 1};
  // A zeroed hat would read as pushed up, because 0 is a direction, so the centred value has to be
  // stored explicitly.
  d->SetPov(0, input::kPovCentred);
  return d;
}

inline std::shared_ptr<FakeDeviceSpec> FakeKeyboard(uint8_t seed = 1, const std::string& name = "Keyboard") {
  auto d = std::make_shared<FakeDeviceSpec>();
  d->deviceClass = input::DeviceClass::Keyboard;
  d->instance = {MakeGuid(seed), name, MakeGuid(seed + 100), name, {}};
  // Gives codes 1 to 0xED, 237 keys in all. Starting at 1 makes a key's code differ from its
  // position in the list.
  for (uint32_t code = 1; code < 0xEE; ++code) d->objects.push_back({input::ObjectKind::Key, code});
  d->caps = {0, 0, static_cast<uint32_t>(d->objects.size()), 0};
  return d;
}

inline std::shared_ptr<FakeDeviceSpec> FakeMouse(uint8_t seed = 2) {
  auto d = std::make_shared<FakeDeviceSpec>();
  d->deviceClass = input::DeviceClass::Mouse;
  d->instance = {MakeGuid(seed), "Mouse", MakeGuid(seed + 100), "Mouse", {}};
  d->objects = {{input::ObjectKind::AxisX, 0}, {input::ObjectKind::AxisY, 4}, {input::ObjectKind::Button, 0}};
  d->caps = {0, 2, 1, 0};
  return d;
}

// Installs a fake system for the lifetime of the object.
class ScopedFakeInput {
 public:
  explicit ScopedFakeInput(std::vector<std::shared_ptr<FakeDeviceSpec>> devices, uint16_t language = 0x0409) {
    // The lambda copies the list of pointers, not the specs. Every system it makes shares the same
    // devices, and their counters carry on across systems.
    input::SetSystemFactory([devices, language] { return std::make_unique<FakeInputSystem>(devices, language); });
  }
  ~ScopedFakeInput() { input::SetSystemFactory(nullptr); }
};

}  // namespace testsupport
