/*
 * Turns a frame hierarchy into a frame list chunk and back. The chunk holds a struct with the
 * frame count and one fixed-size record a frame, then one extension chunk a frame in the same
 * order for user data and plugin data. Parents are stored as indices into that order, with -1 for
 * a root. Collect puts parents first when writing, so the reader can link each frame to one it has
 * already made, and it reads the extensions after the tree is built.
 */
#include "gfx/FrameStream.h"

#include "gfx/ChunkIO.h"
#include "gfx/Frame.h"
#include "gfx/Log.h"

namespace gfx {
namespace {

// A text of user data: a 32-bit length, then that many bytes ending in a NUL (a text cut short
// ends at the end of its bytes).
bool ReadUserString(Stream& s, std::string& text) {
  int32_t length = 0;
  if (!s.ReadI32(length) || !CountFits(s, length, 1)) return false;
  std::string bytes(static_cast<size_t>(length), '\0');
  if (!s.Read(bytes.data(), bytes.size())) return false;
  text.assign(bytes.c_str());
  return true;
}

void WriteUserString(Stream& s, const std::string& text) {
  // The NUL counts towards the length: "abc" goes out as 4 and four bytes, an empty text as 1 and
  // one byte.
  s.WriteI32(static_cast<int32_t>(text.size() + 1));
  s.Write(text.c_str(), text.size() + 1);
}

bool ReadUserData(Stream& s, Frame& frame) {
  int32_t arrays = 0;
  // 12 bytes is the smallest array: the name's length, the format and the element count, 4 bytes
  // each.
  if (!s.ReadI32(arrays) || !CountFits(s, arrays, 12)) return false;
  for (int32_t i = 0; i < arrays; ++i) {
    UserDataArray a;
    int32_t format = 0, count = 0;
    // No element takes less than 4 bytes: an int, a float, or the length in front of a string.
    if (!ReadUserString(s, a.name) || !s.ReadI32(format) || !s.ReadI32(count) || !CountFits(s, count, 4)) return false;
    a.format = static_cast<UserDataFormat>(format);
    for (int32_t e = 0; e < count; ++e) {
      bool ok = false;
      // A format outside these three leaves ok false, so the first element of such an array fails
      // the read.
      switch (a.format) {
        case UserDataFormat::Int:
          ok = s.ReadI32(a.ints.emplace_back());
          break;
        case UserDataFormat::Float:
          ok = s.ReadF32(a.floats.emplace_back());
          break;
        case UserDataFormat::String:
          ok = ReadUserString(s, a.strings.emplace_back());
          break;
      }
      if (!ok) return false;
    }
    frame.UserData().push_back(std::move(a));
  }
  return true;
}

void WriteUserData(Stream& s, const Frame& frame) {
  s.WriteI32(static_cast<int32_t>(frame.UserData().size()));
  for (const UserDataArray& a : frame.UserData()) {
    WriteUserString(s, a.name);
    s.WriteI32(static_cast<int32_t>(a.format));
    s.WriteI32(a.Count());
    for (int32_t v : a.ints) s.WriteI32(v);
    for (float v : a.floats) s.WriteF32(v);
    for (const std::string& v : a.strings) WriteUserString(s, v);
  }
}

bool ReadFrameBuiltin(Stream& s, uint32_t id, uint32_t, Extensible& object) {
  // Other ids report success and leave the stream untouched. The cast below holds because
  // ReadFrameList passes this function together with frames.
  if (id != kChunkUserData) return true;
  return ReadUserData(s, static_cast<Frame&>(object));
}

// Lists a frame before its children. A root with children A and B, where A has a child C, gives
// root, A, C, B, whose parent indices are -1, 0, 1, 0.
void Collect(Frame* f, std::vector<const Frame*>& frames) {
  frames.push_back(f);
  for (Frame* c = f->FirstChild(); c; c = c->NextSibling()) Collect(c, frames);
}

}  // namespace

bool ReadFrameList(Stream& s, std::vector<Frame*>& frames) {
  LimitGuard guard(s);
  frames.clear();
  ChunkHeader h, st;
  int32_t count = 0;
  // A record is 56 bytes: four vectors of 12, the parent index and the flags. The count is checked
  // before it sizes the list.
  bool ok = EnterChunk(s, kChunkFrameList, h) && EnterChunk(s, kChunkStruct, st) && s.ReadI32(count) &&
            CountFits(s, count, 56);
  if (ok) frames.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; ok && i < count; ++i) {
    Frame* f = Frame::Create();
    if (!f) break;
    frames.push_back(f);
    Matrix& m = f->MatrixForEdit();
    int32_t parent = -1;
    ok = s.ReadV3d(m.right) && s.ReadV3d(m.up) && s.ReadV3d(m.at) && s.ReadV3d(m.pos) && s.ReadI32(parent) &&
         s.ReadU32(m.flags);
    // A parent must come earlier in the list: frame 3 may name 0, 1 or 2, but not itself or a
    // later frame. This keeps the index inside the vector and rules out loops. A negative index
    // makes a root.
    if (ok && parent >= i) {
      Log("gfx::ReadFrameList: frame %d has parent %d", i, parent);
      ok = false;
    }
    if (ok && parent >= 0) frames[static_cast<size_t>(parent)]->AddChild(f);
    // Roots skip AddChild, so this call is what marks their directly edited matrices stale.
    f->UpdateObjects();
  }
  // A failed Create leaves the loop with ok still true, and the size test turns the short list
  // into a failure. This PopLimit pairs with entering the struct, the later one with entering the
  // list.
  ok = ok && static_cast<int32_t>(frames.size()) == count && s.PopLimit();
  for (int32_t i = 0; ok && i < count; ++i) {
    ok = ReadExtensionChunk(s, *frames[static_cast<size_t>(i)], ReadFrameBuiltin);
  }
  ok = ok && s.PopLimit();
  if (!ok) {
    Log("gfx::ReadFrameList: bad frame list");
    // Children go with their roots; find the roots before destroying any.
    std::vector<Frame*> roots;
    for (Frame* f : frames)
      if (!f->Parent()) roots.push_back(f);
    for (Frame* f : roots) Frame::DestroyHierarchy(f);
    frames.clear();
  }
  return ok;
}

