/*
 * Holds the kit's one global record and moves it through its life cycle, passing the real work to
 * the back-end device. Each life-cycle call checks the state first and changes it last, so a
 * refused or failed step leaves it as it was. Display and mode queries answer from the list taken
 * at open. Render states are kept here as well as sent to the device, which lets them be read
 * back.
 */
#include "gfx/Engine.h"

#include <utility>

#include "gfx/Atomic.h"
#include "gfx/AtomicDraw.h"
#include "gfx/FileFunctions.h"
#include "gfx/Image.h"
#include "gfx/Plugin.h"
#include "gfx/World.h"

namespace gfx {
namespace {

// The factory, arena size and injected table are not cleared by EngineTerm, so they carry over to
// the next init.
struct EngineData {
  DeviceFactory factory = nullptr;
  EngineState state = EngineState::kNone;
  MemoryFunctions memory{};
  std::unique_ptr<Device> device;
  uint32_t arenaSize = 0;
  std::vector<SubSystem> injected;
  std::vector<SubSystem> displays;
  int subSystem = 0;
  int videoMode = 0;
  RenderStates states;
};

// The record is made on first use, so code running during static initialisation can already set
// the factory.
EngineData& Kit() {
  static EngineData data;
  return data;
}

bool ValidMemory(const MemoryFunctions* m) { return m && m->alloc && m->free && m->realloc && m->calloc; }

const SubSystem* CurrentSubSystem() {
  auto& d = Kit();
  // States compare in the order they are declared, so opened and started both pass.
  if (d.state < EngineState::kOpened) return nullptr;
  // Also catches an empty display list: index 0 is not below size 0, so there is no current device
  // and its mode count reads 0.
  if (d.subSystem < 0 || d.subSystem >= static_cast<int>(d.displays.size())) return nullptr;
  return &d.displays[d.subSystem];
}

}  // namespace

void SetDeviceFactory(DeviceFactory factory) { Kit().factory = factory; }
DeviceFactory GetDeviceFactory() { return Kit().factory; }

bool EngineInit(const MemoryFunctions* memory) {
  auto& d = Kit();
  if (d.state != EngineState::kNone || !ValidMemory(memory) || !d.factory) return false;
  d.device = d.factory();
  if (!d.device) return false;
  d.memory = *memory;
  d.state = EngineState::kInitialised;
  return true;
}

bool EngineOpen(void* window) {
  auto& d = Kit();
  if (d.state != EngineState::kInitialised || !d.device->Open(window)) return false;
  // With an injected table the device is not asked for its displays at all.
  d.displays = d.injected.empty() ? d.device->QueryDisplays() : d.injected;
  d.subSystem = 0;
  d.videoMode = 0;
  d.state = EngineState::kOpened;
  return true;
}

bool EngineStart() {
  auto& d = Kit();
  if (d.state != EngineState::kOpened || !d.device->Start()) return false;
  // The device is already running here, so a plugin failure stops it again and the state stays
  // opened.
  if (!ConstructEnginePlugins()) {
    d.device->Stop();
    return false;
  }
  // A started kit begins with its own file functions and default render states.
  ResetFileFunctions();
  // Drops values set before the start. The loop then sends the device every number from 0 to 30,
  // so both copies agree, even on numbers SetRenderState would refuse.
  d.states = RenderStates();
  for (int s = 0; s < kRenderStateCount; ++s) d.device->SetRenderState(s, d.states.value[s]);
  SetAtomicDrawFunction(DrawAtomic);
  SetSectorDrawFunction(DrawSector);
  d.state = EngineState::kStarted;
  return true;
}

bool EngineStop() {
  auto& d = Kit();
  if (d.state != EngineState::kStarted) return false;
  SetAtomicDrawFunction(nullptr);
  SetSectorDrawFunction(nullptr);
  // Plugin data is destroyed while the device still runs, the reverse of the order in EngineStart.
  DestructEnginePlugins();
  d.device->Stop();
  d.state = EngineState::kOpened;
  return true;
}

bool EngineClose() {
  auto& d = Kit();
  if (d.state != EngineState::kOpened) return false;
  // The display list stays filled, but the queries check the state and report nothing until the
  // next open.
  d.device->Close();
  d.state = EngineState::kInitialised;
  return true;
}

bool EngineTerm() {
  auto& d = Kit();
  if (d.state != EngineState::kInitialised) return false;
  // The next init attaches its plugins and image formats afresh; plugin registrations stay while
  // objects still carry them.
  ResetPlugins();
  ClearImageFormats();
  d.device.reset();
  d.state = EngineState::kNone;
  return true;
}

EngineState GetEngineState() { return Kit().state; }

Device* EngineDevice() {
  const auto& d = Kit();
  return d.state >= EngineState::kOpened ? d.device.get() : nullptr;
}

bool EngineGetDrawableSize(int* width, int* height) {
  Device* device = EngineDevice();
  // Locals take the size first, so the caller's values change only on success. Both pointers must
  // be valid then.
  int w = 0, h = 0;
  if (!device || !device->GetDrawableSize(&w, &h)) return false;
  *width = w;
  *height = h;
  return true;
}

const MemoryFunctions* EngineMemory() { return Kit().state == EngineState::kNone ? nullptr : &Kit().memory; }

void EngineSetResourceArenaSize(uint32_t bytes) { Kit().arenaSize = bytes; }
uint32_t EngineGetResourceArenaSize() { return Kit().arenaSize; }

int EngineGetNumSubSystems() {
  return Kit().state >= EngineState::kOpened ? static_cast<int>(Kit().displays.size()) : 0;
}

const char* EngineGetSubSystemName(int index) {
  auto& d = Kit();
  if (d.state < EngineState::kOpened || index < 0 || index >= static_cast<int>(d.displays.size())) return nullptr;
  // The text belongs to the display list, so it must not be kept past the next open, which
  // replaces that list.
  return d.displays[index].name.c_str();
}

int EngineGetCurrentSubSystem() { return CurrentSubSystem() ? Kit().subSystem : -1; }

bool EngineSetSubSystem(int index) {
  auto& d = Kit();
  if (d.state != EngineState::kOpened || index < 0 || index >= static_cast<int>(d.displays.size())) return false;
  // A mode index has meaning only within its device, so another device starts at mode 0; choosing
  // the same one keeps the mode.
  if (index != d.subSystem) d.videoMode = 0;
  d.subSystem = index;
  return true;
}

int EngineGetNumVideoModes() {
  const SubSystem* sub = CurrentSubSystem();
  return sub ? static_cast<int>(sub->modes.size()) : 0;
}

bool EngineGetVideoModeInfo(VideoMode* out, int index) {
  const SubSystem* sub = CurrentSubSystem();
  if (!out || !sub || index < 0 || index >= static_cast<int>(sub->modes.size())) return false;
  *out = sub->modes[index];
  return true;
}

int EngineGetCurrentVideoMode() { return CurrentSubSystem() ? Kit().videoMode : -1; }

bool EngineSetVideoMode(int index) {
  auto& d = Kit();
  const SubSystem* sub = CurrentSubSystem();
  if (d.state != EngineState::kOpened || !sub || index < 0 || index >= static_cast<int>(sub->modes.size()))
    return false;
  // The index is recorded only once the device has accepted the mode.
  if (!d.device->ApplyVideoMode(sub->modes[index])) return false;
  d.videoMode = index;
  return true;
}

void SetVideoModeTable(std::vector<SubSystem> table) { Kit().injected = std::move(table); }

void SetRenderState(int state, uint32_t value) {
  auto& d = Kit();
  // Number 0 and those from kRenderStateCount up are ignored. Before the start only the kit's copy
  // changes.
  if (state <= 0 || state >= kRenderStateCount) return;
  d.states.value[state] = value;
  if (d.state == EngineState::kStarted) d.device->SetRenderState(state, value);
}

// An unknown number reads as 0, the same as a state that holds 0.
uint32_t GetRenderState(int state) {
  return state > 0 && state < kRenderStateCount ? Kit().states.value[state] : 0;
}

}  // namespace gfx
