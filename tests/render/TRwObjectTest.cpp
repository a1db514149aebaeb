/*
 * Loads a TRwObject from model files and checks the clump, name, use count and world position it
 * ends up with. The fixture builds a one-box clump, writes it to a temporary directory and hands
 * back the path, so the objects read a real file through the null engine. The failure test feeds a
 * missing path and then a file without a clump, and tells the two apart by their log lines.
 */
#include <gtest/gtest.h>

#include <string>

#include "NullEngineFixture.h"
#include "render/TRwObject.h"
#include "gfx/Clump.h"
#include "gfx/Frame.h"
#include "modelwriter/ModelWriter.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {

class RwObject : public NullEngineFixture {
 protected:

  // A one-box model whose root frame stands at (1, 2, 3).
  std::string WriteModel() {
    gfx::Clump* clump = gfx::Clump::Create();
    gfx::Frame* root = gfx::Frame::Create();
    root->Translate({1, 2, 3}, gfx::CombineOp::Replace);
    clump->SetFrame(root);
    gfx::Material* material = modelwriter::BuildMaterial("box", {255, 255, 255, 255});
    gfx::Geometry* geometry = modelwriter::BuildGeometry(modelwriter::BoxMesh({0, 0, 0}, {1, 1, 1}), {material});
    // The local material is given up once the geometry has been built from it, and the geometry
    // likewise after AddAtomic. The clump stays alive until WriteClumpFile has read it.
    gfx::Material::Destroy(material);
    modelwriter::AddAtomic(*clump, root, geometry, "body");
    gfx::Geometry::Destroy(geometry);
    const std::string path = (dir.Path() / "box.dff").string();
    EXPECT_TRUE(modelwriter::WriteClumpFile(path.c_str(), *clump));
    gfx::Clump::Destroy(clump);
    return path;
  }

  testsupport::TempDir dir;
};

TEST_F(RwObject, PlacesTheModelAtTheTrackOrInterfaceOrigin) {
  const std::string path = WriteModel();
  engine->trackOrigin = {10, 0, 0};
  engine->interfaceOrigin = {0, 0, 100};
  // The last argument selects the origin added to the root frame's own (1, 2, 3). With 0 the track
  // origin gives x = 1 + 10 = 11 and z = 3; with 1 the interface origin gives x = 1 and z = 3 +
  // 100 = 103.
  TRwObject race("box", path.c_str(), 0);
  TRwObject menu("box", path.c_str(), 1);
  ASSERT_NE(race.clump, nullptr);
  ASSERT_NE(menu.clump, nullptr);
  EXPECT_EQ(race.useCount, 1);
  EXPECT_STREQ(race.name, "box");
  const gfx::V3d r = race.clump->GetFrame()->GetLTM().pos;
  const gfx::V3d m = menu.clump->GetFrame()->GetLTM().pos;
  EXPECT_FLOAT_EQ(r.x, 11);
  EXPECT_FLOAT_EQ(r.z, 3);
  EXPECT_FLOAT_EQ(m.x, 1);
  EXPECT_FLOAT_EQ(m.z, 103);
  EXPECT_EQ(race.clump->Atomics().size(), 1u);
}

TEST_F(RwObject, AMissingOrEmptyFileGivesANullClumpAndItsLogLine) {
  testsupport::LogCapture log;
  const std::string missing = (dir.Path() / "none.dff").string();
  TRwObject absent("none", missing.c_str(), 0);
  EXPECT_EQ(absent.clump, nullptr);
  EXPECT_STREQ(absent.name, "none");
  EXPECT_TRUE(log.Contains("TRwObject(" + missing + ") : impossible d'ouvrir ce fichier"));

  // A stream holding only a string chunk has no clump.
  const std::string noClump = dir.Write("text.dff", std::string("\x02\0\0\0\x04\0\0\0\xff\xff\x03\x18" "abc\0", 16)).string();
  // This file exists and opens, so the null clump comes from the later search for a clump and is
  // logged with a different message.
  TRwObject empty("text", noClump.c_str(), 0);
  EXPECT_EQ(empty.clump, nullptr);
  EXPECT_TRUE(log.Contains("TRwObject(" + noClump + ") : impossible de trouver un shunck"));
}

}  // namespace
