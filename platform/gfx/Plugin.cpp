/*
 * Lets modules add data to objects of a class, and to the engine, without changing their types.
 * Registration hands out an offset into a block that each object allocates for itself; the
 * registry's order then drives construction, copying, destruction and streaming. Because live
 * objects depend on that layout, slots must be registered before the first object of the class
 * exists, and engine plugins before ConstructEnginePlugins.
 */
#include "gfx/Plugin.h"

#include "gfx/Stream.h"

namespace gfx {
namespace {

constexpr size_t kAlign = alignof(std::max_align_t) < 8 ? 8 : alignof(std::max_align_t);

// Works because alignments are powers of two: with kAlign 16, 20 becomes 32 and 32 stays 32.
size_t AlignUp(size_t n) { return (n + kAlign - 1) & ~(kAlign - 1); }

struct ObjectPlugin {
  uint32_t id;
  int32_t offset;  // 0 for a stream-only plugin
  int32_t size;
  PluginConstructor ctor;
  PluginDestructor dtor;
  PluginCopy copy;
  PluginStreamRead read;
  PluginStreamWrite write;
  PluginStreamSize streamSize;
};

struct Registry {
  std::vector<ObjectPlugin> plugins;
  size_t blockSize = AlignUp(Extensible::kHeaderSize);
  // Objects whose block exists; while above zero, no entry may be added or dropped.
  int live = 0;

