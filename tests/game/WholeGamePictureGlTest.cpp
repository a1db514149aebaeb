// The picture at the window's real size: the race sees wider in a wider window, the in-game
// display keeps its corners, the menus keep their shape, and the render scale draws only the race
// smaller. Read back from the pictures the program shows.
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <utility>

#include "frontend/TInterfaceMenu.h"
#include "game/WholeGameFixture.h"
#include "render/TRenderEngine.h"
#include "game/SamplesPassed.h"
#include "support/FakeClock.h"

namespace {

// The box {left, top, right, bottom} (exclusive, y from the top) of the pixels that pass.
struct Box {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  bool Empty() const { return right < 0; }
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
};

class WholeGamePicture : public WholeGame {
 protected:
  // Runs the program in a window of that size; the close comes at picture closeAt.
  int RunInWindow(int width, int height, int captureAt, int closeAt) {
    gWindowWidth = width;
    gWindowHeight = height;
    return Run(captureAt, closeAt);
  }

  // The demo race in a window of that size, without the debug display, the picture of its 120th
  // frame kept: the game's clock moves 20 ms a picture, so that it shows the same moment of the race
  // whatever the machine.
  void RunRace(int width, int height, const std::function<void()>& also = {}) {
    gShown = {};
    gametest::ResetProgramStart();
    testsupport::FakeClock clock;
    gShown.onShown = [&clock, &also] {
      clock.Advance(20);
      if (also) also();
    };
    EXPECT_EQ(RunInWindow(width, height, 120, 121), 0);
    gShown.onShown = nullptr;
    ASSERT_TRUE(gShown.raceLoadedAtCapture);
    ASSERT_EQ(gShown.width, width);
    ASSERT_EQ(gShown.height, height);
    ASSERT_EQ(gShown.picture.size(), static_cast<size_t>(width * height * 4));
  }

  // The box of the kept picture's pixels near the colour inside {x, y, width, height}.
  static Box Find(const std::vector<int>& colour, int x, int y, int width, int height) {
    Box box;
    for (int py = std::max(0, y); py < std::min(gShown.height, y + height); ++py)
      for (int px = std::max(0, x); px < std::min(gShown.width, x + width); ++px)
        if (Near(Pixel(px, py), colour)) {
          box.left = std::min(box.left, px);
          box.top = std::min(box.top, py);
          box.right = std::max(box.right, px + 1);
          box.bottom = std::max(box.bottom, py + 1);
        }
    return box;
  }
};

const std::vector<int> kRankAndLap{255, 255, 70};
const std::vector<int> kLifeGauge{40, 220, 60};

// A window of another shape shows more of the race, never less: the vertical field of the 4:3
// picture is kept in a wider window and its horizontal one in a taller window, so that the 4:3
// picture lies in the middle of the new one at the same scale, not stretched over it. The player's
// pod, seen from behind in the middle, keeps its size and its place from the middle.
TEST_F(WholeGamePicture, AWindowOfAnotherShapeShowsMoreOfTheRaceAroundThePictureOfFourByThree) {
  CopyDemoRace();
  const std::vector<int> hull{210, 60, 30};
  struct Shape {
    int width, height;
  } const shapes[] = {{640, 480}, {854, 480}, {640, 854}};
  Box hull640;
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(std::to_string(shape.width) + " x " + std::to_string(shape.height));
    RunRace(shape.width, shape.height);
    if (HasFatalFailure()) return;
    // Below the opponents ahead, in the middle of the 4:3 picture and well round it.
    const int dx = (shape.width - 640) / 2, dy = (shape.height - 480) / 2;
    const Box pod = Find(hull, dx + 100, dy + 150, 440, 330);
    ASSERT_FALSE(pod.Empty());
    if (shape.width == 640 && shape.height == 480) {
      hull640 = pod;
      continue;
    }
    EXPECT_NEAR(pod.Width(), hull640.Width(), 3);
    EXPECT_NEAR(pod.Height(), hull640.Height(), 3);
    EXPECT_NEAR(pod.left, hull640.left + dx, 3);
    EXPECT_NEAR(pod.top, hull640.top + dy, 3);
    // The bands beside (or above and below) the 4:3 middle show the race too, not black: the
    // track, its scenery and the sky.
    const int bandWidth = dx > 0 ? dx : shape.width, bandHeight = dy > 0 ? dy : shape.height;
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{shape.width - bandWidth, shape.height - bandHeight}}) {
      int lit = 0;
      for (int py = y; py < y + bandHeight; ++py)
        for (int px = x; px < x + bandWidth; ++px) {
          const std::vector<int> p = Pixel(px, py);
          lit += p[0] + p[1] + p[2] > 30;
        }
      EXPECT_GT(lit, bandWidth * bandHeight * 9 / 10) << "the band at " << x << ", " << y << " is dark";
    }
  }
}

