/*
 * Checks that a clump survives being written, read back and cloned, and that damaged bytes are
 * refused. SampleClump() builds one model covering frames, user data, shared materials, textures
 * and a light; modelwriter turns it into bytes and ReadBack() reads them again. The fixture's
 * current texture dictionary supplies the textures the materials name. The damage tests cut or
 * overwrite those same bytes, so their offsets depend on what SampleClump() puts in first.
 */
#include "gfx/ClumpStream.h"

#include <gtest/gtest.h>

#include "gfx/Atomic.h"
#include "gfx/Clump.h"
#include "gfx/Frame.h"
#include "gfx/KitPtr.h"
#include "gfx/Light.h"
#include "gfx/Stream.h"
#include "gfx/TexDictionary.h"
#include "gfx/Texture.h"
#include "modelwriter/ModelWriter.h"
#include "support/VectorExpect.h"

namespace {
using testsupport::ExpectNear;
using gfx::Clump;
using gfx::KitPtr;
using gfx::Texture;
using gfx::V3d;

// A root frame with a child and a grandchild, two geometries (one textured, pre-lit, with
// normals and two coordinate sets; one plain box sharing a material twice), and a light.
KitPtr<Clump> SampleClump() {
  // Atomic 0 hangs on the hand and atomic 1 on the arm, an order the tests index by. Changing the
  // quad's vertices, colours or coordinate sets also moves the triangle offset worked out in
  // BadIndicesAreRefused.
  KitPtr<Clump> clump(Clump::Create());
  gfx::Frame* root = gfx::Frame::Create();
  gfx::Frame* arm = gfx::Frame::Create();
  gfx::Frame* hand = gfx::Frame::Create();
  root->AddChild(arm);
  arm->AddChild(hand);
  // The rotation replaces the matrix and the translation is combined after it, so the arm's
  // position is {1, 2, 3} itself, not turned by the 30 degrees.
  arm->Rotate({0, 1, 0}, 30, gfx::CombineOp::Replace);
  arm->Translate({1, 2, 3}, gfx::CombineOp::Postcombine);
  hand->Scale({2, 2, 2}, gfx::CombineOp::Replace);
  gfx::UserDataArray links;
  links.name = "links";
  links.strings = {"seg01", "Tolerance 30"};
  hand->UserData().push_back(links);
  clump->SetFrame(root);

  modelwriter::MeshSpec quad;
  quad.vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  quad.normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
  quad.prelit = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {9, 9, 9, 128}};
  quad.texCoords = {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {{0.5f, 0}, {1, 0.25f}, {1, 1}, {0, 1}}};
  quad.triangles = {{{0, 1, 2}, 0}, {{0, 2, 3}, 1}};
  gfx::Material* glass = modelwriter::BuildMaterial(nullptr, {200, 210, 220, 128}, "glass", "glassmask");
  gfx::Material* steel = modelwriter::BuildMaterial(nullptr, {10, 20, 30, 255}, "steel");
  gfx::Geometry* g1 = modelwriter::BuildGeometry(quad, {glass, steel});
  modelwriter::MeshSpec box = modelwriter::BoxMesh({-1, -1, -1}, {1, 1, 1});
  // One triangle uses the second material entry, so both entries are in use although they point to
  // the same steel.
  box.triangles[5].material = 1;
  gfx::Geometry* g2 = modelwriter::BuildGeometry(box, {steel, steel});
  // The geometries hold their own references to the materials, as the clump's atomics do to the
  // geometries further down, so the builder's references are dropped here.
  gfx::Material::Destroy(glass);
  gfx::Material::Destroy(steel);
  modelwriter::AddAtomic(*clump, hand, g1, nullptr);
  modelwriter::AddAtomic(*clump, arm, g2, nullptr)->flags = gfx::kAtomicRender;
  gfx::Geometry::Destroy(g1);
  gfx::Geometry::Destroy(g2);
  gfx::Light* light = gfx::Light::Create(gfx::Light::Type::Point);
  light->radius = 12;
  light->color = {1, 0.5f, 0.25f, 1};
  light->SetFrame(arm);
  clump->AddLight(light);
  return clump;
}

// An empty pointer means that no clump chunk was found or that the reader refused it.
KitPtr<Clump> ReadBack(const std::string& bytes) {
  gfx::Stream* s = gfx::Stream::OpenMemory(bytes.data(), bytes.size());
  gfx::ChunkHeader h;
  KitPtr<Clump> c;
  if (s->FindChunk(gfx::kChunkClump, &h)) c.reset(gfx::ReadClump(*s));
  gfx::Stream::Close(s);
  return c;
}

