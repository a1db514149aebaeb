/*
 * Follows a texture from a PNG file on disk through the image path and the registered reader into
 * a raster and the current dictionary. Reference counts are checked along the way, because the
 * caller, the dictionary and a material can each hold the same texture. Other tests replace the
 * read hook and feed in damaged PNG files. The formats, path, hook and current dictionary are
 * global state, set up before each test and put back after it.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include "gfx/Image.h"
#include "gfx/Material.h"
#include "gfx/PngImage.h"
#include "gfx/Raster.h"
#include "gfx/TexDictionary.h"
#include "gfx/Texture.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {
using gfx::Texture;
using testsupport::ScopedCurrentDir;
using testsupport::TempDir;

gfx::Image Picture(int w, int h, uint8_t shade) {
  gfx::Image image;
  image.width = w;
  image.height = h;
  image.pixels.assign(static_cast<size_t>(w) * h * 4, shade);
  // Different red values let a test tell which pixel it is looking at; green, blue and alpha all
  // keep the shade.
  for (size_t i = 0; i < image.pixels.size(); i += 4) image.pixels[i] = static_cast<uint8_t>(i / 4);  // red = index
  return image;
}

// A data root with PNG textures under "Textures", the PNG reader registered and a current
// dictionary.
class Textures : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.Write("Textures/keep", "");
    ASSERT_TRUE(gfx::WritePngImage("TEXTURES\\wood.png", Picture(4, 2, 200)));
    ASSERT_TRUE(gfx::WritePngImage("TEXTURES\\woodmask.png", Picture(4, 2, 50)));
    ASSERT_TRUE(gfx::RegisterImageFormat("png", gfx::ReadPngImage));
    // The first folder does not exist, so a lookup has to go on to the second entry.
    gfx::SetImagePath("NOWHERE\\;TEXTURES\\");
    dictionary = gfx::TexDictionary::Create();
    gfx::TexDictionary::SetCurrent(dictionary);
  }
  void TearDown() override {
    // May be null here when a test has already destroyed the dictionary itself.
    gfx::TexDictionary::Destroy(dictionary);
    gfx::ClearImageFormats();
    gfx::SetImagePath("");
    gfx::SetTextureReadCallback(nullptr);
  }
  TempDir dir;
  // Declared after dir because members are built in order and destroyed in reverse: the folder
  // must exist first and go last.
  ScopedCurrentDir cd{dir.Path()};
  gfx::TexDictionary* dictionary = nullptr;
};

TEST_F(Textures, ReadThroughTheImagePathIntoTheCurrentDictionary) {
  EXPECT_FALSE(gfx::RegisterImageFormat("PNG", gfx::ReadPngImage));  // taken, whatever the case
  Texture* t = gfx::ReadTexture("Wood", nullptr);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->Name(), "Wood");
  EXPECT_EQ(t->Dictionary(), dictionary);
  ASSERT_NE(t->GetRaster(), nullptr);
  EXPECT_EQ(t->GetRaster()->width, 4);
  EXPECT_EQ(t->GetRaster()->pixels[4 * 5], 5);  // pixel 5's red
  EXPECT_EQ(t->GetRaster()->pixels[3], 200);
  EXPECT_EQ(t->RefCount(), 2);  // the caller's and the dictionary's
  // A second read finds it in the dictionary.
  EXPECT_EQ(gfx::ReadTexture("WOOD", nullptr), t);
  // A read that finds the texture in the dictionary still adds a reference, so the caller owes one
  // Destroy for each successful read.
  EXPECT_EQ(t->RefCount(), 3);
  Texture::Destroy(t);
  EXPECT_EQ(gfx::ReadTexture("missing", nullptr), nullptr);
  Texture::Destroy(t);
}

TEST_F(Textures, TheMaskBecomesAlphaAndTheHookCanSkipIt) {
  Texture* masked = gfx::ReadTexture("wood", "woodmask");
  ASSERT_NE(masked, nullptr);
  EXPECT_EQ(masked->MaskName(), "woodmask");
  // Pixel 1 of the mask has red 1 and green and blue 50, so its alpha is 101 / 3 = 33.
  EXPECT_EQ(masked->GetRaster()->pixels[4 * 1 + 3], (1 + 50 + 50) / 3);  // the mask's brightness
  // Otherwise the next read of "wood" could find this texture and never reach the hook.
  dictionary->Remove(masked);
  Texture::Destroy(masked);

  // A hook in front of the default reader: it drops the mask image but keeps its name.
  gfx::SetTextureReadCallback([](const char* name, const char* mask) {
    // The empty mask name keeps the default reader from loading a mask image.
    Texture* t = gfx::ReadTextureFromImage(name, "");
    if (t && mask && *mask) t->SetMaskName(mask);
    return t;
  });
  Texture* hooked = gfx::ReadTexture("wood", "woodmask");
  ASSERT_NE(hooked, nullptr);
  EXPECT_EQ(hooked->MaskName(), "woodmask");
  // This is the picture's own alpha; with the mask applied, pixel 0 would have (0 + 50 + 50) / 3 =
  // 33.
  EXPECT_EQ(hooked->GetRaster()->pixels[3], 200);
  Texture::Destroy(hooked);
}

TEST_F(Textures, DictionaryReleasesOnlyItsReference) {
  Texture* t = gfx::ReadTexture("wood", nullptr);
  gfx::Material* m = gfx::Material::Create();
  m->SetTexture(t);
  Texture::Destroy(t);  // the dictionary's and the material's references remain
  gfx::TexDictionary::Destroy(dictionary);
  // Keeps TearDown from destroying it a second time.
  dictionary = nullptr;
  EXPECT_EQ(gfx::TexDictionary::GetCurrent(), nullptr);
  ASSERT_EQ(m->GetTexture(), t);
  // The caller's and the dictionary's references are gone; the material's keeps the texture alive
  // until the material is destroyed.
  EXPECT_EQ(t->RefCount(), 1);
  EXPECT_EQ(t->Dictionary(), nullptr);
  gfx::Material::Destroy(m);
}

TEST_F(Textures, BadPngFilesAreLoggedAndRefused) {
  // The signature is valid and the rest is not, so the failure comes after the signature check.
  dir.Write("Textures/broken.png", "\x89PNG\r\n\x1a\nnot really");
  dir.Write("Textures/empty.png", "");
  testsupport::LogCapture log;
  gfx::Image image;
  EXPECT_FALSE(gfx::ReadPngImage("TEXTURES\\broken.png", image));
  EXPECT_FALSE(gfx::ReadPngImage("TEXTURES\\empty.png", image));
  EXPECT_FALSE(gfx::ReadPngImage("TEXTURES\\absent.png", image));
  EXPECT_EQ(gfx::ReadTexture("broken", nullptr), nullptr);
  // The message carries the path as the caller gave it.
  EXPECT_TRUE(log.Contains("gfx::ReadPngImage(TEXTURES\\broken.png)"));
}

TEST_F(Textures, APngHeaderClaimingMoreThanItsFileHoldsIsRefusedBeforeAnyRoomIsMade) {
  // A 16384 x 16384 RGBA header and a few packed bytes: a gigabyte of pixels from some 60 bytes.
  auto chunk = [](const std::string& type, const std::string& data) {
    std::string out;
    // PNG stores the length and the checksum with the highest byte first.
    for (int shift : {24, 16, 8, 0}) out += char(data.size() >> shift);
    const std::string body = type + data;
    // The checksum covers the type and the data but not the length.
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
    out += body;
    for (int shift : {24, 16, 8, 0}) out += char(crc >> shift);
    return out;
  };
  // Width and height are each 0x00004000 = 16384, followed by 8 bits a channel and colour type 6,
  // RGBA. A list of characters is used because a plain string literal would end at the first NUL.
  const std::string header = {'\0', '\0', '\x40', '\0', '\0', '\0', '\x40', '\0', '\x08', '\x06', '\0', '\0', '\0'};
  Bytef packed[64];
  uLongf packedSize = sizeof packed;
  const Bytef row[8] = {};
  // The data is properly compressed, so the file is wrong in how little it holds and not in its
  // encoding.
  ASSERT_EQ(compress(packed, &packedSize, row, sizeof row), Z_OK);
  dir.Write("Textures/huge.png", "\x89PNG\r\n\x1a\n" + chunk("IHDR", header) +
                                     chunk("IDAT", std::string(reinterpret_cast<char*>(packed), packedSize)));
  testsupport::LogCapture log;
  gfx::Image image;
  EXPECT_FALSE(gfx::ReadPngImage("TEXTURES\\huge.png", image));
  // Matching the text shows that the size check refused the file, not a later decoding error.
  EXPECT_TRUE(log.Contains("gfx::ReadPngImage(TEXTURES\\huge.png): 16384x16384 is more than its"))
      << ::testing::PrintToString(log.Lines());
}

}  // namespace