  ObjectPlugin* Find(uint32_t id) {
    for (ObjectPlugin& p : plugins)
      if (p.id == id) return &p;
    return nullptr;
  }
};

Registry gRegistries[static_cast<size_t>(PluginClass::Count)];

Registry& RegistryOf(PluginClass cls) { return gRegistries[static_cast<size_t>(cls)]; }

// A plugin registered or all forgotten: the offsets that users keep are to be looked up again.
void RegistryChanged() {
  // Zero is skipped when the counter wraps, so no state of the registries is ever numbered 0.
  if (++detail::gPluginRegistryGeneration == 0) detail::gPluginRegistryGeneration = 1;
}

struct EnginePlugin {
  uint32_t id;
  int32_t offset;
  int32_t size;
  EnginePluginConstructor ctor;
  EnginePluginDestructor dtor;
};
std::vector<EnginePlugin> gEnginePlugins;
size_t gEngineBlockSize = AlignUp(Extensible::kHeaderSize);
std::unique_ptr<std::byte[]> gEngineBlock;
size_t gEngineConstructed = 0;

}  // namespace

// The derived class's destructor has already run, so a plugin destructor may use its own slot but
// not the derived object's members.
Extensible::~Extensible() {
  if (!block_) return;
  Registry& r = RegistryOf(class_);
  // Destructors run in reverse order of construction.
  for (size_t i = constructed_; i-- > 0;) {
    const ObjectPlugin& p = r.plugins[i];
    if (p.dtor && p.offset > 0) p.dtor(this, p.offset, p.size);
  }
  --r.live;
}

bool Extensible::ConstructPlugins() {
  Registry& r = RegistryOf(class_);
  blockSize_ = r.blockSize;
  block_ = std::make_unique<std::byte[]>(blockSize_);  // zeroed
  // Counted before the constructors run, so the destructor's decrement matches even when one of
  // them fails.
  ++r.live;
  for (const ObjectPlugin& p : r.plugins) {
    if (p.ctor && p.offset > 0 && !p.ctor(this, p.offset, p.size)) return false;
    // Entries without a constructor count too, which keeps this equal to an index into the
    // registry. The plugin that failed is not counted, so its destructor is not run.
    ++constructed_;
  }
  return true;
}

void Extensible::CopyPlugins(const Extensible& source) {
  if (source.class_ != class_) return;
  Registry& r = RegistryOf(class_);
  for (size_t i = 0; i < constructed_ && i < source.constructed_; ++i) {
    const ObjectPlugin& p = r.plugins[i];
    // A plugin without a copy function leaves the destination's slot as its constructor made it.
    if (p.copy && p.offset > 0) p.copy(this, &source, p.offset, p.size);
  }
}

int32_t RegisterPlugin(PluginClass cls, int32_t size, uint32_t id, PluginConstructor ctor, PluginDestructor dtor,
                       PluginCopy copy) {
  Registry& r = RegistryOf(cls);
  // An id taken by a stream-only entry is refused too, so a plugin with both registers its data
  // before its stream functions.
  if (size < 0 || r.live > 0 || r.Find(id)) return -1;
  const int32_t offset = static_cast<int32_t>(r.blockSize);
  r.plugins.push_back({id, offset, size, ctor, dtor, copy, nullptr, nullptr, nullptr});
  // With kAlign 16 and a block of 32, a size of 12 gets offset 32 and the block grows to 48.
  r.blockSize += AlignUp(static_cast<size_t>(size));
  RegistryChanged();
  return offset;
}

int32_t RegisterStreamPlugin(PluginClass cls, uint32_t id, PluginStreamRead read, PluginStreamWrite write,
                             PluginStreamSize size) {
  Registry& r = RegistryOf(cls);
  if (!read || !write || !size) return -1;
  ObjectPlugin* p = r.Find(id);
  if (!p) {
    // Stream functions for an existing entry change no layout and may come while objects live; a
    // new entry may not.
    if (r.live > 0) return -1;
    r.plugins.push_back({id, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr});
    p = &r.plugins.back();
    RegistryChanged();
  }
  if (p->read) return -1;
  p->read = read;
  p->write = write;
  p->streamSize = size;
  // This is 0 for a stream-only plugin, so success is any value but -1.
  return p->offset;
}

int32_t GetPluginOffset(PluginClass cls, uint32_t id) {
  const ObjectPlugin* p = RegistryOf(cls).Find(id);
  return p ? p->offset : -1;
}

namespace detail {
uint32_t gPluginRegistryGeneration = 1;
}

int32_t PluginOffset::LookUp() {
  offset_ = GetPluginOffset(cls_, id_);
  generation_ = PluginRegistryGeneration();
  return offset_;
}

bool ReadExtensionData(Stream& stream, uint32_t length, Extensible& object, BuiltinExtensionReader builtin) {
  if (!stream.PushLimit(length)) return false;
  Registry& r = RegistryOf(object.GetPluginClass());
  bool ok = true;
  while (ok && stream.Remaining() > 0) {
    ChunkHeader h;
    // The inner limit confines a reader to its own chunk, whatever it tries to read.
    if (!stream.ReadChunkHeader(h) || !stream.PushLimit(h.size)) {
      ok = false;
      break;
    }
    const ObjectPlugin* p = r.Find(h.type);
    if (p && p->read) {
      // A plugin's reader goes before the built-in one, which gets only chunks no plugin reads.
      ok = p->read(&stream, static_cast<int32_t>(h.size), &object, p->offset, p->size) != nullptr;
    } else if (builtin) {
      ok = builtin(stream, h.type, h.size, object);
    }
    ok = stream.PopLimit() && ok;  // unknown chunks and unread tails are skipped here
  }
  // PopLimit stands first so that it runs after a failure too and the limits stay paired.
  return stream.PopLimit() && ok;
}

bool WritePluginChunks(Stream& stream, const Extensible& object) {
  for (const ObjectPlugin& p : RegistryOf(object.GetPluginClass()).plugins) {
    if (!p.streamSize) continue;
    const int32_t n = p.streamSize(&object, p.offset, p.size);
    if (n <= 0) continue;
    if (!stream.WriteChunkHeader(p.id, static_cast<uint32_t>(n))) return false;
    const size_t start = stream.Position();
    if (!p.write(&stream, n, &object, p.offset, p.size)) return false;
    // The header already announced n bytes, and any other count would put the next chunk in the
    // wrong place. On false the stream keeps what was written so far.
    if (stream.Position() - start != static_cast<size_t>(n)) return false;
  }
  return true;
}

int32_t RegisterEnginePlugin(int32_t size, uint32_t id, EnginePluginConstructor ctor, EnginePluginDestructor dtor) {
  if (size < 0 || gEngineBlock) return -1;
  for (const EnginePlugin& p : gEnginePlugins)
    if (p.id == id) return -1;
  const int32_t offset = static_cast<int32_t>(gEngineBlockSize);
  gEnginePlugins.push_back({id, offset, size, ctor, dtor});
  gEngineBlockSize += AlignUp(static_cast<size_t>(size));
  return offset;
}

bool ConstructEnginePlugins() {
  if (gEngineBlock) return true;
  gEngineBlock = std::make_unique<std::byte[]>(gEngineBlockSize);
  gEngineConstructed = 0;
  for (const EnginePlugin& p : gEnginePlugins) {
    if (p.ctor && !p.ctor(gEngineBlock.get(), p.offset, p.size)) {
      // The block is set and the count excludes the failed plugin, so this undoes just the earlier
      // ones, last first.
      DestructEnginePlugins();
      return false;
    }
    ++gEngineConstructed;
  }
  return true;
}

void DestructEnginePlugins() {
  if (!gEngineBlock) return;
  for (size_t i = gEngineConstructed; i-- > 0;) {
    const EnginePlugin& p = gEnginePlugins[i];
    if (p.dtor) p.dtor(gEngineBlock.get(), p.offset, p.size);
  }
  gEngineBlock.reset();
  gEngineConstructed = 0;
}

void* EnginePluginData(int32_t offset) {
  // Checks only that the offset lies within the block, not that it was handed out for a plugin.
  if (!gEngineBlock || offset < static_cast<int32_t>(Extensible::kHeaderSize) || static_cast<size_t>(offset) >= gEngineBlockSize)
    return nullptr;
  return gEngineBlock.get() + offset;
}

bool ResetPlugins() {
  if (gEngineBlock) return false;
  // All classes are checked before any is cleared, so a refused reset changes nothing.
  for (Registry& r : gRegistries)
    if (r.live > 0) return false;
  for (Registry& r : gRegistries) r = Registry{};
  RegistryChanged();
  gEnginePlugins.clear();
  gEngineBlockSize = AlignUp(Extensible::kHeaderSize);
  return true;
}

}  // namespace gfx