bool WriteFrameList(ChunkBuilder& out, Frame* root, std::vector<const Frame*>& frames) {
  frames.clear();
  if (root) Collect(root, frames);
  Stream& s = out.Out();
  const size_t chunk = out.Begin(kChunkFrameList);
  const size_t st = out.Begin(kChunkStruct);
  s.WriteI32(static_cast<int32_t>(frames.size()));
  for (size_t i = 0; i < frames.size(); ++i) {
    const Matrix& m = frames[i]->GetMatrix();
    s.WriteV3d(m.right);
    s.WriteV3d(m.up);
    s.WriteV3d(m.at);
    s.WriteV3d(m.pos);
    int32_t parent = -1;
    // The parent is looked up among the frames already written. If the top frame hangs on a frame
    // outside the list, nothing matches and it is stored as a root.
    for (size_t p = 0; p < i; ++p)
      if (frames[p] == frames[i]->Parent()) parent = static_cast<int32_t>(p);
    s.WriteI32(parent);
    s.WriteU32(m.flags);
  }
  out.End(st);
  for (const Frame* f : frames) {
    const size_t ext = out.Begin(kChunkExtension);
    if (!f->UserData().empty()) {
      const size_t ud = out.Begin(kChunkUserData);
      WriteUserData(s, *f);
      out.End(ud);
    }
    if (!WritePluginChunks(s, *f)) return false;
    out.End(ext);
  }
  out.End(chunk);
  return true;
}

}  // namespace gfx
