#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "app/TRenderEngine.h"
#include "app/Timer.h"
#include "frontend/TInterfaceGame.h"
#include "frontend/TText.h"
#include "gfx/Camera.h"
#include "gfx/CameraRender.h"
#include "gfx/Charset.h"
#include "render/GlFixture.h"
#include "sfx/TCamera.h"
#include "support/TempDir.h"

namespace {

// Texts drawn on a 64 x 48 camera (a tenth of the 640 x 480 screen) with a charset whose cells
// are filled boxes, so that each printed character shows as an 8 x 8 box at its place.
class TextPlacement : public GlFixture {
 protected:
  void SetUp() override {
    GlFixture::SetUp();
    InitTimer();
    gCharsetWhite = gfx::CharsetCreate({255, 0, 0, 255}, {0, 0, 255, 255});
    camera = std::make_unique<TCamera>(nullptr, frame, depth);
    ASSERT_TRUE(gfx::CameraClear(camera->camera, {0, 0, 0, 255}, gfx::kClearImage | gfx::kClearZ));
    ASSERT_TRUE(gfx::CameraBeginUpdate(camera->camera));
  }
  void TearDown() override {
    if (gfx::CurrentCameraObject()) gfx::CameraEndUpdate(camera->camera);
    camera->Destroy();
    gfx::CharsetDestroy(gCharsetWhite);
    gCharsetWhite = nullptr;
    gTText = nullptr;
    GlFixture::TearDown();
  }

  // Whether the picture holds exactly one box of `cells` characters with its top left corner at
  // (x, y) pixels from the top left.
  void ExpectBoxAt(int x, int y, int cells = 1) {
    gfx::CameraEndUpdate(camera->camera);
    const std::vector<uint8_t> pixels = gfx::EngineDevice()->ReadRaster(*frame);
    ASSERT_EQ(pixels.size(), static_cast<size_t>(kWidth * kHeight * 4));
    for (int py = 0; py < kHeight; ++py)
      for (int px = 0; px < kWidth; ++px) {
        const uint8_t* p = &pixels[(static_cast<size_t>(py) * kWidth + px) * 4];
        const bool inside = px >= x && px < x + 8 * cells && py >= y && py < y + 8;
        ASSERT_EQ(p[0] > 0 || p[1] > 0 || p[2] > 0, inside) << "pixel " << px << ", " << py;
      }
  }

  std::unique_ptr<TCamera> camera;
};

TEST_F(TextPlacement, QueuedTextSitsOnItsPlaceCountedFromTheBottom) {
  TText text;
  text.PrintString("I", 320, 240, nullptr);
  ASSERT_EQ(text.PrintTextOnCamera(camera.get()), 1);
  ExpectBoxAt(32, 16);  // the box's bottom edge on row 24, half-way up
}

TEST_F(TextPlacement, DrawTextAtScalesTheScreenWithYFromTheTop) {
  TInterfaceGame display;
  ASSERT_EQ(display.DrawTextAt("I", 20, {255, 255, 255, 255}, 160, 120), 1);
  ExpectBoxAt(16, 12);
}

TEST_F(TextPlacement, CentredFadeTextSitsInTheMiddle) {
  TText text;
  testsupport::TempDir dir;
  dir.Write("TEXTES/Textes.txt", "403\tGO\r\n");
  {
    testsupport::ScopedCurrentDir inside(dir.Path());
    ASSERT_EQ(text.LoadTexts(), 1);
  }
  gTText = &text;
  TInterfaceGame display;
  ASSERT_EQ(display.SetFadeText(403, 40, "AB16", 400, 600, 1000, -1, -1, 0), 1);
  display.Display();
  ExpectBoxAt(24, 20, 2);
}

}  // namespace
