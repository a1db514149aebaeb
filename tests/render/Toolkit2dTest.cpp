/*
 * Draws with the 2d toolkit into a GL target and reads pixels back to pin down its coordinates,
 * depth and text. Drawing calls sit between BeginCameraUpdate and EndCameraUpdate; fills and
 * prints outside that span return false. Paths measure y from the bottom, while Pixel and
 * CharsetPrint measure it from the top, so expected rows have to be converted.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "GlFixture.h"
#include "gfx/Charset.h"
#include "gfx/Projection.h"
#include "gfx/Toolkit2d.h"

namespace {

using Toolkit2d = GlFixture;

// Eight rows: red on top, blue below.
gfx::Raster* TopRedBottomBlue() {
  // One pixel wide at 32 bits, so a row is 4 bytes and row i starts at i * 4. The index i / 4
  // picks red for rows 0 to 3 and blue for rows 4 to 7.
  gfx::Raster* r = gfx::RasterCreate(1, 8, 32, gfx::RasterType::kTexture);
  uint8_t* p = gfx::RasterLock(r);
  const uint8_t rows[2][4] = {{255, 0, 0, 255}, {0, 0, 255, 255}};
  for (int i = 0; i < 8; ++i)
    for (int k = 0; k < 4; ++k) p[i * 4 + k] = rows[i / 4][k];
  gfx::RasterUnlock(r);
  return r;
}

// The rectangle covers columns 8 to 39, since 8 + 32 = 40 is already outside. The samples lie just
// inside and just outside those edges, so a shift of a few pixels or a flipped texture fails the
// test.
TEST_F(Toolkit2d, FillsARectangleFromTheBottomLeftWithTheTextureUpright) {
  ASSERT_TRUE(gfx::Open2d(frame));
  float w = 0, h = 0;
  gfx::Get2dClipSize(&w, &h);
  EXPECT_EQ(w, kWidth);
  EXPECT_EQ(h, kHeight);
  gfx::Raster* texture = TopRedBottomBlue();
  gfx::Brush2d* brush = gfx::Brush2dCreate();
  gfx::Path2d* path = gfx::Path2dCreate();
  brush->texture = texture;
  gfx::Path2dRect(path, 8, 4, 32, 16);  // rows 28 to 43 from the top
  gfx::ClearCamera(view, {0, 0, 0, 255}, gfx::kClearImage | gfx::kClearZ);
  ASSERT_TRUE(gfx::BeginCameraUpdate(view));
  ASSERT_TRUE(gfx::Path2dFill(path, brush));
  gfx::EndCameraUpdate();
  EXPECT_THAT(Pixel(20, 29), NearRgba(255, 0, 0, 255));
  EXPECT_THAT(Pixel(20, 42), NearRgba(0, 0, 255, 255));
  EXPECT_THAT(Pixel(20, 26), NearRgba(0, 0, 0, 255));
  EXPECT_THAT(Pixel(6, 35), NearRgba(0, 0, 0, 255));
  EXPECT_THAT(Pixel(41, 35), NearRgba(0, 0, 0, 255));
  // Row 35 is the last of the upper eight rows (28 + 8 = 36), next to the seam between red and
  // blue, where filtering may mix the two. The check therefore asks just that something was drawn.
  EXPECT_THAT(Pixel(39, 35), ::testing::Not(NearRgba(0, 0, 0, 255)));

  // Without texture, the outline alone in the brush's colour.
  brush->texture = nullptr;
  // The brush holds several colours, so they are set alike to make the outline one colour wherever
  // it is sampled.
  for (auto& c : brush->colors) c = {0, 255, 0, 255};
  gfx::ClearCamera(view, {0, 0, 0, 255}, gfx::kClearImage);
  ASSERT_TRUE(gfx::BeginCameraUpdate(view));
  ASSERT_TRUE(gfx::Path2dStroke(path, brush));
  gfx::EndCameraUpdate();
  // Column 8 is the left edge and row 28 the top edge. The third sample, in the middle, must stay
  // black, which tells a stroke from a fill.
  EXPECT_THAT(Pixel(8, 35), NearRgba(0, 255, 0, 255));
  EXPECT_THAT(Pixel(20, 28), NearRgba(0, 255, 0, 255));
  EXPECT_THAT(Pixel(20, 35), NearRgba(0, 0, 0, 255));

  EXPECT_FALSE(gfx::Path2dFill(path, brush)) << "outside a camera update";
  gfx::Brush2dDestroy(brush);
  gfx::Path2dDestroy(path);
  gfx::RasterDestroy(texture);
  gfx::Close2d();
  // After Close2d the clip size reads as zero instead of keeping the size of the closed target.
  gfx::Get2dClipSize(&w, &h);
  EXPECT_EQ(w, 0);
}

// A 2d layer takes part in the depth test against 3d geometry. A red quad at z = 10 is drawn first
// and a white full-target fill second, so the depth comparison decides the centre pixel: the layer
// at 448 loses to the quad and the one at 1 covers it.
TEST_F(Toolkit2d, LayerDepthMeetsTheDepthBuffer) {
  view.view = gfx::ViewFromCameraMatrix(gfx::Mat4{});
  view.projection = gfx::PerspectiveProjection(0.5f, 0.375f, 0.05f, 5000.0f);
  gfx::Brush2d brush;
  for (auto& c : brush.colors) c = {255, 255, 255, 255};
  gfx::Path2d whole;
  gfx::Path2dRect(&whole, 0, 0, kWidth, kHeight);
  // The near layer comes last because the final check expects the depth to still read 1 after the
  // loop.
  for (float layer : {448.0f, 1.0f}) {
    // Depth is cleared along with the image, or the first pass's values would take part in the
    // second pass's comparison.
    gfx::ClearCamera(view, {0, 0, 0, 255}, gfx::kClearImage | gfx::kClearZ);
    ASSERT_TRUE(gfx::BeginCameraUpdate(view));
    gfx::Vertex quad[4];
    const float xy[4][2] = {{-50, -50}, {50, -50}, {50, 50}, {-50, 50}};
    for (int i = 0; i < 4; ++i) {
      quad[i].x = xy[i][0];
      quad[i].y = xy[i][1];
      quad[i].z = 10;
      quad[i].color = {255, 0, 0, 255};
    }
    const uint32_t indices[6] = {0, 1, 2, 0, 2, 3};
    gfx::DrawBatch batch;
    batch.vertices = quad;
    batch.vertexCount = 4;
    batch.indices = indices;
    batch.indexCount = 6;
    gfx::Draw(batch);
    gfx::Set2dLayerDepth(layer);
    gfx::Path2dFill(&whole, &brush);
    gfx::EndCameraUpdate();
    if (layer > 10) {
      EXPECT_THAT(Pixel(kWidth / 2, kHeight / 2), NearRgba(255, 0, 0, 255)) << "behind the quad";
    } else {
      EXPECT_THAT(Pixel(kWidth / 2, kHeight / 2), NearRgba(255, 255, 255, 255)) << "in front of the quad";
    }
  }
  EXPECT_EQ(gfx::Get2dLayerDepth(), 1.0f);
}

TEST_F(Toolkit2d, CharsetPrintsGlyphsFromTheTopLeftOnItsBackground) {
  gfx::Charset* white = gfx::CharsetCreate({255, 255, 255, 128}, {0, 0, 0, 0});
  gfx::Charset* boxed = gfx::CharsetCreate({255, 0, 0, 255}, {0, 0, 255, 255});
  ASSERT_NE(white, nullptr);
  gfx::ClearCamera(view, {0, 0, 0, 255}, gfx::kClearImage | gfx::kClearZ);
  EXPECT_FALSE(gfx::CharsetPrint(white, "I", 10, 10)) << "outside a camera update";
  ASSERT_TRUE(gfx::BeginCameraUpdate(view));
  // White at alpha 128 over black gives about 255 * 128 / 255 = 128 in each colour channel, the
  // grey expected below.
  ASSERT_TRUE(gfx::CharsetPrint(white, "I", 10, 10));
  // The hex escape ends at '-' because that is not a hex digit, so the string is two characters:
  // byte 1 and a dash.
  ASSERT_TRUE(gfx::CharsetPrint(boxed, "\x01-", 30, 30));
  gfx::EndCameraUpdate();
  // 'I': top row .###. then ..#.. in a cell whose glyph starts one pixel in.
  EXPECT_THAT(Pixel(12, 10), NearRgba(128, 128, 128, 255));
  // The cell starts at x = 10 and the glyph at 11, so .###. lights columns 12 to 14 on row 10, and
  // ..#.. lights just column 13 on row 11.
  EXPECT_THAT(Pixel(14, 10), NearRgba(128, 128, 128, 255));
  EXPECT_THAT(Pixel(12, 11), NearRgba(0, 0, 0, 255));
  EXPECT_THAT(Pixel(13, 11), NearRgba(128, 128, 128, 255));
  EXPECT_THAT(Pixel(16, 10), NearRgba(0, 0, 0, 255));
  // A byte outside the font prints a blank cell; '-' is its middle row in the next cell.
  EXPECT_THAT(Pixel(33, 33), NearRgba(0, 0, 255, 255));
  // Printing began at y = 30, so the dash on row 33 is the glyph's row 3 counted from zero. One
  // row higher the same column shows the blue background.
  EXPECT_THAT(Pixel(40, 33), NearRgba(255, 0, 0, 255));
  EXPECT_THAT(Pixel(40, 32), NearRgba(0, 0, 255, 255));
  gfx::CharsetDestroy(white);
  gfx::CharsetDestroy(boxed);
}

}  // namespace
