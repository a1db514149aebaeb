/*
 * Turns collision surfaces into bytes and back. ParseCompactSurface leads one Reader through the
 * input, piece by piece, and gives up at the first read or check that fails. Counts are held
 * against the bytes left before memory is sized by them. SerializeCompactSurface writes the same
 * fields in the same order, so the two have to change together.
 */
#include "phys/CompactSurface.h"

#include <cstring>

namespace phys {
namespace {

constexpr uint32_t kVersion = 1;

// Reads forward through bytes it does not own. p_ and left_ move together, and a read that fails
// moves neither.
class Reader {
 public:
  Reader(const uint8_t* bytes, size_t size) : p_(bytes), left_(size) {}
  // Built byte by byte, so neither the machine's byte order nor alignment matters: 01 02 00 00
  // gives 513.
  bool U32(uint32_t* v) {
    if (left_ < 4) return false;
    *v = uint32_t(p_[0]) | uint32_t(p_[1]) << 8 | uint32_t(p_[2]) << 16 | uint32_t(p_[3]) << 24;
    p_ += 4;
    left_ -= 4;
    return true;
  }
  bool F32(float* v) {
    uint32_t bits;
    if (!U32(&bits)) return false;
    std::memcpy(v, &bits, 4);
    return true;
  }
  // True when count records of recordSize bytes can still follow.
  bool Holds(uint32_t count, size_t recordSize) const { return count <= left_ / recordSize; }
  size_t Left() const { return left_; }
  bool Tag(const char* tag) {
    if (left_ < 4 || std::memcmp(p_, tag, 4) != 0) return false;
    p_ += 4;
    left_ -= 4;
    return true;
  }

 private:
  const uint8_t* p_;
  size_t left_;
};

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
void PutF32(std::vector<uint8_t>& out, float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, 4);
  PutU32(out, bits);
}

// Needs at least one vertex, but accepts no triangles. Both records take 12 bytes: with 30 bytes
// left after the count, 2 vertices fit and a count of 3 is refused before the resize.
bool ParsePiece(Reader& in, SurfacePiece* piece) {
  uint32_t vertexCount, triangleCount;
  if (!in.U32(&vertexCount) || vertexCount == 0 || !in.Holds(vertexCount, 12)) return false;
  piece->vertices.resize(vertexCount);
  for (Vec3& v : piece->vertices)
    if (!in.F32(&v.x) || !in.F32(&v.y) || !in.F32(&v.z)) return false;
  if (!in.U32(&triangleCount) || !in.Holds(triangleCount, 12)) return false;
  // Widened first, as three times a 32-bit count may not fit in 32 bits.
  piece->indices.resize(size_t(triangleCount) * 3);
  for (uint32_t& index : piece->indices)
    if (!in.U32(&index) || index >= vertexCount) return false;
  return true;
}

}  // namespace

bool ParseCompactSurface(const uint8_t* bytes, size_t size, CompactSurface* out) {
  Reader in(bytes, size);
  uint32_t version, pieceCount;
  if (!in.Tag("SVCS") || !in.U32(&version) || version != kVersion) return false;
  // Every piece needs at least its two counts.
  if (!in.U32(&pieceCount) || pieceCount == 0 || !in.Holds(pieceCount, 8)) return false;
  // Drops whatever `out` held before.
  out->pieces.assign(pieceCount, {});
  for (SurfacePiece& piece : out->pieces)
    if (!ParsePiece(in, &piece)) return false;
  return in.Left() == 0;
}

std::vector<uint8_t> SerializeCompactSurface(const CompactSurface& surface) {
  std::vector<uint8_t> out{'S', 'V', 'C', 'S'};
  PutU32(out, kVersion);
  PutU32(out, uint32_t(surface.pieces.size()));
  for (const SurfacePiece& piece : surface.pieces) {
    PutU32(out, uint32_t(piece.vertices.size()));
    for (const Vec3& v : piece.vertices) {
      PutF32(out, v.x);
      PutF32(out, v.y);
      PutF32(out, v.z);
    }
    // Indices beyond the last whole triangle are left out of both the count and the data: 7
    // indices are written as 2 triangles, 6 indices.
    PutU32(out, uint32_t(piece.indices.size() / 3));
    for (size_t i = 0; i + 2 < piece.indices.size(); i += 3)
      for (int k = 0; k < 3; ++k) PutU32(out, piece.indices[i + k]);
  }
  return out;
}

}  // namespace phys
