/*
 * Tests the callbacks that feed an APC file to the sound library as 16-bit PCM. Each test writes a
 * file into a temporary directory, opens it with ReadWavInfo, pulls PCM with ReadWavDatas and
 * moves with ReadWavSeek, all sharing one ReadWavState. The PCM is compared with what Adpcm_Decode
 * gives for the whole image. Failures are recognised by the return value and by the logged
 * message.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "demodata/DemoSounds.h"
#include "sound/ReadWav.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {
using testsupport::LogCapture;

// Despite the name this is a sine with a peak of 9000 and about 126 samples per cycle, smooth
// enough for ADPCM to follow.
std::vector<int16_t> Ramp(size_t samples) {
  std::vector<int16_t> pcm(samples);
  for (size_t i = 0; i < samples; ++i) pcm[i] = static_cast<int16_t>(std::lround(9000 * std::sin(0.05 * double(i))));
  return pcm;
}

class ReadWavTest : public ::testing::Test {
 protected:
  // Also runs after tests that already closed the state or whose open failed, so ReadWavClose has
  // to accept a state with no open file.
  void TearDown() override { ReadWavClose(&state); }

  // Writes the APC file and runs the info callback on it.
  int32_t Open(const std::string& apc) {
    path = dir.Write("sound.apc", apc).string();
    return ReadWavInfo(path.c_str(), &bytes, &rate, &bits, &channels, &state);
  }
  // The buffer has one element more than the request, dropped before returning, so the result is
  // exactly pcmBytes / 2 samples. The 0x5555 fill makes samples that were not written stand out in
  // a comparison.
  std::vector<int16_t> Read(int32_t pcmBytes) {
    std::vector<int16_t> pcm(static_cast<size_t>(pcmBytes) / 2 + 1, 0x5555);
    EXPECT_EQ(ReadWavDatas(pcm.data(), pcmBytes, &state), 1);
    pcm.pop_back();
    return pcm;
  }
  // The decoder's own answer for the whole file.
  static std::vector<int16_t> Expected(const std::string& apc, size_t samples) {
    std::vector<int16_t> pcm(samples);
    EXPECT_EQ(Adpcm_Decode(reinterpret_cast<const uint8_t*>(apc.data()), pcm.data()), 0);
    return pcm;
  }

  testsupport::TempDir dir;
  std::string path;
  ReadWavState state;
  int32_t bytes = 0, rate = 0, bits = 0, channels = 0;
};

TEST_F(ReadWavTest, AMonoFileOfAnOddFrameCountLoadsWhole) {
  // 1001 mono samples are 2002 bytes of PCM but 500.5 bytes of codes, so the reader has to fetch a
  // 501st byte and use only half of it.
  const std::string apc = demodata::ApcFile(Ramp(1001), 11025, false);
  ASSERT_EQ(Open(apc), 1);
  EXPECT_EQ(bytes, 2002);
  EXPECT_EQ(rate, 11025);
  EXPECT_EQ(bits, 16);
  EXPECT_EQ(channels, 1);
  EXPECT_EQ(state.bufferSize, 2048);
  EXPECT_EQ(Read(2002), Expected(apc, 1001));
  EXPECT_EQ(ReadWavSeek(0, 2, &state), 32 + 501) << "the last code sits in the high nibble of byte 501";
  EXPECT_EQ(state.restartDecoding, 1) << "the end was reached";
}

TEST_F(ReadWavTest, StereoReadsAByteOfCodesPerFrame) {
  // 4000 interleaved samples are 2000 stereo frames, 8000 bytes. Reading 4096 of them takes 1024
  // frames, and at one code byte per frame the file stands at 32 + 1024. The second read must
  // carry on with the predictors and steps the first one left.
  const std::string apc = demodata::ApcFile(Ramp(4000), 22050, true);
  ASSERT_EQ(Open(apc), 1);
  EXPECT_EQ(channels, 2);
  EXPECT_EQ(state.bytesPerFrame, 4);
  EXPECT_EQ(bytes, 8000);
  const std::vector<int16_t> first = Read(4096);
  EXPECT_EQ(ReadWavSeek(0, 2, &state), 32 + 1024);
  const std::vector<int16_t> rest = Read(8000 - 4096);
  std::vector<int16_t> all = first;
  all.insert(all.end(), rest.begin(), rest.end());
  EXPECT_EQ(all, Expected(apc, 4000)) << "two reads decode as one";
}

// A looping stream rewinds to the first code after the read that reached the end.
TEST_F(ReadWavTest, AfterTheEndARewindDecodesFromTheStartAgain) {
  const std::string apc = demodata::ApcFile(Ramp(600), 22050, false);
  ASSERT_EQ(Open(apc), 1);
  EXPECT_EQ(ReadWavSeek(0, 2, &state), 32) << "the data start the library keeps";
  const std::vector<int16_t> first = Read(1200);
  // Mode 1 seeks to an absolute position, while mode 2 with offset 0 reports the current one.
  // Moving the file alone would leave the decoder in its end state; equal PCM from the second read
  // shows that decoding restarted too.
  EXPECT_EQ(ReadWavSeek(32, 1, &state), 32);
  EXPECT_EQ(Read(1200), first);
}

TEST_F(ReadWavTest, ALargeReadGivesItsBufferBack) {
  ASSERT_EQ(Open(demodata::ApcFile(Ramp(40000), 22050, false)), 1);
  // 70000 bytes of PCM need 17500 bytes of mono codes, well above 2048. The file holds 80000 bytes
  // of PCM, so the read stays inside it.
  Read(70000);
  EXPECT_EQ(state.bufferSize, 2048);
}

TEST_F(ReadWavTest, ReadsPastTheEndOrOfACutFileFail) {
  ASSERT_EQ(Open(demodata::ApcFile(Ramp(100), 22050, false)), 1);
  std::vector<int16_t> pcm(200);
  LogCapture log;
  // The file has 200 bytes of PCM and 400 are asked for, so the decoder runs out of frames.
  EXPECT_EQ(ReadWavDatas(pcm.data(), 400, &state), 0);
  EXPECT_TRUE(log.Contains("ReadWavDatas::Adpcm_DecodeStream nbSamplesRemain != 0"));

  ReadWavClose(&state);
  const std::string apc = demodata::ApcFile(Ramp(100), 22050, false);
  // The cut takes only codes from the end. The header is intact and still declares 100 frames, so
  // opening succeeds and the shortage appears at the read.
  ASSERT_EQ(Open(apc.substr(0, apc.size() - 10)), 1);
  EXPECT_EQ(ReadWavDatas(pcm.data(), 200, &state), 0);
  EXPECT_TRUE(log.Contains("ReadWavDatas: the file ends 10 bytes early"));
}

TEST_F(ReadWavTest, BadFilesAreRefusedAndClosed) {
  std::string wrongVersion = demodata::ApcFile(Ramp(10), 22050, false);
  // Byte 11 is the last character of the version field, turning "1.20" into "1.21".
  wrongVersion[11] = '1';
  struct Case {
    const char* name;
    std::string file;
  };
  // The RIFF text is longer than the 32-byte header, so it fails on its content and not on its
  // length. The last row stops after 20 bytes, inside the header.
  const Case cases[] = {{"not APC", "RIFF0000WAVEfmt 0123456789012345678901234567"},
                        {"wrong version", wrongVersion},
                        {"header cut", wrongVersion.substr(0, 20)}};
  for (const Case& c : cases) {
    LogCapture log;
    EXPECT_EQ(Open(c.file), 0) << c.name;
    EXPECT_TRUE(log.Contains("ReadWavInfo error in Adpcm_GetPcmSize for " + path)) << c.name;
    EXPECT_EQ(state.file, nullptr) << c.name;
  }
  LogCapture log;
  const std::string missing = (dir.Path() / "none.apc").string();
  EXPECT_EQ(ReadWavInfo(missing.c_str(), &bytes, &rate, &bits, &channels, &state), 0);
  EXPECT_TRUE(log.Contains("ReadWavInfo cannot open " + missing));
  // The failed open left no file in the state, so a seek must report -1 instead of using a null
  // handle.
  EXPECT_EQ(ReadWavSeek(0, 1, &state), -1);
  EXPECT_TRUE(log.Contains("ReadWavSeek Error File is NULL!!!"));
  ASSERT_EQ(Open(demodata::ApcFile(Ramp(10), 22050, false)), 1);
  // 3 is not a seek mode, so the call fails even though a file is open.
  EXPECT_EQ(ReadWavSeek(0, 3, &state), -1);
  EXPECT_TRUE(log.Contains("ReadWavSeek Error"));
}

}  // namespace
