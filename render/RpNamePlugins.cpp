/*
 * Attaches an owned name to atomics and materials and carries it through the kit's streams. Both
 * kinds share the same callbacks and differ only in their plugin id and offsets. An object's slot
 * holds null or a block from MemAlloc that belongs to that object alone, so setting, copying and
 * reading each make a new block and release the old one. Until the plugin is attached the offsets
 * are 0, and the set and get calls give null.
 */
#include "render/RpNamePlugins.h"

#include <cstring>

#include "core/Memory.h"
#include "gfx/Stream.h"

int32_t gAtomicNameOffset = 0;
int32_t gAtomicNameStreamOffset = 0;
int32_t gMaterialNameOffset = 0;
int32_t gMaterialNameStreamOffset = 0;

namespace {

using gfx::Extensible;
using gfx::PluginClass;
using gfx::Stream;

char*& NameSlot(Extensible* object, int32_t offset) { return *static_cast<char**>(object->PluginData(offset)); }
const char* SlotText(const Extensible* object, int32_t offset) {
  if (!object || offset <= 0) return nullptr;
  const void* slot = object->PluginData(offset);
  return slot ? *static_cast<char* const*>(slot) : nullptr;
}

char* CopyText(const char* text, size_t length) {
  char* copy = static_cast<char*>(MemAlloc(length + 1));
  if (!copy) return nullptr;
  std::memcpy(copy, text, length);
  copy[length] = '\0';
  return copy;
}

Extensible* NameConstructor(Extensible* object, int32_t offset, int32_t) {
  // The slot must start as null, because the other callbacks hand its old value to MemFree.
  NameSlot(object, offset) = nullptr;
  return object;
}

Extensible* NameDestructor(Extensible* object, int32_t offset, int32_t) {
  char*& name = NameSlot(object, offset);
  MemFree(name);
  name = nullptr;
  return object;
}

Extensible* NameCopy(Extensible* destination, const Extensible* source, int32_t offset, int32_t) {
  char*& name = NameSlot(destination, offset);
  MemFree(name);
  const char* from = SlotText(source, offset);
  // The destination gets its own block; sharing the source's would free it twice. If the
  // allocation fails, the destination is left without a name.
  name = from ? CopyText(from, std::strlen(from)) : nullptr;
  return destination;
}

int32_t NameSize(const Extensible* object, int32_t offset, int32_t) {
  const char* name = SlotText(object, offset);
  // The NUL counts: "abc" gives 4. A missing name gives 0.
  return name ? static_cast<int32_t>(std::strlen(name) + 1) : 0;
}

Stream* NameWrite(Stream* stream, int32_t length, const Extensible* object, int32_t offset, int32_t) {
  const char* name = SlotText(object, offset);
  // The length is expected to be the one NameSize gave, so that the NUL is written too.
  return name && stream->Write(name, static_cast<size_t>(length)) ? stream : nullptr;
}

Stream* NameRead(Stream* stream, int32_t length, Extensible* object, int32_t offset, int32_t) {
  char*& name = NameSlot(object, offset);
  MemFree(name);
  name = nullptr;
  // An empty chunk leaves the object without a name, and is not an error.
  if (length <= 0) return stream;
  // Checked before allocating, so that a damaged length cannot ask for a huge block.
  if (static_cast<size_t>(length) > stream->Remaining()) return nullptr;
  // One byte more than the data, so that a name stored without its NUL still ends.
  char* text = static_cast<char*>(MemAlloc(static_cast<size_t>(length) + 1));
  if (!text) return nullptr;
  if (!stream->Read(text, static_cast<size_t>(length))) {
    MemFree(text);
    return nullptr;
  }
  text[length] = '\0';
  name = text;
  return stream;
}

int EnginePluginAttach(uint32_t id) {
  return gfx::RegisterEnginePlugin(0, id, nullptr, nullptr) >= 0 ? 1 : 0;
}

// The slot must be registered before its stream callbacks, which work on it. If only the stream
// registration fails, the result is 0 but the offset stays set, so names still work in memory.
int NamePluginAttach(PluginClass cls, uint32_t id, int32_t& offset, int32_t& streamOffset) {
  if (!EnginePluginAttach(id)) return 0;
  offset = gfx::RegisterPlugin(cls, sizeof(char*), id, NameConstructor, NameDestructor, NameCopy);
  if (offset <= 0) return 0;
  streamOffset = gfx::RegisterStreamPlugin(cls, id, NameRead, NameWrite, NameSize);
  return streamOffset > 0 ? 1 : 0;
}

const char* SetName(Extensible* object, int32_t offset, const char* name) {
  if (!object || offset <= 0 || !name) return nullptr;
  const size_t length = std::strlen(name);
  if (length == 0) return nullptr;
  // Copied before the old name is freed: a failed allocation keeps the old name, and the text
  // passed in may be the old name itself.
  char* copy = CopyText(name, length);
  if (!copy) return nullptr;
  char*& slot = NameSlot(object, offset);
  MemFree(slot);
  slot = copy;
  return name;
}

}  // namespace

int RpAtomicNamePluginAttach() {
  return NamePluginAttach(PluginClass::Atomic, kRpAtomicNamePluginId, gAtomicNameOffset, gAtomicNameStreamOffset);
}

int RpMaterialNamePluginAttach() {
  return NamePluginAttach(PluginClass::Material, kRpMaterialNamePluginId, gMaterialNameOffset,
                          gMaterialNameStreamOffset);
}

const char* RpAtomicSetName(gfx::Atomic* atomic, const char* name) { return SetName(atomic, gAtomicNameOffset, name); }

const char* RpMaterialSetName(gfx::Material* material, const char* name) {
  return SetName(material, gMaterialNameOffset, name);
}

// The pointer belongs to the object and ends when its name is replaced or the object is destroyed.
const char* RpAtomicGetName(const gfx::Atomic* atomic) { return SlotText(atomic, gAtomicNameOffset); }
const char* RpMaterialGetName(const gfx::Material* material) { return SlotText(material, gMaterialNameOffset); }
