/*
 * Exercises the registry that gives plugins their own data inside the kit's objects. Registering
 * reserves a slot in a class and returns its offset; creating, cloning and destroying an object
 * then run the plugin's callbacks on that slot. Registration has to come before the first live
 * object of the class, and a reset needs every object gone, so each test cleans up what it
 * creates. Further tests cover slots saved to streams and data owned by the engine itself.
 */
#include "gfx/Plugin.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "gfx/Atomic.h"
#include "gfx/ChunkIO.h"
#include "gfx/Material.h"
#include "gfx/Stream.h"

namespace {
using gfx::Extensible;
using gfx::PluginClass;

// Every test starts and ends with no plugin registered.
class Plugins : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(gfx::ResetPlugins()); }
  // A reset is refused while objects live, so a test that leaks one fails here.
  void TearDown() override { EXPECT_TRUE(gfx::ResetPlugins()); }
};

// The offset must come from a successful registration: PluginData gives null for offset 0, which
// this would dereference.
int& Counter(Extensible* o, int32_t offset) { return *static_cast<int*>(o->PluginData(offset)); }

// The callbacks capture nothing, so they count through this global. The tests that read it set it
// to zero first.
int gDestroyed = 0;

TEST_F(Plugins, SlotsAreConstructedCopiedAndDestroyed) {
  gDestroyed = 0;
  auto ctor = [](Extensible* o, int32_t off, int32_t) -> Extensible* {
    Counter(o, off) = 7;
    return o;
  };
  auto dtor = [](Extensible* o, int32_t, int32_t) -> Extensible* {
    ++gDestroyed;
    return o;
  };
  auto copy = [](Extensible* d, const Extensible* s, int32_t off, int32_t) -> Extensible* {
    // Adding 100 tells this callback apart from a plain copy or a fresh construction, both of
    // which would leave 7 in the clone.
    Counter(d, off) = *static_cast<const int*>(s->PluginData(off)) + 100;
    return d;
  };
  const int32_t a = gfx::RegisterPlugin(PluginClass::Atomic, 4, 0x42, ctor, dtor, copy);
  // All three callbacks may be null; the slot is still reserved.
  const int32_t b = gfx::RegisterPlugin(PluginClass::Atomic, 16, 0x43, nullptr, nullptr, nullptr);
  EXPECT_GT(a, 0);
  EXPECT_GT(b, a);
  EXPECT_EQ(gfx::RegisterPlugin(PluginClass::Atomic, 4, 0x42, nullptr, nullptr, nullptr), -1);  // id taken
  EXPECT_EQ(gfx::GetPluginOffset(PluginClass::Atomic, 0x43), b);
  // Ids are looked up per class, so an id known to atomics is unknown to materials.
  EXPECT_EQ(gfx::GetPluginOffset(PluginClass::Material, 0x42), -1);

  gfx::Atomic* atomic = gfx::Atomic::Create();
  EXPECT_EQ(Counter(atomic, a), 7);
  EXPECT_EQ(atomic->PluginData(0), nullptr);
  // No registration while objects of the class live, and no reset either.
  EXPECT_EQ(gfx::RegisterPlugin(PluginClass::Atomic, 4, 0x44, nullptr, nullptr, nullptr), -1);
  EXPECT_FALSE(gfx::ResetPlugins());
  // The living atomic blocks its own class alone; no material exists, so materials can still gain
  // a plugin.
  EXPECT_GT(gfx::RegisterPlugin(PluginClass::Material, 4, 0x44, nullptr, nullptr, nullptr), 0);

  gfx::Atomic* clone = atomic->Clone();
  EXPECT_EQ(Counter(clone, a), 107);
  gfx::Atomic::Destroy(clone);
  gfx::Atomic::Destroy(atomic);
  // One call for the clone and one for the original; the second plugin has no destructor to count.
  EXPECT_EQ(gDestroyed, 2);
}

// A kept offset is looked up again once the registry changed: after the kit forgot its plugins
// and learnt them in another order, a slot reached through it is the plugin's new one.
TEST_F(Plugins, AKeptOffsetFollowsTheRegistryThroughAResetAndNewRegistrations) {
  // Holds the class and id, so it can be made before the plugin is registered.
  gfx::PluginOffset kept{PluginClass::Atomic, 0x43};
  EXPECT_EQ(kept.Get(), -1) << "not registered yet";
  const int32_t first = gfx::RegisterPlugin(PluginClass::Atomic, 4, 0x43, nullptr, nullptr, nullptr);
  EXPECT_EQ(kept.Get(), first);
  gfx::Atomic* atomic = gfx::Atomic::Create();
  EXPECT_EQ(gfx::PluginSlot<int>(atomic, kept), atomic->PluginData(first));
  gfx::Atomic::Destroy(atomic);

  ASSERT_TRUE(gfx::ResetPlugins());
  EXPECT_EQ(kept.Get(), -1) << "forgotten with the registry";
  // This larger slot goes in first and pushes 0x43 to a different offset. Had both offsets been
  // equal, a stale one would pass unnoticed, hence the ASSERT_NE below.
  EXPECT_GT(gfx::RegisterPlugin(PluginClass::Atomic, 64, 0x42, nullptr, nullptr, nullptr), 0);
  const int32_t second = gfx::RegisterPlugin(PluginClass::Atomic, 4, 0x43, nullptr, nullptr, nullptr);
  ASSERT_NE(second, first);
  EXPECT_EQ(kept.Get(), second);
  atomic = gfx::Atomic::Create();
  EXPECT_EQ(gfx::PluginSlot<int>(atomic, kept), atomic->PluginData(second));
  EXPECT_EQ(gfx::PluginSlot<int>(nullptr, kept), nullptr);
  gfx::Atomic::Destroy(atomic);
}

