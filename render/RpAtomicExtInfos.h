#pragma once
#include <cstdint>

#include "gfx/Atomic.h"

constexpr uint32_t kRpAtomicExtInfosPluginId = 0x106;

// Flag bits of the extras record.
enum : int32_t {
  kExtInfosSorted = 0x01,       // drawn in the distance-sorted transparent pass
  kExtInfosColorSet = 0x02,     // red, green, blue were set
  kExtInfosNoDepthWrite = 0x04, // render mode 16 was set, or a material is transparent
  kExtInfosBillboard = 0x08,    // the objects pass turns it to the camera in its other form
};

// Rendering extras of every atomic, filled at run time by effects, entities and the renderer.
struct RpAtomicExtInfos {
  int32_t renderMode = 0;
  int32_t flags = kExtInfosSorted;
  int32_t alpha = 0;
  int32_t userValue = 0;
  float color[3] = {1, 1, 1};  // red, green, blue
  gfx::AtomicRenderCallback savedRenderCallback = nullptr;
  float uOffset = 0, vOffset = 0;
  void* owner = nullptr;
};

// Offset of the record's slot inside atomics; 0 or less when the plugin is not attached.
extern int32_t gAtomicExtInfosOffset;

int RpAtomicExtInfosPluginAttach();

// Each returns null (or 0) when the plugin is not attached.
const RpAtomicExtInfos* RpAtomicExtInfosSetData(gfx::Atomic* atomic, const RpAtomicExtInfos* record);
RpAtomicExtInfos* RpAtomicExtInfosSetColor(gfx::Atomic* atomic, float red, float green, float blue);
RpAtomicExtInfos* RpAtomicExtInfosSetAlpha(gfx::Atomic* atomic, int32_t alpha);
RpAtomicExtInfos* RpAtomicExtInfosSetUserValue(gfx::Atomic* atomic, int32_t value);
RpAtomicExtInfos* RpAtomicExtInfosSetSorted(gfx::Atomic* atomic, int on);
RpAtomicExtInfos* RpAtomicExtInfosSetRenderCallBack(gfx::Atomic* atomic, gfx::AtomicRenderCallback callback);
// Adds to the texture scroll, keeping each offset strictly between -1 and 1.
RpAtomicExtInfos* RpAtomicExtInfosAddUVOffset(gfx::Atomic* atomic, float du, float dv);
RpAtomicExtInfos* RpAtomicExtInfosSetOwner(gfx::Atomic* atomic, void* owner);
const float* RpAtomicExtInfosGetColor(gfx::Atomic* atomic);
int32_t RpAtomicExtInfosGetFlags(gfx::Atomic* atomic);
RpAtomicExtInfos* RpAtomicExtInfosGetData(gfx::Atomic* atomic);