// The rank and the lap at the top corners and the life gauge at the bottom left, at their distances
// from the corners of the 640 x 480 picture times the picture's scale (the smaller of its width over
// 640 and its height over 480), and at their sizes times that scale: drawn at the real size, not
// stretched.
TEST_F(WholeGamePicture, TheDisplaysCornerItemsSitInThePicturesCornersAtItsScale) {
  CopyDemoRace();
  struct Shape {
    int width, height;
  } const shapes[] = {{640, 480}, {1280, 720}, {800, 600}, {480, 640}};
  Box rank640, lap640, gauge640;
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(std::to_string(shape.width) + " x " + std::to_string(shape.height));
    RunRace(shape.width, shape.height);
    if (HasFatalFailure()) return;
    const int w = shape.width, h = shape.height;
    const Box rank = Find(kRankAndLap, 0, 0, w / 3, h / 4);
    const Box lap = Find(kRankAndLap, w * 2 / 3, 0, w / 3, h / 4);
    const Box gauge = Find(kLifeGauge, 0, h * 3 / 4, w / 2, h / 4);
    ASSERT_FALSE(rank.Empty() || lap.Empty() || gauge.Empty());
    if (shape.width == 640) {
      rank640 = rank, lap640 = lap, gauge640 = gauge;
      continue;
    }
    const double s = std::min(w / 640.0, h / 480.0);
    const double tolerance = 2 + s;  // glyphs land on whole pixels at every size
    EXPECT_NEAR(rank.left, rank640.left * s, tolerance);
    EXPECT_NEAR(rank.top, rank640.top * s, tolerance);
    EXPECT_NEAR(rank.Height(), rank640.Height() * s, tolerance);
    EXPECT_NEAR(rank.Width(), rank640.Width() * s, 2 * tolerance);
    EXPECT_NEAR(w - lap.right, (640 - lap640.right) * s, tolerance);
    EXPECT_NEAR(lap.top, lap640.top * s, tolerance);
    EXPECT_NEAR(gauge.left, gauge640.left * s, tolerance);
    EXPECT_NEAR(h - gauge.bottom, (480 - gauge640.bottom) * s, tolerance);
    EXPECT_NEAR(gauge.Width(), gauge640.Width() * s, tolerance);
  }
}

// The main menu in a wide window: its texts' block is the 640 x 480 one, at the picture's scale
// (its height over 480) and centred across, each glyph as wide for its height as at 640 x 480.
TEST_F(WholeGamePicture, TheMenusKeepTheirShapeCentredInAWideWindow) {
  CopyDemoGame();
  struct Shape {
    int width, height;
  } const shapes[] = {{640, 480}, {1280, 720}};
  Box block640;
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(std::to_string(shape.width) + " x " + std::to_string(shape.height));
    gShown = {};
    gametest::ResetProgramStart();
    int onMenu = 0;
    gShown.onShown = [&onMenu] {
      if (gShown.shown == 2) PushKey(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE);  // past the intro's clip
      if (gShown.shown == 3) PushKey(SDL_KEYUP, SDL_SCANCODE_ESCAPE);
      const bool menu = !gVideoPlaying && gGameState == 1 && gTInterfaceMenu &&
                        std::string(gTInterfaceMenu->currentInterface) == "menu_intro";
      if (menu && ++onMenu == 10) gShown.captureAt = gShown.shown + 1;
      if (onMenu == 12) os::PostWindowClose();
    };
    EXPECT_EQ(RunInWindow(shape.width, shape.height, 0, 600), 0);
    gShown.onShown = nullptr;
    ASSERT_EQ(gShown.picture.size(), static_cast<size_t>(shape.width * shape.height * 4));
    // Every lit pixel: the title, the pointer and the lines of the menu on black.
    Box block;
    for (int y = 0; y < shape.height; ++y)
      for (int x = 0; x < shape.width; ++x) {
        const std::vector<int> p = Pixel(x, y);
        if (p[0] + p[1] + p[2] < 120) continue;
        block.left = std::min(block.left, x);
        block.top = std::min(block.top, y);
        block.right = std::max(block.right, x + 1);
        block.bottom = std::max(block.bottom, y + 1);
      }
    ASSERT_FALSE(block.Empty());
    if (shape.width == 640) {
      block640 = block;
      continue;
    }
    const double s = shape.height / 480.0, left = (shape.width - 640 * s) / 2;
    EXPECT_NEAR(block.left, left + block640.left * s, 3);
    EXPECT_NEAR(block.right, left + block640.right * s, 3);
    EXPECT_NEAR(block.top, block640.top * s, 3);
    EXPECT_NEAR(block.bottom, block640.bottom * s, 3);
    EXPECT_NEAR(static_cast<double>(block.Width()) / block.Height(),
                static_cast<double>(block640.Width()) / block640.Height(), 0.02);
  }
}

