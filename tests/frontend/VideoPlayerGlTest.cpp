// The game's cut-scene player on the GL back end: clips of colour bars whose number and second
// are read back from every picture shown, on a clock the test steps.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "clipwriter/BarsClip.h"
#include "frontend/video/CVideoSound.h"
#include "frontend/video/TGameVideoPlayer.h"
#include "gfx/Engine.h"
#include "gfx/Raster.h"
#include "gfx/gl/GlDevice.h"
#include "os/Events.h"
#include "support/GlCameraTarget.h"
#include "support/LogCapture.h"
#include "support/StepVideoClock.h"
#include "support/TempDir.h"
#include "support/WaveCapture.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;

// What a picture on the screen shows: its number from the stripe, its second from the first bar,
// and the colour at a row from the top.
struct Seen {
  int number = -1;
  int second = -1;
};

uint8_t* At(std::vector<uint8_t>& rgba, int x, int y) { return &rgba[(static_cast<size_t>(y) * kWidth + x) * 4]; }

// Reads the bars clip's picture drawn over rows [top, top + height) of the 640-wide screen.
Seen Read(std::vector<uint8_t> rgba, int top = 0, int height = kHeight) {
  Seen seen;
  if (rgba.size() != static_cast<size_t>(kWidth) * kHeight * 4) return seen;
  seen.number = 0;
  for (int bit = 0; bit < 8; ++bit)
    seen.number = seen.number * 2 + (At(rgba, kWidth * (2 * bit + 1) / 16, top + height * 7 / 8)[1] > 128);
  const uint8_t* bar = At(rgba, kWidth / 8, top + height * 3 / 8);
  seen.second = clipwriter::SecondOfColour({bar[0], bar[1], bar[2]});
  return seen;
}

// The GL back end, reading back every picture on its way to the window.
std::vector<Seen> gShownPictures;
class ReadingGlDevice : public gfx::Device {
 public:
  bool Open(void* window) override { return gl_->Open(window); }
  void Close() override { gl_->Close(); }
  bool Start() override { return gl_->Start(); }
  void Stop() override { gl_->Stop(); }
  std::vector<gfx::SubSystem> QueryDisplays() override { return gl_->QueryDisplays(); }
  bool ApplyVideoMode(const gfx::VideoMode& mode) override { return gl_->ApplyVideoMode(mode); }
  bool CameraClear(const gfx::CameraView& camera, gfx::Rgba color, int flags) override {
    return gl_->CameraClear(camera, color, flags);
  }
  bool BeginUpdate(const gfx::CameraView& camera) override { return gl_->BeginUpdate(camera); }
  void EndUpdate() override { gl_->EndUpdate(); }
  bool ShowRaster(const gfx::Raster& raster, bool waitVSync) override {
    gShownPictures.push_back(Read(gl_->ReadRaster(raster)));
    return gl_->ShowRaster(raster, waitVSync);
  }
  void SetRenderState(int state, uint32_t value) override { gl_->SetRenderState(state, value); }
  void Draw(const gfx::DrawBatch& batch) override { gl_->Draw(batch); }
  bool StretchRaster(const gfx::Raster& from, const gfx::Raster& to) override { return gl_->StretchRaster(from, to); }
  void ReleaseRaster(gfx::Raster& raster) override { gl_->ReleaseRaster(raster); }
  std::vector<uint8_t> ReadRaster(const gfx::Raster& raster) override { return gl_->ReadRaster(raster); }

 private:
  std::unique_ptr<gfx::Device> gl_ = gfx::gl::CreateGlDevice();
};

