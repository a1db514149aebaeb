/*
 * Turns a world into its binary chunk form and back. Reading takes the world structure, the
 * material list and then the tree, whose sections a recursive reader gathers into flat lists of
 * planes and sectors; these move into a World only after their counts and links agree. Writing
 * walks the tree in the same order into a memory buffer, and the target stream gets the bytes only
 * when the whole world proved consistent. Both directions number planes and sectors by the order
 * of that walk, parent first and left before right, because child links and visibility bits refer
 * to those numbers.
 */
#include "gfx/WorldStream.h"

#include <cmath>

#include "gfx/ChunkIO.h"
#include "gfx/GeometryStream.h"
#include "gfx/KitPtr.h"
#include "gfx/Log.h"
#include "gfx/Material.h"
#include "gfx/World.h"

namespace gfx {
namespace {

// Sector trees deeper than this are refused rather than read by ever deeper recursion.
constexpr int kMaxTreeDepth = 256;

struct SectorData : SectorGeometry {
  // Set once a visibility set has been read, so that ReadWorld checks the set's size only where
  // there is one.
  bool hasVisibility = false;
};

// Collects the tree without touching a World. After a failed read the lists may be half filled and
// are simply dropped.
struct TreeReader {
  Stream& s;
  uint32_t flags;
  int texSets;
  size_t materialCount;
  std::vector<PlaneSector> planes;
  std::vector<SectorData> sectors;

  bool ReadRgba(Rgba& c) { return s.ReadU8(c.red) && s.ReadU8(c.green) && s.ReadU8(c.blue) && s.ReadU8(c.alpha); }

  // The visibility set of a sector: a 32-bit sector count, then one bit per sector.
  bool ReadVisibility(SectorData& sector) {
    uint32_t count = 0;
    // The size is worked out in 64 bits so that a huge count cannot wrap to a small one before it
    // is checked. 9 sectors take (9 + 7) / 8 = 2 bytes.
    if (!s.ReadU32(count) || !CountFits(s, (static_cast<int64_t>(count) + 7) / 8, 1)) return false;
    sector.visibility.resize((count + 7) / 8);
    sector.hasVisibility = true;
    return s.Read(sector.visibility.data(), sector.visibility.size()) && count > 0;
  }

  // Walks the chunks inside the extension, each under its own limit. Types other than the
  // visibility set are passed over by pushing and popping their limit unread; a second visibility
  // set would overwrite the first.
  bool ReadExtension(SectorData& sector) {
    ChunkHeader ext;
    if (!EnterChunk(s, kChunkExtension, ext)) return false;
    while (s.Remaining() > 0) {
      ChunkHeader h;
      if (!s.ReadChunkHeader(h) || !s.PushLimit(h.size)) return false;
      if (h.type == kChunkPVS && !ReadVisibility(sector)) return false;
      if (!s.PopLimit()) return false;
    }
    return s.PopLimit();
  }