// At half the render scale the race's scene is drawn at half the window's size and stretched over
// it, while the display is drawn over it at the window's full size: the rank and the lap come out
// pixel for pixel as at full scale.
TEST_F(WholeGamePicture, AtHalfTheRenderScaleTheDisplayIsStillDrawnAtTheWindowsSize) {
  CopyDemoRace();
  std::string config;
  {
    std::ifstream in(dir.Path() / "config.ini");
    config.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::vector<uint8_t> full;
  for (int scale : {100, 50}) {
    SCOPED_TRACE(scale);
    std::ofstream(dir.Path() / "config.ini") << config << "RenderScale " << scale << "\n";
    int sceneWidth = 0;
    RunRace(640, 480, [&sceneWidth] {
      const gfx::Raster* scene = gTRenderEngine ? gTRenderEngine->sceneRaster : nullptr;
      if (scene && gShown.shown == 100) sceneWidth = scene->width;
    });
    if (HasFatalFailure()) return;
    EXPECT_EQ(sceneWidth, scale == 100 ? 0 : 320);
    if (scale == 100) {
      full = gShown.picture;
      continue;
    }
    int lit = 0, differ = 0;
    for (int y = 0; y < 80; ++y)
      for (int x : {0, 1}) {
        // The rank's box at the top left and the lap's at the top right.
        for (int px = x * 480; px < x * 480 + 160; ++px) {
          const size_t at = (static_cast<size_t>(y) * 640 + px) * 4;
          const bool wasText = Near({full[at], full[at + 1], full[at + 2]}, kRankAndLap);
          const bool isText = Near(Pixel(px, y), kRankAndLap);
          lit += wasText;
          differ += wasText != isText;
        }
      }
    EXPECT_GT(lit, 200);
    EXPECT_LT(differ, lit / 50) << differ << " of " << lit;
  }
}

// The pause over the race darkens the race, and the race is still seen behind it, at any render
// scale: at half the scale the stretched scene lies under the pause as the full one does.
TEST_F(WholeGamePicture, ThePauseShowsTheRaceDarkenedBehindItAtAnyRenderScale) {
  CopyDemoRace();
  std::string config;
  {
    std::ifstream in(dir.Path() / "config.ini");
    config.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  const auto light = [](const std::vector<uint8_t>& picture) {
    double sum = 0;
    for (size_t i = 0; i < picture.size(); i += 4) sum += picture[i] + picture[i + 1] + picture[i + 2];
    return sum / static_cast<double>(picture.size() / 4);
  };
  for (int scale : {100, 50}) {
    SCOPED_TRACE(scale);
    std::ofstream(dir.Path() / "config.ini") << config << "RenderScale " << scale << "\n";
    // The race kept at picture 90, Escape pressed at 100: picture 120 is the pause.
    RunRace(640, 480, [] {
      if (gShown.shown == 1) gShown.captureAlsoAt = 90;
      if (gShown.shown == 100) PushKey(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE);
      if (gShown.shown == 102) PushKey(SDL_KEYUP, SDL_SCANCODE_ESCAPE);
    });
    if (HasFatalFailure()) return;
    ASSERT_EQ(gShown.pictureAlso.size(), gShown.picture.size()) << "the race was not kept";
    const double race = light(gShown.pictureAlso), pause = light(gShown.picture);
    EXPECT_LT(pause, 0.7 * race) << "the race is not darkened";
    EXPECT_GT(pause, 0.3 * race) << "the race is not seen behind the pause";
  }
}

// The triangles drawn for each shown picture, in the order shown.
std::vector<long> gTrianglesShown;

class TriangleCountingDevice : public WatchedDevice {
 public:
  TriangleCountingDevice() : WatchedDevice(gfx::gl::CreateGlDevice()) {}
  void Draw(const gfx::DrawBatch& batch) override {
    if (batch.primitive == gfx::Primitive::kTriList)
      triangles_ += (batch.indices ? batch.indexCount : batch.vertexCount) / 3;
    WatchedDevice::Draw(batch);
  }
  bool ShowRaster(const gfx::Raster& raster, bool waitVSync) override {
    gTrianglesShown.push_back(triangles_);
    triangles_ = 0;
    return WatchedDevice::ShowRaster(raster, waitVSync);
  }

 private:
  long triangles_ = 0;
};

// The race that stands still under the pause is drawn once: each later picture of the pause
// lays that picture under the dimming and the popup and draws no more of the race, at any render
// scale. The pause left alone then costs about what a menu costs.
TEST_F(WholeGamePicture, UnderThePauseTheRaceIsDrawnOnceAndItsPictureKept) {
  CopyDemoRace();
  std::string config;
  {
    std::ifstream in(dir.Path() / "config.ini");
    config.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  gfx::SetDeviceFactory([]() -> std::unique_ptr<gfx::Device> { return std::make_unique<TriangleCountingDevice>(); });
  for (int scale : {100, 50}) {
    SCOPED_TRACE(scale);
    std::ofstream(dir.Path() / "config.ini") << config << "RenderScale " << scale << "\n";
    gTrianglesShown.clear();
    // Escape pressed at 100: from about picture 103 on the pause stands.
    RunRace(640, 480, [] {
      if (gShown.shown == 100) PushKey(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE);
      if (gShown.shown == 102) PushKey(SDL_KEYUP, SDL_SCANCODE_ESCAPE);
      if (gShown.shown == 110) gShown.captureAlsoAt = 111;
    });
    if (HasFatalFailure()) return;
    ASSERT_EQ(gTrianglesShown.size(), 121u);
    const long race = gTrianglesShown[90];
    ASSERT_GT(race, 0);
    for (size_t shown = 110; shown <= 120; ++shown)
      EXPECT_LT(gTrianglesShown[shown - 1], race / 4) << "picture " << shown << " of " << race << " of the race's";
    EXPECT_EQ(gShown.picture, gShown.pictureAlso) << "the pause's pictures differ";
  }
}

// The samples that passed the depth test over the run, and whether the faces the game culls are
// drawn all the same.
long gSamplesPassed = 0;
bool gDrawEveryFace = false;

class FaceCountingDevice : public WatchedDevice {
 public:
  FaceCountingDevice() : WatchedDevice(gfx::gl::CreateGlDevice()) {}
  void SetRenderState(int state, uint32_t value) override {
    if (gDrawEveryFace && state == gfx::kRenderStateCullMode) value = gfx::kCullNone;
    WatchedDevice::SetRenderState(state, value);
  }
  bool BeginUpdate(const gfx::CameraView& camera) override {
    const bool begun = WatchedDevice::BeginUpdate(camera);
    if (begun) samples_.Begin();
    return begun;
  }
  void EndUpdate() override {
    gSamplesPassed += samples_.End();
    WatchedDevice::EndUpdate();
  }

 private:
  gametest::SamplesPassed samples_;
};

// The pods' parts are closed boxes: their back faces, always behind their front faces, are not
// drawn. The race's pictures come out pixel for pixel as with every face drawn, the chase view's
// pod and the opponents ahead in them, and fewer samples pass the depth test.
TEST_F(WholeGamePicture, ThePodsBackFacesAreLeftOutAndThePicturesAreTheSame) {
  CopyDemoRace();
  gfx::SetDeviceFactory([]() -> std::unique_ptr<gfx::Device> { return std::make_unique<FaceCountingDevice>(); });
  std::vector<uint8_t> pictures[2][2];
  long samples[2] = {};
  for (const bool every : {true, false}) {
    SCOPED_TRACE(every ? "every face" : "as the game draws");
    gDrawEveryFace = every;
    gSamplesPassed = 0;
    RunRace(640, 480, [] {
      if (gShown.shown == 1) gShown.captureAlsoAt = 60;
    });
    gDrawEveryFace = false;
    if (HasFatalFailure()) return;
    pictures[every][0] = gShown.pictureAlso;
    pictures[every][1] = gShown.picture;
    samples[every] = gSamplesPassed;
  }
  for (int at : {0, 1}) {
    ASSERT_EQ(pictures[0][at].size(), pictures[1][at].size());
    size_t differ = 0;
    for (size_t i = 0; i < pictures[0][at].size(); ++i) differ += pictures[0][at][i] != pictures[1][at][i];
    EXPECT_EQ(differ, 0u) << "picture " << (at ? 120 : 60);
  }
  // The player's pod alone covers about a tenth of the picture, from behind.
  EXPECT_LT(samples[0], samples[1] - samples[1] / 50) << samples[0] << " against " << samples[1];
}

}  // namespace
