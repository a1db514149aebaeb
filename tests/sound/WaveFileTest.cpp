/*
 * Checks the reading of WAVE files through the sound manager, which loads them whole, deferred or
 * as a stream, and by direct calls of the WaveFile functions. The files are assembled in memory
 * and written to a temporary folder: good ones to compare format and samples, bad ones to compare
 * the logged reason. SetUp opens the manager first, and what a test loads it gives back with
 * FreeSound or CloseStream.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "sound/WaveFiles.h"
#include "sound/lib/SoundStream.h"
#include "sound/lib/WaveFile.h"
#include "sound/SoundFixture.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {
using namespace soundtest;
using testsupport::LogCapture;

class WaveFileTest : public OpenedSoundTest {
 protected:
  void SetUp() override { OpenWith(kGameFlags); }

  // Each file gets the same name and replaces the one before, so a sound or stream that still
  // reads its file has to be freed or closed before the next Put.
  std::string Put(const std::string& bytes) { return dir_.Write("sound.wav", bytes).string(); }

  testsupport::TempDir dir_;
};

TEST_F(WaveFileTest, SupportedLayoutsLoadTheirSamples) {
  const std::string bytes8 = "\x10\x80\xF0\x33\x44";  // odd size: the chunk is padded
  struct Case {
    const char* name;
    std::string file;
    int32_t channels, bits, rate;
    std::string data;
  };
  // The later rows each carry a trap: a pad byte after 5 data bytes that must not count as a
  // sample, an extensible format tag that must come out as plain PCM, and foreign chunks before,
  // between and after the needed ones. The "junk" chunk even lies outside the RIFF chunk.
  const Case cases[] = {
      {"16-bit mono", Wave(1, 22050, {1, -2, 300, -32768}), 1, 16, 22050, Samples({1, -2, 300, -32768})},
      {"16-bit stereo", Wave(2, 44100, {5, 6, -7, -8}), 2, 16, 44100, Samples({5, 6, -7, -8})},
      {"8-bit mono, odd data", Riff(Fmt(1, 1, 11025, 8) + Chunk("data", bytes8)), 1, 8, 11025, bytes8},
      {"extensible PCM", Riff(FmtExtensible(2, 48000, 16, 1) + Chunk("data", Samples({9, 9}))), 2, 16, 48000,
       Samples({9, 9})},
      {"other chunks around",
       Riff(Chunk("LIST", "abc") + Fmt(1, 1, 8000, 16) + Chunk("fact", "1234") + Chunk("data", Samples({42}))) +
           Chunk("junk", "zz"),
       1, 16, 8000, Samples({42})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SoundRecord sound;
    ASSERT_EQ(manager_.LoadSoundFile(Put(c.file).c_str(), &sound, 0), 1) << manager_.GetLastErrorText();
    const audio::WaveFormat& format = *sound.desc.format;
    EXPECT_EQ(format.formatTag, audio::kFormatPcm);
    EXPECT_EQ(format.channels, c.channels);
    EXPECT_EQ(format.bitsPerSample, c.bits);
    EXPECT_EQ(static_cast<int32_t>(format.samplesPerSec), c.rate);
    // This has to be an assertion: the comparison below reads c.data.size() bytes from sound.data
    // and would run past the end of a shorter buffer.
    ASSERT_EQ(sound.desc.bufferBytes, c.data.size());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(sound.data), c.data.size()), c.data);
    EXPECT_TRUE(sound.flags & kSoundOwnsUser);
    EXPECT_EQ(static_cast<WaveFileState*>(sound.user)->file, nullptr) << "closed once read";
    EXPECT_EQ(manager_.FreeSound(&sound), 1);
  }
}

TEST_F(WaveFileTest, BadFilesAreRefusedWithAReason) {
  const std::string pcm = Samples({1, 2, 3, 4});
  struct Case {
    const char* name;
    std::string file;
    const char* reason;
  };
  // A data chunk ahead of the format counts as missing. So does one that is cut short: the file
  // has 44 bytes of headers and 8 of data, 52 in all, and at 50 bytes the chunk claims 8 bytes but
  // holds 6.
  const Case cases[] = {
      {"not RIFF", "RIFX" + Wave(1, 22050, {1}).substr(4), "it is no RIFF WAVE file"},
      {"not WAVE", Chunk("RIFF", "AVI " + Fmt(1, 1, 22050, 16)), "it is no RIFF WAVE file"},
      {"no format", Riff(Chunk("data", pcm)), "it has no \"fmt \" chunk"},
      {"data before format", Riff(Chunk("data", pcm) + Fmt(1, 1, 22050, 16)), "it has no \"data\" chunk"},
      {"empty data", Riff(Fmt(1, 1, 22050, 16) + Chunk("data", "")), "its \"data\" chunk is empty"},
      {"float samples", Riff(Fmt(3, 1, 22050, 32) + Chunk("data", pcm)), "it is not PCM"},
      {"compressed extensible", Riff(FmtExtensible(1, 22050, 16, 3) + Chunk("data", pcm)), "it is not PCM"},
      {"24-bit", Riff(Fmt(1, 1, 22050, 24) + Chunk("data", pcm.substr(0, 6))), "neither 8 nor 16 bits"},
      {"six channels", Riff(Fmt(1, 6, 22050, 16) + Chunk("data", pcm)), "neither one nor two channels"},
      {"short format", Riff(Chunk("fmt ", "\x01\x00\x01\x00") + Chunk("data", pcm)), "too short"},
      {"data past the end", Riff(Fmt(1, 1, 22050, 16) + Chunk("data", pcm)).substr(0, 50), "no \"data\" chunk"},
      {"empty file", "", "it is no RIFF WAVE file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new capture for each case keeps a reason logged by an earlier one from satisfying the
    // check.
    LogCapture log;
    SoundRecord sound;
    EXPECT_EQ(manager_.LoadSoundFile(Put(c.file).c_str(), &sound, 0), 0);
    ExpectError(-1370, 0);
    EXPECT_TRUE(log.Contains("SOUND ERROR in WaveFileOpen(): '"));
    EXPECT_TRUE(log.Contains(c.reason));
  }
  LogCapture log;
  SoundRecord sound;
  EXPECT_EQ(manager_.LoadSoundFile((dir_.Path() / "missing.wav").c_str(), &sound, 0), 0);
  EXPECT_TRUE(log.Contains("SOUND ERROR in WaveFileOpen(): Cannot open '"));
  // A null name has an error of its own, -1360, apart from the -1370 of a file whose contents are
  // refused.
  EXPECT_EQ(manager_.LoadSoundFile(nullptr, &sound, 0), 0);
  ExpectError(-1360, 1);
}

// A deferred sound reads its file again for every buffer it fills.
TEST_F(WaveFileTest, ADeferredSoundReopensItsFile) {
  SoundRecord sound;
  ASSERT_EQ(manager_.LoadSoundFile(Put(Wave(1, 22050, std::vector<int16_t>(2000, 1000))).c_str(), &sound,
                                   kSoundDeferred),
            1);
  // No samples are held in memory, so the file must stay in place for as long as the sound may
  // play.
  EXPECT_EQ(sound.data, nullptr);
  int32_t instance = -1;
  ASSERT_EQ(manager_.PlaySound2D(&sound, 0, &instance), 1) << manager_.GetLastErrorText();
  EXPECT_EQ(manager_.IsInstancePlaying(instance), 1);
  EXPECT_EQ(manager_.FreeSound(&sound), 1);
}

// A stream of a file owns the reader state the file form made, whether the file is streamed
// through a ring or, shorter than one, played as a plain sound; closing it frees the state.
TEST_F(WaveFileTest, AStreamOwnsItsReaderStateWhateverItsLength) {
  for (const int frames : {2000, 30000}) {
    SCOPED_TRACE(frames);
    SoundStreamRecord* stream = nullptr;
    ASSERT_EQ(manager_.OpenStreamFile(Put(Wave(1, 22050, std::vector<int16_t>(frames, 1000))).c_str(), 0, &stream),
              1)
        << manager_.GetLastErrorText();
    // 2000 frames are shorter than the ring and become a plain sound; 30000 go through the ring
    // and leave stream->sound null.
    EXPECT_EQ(stream->sound != nullptr, frames == 2000);
    EXPECT_TRUE(stream->flags & kSoundOwnsUser);
    EXPECT_EQ(manager_.CloseStream(stream), 1);
  }
}

TEST_F(WaveFileTest, SeeksFromEachOrigin) {
  WaveFileState state;
  int32_t bytes = 0, rate = 0, bits = 0, channels = 0;
  // The headers take 12 + 24 + 8 = 44 bytes and the three samples 6, so the file ends at 50.
  // Origin 2 counts from the data, 1 from the start of the file (2 gives 2 although the position
  // was 44) and 4 from the end (50 - 2 = 48); 3 is refused.
  ASSERT_EQ(WaveFileOpen(Put(Wave(1, 22050, {1, 2, 3})).c_str(), &bytes, &rate, &bits, &channels, &state), 1);
  EXPECT_EQ(WaveFileSeek(0, 2, &state), 44) << "the first data byte";
  EXPECT_EQ(WaveFileSeek(2, 1, &state), 2);
  EXPECT_EQ(WaveFileSeek(-2, 4, &state), 48);
  EXPECT_EQ(WaveFileSeek(0, 3, &state), -1);
  int16_t last = 0;
  // The refused seek left the position at 48, so this read gets the last sample and the next one
  // finds the end.
  EXPECT_EQ(WaveFileRead(&last, 2, &state), 1);
  EXPECT_EQ(last, 3);
  EXPECT_EQ(WaveFileRead(&last, 2, &state), 0) << "nothing left";
  EXPECT_EQ(WaveFileClose(&state), 1);
  EXPECT_EQ(state.file, nullptr);
}

}  // namespace