  // Expects ReadSection to have read the section's header and pushed its limit, which the last
  // PopLimit here closes. The sector joins the list only once it is complete.
  bool ReadAtomicSection() {
    SectorData d;
    ChunkHeader st;
    int32_t base = 0, triangles = 0, vertices = 0, unused = 0;
    if (!EnterChunk(s, kChunkStruct, st) || !s.ReadI32(base) || !s.ReadI32(triangles) || !s.ReadI32(vertices) ||
        !s.ReadV3d(d.box.sup) || !s.ReadV3d(d.box.inf) || !s.ReadI32(unused) || !s.ReadI32(unused))
      return false;
    // Counts are held against the bytes left before anything is allocated: 12 for a position, 8
    // for a triangle. Triangles name vertices in 16 bits, so more than 65536 could not be
    // addressed. A base of 0 or more keeps the material sums below from going negative.
    if (base < 0 || vertices < 0 || vertices > 65536 || !CountFits(s, vertices, 12) || !CountFits(s, triangles, 8)) {
      Log("gfx::ReadWorld: sector of %d vertices and %d triangles", vertices, triangles);
      return false;
    }
    const auto n = static_cast<size_t>(vertices);
    d.vertices.resize(n);
    for (V3d& v : d.vertices)
      if (!s.ReadV3d(v)) return false;
    // The arrays follow each other unmarked, so only the world's flags tell which are present.
    // Testing them in another order would read one array as another.
    if (flags & kGeometryNormals) {
      d.normals.resize(n);
      for (V3d& v : d.normals) {
        // Normals are packed as signed bytes in 1/128 steps, with a padding byte.
        int8_t b[4];
        if (!s.Read(b, 4)) return false;
        v = {b[0] / 128.0f, b[1] / 128.0f, b[2] / 128.0f};
      }
    }
    if (flags & kGeometryPrelit) {
      d.prelit.resize(n);
      for (Rgba& c : d.prelit)
        if (!ReadRgba(c)) return false;
    }
    d.texCoords.assign(static_cast<size_t>(texSets), std::vector<V2d>(n));
    for (auto& set : d.texCoords)
      for (V2d& uv : set)
        if (!s.ReadF32(uv.x) || !s.ReadF32(uv.y)) return false;
    d.triangles.resize(static_cast<size_t>(triangles));
    for (Triangle& t : d.triangles) {
      uint16_t material = 0;
      if (!s.ReadU16(t.vertex[0]) || !s.ReadU16(t.vertex[1]) || !s.ReadU16(t.vertex[2]) || !s.ReadU16(material))
        return false;
      // Triangles count materials from the sector's base: base 10 and material 3 mean material 13,
      // which needs a list of at least 14. The sum is made in 64 bits so it cannot overflow, and
      // must fit the 16 bits it is stored in.
      const int64_t absolute = int64_t{base} + material;
      if (t.vertex[0] >= n || t.vertex[1] >= n || t.vertex[2] >= n || static_cast<size_t>(absolute) >= materialCount ||
          absolute > 0xFFFF) {
        Log("gfx::ReadWorld: sector triangle refers to a missing vertex or material");
        return false;
      }
      t.material = static_cast<uint16_t>(absolute);
    }
    // The first pop ends the structure, the second the section opened by ReadSection.
    if (!s.PopLimit() || !ReadExtension(d) || !s.PopLimit()) return false;
    sectors.push_back(std::move(d));
    return true;
  }

  // Reads the next section; its place in the tree is `node` (a plane index or ~sector).
  bool ReadSection(int depth, int32_t& node) {
    ChunkHeader h;
    if (depth > kMaxTreeDepth || !s.ReadChunkHeader(h) || !s.PushLimit(h.size)) return false;
    if (h.type == kChunkAtomicSection) {
      // Taken before the sector is appended, so it is the index the sector is about to get: the
      // first becomes ~0 = -1, the second ~1 = -2.
      node = ~static_cast<int32_t>(sectors.size());
      return ReadAtomicSection();
    }
    if (h.type != kChunkPlaneSection) return false;
    ChunkHeader st;
    PlaneSector p;
    int32_t type = 0, leftIsAtomic = 0, rightIsAtomic = 0;
    if (!EnterChunk(s, kChunkStruct, st) || !s.ReadI32(type) || !s.ReadF32(p.value) || !s.ReadI32(leftIsAtomic) ||
        !s.ReadI32(rightIsAtomic) || !s.ReadF32(p.leftValue) || !s.ReadF32(p.rightValue) || !s.PopLimit())
      return false;
    // The stream gives the axis as 0, 4 or 8; dividing by 4 makes it 0, 1 or 2.
    if (type != 0 && type != 4 && type != 8) return false;
    p.axis = type / 4;
    // The plane takes its place before its children are read, so a parent's index is lower than
    // those of the planes below it. The links are filled in afterwards.
    node = static_cast<int32_t>(planes.size());
    planes.push_back(p);
    int32_t left = 0, right = 0;
    if (!ReadSection(depth + 1, left) || !ReadSection(depth + 1, right)) return false;
    // Each child must be of the kind the plane announced.
    if ((left < 0) != (leftIsAtomic != 0) || (right < 0) != (rightIsAtomic != 0)) return false;
    // Looked up again by index: reading the children may have grown the list and moved its
    // elements, which would leave an earlier reference dangling.
    planes[static_cast<size_t>(node)].left = left;
    planes[static_cast<size_t>(node)].right = right;
    return s.PopLimit();
  }
};

// Plane sections are numbered in the order they are read, their root first; so is the tree
// written. Children are renumbered accordingly.
struct TreeWriter {
  ChunkBuilder& out;
  const World& world;
  // Once false it stays false. Writing carries on regardless, and WriteWorld throws the buffer
  // away at the end.
  bool ok = true;
  int32_t nextPlane = 0;
  int32_t nextSector = 0;

