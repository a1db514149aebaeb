// The graphics kit's binary streams on arbitrary bytes: a model (clump) and a world are read
// from memory and freed. Texture names in them are looked up in a dictionary of their own.
#include "FuzzTarget.h"
#include "gfx/Atomic.h"
#include "gfx/Clump.h"
#include "gfx/ClumpStream.h"
#include "gfx/Frame.h"
#include "gfx/Stream.h"
#include "gfx/TexDictionary.h"
#include "gfx/World.h"
#include "gfx/WorldStream.h"
#include "modelwriter/ModelWriter.h"

namespace {

// A box and a textured quad on a frame with a child, and a two-sector world of a few triangles.
std::vector<std::string> Seeds() {
  // This dictionary stays current while the textured material is built and both seeds are written,
  // and goes last, after everything made under it.
  gfx::TexDictionary* dictionary = gfx::TexDictionary::Create();
  gfx::TexDictionary::SetCurrent(dictionary);
  gfx::Clump* clump = gfx::Clump::Create();
  gfx::Frame* root = gfx::Frame::Create();
  gfx::Frame* arm = gfx::Frame::Create();
  root->AddChild(arm);
  clump->SetFrame(root);
  gfx::Material* steel = modelwriter::BuildMaterial("steel", {10, 20, 30, 255}, "steel", "steelmask");
  modelwriter::MeshSpec quad;
  quad.vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  quad.prelit = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {9, 9, 9, 128}};
  quad.texCoords = {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}};
  // The two triangles share the diagonal from vertex 0 to vertex 2.
  quad.triangles = {{{0, 1, 2}, 0}, {{0, 2, 3}, 0}};
  gfx::Geometry* box = modelwriter::BuildGeometry(modelwriter::BoxMesh({-1, -1, -1}, {1, 1, 1}), {steel});
  gfx::Geometry* flat = modelwriter::BuildGeometry(quad, {steel});
  modelwriter::AddAtomic(*clump, root, box, "body");
  modelwriter::AddAtomic(*clump, arm, flat, "fin");
  // Only the local holds on the geometries end here; the clump still needs both shapes when it is
  // written below.
  gfx::Geometry::Destroy(box);
  gfx::Geometry::Destroy(flat);
  const std::string clumpBytes = modelwriter::ClumpBytes(*clump);
  gfx::Clump::Destroy(clump);

  modelwriter::WorldSpec spec;
  for (int i = 0; i < 4; ++i) {
    const float x = float(i * 10);
    // Each pass adds three vertices of its own, so triangle i uses indices 3i to 3i+2: for i = 2,
    // x is 20 and the indices are 6, 7 and 8.
    spec.vertices.insert(spec.vertices.end(), {{x, 0, 0}, {x + 10, 0, 0}, {x, 0, 10}});
    spec.triangles.push_back({{uint32_t(3 * i), uint32_t(3 * i + 1), uint32_t(3 * i + 2)}, 0});
  }
  spec.materials = {steel};
  gfx::World* world = modelwriter::BuildWorld(spec, 2);
  const std::string worldBytes = modelwriter::WorldBytes(*world);
  gfx::World::Destroy(world);
  // Steel is released only now because the world's spec uses it too, after the clump is gone.
  gfx::Material::Destroy(steel);
  gfx::TexDictionary::SetCurrent(nullptr);
  gfx::TexDictionary::Destroy(dictionary);
  return {clumpBytes, worldBytes};
}

}  // namespace

std::vector<std::string> FuzzSeeds() { return Seeds(); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A fresh dictionary for each input keeps textures of one run from being found by the next.
  gfx::TexDictionary* dictionary = gfx::TexDictionary::Create();
  gfx::TexDictionary::SetCurrent(dictionary);
  gfx::Stream* stream = gfx::Stream::OpenMemory(data, size);
  gfx::ChunkHeader header;
  // Reading the header moves the stream past it, so the stream is opened again for FindChunk to
  // meet that same first chunk. Input too short for a header skips both readers.
  if (stream->ReadChunkHeader(header)) {
    gfx::Stream::Close(stream);
    stream = gfx::Stream::OpenMemory(data, size);
    // The first chunk's type decides: a clump that follows some other chunk is not read, and the
    // search is for a world instead.
    if (header.type == gfx::kChunkClump && stream->FindChunk(gfx::kChunkClump, &header)) {
      gfx::Clump::Destroy(gfx::ReadClump(*stream));
    } else if (stream->FindChunk(gfx::kChunkWorld, &header)) {
      gfx::World::Destroy(gfx::ReadWorld(*stream));
    }
  }
  // Closes whichever stream is open: the first if no header was read, otherwise the second.
  gfx::Stream::Close(stream);
  // Cleared before the destroy, so that no dead dictionary stays current.
  gfx::TexDictionary::SetCurrent(nullptr);
  gfx::TexDictionary::Destroy(dictionary);
  return 0;
}
