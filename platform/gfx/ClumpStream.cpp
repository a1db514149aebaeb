/*
 * Turns a clump chunk into a live clump and back. Reading follows the stream: counts, frames,
 * geometries, atomics, lights, cameras, then the clump's extension. Atomics and lights name their
 * frame, and atomics their geometry, by index into the lists read before them, so that order is
 * fixed. Writing builds the whole chunk in memory and passes it to the caller's stream last, so a
 * clump that is refused leaves that stream untouched.
 */
#include "gfx/ClumpStream.h"

#include <algorithm>
#include <cmath>

#include "gfx/Atomic.h"
#include "gfx/ChunkIO.h"
#include "gfx/Clump.h"
#include "gfx/FrameStream.h"
#include "gfx/Geometry.h"
#include "gfx/GeometryStream.h"
#include "gfx/KitPtr.h"
#include "gfx/Light.h"
#include "gfx/Log.h"

namespace gfx {
namespace {

// Holds the reader's own claim on each geometry and gives it up when ReadClump returns, on success
// as well. Atomics go on using their geometries after that, so this relies on them having a claim
// of their own. Copying is barred because two lists would destroy the same items.
struct GeometryList {
  std::vector<Geometry*> items;
  GeometryList() = default;
  GeometryList(const GeometryList&) = delete;
  GeometryList& operator=(const GeometryList&) = delete;
  ~GeometryList() {
    for (Geometry* g : items) Geometry::Destroy(g);
  }
};

bool ReadGeometryList(Stream& s, GeometryList& list) {
  ChunkHeader h, st;
  int32_t count = 0;
  if (!EnterChunk(s, kChunkGeometryList, h) || !EnterChunk(s, kChunkStruct, st) || !s.ReadI32(count) ||
      !s.PopLimit() || !CountFits(s, count, 12))
    return false;
  for (int32_t i = 0; i < count; ++i) {
    Geometry* g = ReadGeometry(s);
    if (!g) return false;
    // Geometries stored before a later one fails are released by the list's destructor.
    list.items.push_back(g);
  }
  return s.PopLimit();
}

// With 3 items, 0 to 2 pass while 3 and -1 fail; an empty list accepts no index.
bool ValidIndex(int32_t index, size_t count) { return index >= 0 && static_cast<size_t>(index) < count; }

Atomic* ReadAtomic(Stream& s, const std::vector<Frame*>& frames, const GeometryList& geometries) {
  ChunkHeader h, st;
  int32_t frame = 0, geometry = 0;
  uint32_t flags = 0;
  // Reads three fields of the four that WriteClump puts in this struct; popping the limit passes
  // over the rest.
  if (!EnterChunk(s, kChunkAtomic, h) || !EnterChunk(s, kChunkStruct, st) || !s.ReadI32(frame) ||
      !s.ReadI32(geometry) || !s.ReadU32(flags) || !s.PopLimit())
    return nullptr;
  if (!ValidIndex(frame, frames.size()) || !ValidIndex(geometry, geometries.items.size())) {
    Log("gfx::ReadClump: atomic refers to frame %d and geometry %d", frame, geometry);
    return nullptr;
  }
  // Owns the atomic until release, so a bad extension further down does not leak it.
  KitPtr<Atomic> a(Atomic::Create());
  if (!a) return nullptr;
  a->SetFrame(frames[static_cast<size_t>(frame)]);
  a->SetGeometry(geometries.items[static_cast<size_t>(geometry)]);
  a->flags = flags;
  if (!ReadExtensionChunk(s, *a) || !s.PopLimit()) return nullptr;
  return a.release();
}

Light* ReadLight(Stream& s, const std::vector<Frame*>& frames) {
  // The frame index has a struct chunk of its own ahead of the light chunk, hence three headers.
  ChunkHeader fs, h, st;
  int32_t frame = 0;
  float radius = 0, minusCosAngle = 0;
  RgbaReal color{0, 0, 0, 1};
  uint16_t flags = 0, type = 0;
  if (!EnterChunk(s, kChunkStruct, fs) || !s.ReadI32(frame) || !s.PopLimit() || !EnterChunk(s, kChunkLight, h) ||
      !EnterChunk(s, kChunkStruct, st) || !s.ReadF32(radius) || !s.ReadF32(color.red) || !s.ReadF32(color.green) ||
      !s.ReadF32(color.blue) || !s.ReadF32(minusCosAngle) || !s.ReadU16(flags) || !s.ReadU16(type) || !s.PopLimit())
    return nullptr;
  // The type is checked against this list before it is cast to Light::Type.
  static constexpr uint16_t kTypes[] = {1, 2, 0x80, 0x81, 0x82};
  if (!ValidIndex(frame, frames.size()) || std::find(std::begin(kTypes), std::end(kTypes), type) == std::end(kTypes)) {
    Log("gfx::ReadClump: light of type %u on frame %d", type, frame);
    return nullptr;
  }
  KitPtr<Light> l(Light::Create(static_cast<Light::Type>(type)));
  if (!l) return nullptr;
  l->SetFrame(frames[static_cast<size_t>(frame)]);
  l->radius = radius;
  l->color = color;
  // The stream holds the negated cosine: -0.5 becomes acos(0.5), about 1.047 radians or 60
  // degrees. The clamp keeps a value rounded slightly past 1 from giving NaN.
  l->coneAngle = std::acos(std::clamp(-minusCosAngle, -1.0f, 1.0f));
  l->flags = flags;
  if (!ReadExtensionChunk(s, *l) || !s.PopLimit()) return nullptr;
  return l.release();
}

// Cameras of a clump are not kept: the game makes its own.
bool SkipCamera(Stream& s) {
  // Entering a chunk and popping at once leaves its contents unread and moves on to what follows.
  ChunkHeader fs, h;
  return EnterChunk(s, kChunkStruct, fs) && s.PopLimit() && EnterChunk(s, kChunkCamera, h) && s.PopLimit();
}

int32_t IndexOf(const std::vector<const Frame*>& frames, const Frame* f) {
  const auto it = std::find(frames.begin(), frames.end(), f);
  return it == frames.end() ? -1 : static_cast<int32_t>(it - frames.begin());
}

}  // namespace

Clump* ReadClump(Stream& s) {
  // Failure paths return without popping the limits they entered; the guard's scope spans them
  // all.
  LimitGuard guard(s);
  ChunkHeader st;
  // Lights and cameras stay 0 when fewer than 8 bytes follow the atomic count in the struct.
  int32_t atomics = 0, lights = 0, cameras = 0;
  if (!EnterChunk(s, kChunkStruct, st) || !s.ReadI32(atomics)) {
    Log("gfx::ReadClump: bad clump structure");
    return nullptr;
  }
  // Older streams count only atomics.
  if (s.Remaining() >= 8 && (!s.ReadI32(lights) || !s.ReadI32(cameras))) return nullptr;
  // The counts come from the stream, so they are checked against it before they drive the loops
  // below.
  if (!s.PopLimit() || !CountFits(s, atomics, 24) || !CountFits(s, lights, 24) || !CountFits(s, cameras, 24)) {
    Log("gfx::ReadClump: bad counts (%d atomics, %d lights, %d cameras)", atomics, lights, cameras);
    return nullptr;
  }
  KitPtr<Clump> clump(Clump::Create());
  std::vector<Frame*> frames;
  if (!clump || !ReadFrameList(s, frames)) return nullptr;
  // The clump now holds the hierarchy, so a later failure frees the frames along with it.
  if (!frames.empty()) clump->SetFrame(frames[0]);
  // Frames outside the first one's hierarchy would be lost: keep them under it.
  for (size_t i = 1; i < frames.size(); ++i)
    if (!frames[i]->Parent()) frames[0]->AddChild(frames[i]);
  GeometryList geometries;
  if (!ReadGeometryList(s, geometries)) {
    Log("gfx::ReadClump: bad geometry list");
    return nullptr;
  }
  for (int32_t i = 0; i < atomics; ++i) {
    Atomic* a = ReadAtomic(s, frames, geometries);
    if (!a) {
      Log("gfx::ReadClump: bad atomic %d", i);
      return nullptr;
    }
    clump->AddAtomic(a);
  }
  for (int32_t i = 0; i < lights; ++i) {
    Light* l = ReadLight(s, frames);
    if (!l) {
      Log("gfx::ReadClump: bad light %d", i);
      return nullptr;
    }
    clump->AddLight(l);
  }
  // Cameras must still be stepped over, or the clump's extension would be read from the wrong
  // place.
  for (int32_t i = 0; i < cameras; ++i) {
    if (!SkipCamera(s)) return nullptr;
  }
  // The clump's extension ends its chunk.
  if (!ReadExtensionChunk(s, *clump)) {
    Log("gfx::ReadClump: bad clump extension");
    return nullptr;
  }
  return clump.release();
}

bool WriteClump(Stream& stream, const Clump& clump) {
  ChunkBuilder out;
  Stream& s = out.Out();
  const size_t chunk = out.Begin(kChunkClump);
  const size_t st = out.Begin(kChunkStruct);
  s.WriteI32(static_cast<int32_t>(clump.Atomics().size()));
  s.WriteI32(static_cast<int32_t>(clump.Lights().size()));
  // The camera count, 0 because a clump keeps none.
  s.WriteI32(0);
  out.End(st);
  // WriteFrameList fills this in the order it writes; the frame indices below are positions in it.
  std::vector<const Frame*> frames;
  WriteFrameList(out, clump.GetFrame(), frames);

  // Each geometry is listed once, in order of first use: atomics using A, B, A give the list A, B
  // and the indices 0, 1, 0.
  std::vector<const Geometry*> geometries;
  for (const Atomic* a : clump.Atomics())
    if (a->GetGeometry() && std::find(geometries.begin(), geometries.end(), a->GetGeometry()) == geometries.end())
      geometries.push_back(a->GetGeometry());
  const size_t list = out.Begin(kChunkGeometryList);
  const size_t lst = out.Begin(kChunkStruct);
  s.WriteI32(static_cast<int32_t>(geometries.size()));
  out.End(lst);
  for (const Geometry* g : geometries)
    if (!WriteGeometry(out, *g)) return false;
  out.End(list);

  for (const Atomic* a : clump.Atomics()) {
    const int32_t frame = IndexOf(frames, a->GetFrame());
    const auto g = std::find(geometries.begin(), geometries.end(), a->GetGeometry());
    // A null geometry was never listed, so it is refused here too.
    if (frame < 0 || g == geometries.end()) {
      Log("gfx::WriteClump: an atomic lacks a frame of the clump or a geometry");
      return false;
    }
    const size_t ac = out.Begin(kChunkAtomic);
    const size_t ast = out.Begin(kChunkStruct);
    s.WriteI32(frame);
    s.WriteI32(static_cast<int32_t>(g - geometries.begin()));
    s.WriteU32(a->flags);
    s.WriteI32(0);
    out.End(ast);
    if (!WriteExtensionChunk(out, *a)) return false;
    out.End(ac);
  }
  for (const Light* l : clump.Lights()) {
    const int32_t frame = IndexOf(frames, l->GetFrame());
    if (frame < 0) {
      Log("gfx::WriteClump: a light lacks a frame of the clump");
      return false;
    }
    const size_t fst = out.Begin(kChunkStruct);
    s.WriteI32(frame);
    out.End(fst);
    const size_t lc = out.Begin(kChunkLight);
    const size_t lst2 = out.Begin(kChunkStruct);
    s.WriteF32(l->radius);
    s.WriteF32(l->color.red);
    s.WriteF32(l->color.green);
    s.WriteF32(l->color.blue);
    // Undoes the acos in ReadLight: a cone of 60 degrees is written as -0.5.
    s.WriteF32(-std::cos(l->coneAngle));
    s.WriteU16(l->flags);
    s.WriteU16(static_cast<uint16_t>(l->GetType()));
    out.End(lst2);
    if (!WriteExtensionChunk(out, *l)) return false;
    out.End(lc);
  }
  if (!WriteExtensionChunk(out, clump)) return false;
  out.End(chunk);
  return stream.Write(out.Bytes().data(), out.Bytes().size());
}

}  // namespace gfx