  void WriteSector(const WorldSector& sector) {
    Stream& s = out.Out();
    const size_t chunk = out.Begin(kChunkAtomicSection);
    const size_t st = out.Begin(kChunkStruct);
    // A material base of zero: the triangles below carry indices into the world's whole list.
    s.WriteI32(0);
    s.WriteI32(static_cast<int32_t>(sector.triangles.size()));
    s.WriteI32(static_cast<int32_t>(sector.vertices.size()));
    s.WriteV3d(sector.box.sup);
    s.WriteV3d(sector.box.inf);
    s.WriteI32(0);
    s.WriteI32(0);
    const size_t n = sector.vertices.size();
    for (V3d v : sector.vertices) s.WriteV3d(v);
    if (world.flags & kGeometryNormals) {
      ok = ok && sector.normals.size() == n;
      for (V3d v : sector.normals) {
        // 1.0 scales to 128, which a signed byte cannot hold, so it is clamped to 127 and reads
        // back as 127 / 128, about 0.992. -1.0 becomes -128 and comes back exactly.
        const int8_t b[4] = {static_cast<int8_t>(std::lround(std::fmax(-128.f, std::fmin(127.f, v.x * 128)))),
                             static_cast<int8_t>(std::lround(std::fmax(-128.f, std::fmin(127.f, v.y * 128)))),
                             static_cast<int8_t>(std::lround(std::fmax(-128.f, std::fmin(127.f, v.z * 128)))), 0};
        s.Write(b, 4);
      }
    }
    if (world.flags & kGeometryPrelit) {
      ok = ok && sector.prelit.size() == n;
      for (Rgba c : sector.prelit) {
        s.WriteU8(c.red);
        s.WriteU8(c.green);
        s.WriteU8(c.blue);
        s.WriteU8(c.alpha);
      }
    }
    const size_t sets = (world.flags >> 16) & 0xFF;
    ok = ok && sector.texCoords.size() == sets;
    for (const auto& set : sector.texCoords) {
      ok = ok && set.size() == n;
      for (V2d uv : set) {
        s.WriteF32(uv.x);
        s.WriteF32(uv.y);
      }
    }
    for (const Triangle& t : sector.triangles) {
      ok = ok && t.vertex[0] < n && t.vertex[1] < n && t.vertex[2] < n && t.material < world.Materials().size();
      s.WriteU16(t.vertex[0]);
      s.WriteU16(t.vertex[1]);
      s.WriteU16(t.vertex[2]);
      s.WriteU16(t.material);
    }
    out.End(st);
    const size_t ext = out.Begin(kChunkExtension);
    if (!sector.visibility.empty()) {
      const size_t pvs = out.Begin(kChunkPVS);
      s.WriteU32(static_cast<uint32_t>(world.Sectors().size()));
      // Sized to the current sector count on a copy: missing bytes are filled with zeros, meaning
      // not visible, and surplus ones are cut off.
      std::vector<uint8_t> bits = sector.visibility;
      bits.resize((world.Sectors().size() + 7) / 8);
      s.Write(bits.data(), bits.size());
      out.End(pvs);
    }
    ok = ok && WritePluginChunks(s, sector);
    out.End(ext);
    out.End(chunk);
  }

