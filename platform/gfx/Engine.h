#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "gfx/Device.h"

namespace gfx {

// The allocation functions the kit is initialised with.
struct MemoryFunctions {
  void* (*alloc)(size_t size);
  void (*free)(void* block);
  void* (*realloc)(void* block, size_t size);
  void* (*calloc)(size_t count, size_t size);
};

using DeviceFactory = std::unique_ptr<Device> (*)();

// Chooses the back end that the next EngineInit makes (GL for the game, null for tests).
void SetDeviceFactory(DeviceFactory factory);
DeviceFactory GetDeviceFactory();

enum class EngineState { kNone, kInitialised, kOpened, kStarted };

// The kit's life cycle: init, open on a window, start; stop, close, term undo them in turn.
// Each step is refused out of order. Plugins attach between init and open; start builds the
// engine plugins' data and term forgets the registrations.
bool EngineInit(const MemoryFunctions* memory);
bool EngineOpen(void* window);
bool EngineStart();
bool EngineStop();
bool EngineClose();
bool EngineTerm();
EngineState GetEngineState();

Device* EngineDevice();  // null before EngineOpen and after EngineClose
// The window's size in pixels as the back end draws it; false without an open back end or window.
bool EngineGetDrawableSize(int* width, int* height);
const MemoryFunctions* EngineMemory();
void EngineSetResourceArenaSize(uint32_t bytes);
uint32_t EngineGetResourceArenaSize();

// Display devices and their video modes, once the kit is open. Device and mode are chosen
// between open and start.
int EngineGetNumSubSystems();
const char* EngineGetSubSystemName(int index);
int EngineGetCurrentSubSystem();
bool EngineSetSubSystem(int index);
int EngineGetNumVideoModes();
bool EngineGetVideoModeInfo(VideoMode* out, int index);
int EngineGetCurrentVideoMode();
bool EngineSetVideoMode(int index);

// Replaces the devices and modes the back end reports (tests); an empty table gives the back
// end's own again at the next open.
void SetVideoModeTable(std::vector<SubSystem> table);

void SetRenderState(int state, uint32_t value);
uint32_t GetRenderState(int state);

}  // namespace gfx
