#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

namespace gfx {

class Stream;

// Kinds of kit objects that plugins can extend.
enum class PluginClass { Atomic, Material, Clump, Geometry, Frame, Texture, World, WorldSector, Light, Camera, Count };

// Base of every object that carries plugin data: a block holding each registered plugin's
// slot. A plugin's offset counts from the start of the block, whose first bytes stay unused
// so that a valid offset is always positive.
class Extensible {
 public:
  // Bytes at the start of every block (and of the engine's) that no plugin's slot takes.
  static constexpr size_t kHeaderSize = 8;

  Extensible(const Extensible&) = delete;
  Extensible& operator=(const Extensible&) = delete;

  PluginClass GetPluginClass() const { return class_; }
  // The plugin's slot inside this object; null when the offset is not that of a plugin.
  void* PluginData(int32_t offset) {
    if (offset < static_cast<int32_t>(kHeaderSize) || static_cast<size_t>(offset) >= blockSize_) return nullptr;
    return block_.get() + offset;
  }
  const void* PluginData(int32_t offset) const { return const_cast<Extensible*>(this)->PluginData(offset); }
  // Runs the plugins' copy callbacks from another object of the same class (clones do this).
  void CopyPlugins(const Extensible& source);

 protected:
  explicit Extensible(PluginClass cls) : class_(cls) {}
  ~Extensible();
  // Runs the plugins' constructors; false when one refuses (the object is then deleted,
  // which destroys what was constructed).
  bool ConstructPlugins();

 private:
  PluginClass class_;
  std::unique_ptr<std::byte[]> block_;
  size_t blockSize_ = 0;
  size_t constructed_ = 0;  // plugins whose constructor ran, in registration order
};

// Object plugin callbacks. Constructors and copies return the object, or null to refuse.
using PluginConstructor = Extensible* (*)(Extensible* object, int32_t offset, int32_t size);
using PluginDestructor = Extensible* (*)(Extensible* object, int32_t offset, int32_t size);
using PluginCopy = Extensible* (*)(Extensible* destination, const Extensible* source, int32_t offset, int32_t size);

// Stream plugin callbacks: the extension data of one object, inside a chunk of the plugin's id.
// Read gets the data's length and returns the stream, or null when the data is bad; size
// returns the bytes that write will write (0 or less: nothing is written).
using PluginStreamRead = Stream* (*)(Stream* stream, int32_t length, Extensible* object, int32_t offset, int32_t size);
using PluginStreamWrite = Stream* (*)(Stream* stream, int32_t length, const Extensible* object, int32_t offset,
                                      int32_t size);
using PluginStreamSize = int32_t (*)(const Extensible* object, int32_t offset, int32_t size);

// Slot callbacks of a plugin whose slot holds one T: made in place, destroyed, copied by assignment.
template <class T>
Extensible* ConstructSlot(Extensible* object, int32_t offset, int32_t) {
  new (object->PluginData(offset)) T();
  return object;
}
template <class T>
Extensible* DestructSlot(Extensible* object, int32_t offset, int32_t) {
  static_cast<T*>(object->PluginData(offset))->~T();
  return object;
}
template <class T>
Extensible* CopySlot(Extensible* destination, const Extensible* source, int32_t offset, int32_t) {
  *static_cast<T*>(destination->PluginData(offset)) = *static_cast<const T*>(source->PluginData(offset));
  return destination;
}

// Registers an object plugin: its slot of the given size in every object of the class.
// Returns the slot's offset, or -1 when refused (the id is taken, or objects of the class exist).
int32_t RegisterPlugin(PluginClass cls, int32_t size, uint32_t id, PluginConstructor ctor, PluginDestructor dtor,
                       PluginCopy copy);
// Registers stream callbacks for a plugin id; returns the offset of the id's slot (0 when the
// plugin has no slot), or -1 when refused (the id already streams, or a null callback).
int32_t RegisterStreamPlugin(PluginClass cls, uint32_t id, PluginStreamRead read, PluginStreamWrite write,
                             PluginStreamSize size);
// Offset of a registered plugin, -1 when none has the id.
int32_t GetPluginOffset(PluginClass cls, uint32_t id);
namespace detail {
extern uint32_t gPluginRegistryGeneration;
}
// Changes with every registration and every reset of the registry; never 0.
inline uint32_t PluginRegistryGeneration() { return detail::gPluginRegistryGeneration; }

// Where one plugin's slot lies, looked up again only when the registry has changed since the last
// look (the registry forgets its plugins when the kit terminates, and may then learn others): a
// slot can be reached for every atomic drawn.
class PluginOffset {
 public:
  constexpr PluginOffset(PluginClass cls, uint32_t id) : cls_(cls), id_(id) {}
  // The offset, -1 when no plugin of the class has the id.
  int32_t Get() { return generation_ == PluginRegistryGeneration() ? offset_ : LookUp(); }

 private:
  int32_t LookUp();

  PluginClass cls_;
  uint32_t id_;
  uint32_t generation_ = 0;
  int32_t offset_ = -1;
};

// The T in an object's slot of the plugin; null for a null object or a plugin not registered.
template <class T>
T* PluginSlot(const Extensible* object, PluginOffset& plugin) {
  const int32_t offset = plugin.Get();
  if (!object || offset <= 0) return nullptr;
  return static_cast<T*>(const_cast<Extensible*>(object)->PluginData(offset));
}

// Reads the plugin chunks inside an Extension chunk's data (length bytes): a chunk with a
// registered stream plugin goes to its read callback, a chunk that `builtin` handles goes
// there, any other is skipped by its size. False when the data is bad.
using BuiltinExtensionReader = bool (*)(Stream& stream, uint32_t id, uint32_t length, Extensible& object);
bool ReadExtensionData(Stream& stream, uint32_t length, Extensible& object, BuiltinExtensionReader builtin = nullptr);
// Writes one chunk per stream plugin that has data for the object (the body of its Extension
// chunk, after any built-in chunks). False when a callback fails or breaks its announced size.
bool WritePluginChunks(Stream& stream, const Extensible& object);

// Engine plugins: data that exists once while the engine runs.
using EnginePluginConstructor = void* (*)(void* data, int32_t offset, int32_t size);
using EnginePluginDestructor = void* (*)(void* data, int32_t offset, int32_t size);
int32_t RegisterEnginePlugin(int32_t size, uint32_t id, EnginePluginConstructor ctor, EnginePluginDestructor dtor);
// Builds the engine's plugin data when the engine starts; false when a constructor refuses.
bool ConstructEnginePlugins();
void DestructEnginePlugins();
void* EnginePluginData(int32_t offset);

// Forgets every registration, as the kit does when it terminates. Refused (false) while any
// object with plugin data or the engine's plugin data exists.
bool ResetPlugins();

}  // namespace gfx