TEST_F(Plugins, ARefusingConstructorMeansNoObject) {
  gDestroyed = 0;
  auto ok = [](Extensible* o, int32_t, int32_t) -> Extensible* { return o; };
  auto refuse = [](Extensible*, int32_t, int32_t) -> Extensible* { return nullptr; };
  auto dtor = [](Extensible* o, int32_t, int32_t) -> Extensible* {
    ++gDestroyed;
    return o;
  };
  gfx::RegisterPlugin(PluginClass::Material, 4, 1, ok, dtor, nullptr);
  // Constructors run in registration order, so plugin 1 has built its slot when plugin 2 refuses.
  // Creation then has to undo plugin 1 and must not call the destructor of plugin 2.
  gfx::RegisterPlugin(PluginClass::Material, 4, 2, refuse, dtor, nullptr);
  EXPECT_EQ(gfx::Material::Create(), nullptr);
  EXPECT_EQ(gDestroyed, 1);  // only what was constructed is destroyed
}

// A stream plugin that keeps a 32-bit value, and an object read back through an extension.
TEST_F(Plugins, ExtensionChunksGoToTheirPluginsAndUnknownOnesAreSkipped) {
  const int32_t off = gfx::RegisterPlugin(PluginClass::Atomic, 4, 0x77, nullptr, nullptr, nullptr);
  auto read = [](gfx::Stream* s, int32_t length, Extensible* o, int32_t offset, int32_t) -> gfx::Stream* {
    uint32_t v;
    // A wrong length or a short read returns null, which reports failure. Otherwise the comma
    // expression stores the value and yields the stream.
    return length == 4 && s->ReadU32(v) ? (Counter(o, offset) = static_cast<int>(v), s) : nullptr;
  };
  auto write = [](gfx::Stream* s, int32_t, const Extensible* o, int32_t offset, int32_t) -> gfx::Stream* {
    return s->WriteU32(*static_cast<const uint32_t*>(o->PluginData(offset))) ? s : nullptr;
  };
  auto size = [](const Extensible* o, int32_t offset, int32_t) -> int32_t {
    // A value of zero reports a size of 0, so the test needs a non-zero value to have something to
    // save.
    return *static_cast<const int*>(o->PluginData(offset)) ? 4 : 0;
  };
  // Stream callbacks attach to a slot already registered and return its offset; a second
  // attachment for the same id gets -1.
  EXPECT_EQ(gfx::RegisterStreamPlugin(PluginClass::Atomic, 0x77, read, write, size), off);
  EXPECT_EQ(gfx::RegisterStreamPlugin(PluginClass::Atomic, 0x77, read, write, size), -1);

  gfx::Atomic* a = gfx::Atomic::Create();
  Counter(a, off) = 0x1234;
  gfx::ChunkBuilder out;
  // Begin returns the mark that End needs to close this chunk.
  const size_t ext = out.Begin(gfx::kChunkExtension);
  // The size must match the 3 bytes written next, because the reader steps over an unknown chunk
  // by its size.
  out.Out().WriteChunkHeader(0x999, 3);  // a plugin nobody knows
  out.Out().Write("abc", 3);
  ASSERT_TRUE(gfx::WritePluginChunks(out.Out(), *a));
  out.End(ext);
  gfx::Atomic::Destroy(a);

  gfx::Atomic* b = gfx::Atomic::Create();
  gfx::Stream* in = gfx::Stream::OpenMemory(out.Bytes().data(), out.Bytes().size());
  ASSERT_TRUE(gfx::ReadExtensionChunk(*in, *b));
  EXPECT_EQ(Counter(b, off), 0x1234);
  // Nothing is left over, so the unknown chunk was skipped whole.
  EXPECT_EQ(in->Remaining(), 0u);
  gfx::Stream::Close(in);

  // A plugin chunk whose size runs past its extension fails the read without reading beyond.
  std::vector<uint8_t> bad = out.Bytes();
  // The extension's header takes 12 bytes and the inner chunk's size follows its 4-byte type, so
  // this is the low byte of that size. The extension holds 12 + 3 + 12 + 4 = 31 bytes, far fewer
  // than 200.
  bad[12 + 4] = 200;
  in = gfx::Stream::OpenMemory(bad.data(), bad.size());
  EXPECT_FALSE(gfx::ReadExtensionChunk(*in, *b));
  gfx::Stream::Close(in);
  gfx::Atomic::Destroy(b);
}

TEST_F(Plugins, EnginePluginsLiveWhileTheEngineRuns) {
  auto ctor = [](void* data, int32_t off, int32_t) -> void* {
    *static_cast<int*>(static_cast<void*>(static_cast<std::byte*>(data) + off)) = 5;
    return data;
  };
  const int32_t off = gfx::RegisterEnginePlugin(4, 0x100, ctor, nullptr);
  EXPECT_GT(off, 0);
  EXPECT_EQ(gfx::RegisterEnginePlugin(0, 0x100, nullptr, nullptr), -1);
  // The offset is valid, but the data does not exist until the engine plugins are constructed.
  EXPECT_EQ(gfx::EnginePluginData(off), nullptr);
  ASSERT_TRUE(gfx::ConstructEnginePlugins());
  EXPECT_EQ(*static_cast<int*>(gfx::EnginePluginData(off)), 5);
  EXPECT_FALSE(gfx::ResetPlugins());
  // Must run before TearDown, whose reset is refused while engine data exists.
  gfx::DestructEnginePlugins();
}

}  // namespace