// Makes a dictionary with the sample's two textures current for the length of a test.
class ClumpStream : public ::testing::Test {
 protected:
  // Texture reads find the names in a dictionary, so no image files are needed.
  void SetUp() override {
    dictionary_ = gfx::TexDictionary::Create();
    for (const char* name : {"glass", "steel"}) {
      gfx::Texture* t = gfx::Texture::Create(nullptr);
      t->SetName(name);
      // The mask names match those SampleClump() gives its materials: glass has one, steel has
      // none.
      t->SetMaskName(name[0] == 'g' ? "glassmask" : "");
      dictionary_->Add(t);
      // The dictionary keeps the texture; this lets go of the reference from Create.
      Texture::Destroy(t);
    }
    gfx::TexDictionary::SetCurrent(dictionary_);
  }
  void TearDown() override { gfx::TexDictionary::Destroy(dictionary_); }
  gfx::TexDictionary* dictionary_ = nullptr;
};

TEST_F(ClumpStream, RoundTripKeepsHierarchyGeometryMaterialsAndLights) {
  KitPtr<Clump> original = SampleClump();
  const std::string bytes = modelwriter::ClumpBytes(*original);
  ASSERT_FALSE(bytes.empty());
  KitPtr<Clump> copy = ReadBack(bytes);
  ASSERT_TRUE(copy);
  // Equal bytes alone could hide something lost in both writes, so the values are also checked one
  // by one below.
  EXPECT_EQ(modelwriter::ClumpBytes(*copy), bytes);  // written back byte for byte

  ASSERT_EQ(copy->Atomics().size(), 2u);
  gfx::Atomic* hand = copy->Atomics()[0];
  gfx::Atomic* arm = copy->Atomics()[1];
  EXPECT_EQ(arm->flags, static_cast<uint32_t>(gfx::kAtomicRender));
  EXPECT_EQ(hand->GetFrame()->Parent(), arm->GetFrame());
  EXPECT_EQ(arm->GetFrame()->Parent(), copy->GetFrame());
  ExpectNear(hand->GetFrame()->GetLTM().pos, original->Atomics()[0]->GetFrame()->GetLTM().pos);
  // The hand's scale of 2 is carried through the arm's 30 degree turn about y: twice cos 30 along
  // x and twice minus sin 30 along z.
  ExpectNear(hand->GetFrame()->GetLTM().right, {2 * 0.8660254f, 0, -2 * 0.5f});
  ASSERT_EQ(hand->GetFrame()->UserData().size(), 1u);
  EXPECT_EQ(hand->GetFrame()->UserData()[0].strings[1], "Tolerance 30");

  const gfx::Geometry* g = hand->GetGeometry();
  EXPECT_EQ(g->VertexCount(), 4);
  EXPECT_EQ(g->TexCoordSetCount(), 2);
  EXPECT_EQ(g->texCoords[1][1].y, 0.25f);
  EXPECT_EQ(g->prelit[3], (gfx::Rgba{9, 9, 9, 128}));
  ExpectNear(g->morphTargets[0].normals[2], {0, 0, 1});
  EXPECT_EQ(g->triangles[1].vertex[2], 3);
  EXPECT_EQ(g->triangles[1].material, 1);
  ASSERT_EQ(g->Materials().size(), 2u);
  EXPECT_EQ(g->Materials()[0]->color, (gfx::Rgba{200, 210, 220, 128}));
  ASSERT_NE(g->Materials()[0]->GetTexture(), nullptr);
  EXPECT_EQ(g->Materials()[0]->GetTexture()->Name(), "glass");
  EXPECT_EQ(g->Materials()[0]->GetTexture()->MaskName(), "glassmask");
  const gfx::Geometry* box = arm->GetGeometry();
  EXPECT_EQ(box->Materials()[0], box->Materials()[1]);  // shared entries stay shared
  // The box reaches from -1 to 1 on each axis, so its corners lie at the square root of 3 from the
  // centre.
  EXPECT_NEAR(box->morphTargets[0].boundingSphere.radius, std::sqrt(3.0f), 1e-5f);

  ASSERT_EQ(copy->Lights().size(), 1u);
  EXPECT_EQ(copy->Lights()[0]->GetType(), gfx::Light::Type::Point);
  EXPECT_EQ(copy->Lights()[0]->radius, 12);
  // The light must hang on the copy's own arm frame, the same one the second atomic uses.
  EXPECT_EQ(copy->Lights()[0]->GetFrame(), arm->GetFrame());
}

