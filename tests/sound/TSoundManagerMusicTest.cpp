/*
 * Plays a music file through the manager's streams and checks its fades, its volume and the music
 * switch. The music is written into the test's folder and read back through the mounted archives.
 * Fades follow the held clock, so At picks the point in a fade to look at, and the level is then
 * read from the stream's own buffer. Fade lengths are given in hundredths of a second.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "audio/Device.h"
#include "demodata/DemoSounds.h"
#include "sound/SoundManagerFixture.h"
#include "sound/lib/SoundStream.h"
#include "support/FakeClock.h"
#include "support/LogCapture.h"
#include "support/MountedArchives.h"

namespace {
using namespace soundtest;
using testsupport::LogCapture;

// "MUSIQUES\Theme": three seconds of a tone at an internal volume of 80, on a held clock.
class MusicTest : public SoundManagerTest {
 protected:
  void SetUp() override {
    SoundManagerTest::SetUp();
    std::vector<int16_t> pcm(3 * 22050);
    // The files can be written after the archives are mounted, as the fixture's members exist
    // before SetUp runs.
    for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<int16_t>(8000 * std::sin(0.1 * double(i)));
    dir.Write("MUSIQUES/Theme.apc", demodata::ApcFile(pcm, 22050, false));
    dir.Write("MUSIQUES/Theme.ini", "Volume 80\n");
    ASSERT_EQ(manager.InitSoundManager(), 1);
  }
  // The streams read through the archives' file functions: they close first.
  void TearDown() override {
    manager.ClearAll();
    SoundManagerTest::TearDown();
  }
  // The level the stream's buffer plays at, as the library's law gives it for a volume.
  int32_t Level() {
    // Stays 1 when there is no music, no stream or no ring instance to ask.
    int32_t level = 1;
    TMusique* music = manager.FindMusic("Theme");
    if (music && music->stream && music->stream->instance) music->stream->instance->buffer->GetVolume(&level);
    return level;
  }
  static int32_t LevelOf(int32_t volume) { return SoundManager::VolumeToDecibels(0, 100, volume); }
  void At(uint64_t ms) {
    clock.Set(start + ms);
    manager.Update();
  }

  testsupport::MountedArchives archives{dir.Path(), nullptr, nullptr};
  testsupport::FakeClock clock{20000};
  const uint64_t start = 20000;
};

TEST_F(MusicTest, AFadeInRisesToTheInternalVolumeAndWaitsWhilePaused) {
  // A fade of 100 lasts 1000 ms up to the volume of 80 from the ini file, so 500 ms give 40.
  ASSERT_EQ(manager.PlayStreamMusic("Theme", 100, 1), 1);
  EXPECT_EQ(Level(), LevelOf(0));
  At(500);
  EXPECT_EQ(Level(), LevelOf(40));
  EXPECT_EQ(manager.PlayStreamMusic("Theme", 300, 1), 1) << "already playing: nothing changes";
  EXPECT_EQ(manager.PauseStreamMusic("Theme"), 1);
  // 2500 ms pass while paused and must not count. Continued at 3000, the fade has done 500 + 250 =
  // 750 ms at 3250, which is 80 x 0.75 = 60, and it is complete at 3500.
  At(3000);
  EXPECT_EQ(manager.ContinueStreamMusic("Theme"), 1);
  At(3250);
  EXPECT_EQ(Level(), LevelOf(60)) << "the fade went on from where it stood";
  At(3500);
  EXPECT_EQ(Level(), LevelOf(80));
  EXPECT_EQ(manager.FindMusic("Theme")->fadeInMs, 0u);
  // The new volume replaces the internal one and is not scaled by it: 80% of 50 would give 40.
  EXPECT_EQ(manager.SetMusicVolume(50), 1);
  EXPECT_EQ(Level(), LevelOf(50)) << "the music volume itself";
}

TEST_F(MusicTest, AFadeOutEndsInAStopAndTheMusicCanStartAgain) {
  ASSERT_EQ(manager.PlayStreamMusic("Theme", 0, 1), 1);
  EXPECT_EQ(Level(), LevelOf(80));
  // Kept across the stop: a stopped music stays in the manager, and starting it again must reuse
  // this same object.
  TMusique* music = manager.FindMusic("Theme");
  // 200 is a fade of 2000 ms, so at 1000 the level is half of 80 and the stream still plays; the
  // stop comes with the update at 2000.
  EXPECT_EQ(manager.StopStreamMusic("Theme", 200), 1);
  At(1000);
  EXPECT_EQ(Level(), LevelOf(40));
  EXPECT_EQ(manager.IsStreamPlaying(music->stream), 1);
  At(2000);
  EXPECT_EQ(manager.IsStreamPlaying(music->stream), 0);
  EXPECT_EQ(manager.PlayStreamMusic("Theme", 0, 0), 1);
  EXPECT_EQ(manager.FindMusic("Theme"), music);
  EXPECT_EQ(manager.IsStreamPlaying(music->stream), 1);
}

TEST_F(MusicTest, MusicOffPlaysNothingAndStopsWhatPlays) {
  ASSERT_EQ(manager.PlayStreamMusic("Theme", 0, 1), 1);
  EXPECT_EQ(manager.SetMusicOn(0), 0);
  // No file of this name exists, so a result of 1 shows that the switch was looked at before an
  // open was tried. With the music on, a missing file gives 0, as below.
  EXPECT_EQ(manager.PlayStreamMusic("Other", 0, 1), 1);
  EXPECT_EQ(manager.FindMusic("Other"), nullptr) << "nothing was opened";
  // The playing music is stopped by the time this update returns; its record stays findable until
  // ClearAll.
  manager.Update();
  EXPECT_EQ(manager.IsStreamPlaying(manager.FindMusic("Theme")->stream), 0);
  manager.SetMusicOn(1);
  LogCapture log;
  EXPECT_EQ(manager.PlayStreamMusic("Missing", 0, 1), 0);
  EXPECT_EQ(manager.FindMusic("Missing"), nullptr);
  EXPECT_TRUE(log.Contains("SOUND ERROR in TSoundManager::PlayStreamMusic(Missing): "));
  EXPECT_EQ(manager.StopStreamMusic("Missing", 0), 0);
  EXPECT_TRUE(log.Contains("SOUND ERROR in TSoundManager::StopStreamMusic(Missing): The music must be played !"));
  EXPECT_EQ(manager.SetMusicVolume(101), 0);
  EXPECT_EQ(manager.ClearAll(), 1);
  EXPECT_EQ(manager.FindMusic("Theme"), nullptr);
}

// A damaged header's stereo rate of 0x40000000 Hz: bytes per second beyond 32 bits.
TEST_F(MusicTest, AMusicWhoseFormatCannotStreamIsRefused) {
  // 0x40000000 Hz x 2 channels x 2 bytes is 2^32. The refusal comes from opening the stream, so
  // its error code appears in the manager's own log line.
  dir.Write("MUSIQUES/Damaged.apc", demodata::ApcFile(std::vector<int16_t>(2 * 22050), 0x40000000, true));
  LogCapture log;
  EXPECT_EQ(manager.PlayStreamMusic("Damaged", 0, 1), 0);
  EXPECT_EQ(manager.FindMusic("Damaged"), nullptr);
  EXPECT_TRUE(log.Contains("SOUND ERROR in TSoundManager::PlayStreamMusic(Damaged): SoundManager Error -1370\t"));
  EXPECT_EQ(manager.PlayStreamMusic("Theme", 0, 1), 1) << "the next music plays";
}

}  // namespace
