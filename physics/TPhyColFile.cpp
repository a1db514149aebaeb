/*
 * Turns a .COL file into a list of collision parts. The file is loaded into one buffer and a
 * cursor walks it: part count, export tag when there are several parts, then each part's header
 * and surface, whose stored size tells where the next part starts. Counts and sizes are checked
 * against the bytes left before they are used, and coordinates once the part's header and surface
 * are both read. On failure the caller's list may already hold some parts, so its contents count
 * only after a true result.
 */
#include "physics/TPhyColFile.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "core/ByteReader.h"
#include "core/DebugLog.h"
#include "core/FileInterface.h"
#include "core/Memory.h"

namespace {

// The 13 characters of the export tag and its NUL.
constexpr size_t kTagSize = 14;
// Two ints (8), the name (256), position (12), three axes (36), box (24) and the surface size (4)
// make 340.
constexpr size_t kPartHeaderSize = 340;

class ByteReader {
 public:
  ByteReader(const uint8_t* data, size_t size) : p_(data), left_(size) {}
  // All or nothing: when fewer than n bytes are left, neither the cursor nor the output changes.
  bool Bytes(void* out, size_t n) {
    if (left_ < n) return false;
    std::memcpy(out, p_, n);
    p_ += n;
    left_ -= n;
    return true;
  }
  bool I32(int32_t* v) {
    uint8_t b[4];
    if (!Bytes(b, 4)) return false;
    *v = int32_t(ReadU32(b));
    return true;
  }
  bool F32(float* v) {
    int32_t bits;
    if (!I32(&bits)) return false;
    std::memcpy(v, &bits, 4);
    return true;
  }
  bool Vec(phys::Vec3* v) { return F32(&v->x) && F32(&v->y) && F32(&v->z); }
  const uint8_t* Here() const { return p_; }
  size_t Left() const { return left_; }
  // Makes no bounds check of its own, so the caller must have compared n with Left() first.
  void Skip(size_t n) {
    p_ += n;
    left_ -= n;
  }

 private:
  const uint8_t* p_;
  size_t left_;
};

// A coordinate the kit can step with: a number within the range. Exporters write values near 0
// as denormals, which the kit computes with far too slowly (one step against such a body took
// seconds): they read as the 0 they stand for. False for a coordinate that is not sane.
bool ReadCoordinate(float* v) {
  const float size = std::fabs(*v);
  // Written as a negated comparison so that a NaN, which compares false with everything, is
  // refused along with values out of range.
  if (!(size <= kMaxColCoordinate)) return false;
  if (size < FLT_MIN) *v = 0;
  return true;
}

// False, with the first bad coordinate in *bad, when the part holds one that is not sane.
bool ReadCoordinates(TPhyColPart* part, float* bad) {
  const auto read = [bad](phys::Vec3& v) {
    for (float* c : {&v.x, &v.y, &v.z})
      if (!ReadCoordinate(c)) return *bad = *c, false;
    return true;
  };
  for (phys::Vec3* v : {&part->position, &part->rows[0], &part->rows[1], &part->rows[2], &part->min, &part->max})
    if (!read(*v)) return false;
  for (phys::SurfacePiece& piece : part->surface.pieces)
    for (phys::Vec3& v : piece.vertices)
      if (!read(v)) return false;
  return true;
}

bool ReadPart(ByteReader& in, TPhyColPart* part, const char* path, int index) {
  // This one check covers the fixed header, which is why the results of the reads below are not
  // tested.
  if (in.Left() < kPartHeaderSize) {
    DebugPrintf("TPhyObject::ReadColFile(%s): part %d ends early", path, index);
    return false;
  }
  in.I32(&part->hoverFlag);
  in.I32(&part->kind);
  in.Bytes(part->name, sizeof part->name);
  part->name[sizeof part->name - 1] = 0;
  in.Vec(&part->position);
  for (phys::Vec3& row : part->rows) in.Vec(&row);
  in.Vec(&part->min);
  in.Vec(&part->max);
  int32_t size = -1;
  in.I32(&size);
  // The sign is tested first, since a negative size cast to size_t would become a huge number.
  if (size < 0 || size_t(size) > in.Left()) {
    DebugPrintf("TPhyObject::ReadColFile(%s): surface of part %d is larger than the file", path, index);
    return false;
  }
  if (!phys::ParseCompactSurface(in.Here(), size_t(size), &part->surface)) {
    DebugPrintf("TPhyObject::ReadColFile(%s): bad collision surface in part %d", path, index);
    return false;
  }
  in.Skip(size_t(size));
  float bad = 0;
  if (!ReadCoordinates(part, &bad)) {
    DebugPrintf("TPhyObject::ReadColFile(%s): part %d holds the coordinate %g, outside [-%g, %g]", path, index,
                double(bad), double(kMaxColCoordinate), double(kMaxColCoordinate));
    return false;
  }
  return true;
}

bool ParseColFile(const uint8_t* data, size_t size, const char* path, std::vector<TPhyColPart>* parts) {
  ByteReader in(data, size);
  int32_t count;
  if (!in.I32(&count) || count < 1 || count > kMaxColParts) {
    DebugPrintf("TPhyObject::ReadColFile(%s): bad part count", path);
    return false;
  }
  if (count > 1) {
    char tag[kTagSize];
    if (!in.Bytes(tag, kTagSize)) {
      DebugPrintf("TPhyObject::ReadColFile(%s): file ends early", path);
      return false;
    }
    tag[kTagSize - 1] = 0;
    if (std::strcmp(tag, "IdExport v2.0") != 0)
      DebugMessageBox("Compatibilité d'export de .COL",
                      "Le fichier .COL du circuit n'est pas compatible avec la version courante du jeu.\r"
                      "Veuillez vérifier qu'il a bien été exporté correctement et avec la BONNE version "
                      "de l'export .COL.",
                      0);
  }
  // Checked before the list is allocated, so a small file with a large count cannot ask for memory
  // its parts could not fill: with 1000 bytes left, at most 2 parts pass.
  if (size_t(count) > in.Left() / kPartHeaderSize) {
    DebugPrintf("TPhyObject::ReadColFile(%s): file ends early", path);
    return false;
  }
  parts->assign(size_t(count), {});
  for (int i = 0; i < count; ++i)
    if (!ReadPart(in, &(*parts)[size_t(i)], path, i)) return false;
  return true;
}

}  // namespace

bool ReadColFile(const char* path, std::vector<TPhyColPart>* parts) {
  void* file = gFileInterface->open(path, "rb");
  if (!file) return false;
  const uint32_t length = GetFileLength(file);
  // An empty file still gets a one-byte block, so null means only that the allocation failed; the
  // parse then refuses the file for want of a part count.
  auto* data = static_cast<uint8_t*>(MemAlloc(length ? length : 1));
  const bool read = data && gFileInterface->read(data, 1, length, file) == length;
  gFileInterface->close(file);
  const bool ok = read && ParseColFile(data, length, path, parts);
  if (data && !read) DebugPrintf("TPhyObject::ReadColFile(%s): read failed", path);
  MemFree(data);
  return ok;
}