  // A world whose planes and sectors are not numbered in the order of the tree's walk would
  // read back renumbered, its visibility sets pointing at the wrong sectors: refused.
  void WriteNode(int32_t node) {
    if (node < 0) {
      ok = ok && ~node == nextSector++;
      WriteSector(*world.Sectors()[static_cast<size_t>(~node)]);
      return;
    }
    ok = ok && node == nextPlane++;
    const PlaneSector& p = world.Planes()[static_cast<size_t>(node)];
    Stream& s = out.Out();
    const size_t chunk = out.Begin(kChunkPlaneSection);
    const size_t st = out.Begin(kChunkStruct);
    s.WriteI32(p.axis * 4);
    s.WriteF32(p.value);
    // These announce each child's kind, and ReadSection refuses a child that differs.
    s.WriteI32(p.left < 0 ? 1 : 0);
    s.WriteI32(p.right < 0 ? 1 : 0);
    s.WriteF32(p.leftValue);
    s.WriteF32(p.rightValue);
    out.End(st);
    WriteNode(p.left);
    WriteNode(p.right);
    out.End(chunk);
  }
};

}  // namespace

World* ReadWorld(Stream& s) {
  LimitGuard guard(s);
  ChunkHeader st;
  uint32_t rootIsSector = 0, flags = 0;
  V3d inverseOrigin;
  int32_t triangles = 0, vertices = 0, planeCount = 0, sectorCount = 0, unused = 0;
  BBox box;
  bool hasBox = false;
  if (!EnterChunk(s, kChunkStruct, st) || !s.ReadU32(rootIsSector) || !s.ReadV3d(inverseOrigin)) {
    Log("gfx::ReadWorld: bad world structure");
    return nullptr;
  }
  // Depending on the version, lighting coefficients follow the origin and a bounding box ends
  // the structure; the structure's size tells which.
  SurfaceProperties surface;
  // Without either addition the structure takes 4 + 12 + 6 * 4 = 40 bytes. The coefficients add 12
  // and the box 24, so 52 and 76 are the sizes that hold coefficients, and 64 is a box alone.
  if ((st.size == 52 || st.size == 76) &&
      (!s.ReadF32(surface.ambient) || !s.ReadF32(surface.specular) || !s.ReadF32(surface.diffuse)))
    return nullptr;
  if (!s.ReadI32(triangles) || !s.ReadI32(vertices) || !s.ReadI32(planeCount) || !s.ReadI32(sectorCount) ||
      !s.ReadI32(unused) || !s.ReadU32(flags))
    return nullptr;
  if (s.Remaining() >= 24) {
    hasBox = s.ReadV3d(box.sup) && s.ReadV3d(box.inf);
    if (!hasBox) return nullptr;
  }
  if (!s.PopLimit()) return nullptr;
  if (flags & kGeometryNative) {
    Log("gfx::ReadWorld: a world in a platform's native form cannot be read");
    return nullptr;
  }
  // A tree in which every plane has two children has one plane fewer than it has sectors: 5
  // sectors need 4 planes, a lone sector none.
  if (sectorCount < 1 || planeCount != sectorCount - 1 || !CountFits(s, sectorCount, 60)) {
    Log("gfx::ReadWorld: bad counts (%d plane sections, %d atomic sections)", planeCount, sectorCount);
    return nullptr;
  }
  std::vector<Material*> materials;
  if (!ReadMaterialList(s, materials)) return nullptr;
  KitPtr<World> world(World::Create(box));
  if (!world) {
    // No world has taken the materials yet, so they must be destroyed here by hand.
    for (Material* m : materials) Material::Destroy(m);
    return nullptr;
  }
  // This function lets go of each material as soon as the world has it, so the failing returns
  // below leave only the world to release, through its KitPtr. Later code uses just the length of
  // the list.
  for (Material* m : materials) {
    world->AddMaterial(m);
    Material::Destroy(m);
  }
  // Bits 16 to 23 hold the number of texture coordinate sets. When they are zero, the texture
  // flags decide between two sets, one and none.
  int texSets = static_cast<int>((flags >> 16) & 0xFF);
  if (texSets == 0) texSets = (flags & kGeometryTextured2) ? 2 : (flags & kGeometryTextured) ? 1 : 0;
  TreeReader tree{s, flags, texSets, materials.size(), {}, {}};
  int32_t root = 0;
  if (!tree.ReadSection(0, root) || (root < 0) != (rootIsSector != 0) ||
      static_cast<int32_t>(tree.sectors.size()) != sectorCount ||
      static_cast<int32_t>(tree.planes.size()) != planeCount) {
    Log("gfx::ReadWorld: bad sector tree");
    return nullptr;
  }
  for (const SectorData& d : tree.sectors) {
    if (d.hasVisibility && d.visibility.size() != (static_cast<size_t>(sectorCount) + 7) / 8) {
      Log("gfx::ReadWorld: a visibility set does not match the %d sectors", sectorCount);
      return nullptr;
    }
  }
  // Must come before the loop below, which fills the world's sectors by index.
  if (!world->SetSectorTree(sectorCount, std::move(tree.planes))) {
    Log("gfx::ReadWorld: bad sector tree");
    return nullptr;
  }
  // Starts from a real sector's box, since a default one could stretch the union to a place
  // without geometry. The count check above ensures there is a first sector.
  BBox sectorsBox = tree.sectors.front().box;
  for (size_t i = 0; i < tree.sectors.size(); ++i) {
    SectorData& d = tree.sectors[i];
    BBoxAddPoint(sectorsBox, d.box.sup);
    BBoxAddPoint(sectorsBox, d.box.inf);
    // Assigns only the geometry part, so the sector keeps its own world, index and device data.
    // The box has to be added to the union first, as d is given up here.
    static_cast<SectorGeometry&>(*world->Sectors()[i]) = std::move(d);
  }
  world->flags = flags;
  world->SetBoundingBox(hasBox ? box : sectorsBox);
  // The stream holds the origin negated; WriteWorld negates it again.
  world->SetOrigin(-inverseOrigin);
  if (!ReadExtensionChunk(s, *world)) {
    Log("gfx::ReadWorld: bad world extension");
    return nullptr;
  }
  return world.release();
}

// Builds the whole chunk in memory, so an inconsistent world leaves the target stream untouched.
bool WriteWorld(Stream& stream, const World& world) {
  ChunkBuilder out;
  Stream& s = out.Out();
  const size_t chunk = out.Begin(kChunkWorld);
  const size_t st = out.Begin(kChunkStruct);
  int32_t triangles = 0, vertices = 0;
  for (const WorldSector* sector : world.Sectors()) {
    triangles += static_cast<int32_t>(sector->triangles.size());
    vertices += static_cast<int32_t>(sector->vertices.size());
  }
  s.WriteU32(world.Planes().empty() ? 1 : 0);
  s.WriteV3d(-world.Origin());
  s.WriteI32(triangles);
  s.WriteI32(vertices);
  s.WriteI32(static_cast<int32_t>(world.Planes().size()));
  s.WriteI32(static_cast<int32_t>(world.Sectors().size()));
  s.WriteI32(0);
  s.WriteU32(world.flags);
  // The box is written and lighting coefficients are not, which makes a structure of 64 bytes, a
  // size ReadWorld takes as having a box alone.
  s.WriteV3d(world.BoundingBox().sup);
  s.WriteV3d(world.BoundingBox().inf);
  out.End(st);
  // Precedes the tree because the reader checks the triangles' materials against this list's
  // length.
  if (!WriteMaterialList(out, world.Materials())) return false;
  TreeWriter tree{out, world};
  // Without planes the root is sector 0, written ~0; otherwise it is plane 0.
  tree.WriteNode(world.Planes().empty() ? ~0 : 0);
  if (!tree.ok || !WriteExtensionChunk(out, world)) {
    Log("gfx::WriteWorld: inconsistent world");
    return false;
  }
  out.End(chunk);
  return stream.Write(out.Bytes().data(), out.Bytes().size());
}

}  // namespace gfx