class VideoPlayer : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::WaveCapture::Get();  // a sound device that writes to a file
    target = std::make_unique<testsupport::GlCameraTarget>(
        kWidth, kHeight, []() -> std::unique_ptr<gfx::Device> { return std::make_unique<ReadingGlDevice>(); });
    ASSERT_TRUE(target->started);
    frame = target->frame;
    gShownPictures.clear();
  }
  void TearDown() override {
    player.reset();
    target.reset();
  }

  // Writes the clip as VIDEOS\<name>.wmv in the working folder; its game path.
  std::string Clip(const char* name, const clipwriter::BarsSpec& spec) {
    std::string error;
    const std::string file = std::string(name) + (std::string(spec.container) == "wav" ? ".wav" : ".wmv");
    std::filesystem::create_directories(dir.Path() / "VIDEOS");
    EXPECT_TRUE(clipwriter::WriteBarsClip((dir.Path() / "VIDEOS" / file).string(), spec, &error)) << error;
    return "VIDEOS\\" + file;
  }
  bool Open(const std::string& path, const char* sound = nullptr) {
    player = std::make_unique<TGameVideoPlayer>();
    return player->OpenOnRaster(path.c_str(), sound, 0, target->camera->camera, frame, &clock);
  }
  // The clock to t, and the wake-up that brings the player to it; the player's answer.
  int Step(double t) {
    clock.now = t;
    return player->HandleMessage({os::MessageKind::kWakeUp, 0});
  }

  testsupport::TempDir dir;
  testsupport::ScopedCurrentDir cd{dir.Path()};
  std::unique_ptr<testsupport::GlCameraTarget> target;
  gfx::Raster* frame = nullptr;
  testsupport::StepVideoClock clock;
  std::unique_ptr<TGameVideoPlayer> player;
};

// Pictures at known times: at every step the screen shows the latest picture that is due, each
// picture is shown once, in order, and a picture the clock has passed is never shown.
TEST_F(VideoPlayer, TheScreenShowsThePictureDueAtEachTimeOnceAndInOrder) {
  clipwriter::BarsSpec spec;  // 160 x 120 at 10 per second
  spec.seconds = 4;
  spec.sound = false;
  ASSERT_TRUE(Open(Clip("bars", spec)));
  ASSERT_TRUE(player->Run());
  EXPECT_EQ(player->GetState(), 1);
  // Steps of 30 ms pass over no picture; a jump of 0.75 s passes over seven.
  std::vector<double> times;
  for (double t = 0.0; t < 1.5; t += 0.03) times.push_back(t);
  for (double t = 2.25; t < 4.2; t += 0.03) times.push_back(t);
  int ended = 0;
  for (double t : times) {
    const size_t before = gShownPictures.size();
    ended = Step(t);
    if (ended) break;
    // Pictures are 0.1 s apart and may start up to 0.1 s late; the one shown is the latest due.
    ASSERT_LE(gShownPictures.size(), before + 1) << t;
    if (gShownPictures.empty()) continue;
    const Seen now = gShownPictures.back();
    EXPECT_LE(now.number * 0.1, t + 1e-9) << t;
    EXPECT_GT(now.number * 0.1 + 0.2, t) << t;
    EXPECT_EQ(now.second, now.number / 10) << "picture " << now.number;
  }
  EXPECT_EQ(ended, 2);  // the end of the clip
  ASSERT_GT(gShownPictures.size(), 20u);
  EXPECT_EQ(gShownPictures.front().number, 0);
  EXPECT_EQ(gShownPictures.back().number, 39);
  for (size_t i = 1; i < gShownPictures.size(); ++i)
    EXPECT_GT(gShownPictures[i].number, gShownPictures[i - 1].number) << i;
  for (const Seen& seen : gShownPictures) EXPECT_FALSE(seen.number > 15 && seen.number < 22) << seen.number;
}

// The sound heard at a time (read back from the sound buffer where the device plays it) and the
// picture shown at that time change their second together, over a 10 s clip.
TEST_F(VideoPlayer, SoundAndPictureStayWithinATenthOfASecond) {
  clipwriter::BarsSpec spec;
  spec.seconds = 10;
  spec.framesPerSecond = 25;
  ASSERT_TRUE(Open(Clip("sync", spec)));
  CVideoSound* sound = player->Graph()->Sound();
  ASSERT_NE(sound, nullptr) << "no sound device";
  ASSERT_TRUE(player->Run());
  // The times at which each of them went on to its next second.
  std::vector<double> pictureChanges, soundChanges;
  int lastPicture = 0, lastSound = 0;
  for (double t = 0; t < 10.0; t += 0.02) {
    Step(t);
    if (gShownPictures.empty()) continue;
    const int pictureSecond = gShownPictures.back().second;
    // 20 ms of sound from t on; its pitch tells its second.
    std::vector<float> heard;
    for (int64_t f = std::llround(t * 44100); f < std::llround((t + 0.02) * 44100); ++f) {
      int16_t left = 0, right = 0;
      ASSERT_TRUE(sound->Peek(f, &left, &right)) << t;
      heard.push_back(left / 32768.0f);
    }
    const int soundSecond = clipwriter::SecondOfTone(testsupport::ToneFrequency(heard, 0, heard.size(), 44100));
    if (pictureSecond == (lastPicture + 1) % 8) {
      pictureChanges.push_back(t);
      lastPicture = pictureSecond;
    }
    if (soundSecond == (lastSound + 1) % 8) {
      soundChanges.push_back(t);
      lastSound = soundSecond;
    }
  }
  ASSERT_EQ(pictureChanges.size(), 9u);
  ASSERT_EQ(soundChanges.size(), 9u);
  for (size_t i = 0; i < 9; ++i) {
    EXPECT_NEAR(pictureChanges[i], i + 1.0, 0.1) << i;
    EXPECT_NEAR(pictureChanges[i], soundChanges[i], 0.1) << "second " << i + 1;
  }
}