TEST_F(ClumpStream, CloneSharesGeometryAndCopiesFrames) {
  KitPtr<Clump> original = SampleClump();
  KitPtr<Clump> copy(original->Clone());
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->Atomics()[0]->GetGeometry(), original->Atomics()[0]->GetGeometry());
  // One reference from each clump's atomic; SampleClump() has already given up its own.
  EXPECT_EQ(copy->Atomics()[0]->GetGeometry()->RefCount(), 2);
  EXPECT_NE(copy->Atomics()[0]->GetFrame(), original->Atomics()[0]->GetFrame());
  EXPECT_EQ(copy->Atomics()[0]->GetFrame()->Root(), copy->GetFrame());
  // Moving the copy's root must shift the copy's arm by 5 and leave the original's where it was,
  // which shows that no frame is shared.
  copy->GetFrame()->Translate({5, 0, 0}, gfx::CombineOp::Postcombine);
  EXPECT_NEAR(copy->Atomics()[1]->GetFrame()->GetLTM().pos.x - original->Atomics()[1]->GetFrame()->GetLTM().pos.x,
              5, 1e-5f);
  // Sizes are compared rather than bytes, because the moved root now differs.
  EXPECT_EQ(modelwriter::ClumpBytes(*copy).size(), modelwriter::ClumpBytes(*original).size());
}

// Every prefix of a valid stream, and a stream whose counts or indices are damaged, fails to
// read without reading past its data (the sanitizers watch) and leaves nothing behind.
TEST_F(ClumpStream, TruncatedOrDamagedStreamsFailCleanly) {
  KitPtr<Clump> original = SampleClump();
  const std::string bytes = modelwriter::ClumpBytes(*original);
  for (size_t n = 0; n < bytes.size(); ++n) {
    // Each prefix gets a buffer of exactly its own length, so a read beyond it leaves the
    // allocation instead of landing on the rest of the full stream.
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
    gfx::Stream* s = gfx::Stream::OpenMemory(cut.data(), cut.size());
    gfx::ChunkHeader h;
    // A prefix too short to yield the clump chunk has nothing to read, which is also a correct
    // end.
    if (s->FindChunk(gfx::kChunkClump, &h)) {
      EXPECT_EQ(gfx::ReadClump(*s), nullptr) << n;
    }
    gfx::Stream::Close(s);
  }
  // Each 32-bit word in turn set to a hostile value: reads either succeed or fail, never crash.
  size_t failures = 0;
  for (uint32_t hostile : {0xFFFFFFFFu, 0x7FFFFFFFu, 0x00010000u}) {
    // Starts behind the clump's own 12-byte header, so the chunk is still found and the damage
    // reaches the reader.
    for (size_t at = 12; at + 4 <= bytes.size(); at += 4) {
      std::string bad = bytes;
      // Writes the value low byte first, the stream's byte order.
      for (int i = 0; i < 4; ++i) bad[at + static_cast<size_t>(i)] = static_cast<char>(hostile >> (8 * i));
      KitPtr<Clump> c = ReadBack(bad);
      failures += c ? 0 : 1;
    }
  }
  // Many words, such as coordinates, may hold odd values and still read, so no exact number is
  // asked for, just proof that some damage is noticed.
  EXPECT_GT(failures, 0u);
}

TEST_F(ClumpStream, BadIndicesAreRefused) {
  KitPtr<Clump> original = SampleClump();
  const std::string bytes = modelwriter::ClumpBytes(*original);
  // The first triangle of the first geometry follows the chunk and structure headers, the four
  // counts, 4 pre-lit colours and two sets of 4 coordinates.
  const size_t geometry = bytes.find(std::string("\x0F\x00\x00\x00", 4), bytes.find(std::string("\x1A\x00\x00\x00", 4)));
  ASSERT_NE(geometry, std::string::npos);
  // Two headers of 12 bytes, 16 for the four counts, 4 colours of 4 bytes and 2 sets of 4
  // coordinates of 8 bytes: 120 bytes from the geometry chunk's start.
  const size_t firstTriangle = geometry + 12 + 12 + 16 + 16 + 64;
  struct Case {
    size_t offset;
    uint16_t value;
    const char* what;
  } cases[] = {
      {firstTriangle, 4, "vertex beyond the vertex count"},
      {firstTriangle + 4, 2, "material beyond the material list"},
  };
  // Both values are the first ones out of range: the quad has vertices 0 to 3 and materials 0 and
  // 1. They fit in one byte, so the high byte is zero.
  for (const Case& c : cases) {
    std::string bad = bytes;
    bad[c.offset] = static_cast<char>(c.value);
    bad[c.offset + 1] = 0;
    EXPECT_FALSE(ReadBack(bad)) << c.what;
  }
}

}  // namespace
