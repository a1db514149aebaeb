/*
 * Tests the plugins that hang a name and a record of extras on atomics and a name on materials,
 * then the far-to-near pass and the model files that carry the names. A global environment
 * attaches the plugins before the tests run, so the objects the tests create have their data. The
 * stream tests go through chunks in memory; the model tests send a whole clump through a loose
 * file and an archive and compare it piece by piece. Plugin offsets, sort bias, image path, image
 * formats, the texture hook and the current dictionary are global, so a test that changes one
 * affects those after it unless it is set again.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <optional>

#include "core/FileInterface.h"
#include "render/RpAtomicExtInfos.h"
#include "render/RpNamePlugins.h"
#include "render/TSortedAtomics.h"
#include "bfzpack/BfzWriter.h"
#include "gfx/Atomic.h"
#include "gfx/Clump.h"
#include "gfx/ClumpStream.h"
#include "gfx/Frame.h"
#include "gfx/Image.h"
#include "gfx/KitPtr.h"
#include "gfx/PngImage.h"
#include "gfx/Raster.h"
#include "gfx/Stream.h"
#include "gfx/TexDictionary.h"
#include "gfx/Texture.h"
#include "modelwriter/ModelWriter.h"
#include "support/MountedArchives.h"
#include "support/TempDir.h"

namespace {
using gfx::Atomic;
using gfx::Clump;
using gfx::KitPtr;

// The program's three plugins, attached once for the whole program as start-up does.
class AttachedPlugins : public ::testing::Environment {
 public:
  void SetUp() override {
    // A failed attach is fatal here, and GoogleTest then runs no tests, which would otherwise work
    // on objects without plugin data.
    ASSERT_EQ(RpAtomicNamePluginAttach(), 1);
    ASSERT_EQ(RpMaterialNamePluginAttach(), 1);
    ASSERT_EQ(RpAtomicExtInfosPluginAttach(), 1);
  }
};
// The pointer exists for its initialiser, which registers the environment before main runs the
// tests. GoogleTest owns the object and deletes it.
const auto* const kPlugins = ::testing::AddGlobalTestEnvironment(new AttachedPlugins);

// An atomic read from an Atomic chunk whose extension holds one name chunk of these bytes.
KitPtr<Atomic> AtomicWithNameChunk(const std::string& data) {
  std::vector<uint8_t> bytes;
  gfx::Stream* w = gfx::Stream::OpenMemoryWrite(&bytes);
  // The extension's length counts the 12 byte header of the name chunk nested in it plus the
  // name's bytes. With the 8 bytes of "emitter" and its NUL that makes 20.
  w->WriteChunkHeader(gfx::kChunkExtension, static_cast<uint32_t>(12 + data.size()));
  w->WriteChunkHeader(kRpAtomicNamePluginId, static_cast<uint32_t>(data.size()));
  w->Write(data.data(), data.size());
  gfx::Stream::Close(w);
  KitPtr<Atomic> a(Atomic::Create());
  // The stream reads from bytes, so the vector has to stay alive and unchanged until the stream is
  // closed.
  gfx::Stream* r = gfx::Stream::OpenMemory(bytes.data(), bytes.size());
  gfx::ChunkHeader h;
  // The extension's own header is taken off first; h.size then tells the reader how many bytes of
  // plugin chunks follow.
  EXPECT_TRUE(r->ReadChunkHeader(h) && gfx::ReadExtensionData(*r, h.size, *a));
  gfx::Stream::Close(r);
  return a;
}

// Gives the bytes of all plugin chunks the atomic writes, header included. A string built from
// iterators keeps NUL bytes, which one built from a char pointer would end at.
std::string NameChunkOf(const Atomic& atomic) {
  std::vector<uint8_t> bytes;
  gfx::Stream* w = gfx::Stream::OpenMemoryWrite(&bytes);
  EXPECT_TRUE(gfx::WritePluginChunks(*w, atomic));
  gfx::Stream::Close(w);
  return std::string(bytes.begin(), bytes.end());
}

TEST(NamePlugins, StreamDataIsTheNameAndItsNul) {
  // The explicit length 8 keeps the NUL in the string; without it the constructor would stop after
  // seven letters.
  KitPtr<Atomic> emitter = AtomicWithNameChunk(std::string("emitter\0", 8));
  EXPECT_STREQ(RpAtomicGetName(emitter.get()), "emitter");
  const std::string chunk = NameChunkOf(*emitter);
  ASSERT_EQ(chunk.size(), 12u + 8u);
  EXPECT_EQ(chunk.substr(12), std::string("emitter\0", 8));  // written back byte for byte
  // Byte 4 is the lowest byte of the length field, which follows the four-byte chunk type. The
  // length counts the NUL but not the header.
  EXPECT_EQ(chunk[4], 8);

  // A name stored without its NUL ends at the end of its data.
  EXPECT_STREQ(RpAtomicGetName(AtomicWithNameChunk("abc").get()), "abc");
  // An empty chunk leaves the atomic without a name, which reads as null and not as an empty
  // string.
  EXPECT_EQ(RpAtomicGetName(AtomicWithNameChunk("").get()), nullptr);
  KitPtr<Atomic> nameless(Atomic::Create());
  // The atomic does have its record of extras, so the empty result also shows that the extras
  // write no chunk.
  EXPECT_TRUE(NameChunkOf(*nameless).empty());  // no name, no data
}

TEST(NamePlugins, SetNameCopiesAndRefusesEmptyNames) {
  KitPtr<Atomic> a(Atomic::Create());
  char buffer[] = "wheel";
  EXPECT_EQ(RpAtomicSetName(a.get(), buffer), buffer);
  // Changing the caller's buffer afterwards must not reach the stored name, although the setter
  // returned the caller's own pointer.
  buffer[0] = 'X';
  EXPECT_STREQ(RpAtomicGetName(a.get()), "wheel");
  EXPECT_EQ(RpAtomicSetName(a.get(), ""), nullptr);
  EXPECT_EQ(RpAtomicSetName(a.get(), nullptr), nullptr);
  // Both refused calls leave the earlier name in place.
  EXPECT_STREQ(RpAtomicGetName(a.get()), "wheel");
  KitPtr<gfx::Material> m(gfx::Material::Create());
  EXPECT_NE(RpMaterialSetName(m.get(), "chrome"), nullptr);
  KitPtr<gfx::Material> copy(m->Clone());
  EXPECT_STREQ(RpMaterialGetName(copy.get()), "chrome");
  // The clone has the same text at another address. With a shared string, destroying one material
  // would leave the other with a dangling name.
  EXPECT_NE(RpMaterialGetName(copy.get()), RpMaterialGetName(m.get()));
}

TEST(NamePlugins, CopyingANamelessAtomicFreesTheOldNameOnce) {
  // The sanitizers report a double free or a leak of the old name.
  KitPtr<Atomic> nameless(Atomic::Create());
  KitPtr<Atomic> named(Atomic::Create());
  RpAtomicSetName(named.get(), "old name");
  RpAtomicExtInfosSetAlpha(nameless.get(), 77);
  // The source has no name, so the target's old one has to be freed and its pointer cleared; a
  // pointer left behind would be freed again when the atomic is destroyed.
  named->CopyPlugins(*nameless);
  EXPECT_EQ(RpAtomicGetName(named.get()), nullptr);
  EXPECT_EQ(RpAtomicExtInfosGetData(named.get())->alpha, 77);  // the extras are copied whole
  RpAtomicSetName(nameless.get(), "new");
  // Now the target has no name and the source has one, the opposite case of the copy above.
  named->CopyPlugins(*nameless);
  EXPECT_STREQ(RpAtomicGetName(named.get()), "new");
  KitPtr<Atomic> clone(named->Clone());
  EXPECT_STREQ(RpAtomicGetName(clone.get()), "new");
}

TEST(ExtInfos, NewRecordsHaveTheirDefaults) {
  KitPtr<Atomic> a(Atomic::Create());
  const RpAtomicExtInfos* r = RpAtomicExtInfosGetData(a.get());
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->renderMode, 0);
  EXPECT_EQ(r->flags, 1);
  EXPECT_EQ(r->alpha, 0);
  EXPECT_EQ(r->userValue, 0);
  EXPECT_EQ(r->color[0], 1.0f);
  EXPECT_EQ(r->color[2], 1.0f);
  EXPECT_EQ(r->savedRenderCallback, nullptr);
  EXPECT_EQ(r->owner, nullptr);
  // New atomics start as sorted, so code that wants one out of the sorted pass has to clear the
  // flag itself.
  EXPECT_EQ(RpAtomicExtInfosGetFlags(a.get()), kExtInfosSorted);
}

TEST(ExtInfos, SettersChangeTheirFields) {
  KitPtr<Atomic> a(Atomic::Create());
  RpAtomicExtInfosSetColor(a.get(), 0.5f, 0.25f, 2);
  EXPECT_EQ(RpAtomicExtInfosGetColor(a.get())[1], 0.25f);
  // Setting a colour also raises its flag, next to the sorted flag that was there from the start.
  EXPECT_EQ(RpAtomicExtInfosGetFlags(a.get()), kExtInfosSorted | kExtInfosColorSet);
  // 0x1FF is 511, more than the field keeps; it ends as 0xFF.
  EXPECT_EQ(RpAtomicExtInfosSetAlpha(a.get(), 0x1FF)->alpha, 0xFF);
  RpAtomicExtInfosSetSorted(a.get(), 0);
  // Only the sorted bit is cleared; the colour flag set above remains.
  EXPECT_EQ(RpAtomicExtInfosGetFlags(a.get()), kExtInfosColorSet);
  int owner = 0;
  EXPECT_EQ(RpAtomicExtInfosSetOwner(a.get(), &owner)->owner, &owner);
  EXPECT_EQ(RpAtomicExtInfosSetUserValue(a.get(), -3)->userValue, -3);
  EXPECT_EQ(RpAtomicExtInfosSetRenderCallBack(a.get(), Atomic::DefaultRenderCallback)->savedRenderCallback,
            Atomic::DefaultRenderCallback);

  RpAtomicExtInfos whole;
  whole.renderMode = 16;
  whole.alpha = 3;
  // The whole record is copied and the caller's pointer returned. The owner set earlier is
  // replaced by the null of the fresh record, as the last check shows.
  EXPECT_EQ(RpAtomicExtInfosSetData(a.get(), &whole), &whole);
  EXPECT_EQ(RpAtomicExtInfosGetData(a.get())->renderMode, 16);
  EXPECT_EQ(RpAtomicExtInfosGetData(a.get())->owner, nullptr);
}

// Whole turns are dropped and the sign is kept: 0.7 + 0.7 = 1.4 becomes 0.4, -1.4 becomes -0.4,
// 0.25 + 3.5 = 3.75 becomes 0.75 and exactly 1 becomes 0.
TEST(ExtInfos, UvOffsetsStayBetweenMinusOneAndOne) {
  struct Case {
    std::vector<float> steps;
    float expected;
  } cases[] = {
      {{0.7f, 0.7f}, 0.4f},
      {{-0.7f}, -0.7f},
      {{-0.7f, -0.7f}, -0.4f},
      {{1.0f}, 0.0f},
      {{0.25f, 3.5f}, 0.75f},
  };
  for (const Case& c : cases) {
    KitPtr<Atomic> a(Atomic::Create());
    // v gets the opposite step of u, so each row tests both signs and shows that the two offsets
    // are kept apart.
    for (float du : c.steps) RpAtomicExtInfosAddUVOffset(a.get(), du, -du);
    EXPECT_NEAR(RpAtomicExtInfosGetData(a.get())->uOffset, c.expected, 1e-5f);
    EXPECT_NEAR(RpAtomicExtInfosGetData(a.get())->vOffset, -c.expected, 1e-5f);
  }
}

TEST(ExtInfos, AccessorsWithoutThePluginGiveNothing) {
  KitPtr<Atomic> a(Atomic::Create());
  const int32_t saved = gAtomicExtInfosOffset;
  // An offset of 0 stands for a plugin that is not attached. The checks up to the restore are
  // EXPECTs, which carry on after a failure; an ASSERT would leave the test early with the global
  // still 0.
  gAtomicExtInfosOffset = 0;
  RpAtomicExtInfos record;
  EXPECT_EQ(RpAtomicExtInfosSetData(a.get(), &record), nullptr);
  EXPECT_EQ(RpAtomicExtInfosSetColor(a.get(), 1, 1, 1), nullptr);
  EXPECT_EQ(RpAtomicExtInfosSetAlpha(a.get(), 1), nullptr);
  EXPECT_EQ(RpAtomicExtInfosSetUserValue(a.get(), 1), nullptr);
  EXPECT_EQ(RpAtomicExtInfosSetSorted(a.get(), 1), nullptr);
  EXPECT_EQ(RpAtomicExtInfosSetRenderCallBack(a.get(), nullptr), nullptr);
  EXPECT_EQ(RpAtomicExtInfosAddUVOffset(a.get(), 1, 1), nullptr);
  EXPECT_EQ(RpAtomicExtInfosSetOwner(a.get(), nullptr), nullptr);
  EXPECT_EQ(RpAtomicExtInfosGetColor(a.get()), nullptr);
  EXPECT_EQ(RpAtomicExtInfosGetFlags(a.get()), 0);
  gAtomicExtInfosOffset = saved;
  const int32_t savedName = gAtomicNameOffset;
  gAtomicNameOffset = 0;
  EXPECT_EQ(RpAtomicSetName(a.get(), "x"), nullptr);
  EXPECT_EQ(RpAtomicGetName(a.get()), nullptr);
  gAtomicNameOffset = savedName;
}

TEST(SortedPass, TiesMoveBackByAGrowingOffset) {
  KitPtr<Atomic> a(Atomic::Create()), b(Atomic::Create()), c(Atomic::Create()), d(Atomic::Create());
  TSortedAtomics pass;
  // The bias is global and grows with ties, so the test sets its starting value. The first atomic
  // keeps key 10, the second moves to 10.01 and the third, with the bias now at 0.02, to 10.02.
  gSortBias = 0.01f;
  EXPECT_TRUE(pass.Insert(10, a.get()));
  EXPECT_TRUE(pass.Insert(10, b.get()));
  EXPECT_TRUE(pass.Insert(10, c.get()));
  std::vector<std::pair<float, Atomic*>> order;
  pass.ForEachFarToNear([&](float key, Atomic* atomic) { order.emplace_back(key, atomic); });
  ASSERT_EQ(order.size(), 3u);
  // The largest key counts as farthest and comes first, so atomics at equal distance are drawn in
  // the reverse order of their insertion.
  EXPECT_EQ(order[0].second, c.get());  // the third is drawn first
  EXPECT_NEAR(order[0].first, 10.02f, 1e-5f);
  EXPECT_NEAR(order[1].first, 10.01f, 1e-5f);
  EXPECT_EQ(order[2].second, a.get());
  // An atomic whose second key is taken too is not drawn in this render.
  gSortBias = 0.01f;
  // With the bias back at 0.01, key 10 is taken and so is 10 + 0.01, held by the second atomic.
  // There is no third try, but the bias still grows to 0.02.
  EXPECT_FALSE(pass.Insert(10, d.get()));
  EXPECT_EQ(pass.Count(), 3u);
  EXPECT_NEAR(gSortBias, 0.02f, 1e-6f);
  pass.Clear();
  EXPECT_EQ(pass.Count(), 0u);
}

// A model with a frame hierarchy, two geometries, two named atomics and named textured materials.
KitPtr<Clump> NamedModel() {
  KitPtr<Clump> clump(Clump::Create());
  gfx::Frame* root = gfx::Frame::Create();
  gfx::Frame* child = gfx::Frame::Create();
  root->AddChild(child);
  // The turn and the move keep the child's matrix from being the identity, so a frame lost on the
  // way through a file shows up in the comparison.
  child->Rotate({0, 0, 1}, 45, gfx::CombineOp::Replace);
  child->Translate({0, 2, 0}, gfx::CombineOp::Postcombine);
  clump->SetFrame(root);
  gfx::Material* paint = modelwriter::BuildMaterial("paint", {255, 0, 0, 255}, "hull");
  gfx::Material* glass = modelwriter::BuildMaterial("glass", {255, 255, 255, 100}, "canopy", "canopym");
  modelwriter::MeshSpec quad;
  quad.vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
  quad.prelit = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}};
  quad.texCoords = {{{0, 0}, {1, 0}, {0.5f, 1}}};
  // The last number is the material's index: the triangle uses glass, the second in the list, so a
  // mix-up of materials would show.
  quad.triangles = {{{0, 1, 2}, 1}};
  gfx::Geometry* box = modelwriter::BuildGeometry(modelwriter::BoxMesh({-1, -2, -3}, {1, 2, 3}), {paint});
  gfx::Geometry* canopy = modelwriter::BuildGeometry(quad, {paint, glass});
  modelwriter::AddAtomic(*clump, root, box, "hull");
  modelwriter::AddAtomic(*clump, child, canopy, "emitter_canopy");
  // The atomics and geometries hold references of their own; these calls drop the ones from
  // building.
  gfx::Geometry::Destroy(box);
  gfx::Geometry::Destroy(canopy);
  gfx::Material::Destroy(paint);
  gfx::Material::Destroy(glass);
  return clump;
}

KitPtr<Clump> ReadClumpFile(const char* path) {
  gfx::Stream* s = gfx::Stream::OpenFile(path, gfx::Stream::Access::Read);
  if (!s) return nullptr;
  gfx::ChunkHeader h;
  KitPtr<Clump> clump;
  // The clump stays null when the file has no clump chunk or the reader fails, and the stream is
  // closed in either case.
  if (s->FindChunk(gfx::kChunkClump, &h)) clump.reset(gfx::ReadClump(*s));
  gfx::Stream::Close(s);
  return clump;
}

void ExpectSameModel(const Clump& a, const Clump& b) {
  // A failed ASSERT leaves this function only and the calling test goes on. The counts are
  // compared first because the loops index both models together.
  ASSERT_EQ(a.Atomics().size(), b.Atomics().size());
  for (size_t i = 0; i < a.Atomics().size(); ++i) {
    Atomic* x = a.Atomics()[i];
    Atomic* y = b.Atomics()[i];
    EXPECT_STREQ(RpAtomicGetName(x), RpAtomicGetName(y));
    const gfx::Matrix& mx = x->GetFrame()->GetLTM();
    const gfx::Matrix& my = y->GetFrame()->GetLTM();
    // World matrices are compared bit for bit, which covers the whole chain of frames above each
    // atomic and allows no rounding on the way through the file.
    EXPECT_EQ(std::memcmp(&mx, &my, sizeof mx), 0);
    const gfx::Geometry* gx = x->GetGeometry();
    const gfx::Geometry* gy = y->GetGeometry();
    EXPECT_EQ(gx->morphTargets[0].vertices, gy->morphTargets[0].vertices);
    EXPECT_EQ(gx->prelit, gy->prelit);
    ASSERT_EQ(gx->TexCoordSetCount(), gy->TexCoordSetCount());
    for (size_t t = 0; t < gx->triangles.size(); ++t) {
      EXPECT_EQ(std::memcmp(&gx->triangles[t], &gy->triangles[t], sizeof(gfx::Triangle)), 0);
    }
    for (int s = 0; s < gx->TexCoordSetCount(); ++s)
      for (size_t v = 0; v < gx->texCoords[static_cast<size_t>(s)].size(); ++v) {
        EXPECT_EQ(gx->texCoords[static_cast<size_t>(s)][v].x, gy->texCoords[static_cast<size_t>(s)][v].x);
        EXPECT_EQ(gx->texCoords[static_cast<size_t>(s)][v].y, gy->texCoords[static_cast<size_t>(s)][v].y);
      }
    ASSERT_EQ(gx->Materials().size(), gy->Materials().size());
    for (size_t m = 0; m < gx->Materials().size(); ++m) {
      EXPECT_STREQ(RpMaterialGetName(gx->Materials()[m]), RpMaterialGetName(gy->Materials()[m]));
      EXPECT_EQ(gx->Materials()[m]->color, gy->Materials()[m]->color);
      // The texture read back must exist before its names are compared through the pointer. That
      // is why the fixture provides an image for each name the model uses.
      ASSERT_NE(gy->Materials()[m]->GetTexture(), nullptr);
      EXPECT_EQ(gx->Materials()[m]->GetTexture()->Name(), gy->Materials()[m]->GetTexture()->Name());
      EXPECT_EQ(gx->Materials()[m]->GetTexture()->MaskName(), gy->Materials()[m]->GetTexture()->MaskName());
    }
  }
}

// Models read back find their textures as PNG files of the data, in the archive or loose.
class NamedModels : public ::testing::Test {
 protected:
  void SetUp() override {
    gfx::Image pixel;
    pixel.width = pixel.height = 1;
    pixel.pixels = {10, 20, 30, 255};
    // The first file creates the folder that the PNG writer needs. The members are built before
    // SetUp runs, so the current directory is already the temporary one.
    dir.Write("Textures/keep", "");
    for (const char* name : {"hull", "canopy", "canopym"})
      ASSERT_TRUE(gfx::WritePngImage((std::string("TEXTURES\\") + name + ".png").c_str(), pixel));
    gfx::RegisterImageFormat("png", gfx::ReadPngImage);
    gfx::SetImagePath("TEXTURES\\");
    dictionary = gfx::TexDictionary::Create();
    // Textures are looked up by name while a clump is read, so path, format and current dictionary
    // must be in place before the first read.
    gfx::TexDictionary::SetCurrent(dictionary);
  }
  void TearDown() override {
    gfx::TexDictionary::Destroy(dictionary);
    gfx::ClearImageFormats();
  }
  testsupport::TempDir dir;
  // cd is initialised from dir, and members are built in the order of their declaration, so dir
  // has to stay above it.
  testsupport::ScopedCurrentDir cd{dir.Path()};
  gfx::TexDictionary* dictionary = nullptr;
};

TEST_F(NamedModels, RoundTripThroughAFileAndThroughAnArchive) {
  KitPtr<Clump> model = NamedModel();
  ASSERT_TRUE(modelwriter::WriteClumpFile("pod.dff", *model));
  // The file was written as pod.dff; asking for POD.DFF shows that loose files are found whatever
  // the case.
  KitPtr<Clump> loose = ReadClumpFile("POD.DFF");
  ASSERT_TRUE(loose);
  ExpectSameModel(*model, *loose);
  EXPECT_STREQ(RpAtomicGetName(loose->Atomics()[1]), "emitter_canopy");

  bfz::BfzWriter data;
  data.Add("PODS\\pod.dff", modelwriter::ClumpBytes(*model));
  data.Add("PODS\\TEXTURES\\hull.png", "not used: the dictionary has it");
  testsupport::MountedArchives archives(dir.Path(), &data, nullptr);
  // No loose PODS folder exists, so the model can come only from the archive, again with the case
  // changed.
  KitPtr<Clump> packed = ReadClumpFile("pods\\POD.dff");
  ASSERT_TRUE(packed);
  ExpectSameModel(*model, *packed);
}

TEST_F(NamedModels, APngMemberOfAnArchiveBecomesATextureWithItsMaskName) {
  gfx::Image picture;
  picture.width = 2;
  picture.height = 1;
  picture.pixels = {1, 2, 3, 4, 5, 6, 7, 8};
  ASSERT_TRUE(gfx::WritePngImage("TEXTURES\\packed.png", picture));
  std::string png;
  {
    void* f = gfx::GetFileFunctions()->open("TEXTURES\\packed.png", "rb");
    char buffer[4096];
    // With an item size of 1 the read returns the number of bytes, which becomes the string's
    // length. The read is done before assign copies the buffer.
    png.assign(buffer, gfx::GetFileFunctions()->read(buffer, 1, sizeof buffer, f));
    gfx::GetFileFunctions()->close(f);
  }
  // With the loose file gone the picture can come only from the archive.
  std::filesystem::remove(dir.Path() / "Textures/packed.png");
  bfz::BfzWriter data;
  data.Add("INTERFACES\\TEXTURES\\packed.png", png);
  testsupport::MountedArchives archives(dir.Path(), &data, nullptr);
  gfx::SetImagePath("INTERFACES\\TEXTURES\\");
  // The render engine's hook reads without the mask image and keeps the mask's name.
  gfx::SetTextureReadCallback([](const char* name, const char* mask) {
    gfx::Texture* t = gfx::ReadTextureFromImage(name, "");
    if (t && mask && *mask) t->SetMaskName(mask);
    return t;
  });
  gfx::Texture* t = gfx::ReadTexture("packed", "packedmask");
  // The hook is global, so it is taken out before the next ASSERT, which could end the test and
  // leave it set for later ones.
  gfx::SetTextureReadCallback(nullptr);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->MaskName(), "packedmask");
  ASSERT_NE(t->GetRaster(), nullptr);
  // Two pixels of four bytes come back in the order they were written, with alpha values 4 and 8
  // intact.
  EXPECT_EQ(t->GetRaster()->pixels, picture.pixels);
  gfx::Texture::Destroy(t);
}

}  // namespace
