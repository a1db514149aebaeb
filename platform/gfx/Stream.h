#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "gfx/Vector.h"

namespace gfx {

// Chunk types of the kit's binary streams.
enum ChunkType : uint32_t {
  kChunkStruct = 0x01,
  kChunkString = 0x02,
  kChunkExtension = 0x03,
  kChunkCamera = 0x05,
  kChunkTexture = 0x06,
  kChunkMaterial = 0x07,
  kChunkMaterialList = 0x08,
  kChunkAtomicSection = 0x09,
  kChunkPlaneSection = 0x0A,
  kChunkWorld = 0x0B,
  kChunkFrameList = 0x0E,
  kChunkGeometry = 0x0F,
  kChunkClump = 0x10,
  kChunkLight = 0x12,
  kChunkAtomic = 0x14,
  kChunkGeometryList = 0x1A,
  kChunkAnimation = 0x1B,
  kChunkUserData = 0x11F,
  kChunkPVS = 0x12A,
};

// The version every stream written here carries: 3.4.0.3.
constexpr uint32_t kStreamVersion = 0x34003;

// Library stamp of a chunk header for a version, and back; 0 for a stamp of no 3.x version.
uint32_t VersionStamp(uint32_t version);
uint32_t VersionFromStamp(uint32_t stamp);

struct ChunkHeader {
  uint32_t type = 0;
  uint32_t size = 0;
  uint32_t version = 0;  // decoded, e.g. 0x34003
};

// A binary stream over the kit's file-function table or over memory. Values are
// little-endian and read field by field. Reads stop at the innermost limit that the reader has
// pushed (the end of the chunk being read), so a bad size can never read into what follows.
class Stream {
 public:
  enum class Access { Read, Write };

  // Opens a file through the file-function table; null when it cannot be opened.
  static Stream* OpenFile(const char* path, Access access);
  // Reads from bytes that must outlive the stream.
  static Stream* OpenMemory(const void* data, size_t size);
  // Appends everything written to the vector.
  static Stream* OpenMemoryWrite(std::vector<uint8_t>* out);
  static void Close(Stream* stream);

  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;

  // Whole reads only: fewer bytes than asked is a failure and moves nothing past the limit.
  bool Read(void* buffer, size_t size);
  bool Write(const void* data, size_t size);
  bool Skip(size_t size);
  size_t Position() const { return position_; }

  bool ReadU8(uint8_t& v) { return Read(&v, 1); }
  bool ReadU16(uint16_t& v);
  bool ReadU32(uint32_t& v);
  bool ReadI32(int32_t& v);
  bool ReadF32(float& v);
  bool ReadV3d(V3d& v) { return ReadF32(v.x) && ReadF32(v.y) && ReadF32(v.z); }
  bool WriteU8(uint8_t v) { return Write(&v, 1); }
  bool WriteU16(uint16_t v);
  bool WriteU32(uint32_t v);
  bool WriteI32(int32_t v) { return WriteU32(static_cast<uint32_t>(v)); }
  bool WriteF32(float v);
  bool WriteV3d(V3d v) { return WriteF32(v.x) && WriteF32(v.y) && WriteF32(v.z); }

  // Bytes left before the innermost limit or the end of the data (SIZE_MAX on a stream being
  // written). Readers check counts against it before they allocate.
  size_t Remaining() const;
  // Reading stops size bytes from here until PopLimit; false when that passes an outer limit.
  bool PushLimit(size_t size);
  // Leaves the innermost limit, skipping what the reader left unread inside it.
  bool PopLimit();
  // For readers that give up: forget limits pushed since LimitDepth() was depth.
  size_t LimitDepth() const { return limits_.size(); }
  void DropLimits(size_t depth) {
    if (depth < limits_.size()) limits_.resize(depth);
  }

  // Chunk headers. ReadChunkHeader fails on a version that is not 3.x.
  bool ReadChunkHeader(ChunkHeader& header);
  bool WriteChunkHeader(uint32_t type, uint32_t size);
  // Reads a header that must be of the given type.
  bool ReadChunkHeaderOfType(uint32_t type, ChunkHeader& header);
  // Skips whole chunks until one of the type; its header is read, its data is next.
  bool FindChunk(uint32_t type, ChunkHeader* header);

 private:
  Stream() = default;
  size_t ReadRaw(void* buffer, size_t size);

  enum class Kind { File, Memory, MemoryWrite } kind_ = Kind::Memory;
  void* file_ = nullptr;
  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
  std::vector<uint8_t>* out_ = nullptr;
  bool writing_ = false;
  size_t position_ = 0;
  std::vector<size_t> limits_;  // end positions, innermost last
};

// Reads a String chunk (header included) into text; the text ends at its first NUL or at the
// end of the chunk. WriteStringChunk pads the text and its NUL to four bytes.
bool ReadStringChunk(Stream& stream, std::string& text);
bool WriteStringChunk(Stream& stream, const std::string& text);
uint32_t StringChunkSize(const std::string& text);

}  // namespace gfx
