#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "CameraGlFixture.h"
#include "FontData.h"
#include "render/TRenderEngine.h"
#include "core/Timer.h"
#include "frontend/TInterfaceGame.h"
#include "frontend/TText.h"
#include "gfx/Camera.h"
#include "gfx/CameraRender.h"
#include "gfx/Image.h"
#include "gfx/PngImage.h"
#include "race/TEntityPod.h"
#include "render/GlFixture.h"
#include "sfx/TCamera.h"
#include "support/GlyphReader.h"

namespace {

// Texts drawn on a 64 x 48 camera (a tenth of the 640 x 480 screen) with the font "BOX", whose
// only glyph "I" is a filled square, so that each printed "I" shows as a box at its place.
class TextPlacement : public CameraGlFixture {
 protected:
  void SetUp() override {
    CameraGlFixture::SetUp();
    gfx::RegisterImageFormat("png", gfx::ReadPngImage);  // as the render engine does at its start
    gfx::Image square;
    square.width = square.height = 8;
    square.pixels.assign(8 * 8 * 4, 255);
    ASSERT_TRUE(gfx::WritePngImage((data.Dir().Path() / "TEXTES/FONTS/box.png").c_str(), square));
    data.Dir().Write("TEXTES/FONTS/BOX.met", "image box.png\ncell 8 8\nfirst 73\ncolumns 1\n");
    data.Dir().Write("TEXTES/Textes.txt", "403\tII\r\n");
    ASSERT_EQ(text.LoadTexts(), 1);
    ASSERT_EQ(text.Init(), 1);
    gTText = &text;
  }
  void TearDown() override {
    gTText = nullptr;
    gfx::ClearImageFormats();
    CameraGlFixture::TearDown();
  }

  // Whether the picture holds exactly one lit box of `cells` squares of `side` pixels with its
  // top left corner at (x, y) pixels from the top left.
  void ExpectBoxAt(int x, int y, int cells = 1, int side = 8) {
    gfx::CameraEndUpdate(camera->camera);
    const std::vector<uint8_t> pixels = gfx::EngineDevice()->ReadRaster(*frame);
    ASSERT_EQ(pixels.size(), static_cast<size_t>(kWidth * kHeight * 4));
    for (int py = 0; py < kHeight; ++py)
      for (int px = 0; px < kWidth; ++px) {
        const uint8_t* p = &pixels[(static_cast<size_t>(py) * kWidth + px) * 4];
        const bool inside = px >= x && px < x + side * cells && py >= y && py < y + side;
        ASSERT_EQ(p[0] > 0 || p[1] > 0 || p[2] > 0, inside) << "pixel " << px << ", " << py;
      }
  }

  // The picture drawn so far, read as the kit's glyphs: `cells` cells of 6 x 8 pixels from (x, y)
  // pixels from the top left, one pixel a glyph pixel.
  std::string ReadKitGlyphs(int x, int y, int cells) {
    gfx::CameraEndUpdate(camera->camera);
    const std::vector<uint8_t> pixels = gfx::EngineDevice()->ReadRaster(*frame);
    if (pixels.size() != static_cast<size_t>(kWidth * kHeight * 4)) return "(no picture)";
    return testsupport::ReadGlyphs(
        [&](int px, int py) {
          const uint8_t* p = &pixels[(static_cast<size_t>(py) * kWidth + px) * 4];
          return p[0] + p[1] + p[2] > 3 * 127;
        },
        static_cast<float>(x), static_cast<float>(y), 1, 6, cells);
  }

  FontData data;
  TText text;
};

TEST_F(TextPlacement, QueuedTextSitsOnItsPlaceCountedFromTheBottom) {
  ASSERT_EQ(text.PrintString("I", "BOX", 80, 0, {255, 0, 0, 255}, {255, 0, 0, 255}, {320, 240}, nullptr), 1);
  ASSERT_EQ(text.PrintTextOnCamera(camera.get()), 1);
  ExpectBoxAt(32, 16);  // the box's bottom edge on row 24, half-way up
}

TEST_F(TextPlacement, DrawTextAtScalesTheScreenWithYFromTheTop) {
  TInterfaceGame display;
  ASSERT_EQ(display.SetFont("BOX"), 1);
  ASSERT_EQ(display.DrawTextAt("I", 80, {255, 255, 255, 255}, 160, 120), 1);
  ExpectBoxAt(16, 4);
}

TEST_F(TextPlacement, CentredFadeTextSitsInTheMiddle) {
  TEntityPod pod(kEntityPod, "Player1", nullptr, nullptr, 0);
  TInterfaceGame display;
  ASSERT_EQ(display.SetFont("BOX"), 1);
  display.pod = &pod;
  display.drawRank = display.drawLap = display.drawMode = 0;
  ASSERT_EQ(display.SetFadeText(403, 80, "BOX", 0, 600, 1000, -1, -1, 0), 1);
  display.Display();
  ExpectBoxAt(24, 20, 2);  // the speed and time texts have no glyph in this font
}

// The default font, the kit's own glyphs, draws the Windows-1252 letters and signs of a name as
// themselves: text 80 high on this camera has one pixel a glyph pixel.
TEST_F(TextPlacement, TheDefaultFontDrawsWindows1252LettersWithTheirGlyphs) {
  const char* const name = "Zo\xE9\x80\xDF\xF1\xC7\xFF\xBF\x9C";  // "Zoé€ßñÇÿ¿œ", as many as the picture holds
  ASSERT_EQ(text.PrintString(name, "AB16", 80, 0, {255, 255, 255, 255}, {255, 255, 255, 255}, {20, 100}, nullptr), 1);
  ASSERT_EQ(text.PrintTextOnCamera(camera.get()), 1);
  EXPECT_EQ(ReadKitGlyphs(2, 30, 10), name);  // the bottom edge 10 pixels up
}

}  // namespace
