/*
 * Gives each atomic a record of rendering extras through a kit plugin. The atomic itself holds
 * just a pointer: the constructor allocates the record, the copy callback copies its values into
 * the other atomic's record, and the destructor frees it. The setters and getters go through
 * Record, which gives null for a null atomic or an unattached plugin, so they can be called
 * without checking first.
 */
#include "render/RpAtomicExtInfos.h"

#include <cmath>
#include <new>

#include "core/Memory.h"

int32_t gAtomicExtInfosOffset = 0;

namespace {

using gfx::Extensible;

// A reference to the pointer stored inside the object, so that the callbacks can replace it.
RpAtomicExtInfos*& ExtInfosSlot(Extensible* object, int32_t offset) {
  return *static_cast<RpAtomicExtInfos**>(object->PluginData(offset));
}

// The record of an attached atomic, else null.
RpAtomicExtInfos* Record(gfx::Atomic* atomic) {
  if (!atomic || gAtomicExtInfosOffset <= 0) return nullptr;
  void* slot = atomic->PluginData(gAtomicExtInfosOffset);
  return slot ? *static_cast<RpAtomicExtInfos**>(slot) : nullptr;
}

Extensible* ConstructExtInfos(Extensible* object, int32_t offset, int32_t) {
  void* block = MemAlloc(sizeof(RpAtomicExtInfos));
  // The null result tells the kit that construction failed.
  if (!block) return nullptr;
  ExtInfosSlot(object, offset) = new (block) RpAtomicExtInfos();
  return object;
}

Extensible* DestructExtInfos(Extensible* object, int32_t offset, int32_t) {
  RpAtomicExtInfos*& record = ExtInfosSlot(object, offset);
  MemFree(record);  // a plain record: nothing to destroy
  record = nullptr;
  return object;
}

Extensible* CopyExtInfos(Extensible* destination, const Extensible* source, int32_t offset, int32_t) {
  RpAtomicExtInfos* to = ExtInfosSlot(destination, offset);
  const void* from = source->PluginData(offset);
  // Copies the contents, not the pointer, so each atomic still frees its own record. The owner and
  // the saved callback are copied along with the rest.
  if (to && from) *to = **static_cast<RpAtomicExtInfos* const*>(from);
  return destination;
}

// Keeps an offset strictly between -1 and 1 by dropping its whole turns.
float Wrap(float value) { return value - std::trunc(value); }

}  // namespace

int RpAtomicExtInfosPluginAttach() {
  if (gfx::RegisterEnginePlugin(0, kRpAtomicExtInfosPluginId, nullptr, nullptr) < 0) return 0;
  gAtomicExtInfosOffset = gfx::RegisterPlugin(gfx::PluginClass::Atomic, sizeof(RpAtomicExtInfos*),
                                              kRpAtomicExtInfosPluginId, ConstructExtInfos, DestructExtInfos,
                                              CopyExtInfos);
  return gAtomicExtInfosOffset > 0 ? 1 : 0;
}

const RpAtomicExtInfos* RpAtomicExtInfosSetData(gfx::Atomic* atomic, const RpAtomicExtInfos* record) {
  RpAtomicExtInfos* r = Record(atomic);
  if (!r || !record) return nullptr;
  *r = *record;
  // Returns the caller's record, not the atomic's; the two stay separate.
  return record;
}

RpAtomicExtInfos* RpAtomicExtInfosSetColor(gfx::Atomic* atomic, float red, float green, float blue) {
  RpAtomicExtInfos* r = Record(atomic);
  if (!r) return nullptr;
  r->color[0] = red;
  r->color[1] = green;
  r->color[2] = blue;
  // Tells a colour that was set from the default white; no setter for a single value clears it
  // again.
  r->flags |= kExtInfosColorSet;
  return r;
}

RpAtomicExtInfos* RpAtomicExtInfosSetAlpha(gfx::Atomic* atomic, int32_t alpha) {
  RpAtomicExtInfos* r = Record(atomic);
  // Keeps the low byte only, without clamping: 300 becomes 44 and -1 becomes 255.
  if (r) r->alpha = alpha & 0xFF;
  return r;
}

RpAtomicExtInfos* RpAtomicExtInfosSetUserValue(gfx::Atomic* atomic, int32_t value) {
  RpAtomicExtInfos* r = Record(atomic);
  if (r) r->userValue = value;
  return r;
}

RpAtomicExtInfos* RpAtomicExtInfosSetSorted(gfx::Atomic* atomic, int on) {
  RpAtomicExtInfos* r = Record(atomic);
  if (r) r->flags = on ? (r->flags | kExtInfosSorted) : (r->flags & ~kExtInfosSorted);
  return r;
}

RpAtomicExtInfos* RpAtomicExtInfosSetRenderCallBack(gfx::Atomic* atomic, gfx::AtomicRenderCallback callback) {
  RpAtomicExtInfos* r = Record(atomic);
  if (r) r->savedRenderCallback = callback;
  return r;
}

RpAtomicExtInfos* RpAtomicExtInfosAddUVOffset(gfx::Atomic* atomic, float du, float dv) {
  RpAtomicExtInfos* r = Record(atomic);
  if (!r) return nullptr;
  r->uOffset = Wrap(r->uOffset + du);
  r->vOffset = Wrap(r->vOffset + dv);
  return r;
}

RpAtomicExtInfos* RpAtomicExtInfosSetOwner(gfx::Atomic* atomic, void* owner) {
  RpAtomicExtInfos* r = Record(atomic);
  if (r) r->owner = owner;
  return r;
}

const float* RpAtomicExtInfosGetColor(gfx::Atomic* atomic) {
  RpAtomicExtInfos* r = Record(atomic);
  // Points into the live record, so it ends with the atomic and shows later colour changes.
  return r ? r->color : nullptr;
}

int32_t RpAtomicExtInfosGetFlags(gfx::Atomic* atomic) {
  RpAtomicExtInfos* r = Record(atomic);
  // A 0 can mean either no record or no flag set.
  return r ? r->flags : 0;
}

RpAtomicExtInfos* RpAtomicExtInfosGetData(gfx::Atomic* atomic) { return Record(atomic); }
