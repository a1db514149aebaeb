// The menus' progress bars on a 64 x 48 camera (a tenth of the 640 x 480 screen), read back.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "CameraGlFixture.h"
#include "frontend/TInterfaceMenu.h"
#include "support/LogCapture.h"

namespace {

constexpr gfx::Rgba kBlue{0, 0, 255, 255}, kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255};

// A bar 400 x 100 at (40, 80) of the screen: pixels 4 to 43 across, rows 30 to 39 from the top.
class ProgressBar : public CameraGlFixture {
 protected:
  // The menu is made once the fixture has its camera, and TearDown() releases it before the
  // fixture takes its own part down.
  void SetUp() override {
    CameraGlFixture::SetUp();
    menu = std::make_unique<TInterfaceMenu>();
    ASSERT_EQ(menu->InitInterfaceMenu(), 1);
  }
  void TearDown() override {
    menu.reset();
    CameraGlFixture::TearDown();
  }
  // Position and size are in units of the 640 x 480 screen with y up from the bottom: 80 to 180
  // becomes rows 30 to 39 counted from the top.
  int Draw(float percent, float width = 400, float height = 100) {
    return menu->DrawProgressBar(camera.get(), percent, 40, 80, width, height, kBlue, kRed, kGreen);
  }
  // The bar's middle row after drawing, one pixel each across.
  std::vector<std::vector<int>> Row() {
    // The camera's update has to end before its pixels are read, so a test calls Row() once, after
    // its last drawing, and Pixel() only after that.
    gfx::CameraEndUpdate(camera->camera);
    std::vector<std::vector<int>> row;
    for (int x = 0; x < kWidth; ++x) row.push_back(Pixel(x, 35));
    return row;
  }
  std::unique_ptr<TInterfaceMenu> menu;
};

TEST_F(ProgressBar, UpToHalfTheFillHasOneColourOverTheBackground) {
  // A quarter of 400 is 100 units, or 10 pixels: 4 to 13 are filled and 14 to 43 show the
  // background. The pixels checked lie on both sides of each edge.
  ASSERT_EQ(Draw(25), 1);
  const auto row = Row();
  EXPECT_THAT(row[3], NearRgba(0, 0, 0, 255));
  EXPECT_THAT(row[4], NearRgba(255, 0, 0, 255));
  EXPECT_THAT(row[13], NearRgba(255, 0, 0, 255));
  EXPECT_THAT(row[14], NearRgba(0, 0, 255, 255));
  EXPECT_THAT(row[43], NearRgba(0, 0, 255, 255));
  EXPECT_THAT(row[44], NearRgba(0, 0, 0, 255));
  EXPECT_THAT(Pixel(8, 29), NearRgba(0, 0, 0, 255));  // above the bar
  EXPECT_THAT(Pixel(8, 30), NearRgba(255, 0, 0, 255));
  EXPECT_THAT(Pixel(8, 39), NearRgba(255, 0, 0, 255));
  EXPECT_THAT(Pixel(8, 40), NearRgba(0, 0, 0, 255));  // below it
}

TEST_F(ProgressBar, AFullBarRunsFromTheFillColourAtItsMiddleToTheEndColour) {
  ASSERT_EQ(Draw(100), 1);
  const auto row = Row();
  // Pixels 4 to 23, the first half, keep the plain fill colour; the blend towards the end colour
  // begins at 24.
  EXPECT_THAT(row[10], NearRgba(255, 0, 0, 255));
  EXPECT_THAT(row[23], NearRgba(255, 0, 0, 255));
  EXPECT_GT(row[34][1], 100);  // half way along the second half: both colours
  EXPECT_GT(row[34][0], 100);
  EXPECT_LT(row[43][0], 30);
  EXPECT_GT(row[43][1], 225);
  EXPECT_EQ(row[43][2], 0);  // no background left
}

TEST_F(ProgressBar, BadValuesDrawNothingAndTheQueueLastsOneFrame) {
  testsupport::LogCapture log;
  // Each refused call returns 0 and must leave the picture alone, which the row read at the end
  // confirms.
  EXPECT_EQ(Draw(101), 0);
  EXPECT_EQ(Draw(-1), 0);
  EXPECT_EQ(Draw(50, 0), 0);
  // A height of half a unit is refused although it is above zero.
  EXPECT_EQ(Draw(50, 400, 0.5f), 0);
  EXPECT_EQ(menu->DrawProgressBar(nullptr, 50, 0, 0, 10, 10, kBlue, kRed, kGreen), 0);
  EXPECT_TRUE(log.Contains("ERROR in TInterfaceMenu::DrawProgressBar(): The percent value (101.000000) is out of range !"));
  EXPECT_TRUE(log.Contains("ERROR in TInterfaceMenu::DrawProgressBar(): The width value (0.000000) is out of range !"));
  EXPECT_EQ(menu->DrawProgressBarOn(camera.get(), nullptr, 50, kBlue, kRed, kGreen), 0);
  EXPECT_TRUE(log.Contains("ERROR in TInterfaceMenu::DrawProgressBarOn(): pentity is NULL !"));
  // Queues the bar without drawing it; PrintProgressBarOnCamera() draws it and empties the queue,
  // so a bar has to be added again for each frame.
  ASSERT_EQ(menu->AddProgressBar(nullptr, 50, 40, 80, 400, 100, kBlue, kRed, kGreen), 1);
  ASSERT_EQ(menu->PrintProgressBarOnCamera(camera.get()), 1);
  EXPECT_EQ(menu->progressBars.count, 0);
  const auto row = Row();
  for (int x = 0; x < kWidth; ++x) {
    const bool lit = x >= 4 && x < 44;
    EXPECT_EQ(row[x][0] + row[x][1] + row[x][2] > 0, lit) << x;
  }
  // Half of 400 is 20 pixels, so the fill ends at 23 and pixel 30 is background. The end colour
  // does not appear at exactly 50.
  EXPECT_THAT(row[20], NearRgba(255, 0, 0, 255));
  EXPECT_THAT(row[30], NearRgba(0, 0, 255, 255));
}

}  // namespace