// The picture fills the screen's width; a wider picture leaves black bands above and below, and
// a picture larger than the screen, or too tall once scaled, is refused with its log line.
TEST_F(VideoPlayer, PicturesFillTheWidthAndOversizedOnesAreRefused) {
  const struct {
    int width, height;
    bool plays;
    int scaledHeight;
    const char* log;
  } cases[] = {
      {320, 240, true, 480, nullptr},
      {640, 360, true, 360, nullptr},
      {700, 100, false, 0, "La video et plus grande que la camera 700 100 640 480."},
      {100, 200, false, 0, "Resolution écran incompatible"},
  };
  for (const auto& c : cases) {
    testsupport::LogCapture log;
    clipwriter::BarsSpec spec;
    spec.width = c.width;
    spec.height = c.height;
    spec.seconds = 1;
    spec.sound = false;
    gShownPictures.clear();
    const bool opened = Open(Clip("size", spec));
    ASSERT_EQ(opened, c.plays) << c.width << " x " << c.height;
    if (!c.plays) {
      EXPECT_TRUE(log.Contains(c.log)) << c.width << " x " << c.height;
      continue;
    }
    EXPECT_EQ(player->ScaledHeight(), c.scaledHeight);
    ASSERT_TRUE(player->Run());
    Step(0.45);
    const std::vector<uint8_t> screen = gfx::EngineDevice()->ReadRaster(*frame);
    const int top = (kHeight - c.scaledHeight) / 2;
    EXPECT_EQ(Read(screen, top, c.scaledHeight).number, 4) << c.width;
    std::vector<uint8_t> copy = screen;
    for (int y : {0, top - 1, top + c.scaledHeight, kHeight - 1}) {
      if (y < 0 || y >= kHeight || (y >= top && y < top + c.scaledHeight)) continue;
      const uint8_t* p = At(copy, kWidth / 2, y);
      EXPECT_EQ(p[0] + p[1] + p[2], 0) << c.width << " row " << y;
    }
    player.reset();
  }
}

// A missing file, a file that is no video, and a video cut short: refused with a log line, or
// played to where it ends.
TEST_F(VideoPlayer, MissingDamagedAndCutFilesNeverStopTheGame) {
  testsupport::LogCapture log;
  EXPECT_FALSE(Open("VIDEOS\\none.wmv"));
  EXPECT_TRUE(log.Contains("ERROR in CVideoGraph::Open(VIDEOS\\none.wmv)"));
  dir.Write("VIDEOS/text.wmv", std::string(5000, 'x'));
  EXPECT_FALSE(Open("VIDEOS\\text.wmv"));
  EXPECT_TRUE(log.Contains("ERROR in CVideoGraph::Open(VIDEOS\\text.wmv)"));
  EXPECT_EQ(player->GetState(), 0);

  clipwriter::BarsSpec spec;
  spec.seconds = 3;
  const std::string path = Clip("cut", spec);
  const auto file = dir.Path() / "VIDEOS" / "cut.wmv";
  std::filesystem::resize_file(file, std::filesystem::file_size(file) / 2);
  ASSERT_TRUE(Open(path));
  ASSERT_TRUE(player->Run());
  int result = 0;
  for (double t = 0; t < 10 && result == 0; t += 0.05) result = Step(t);
  EXPECT_EQ(result, 2);  // ended where the file ends
  EXPECT_FALSE(gShownPictures.empty());
  EXPECT_LT(gShownPictures.back().number, 29);
}

}  // namespace
