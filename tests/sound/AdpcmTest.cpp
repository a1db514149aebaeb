/*
 * Checks the ADPCM library through its public calls: header layout, size rules, codes, streaming
 * and argument errors. The fixture initialises the library before each of its tests. Encode and
 * Decode ask the library for a size first and then fill a buffer of that size, while Header builds
 * an image by hand for tests that need particular header fields. Round trips send PCM through
 * Encode and then through both decoders, which must agree. The last test needs a library that is
 * not yet initialised, so it makes its calls in a separate process.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "sound/apc/Adpcm.h"

namespace {

class AdpcmTest : public ::testing::Test {
 protected:
  // Runs before each fixture test, so Adpcm_Init is called repeatedly in one process and must
  // return 0 on a repeat too. ASSERT stops the test here because the library refuses its other
  // calls until this has worked.
  void SetUp() override { ASSERT_EQ(Adpcm_Init(kAdpcmLibraryVersion), 0); }

  // Sizes the image from the PCM byte count, then encodes into exactly that many bytes, because
  // Adpcm_Encode rejects an image size that does not match. For stereo, pcm holds interleaved left
  // and right samples.
  static std::vector<uint8_t> Encode(const std::vector<int16_t>& pcm, int32_t rate, int32_t stereo) {
    const auto bytes = static_cast<int32_t>(pcm.size() * 2);
    int32_t size = 0;
    // EXPECT rather than ASSERT, because ASSERT leaves with a plain return and cannot be used in a
    // function that returns a value.
    EXPECT_EQ(Adpcm_GetAdpcmSize(bytes, &size, stereo), 0);
    // The 0xEE fill makes a byte that the encoder leaves alone recognisable.
    std::vector<uint8_t> apc(static_cast<size_t>(size), 0xEE);
    EXPECT_EQ(Adpcm_Encode(pcm.data(), bytes, apc.data(), size, rate, stereo), 0);
    return apc;
  }

  // The byte count comes from the header alone, so the header must be valid before the PCM buffer
  // can be sized. Adpcm_Decode is given no output length and relies on this buffer being large
  // enough.
  static std::vector<int16_t> Decode(const std::vector<uint8_t>& apc) {
    int32_t bytes = 0, rate = 0, stereo = 0;
    EXPECT_EQ(Adpcm_GetPcmSize(apc.data(), &bytes, &rate, &stereo), 0);
    std::vector<int16_t> pcm(static_cast<size_t>(bytes) / 2);
    EXPECT_EQ(Adpcm_Decode(apc.data(), pcm.data()), 0);
    return pcm;
  }

  // Builds a bare header: the 8-byte magic, 4 bytes of version at 8, the frame count at 12, the
  // rate at 16, the two start predictors at 20 and 24 (left at zero) and the flag word at 28.
  // Codes, if a test needs them, are appended after it. The version must have at least 4
  // characters, since 4 are copied.
  static std::vector<uint8_t> Header(uint32_t frames, uint32_t stereoWord, const char* version = "1.20") {
    std::vector<uint8_t> h(kApcHeaderSize, 0);
    std::memcpy(h.data(), "ORVO_APC", 8);
    std::memcpy(h.data() + 8, version, 4);
    std::memcpy(h.data() + 12, &frames, 4);
    const uint32_t rate = 22050;
    std::memcpy(h.data() + 16, &rate, 4);
    std::memcpy(h.data() + 28, &stereoWord, 4);
    return h;
  }
};

// Interleaved sine at 22050 Hz. The second channel runs 7 frames ahead of the first, so swapped or
// mixed channels would show up in a comparison.
std::vector<int16_t> Sine(int frames, int channels, double hz, double amplitude) {
  std::vector<int16_t> pcm;
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      pcm.push_back(static_cast<int16_t>(std::lround(amplitude * std::sin(2 * M_PI * hz * (i + 7 * c) / 22050))));
  return pcm;
}

// Jumps between the two 16-bit limits on every sample, the largest step a signal can make, which
// pushes the predictor against its clamps.
std::vector<int16_t> Square(int frames) {
  std::vector<int16_t> pcm;
  for (int i = 0; i < frames; ++i) pcm.push_back(i % 2 ? -32768 : 32767);
  return pcm;
}

// Codes worked out by hand from the IMA step law, from a predictor of 1000.
TEST_F(AdpcmTest, DecodesAKnownMonoVector) {
  // The frame count is 5 with five codes to match: the header predictor is only the starting
  // value, and the first output already has a code applied to it.
  std::vector<uint8_t> apc = Header(5, 0);
  const int32_t predictor = 1000;
  std::memcpy(apc.data() + 20, &predictor, 4);
  // The high nibble comes first, so the codes are 7, 7, F, 0, 8 and a padding 0. Steps of 7, 16,
  // 34, 73 and 66 give differences of +11, +30, -63, +9 and -8, which lead from 1000 to 1011,
  // 1041, 978, 987 and 979.
  apc.insert(apc.end(), {0x77, 0xF0, 0x80});
  EXPECT_EQ(Decode(apc), (std::vector<int16_t>{1011, 1041, 978, 987, 979}));
}

TEST_F(AdpcmTest, EncodeDecodeRoundTrips) {
  struct Case {
    const char* name;
    std::vector<int16_t> pcm;
    int32_t stereo;
    int maxError;  // after the coder has settled
  };
  // An error limit of 65535 is the widest possible gap between two 16-bit samples, so those rows
  // put no bound on accuracy and serve the range and agreement checks. One sample and silence must
  // come back exactly.
  const Case cases[] = {
      {"mono sine", Sine(2205, 1, 441, 12000), 0, 1200},
      {"stereo sine", Sine(2205, 2, 300, 20000), 1, 1600},
      {"three mono samples", {5, 9, -3}, 0, 20},
      {"one mono sample", {-1234}, 0, 0},
      {"silence", std::vector<int16_t>(64, 0), 0, 0},
      {"full-scale square", Square(400), 0, 65535},
      {"stereo extremes", {32767, -32768, -32768, 32767, 32767, -32768}, 1, 65535},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int channels = c.stereo ? 2 : 1;
    const auto frames = static_cast<uint32_t>(c.pcm.size() / channels);
    const std::vector<uint8_t> apc = Encode(c.pcm, 22050, c.stereo);
    // 32 bytes of header, one byte per four bytes of PCM, and one more. For 2205 mono samples that
    // is 1102 + 33 = 1135, where the extra byte holds the last, unpaired code.
    ASSERT_EQ(apc.size(), c.pcm.size() * 2 / 4 + 33);
    EXPECT_EQ(std::string(apc.begin(), apc.begin() + 12), "ORVO_APC1.20");
    // Five words from offset 12: frame count, rate, left predictor, right predictor and stereo
    // flag. The predictors are the first sample of each channel, and the right one is 0 for mono.
    uint32_t word[5];
    std::memcpy(word, apc.data() + 12, sizeof word);
    EXPECT_EQ(word[0], frames);
    EXPECT_EQ(word[1], 22050u);
    EXPECT_EQ(static_cast<int32_t>(word[2]), c.pcm[0]);
    EXPECT_EQ(static_cast<int32_t>(word[3]), c.stereo ? c.pcm[1] : 0);
    EXPECT_EQ(word[4], static_cast<uint32_t>(c.stereo));
    // An odd mono count ends on a byte whose low nibble is 0.
    if (!c.stereo && frames % 2) {
      EXPECT_EQ(apc[32 + frames / 2] & 0x0F, 0);
    }

    // Decoding one frame at a time shows every reconstructed value inside 16 bits.
    AdpcmDecodeStreamState state;
    ASSERT_EQ(Adpcm_InitDecodeStream(apc.data(), &state), 0);
    std::vector<int16_t> pcm(c.pcm.size());
    int16_t* out = pcm.data();
    for (uint32_t i = 0; i < frames; ++i) {
      // Starts at -1 so that the 0 expected below must have been written by the call.
      int32_t missing = -1;
      ASSERT_EQ(Adpcm_DecodeStream(&out, &state, 1, &missing), 0);
      EXPECT_EQ(missing, 0);
      for (int ch = 0; ch < channels; ++ch) {
        EXPECT_GE(state.channel[ch].predictor, -32768) << i;
        EXPECT_LE(state.channel[ch].predictor, 32767) << i;
      }
    }
    EXPECT_EQ(pcm, Decode(apc)) << "the stream and the whole-image decoder agree";
    for (int ch = 0; ch < channels; ++ch) EXPECT_EQ(pcm[ch], c.pcm[ch]) << "the first frame is the predictor";
    int worst = 0;
    // Skips the first quarter of the samples, 551 of 2205, while the step size grows to fit the
    // signal. Inputs of fewer than four samples are compared from the start, since the division
    // gives 0.
    for (size_t i = pcm.size() / 4; i < pcm.size(); ++i) worst = std::max(worst, std::abs(pcm[i] - c.pcm[i]));
    EXPECT_LE(worst, c.maxError);
  }
}

TEST_F(AdpcmTest, TheTwoCallEncoderWritesTheHeaderFirstAndTheSameCodes) {
  const std::vector<int16_t> pcm = Sine(301, 1, 1000, 30000);
  const std::vector<uint8_t> whole = Encode(pcm, 11025, 0);
  // Filled with 0xEE like the buffer in Encode, so the first call can be seen to stop at the end
  // of the header.
  std::vector<uint8_t> apc(whole.size(), 0xEE);
  AdpcmEncodeStreamState state;
  ASSERT_EQ(Adpcm_InitEncodeStream(&state, pcm.data(), 602, apc.data(), 11025, 0), 0);
  EXPECT_EQ(std::vector<uint8_t>(apc.begin(), apc.begin() + 32), std::vector<uint8_t>(whole.begin(), whole.begin() + 32));
  EXPECT_EQ(apc[32], 0xEE) << "no code before the second call";
  ASSERT_EQ(Adpcm_EncodeStream(&state, pcm.data()), 0);
  EXPECT_EQ(apc, whole);
}

TEST_F(AdpcmTest, StreamDecodingKeepsItsPlaceAcrossCalls) {
  const std::vector<uint8_t> apc = Encode(Sine(60, 1, 441, 9000), 22050, 0);
  AdpcmDecodeStreamState one, two;
  ASSERT_EQ(Adpcm_InitDecodeStream(apc.data(), &one), 0);
  ASSERT_EQ(Adpcm_InitDecodeStream(apc.data(), &two), 0);
  // Two calls of one frame end on either nibble of the same byte.
  int16_t a[2], b[2];
  // Adpcm_DecodeStream moves the caller's pointer past what it wrote, so the two single-frame
  // calls fill a[0] and then a[1] without any adjustment here.
  int16_t *pa = a, *pb = b;
  int32_t missing = -1;
  ASSERT_EQ(Adpcm_DecodeStream(&pa, &one, 1, &missing), 0);
  ASSERT_EQ(Adpcm_DecodeStream(&pa, &one, 1, &missing), 0);
  ASSERT_EQ(Adpcm_DecodeStream(&pb, &two, 2, &missing), 0);
  EXPECT_EQ(pa, a + 2);
  EXPECT_EQ(std::vector<int16_t>(a, a + 2), std::vector<int16_t>(b, b + 2));

  // 100 wanted with 58 left: 58 delivered, 42 missing, then nothing at all.
  std::vector<int16_t> rest(100, 7);
  int16_t* out = rest.data();
  ASSERT_EQ(Adpcm_DecodeStream(&out, &two, 100, &missing), 0);
  EXPECT_EQ(out, rest.data() + 58);
  EXPECT_EQ(missing, 42);
  EXPECT_EQ(two.remainingFrames, 0);
  // At the end of the data a call still returns 0. The shortage is reported only through missing,
  // and the output pointer stays where it was.
  ASSERT_EQ(Adpcm_DecodeStream(&out, &two, 5, &missing), 0);
  EXPECT_EQ(missing, 5);
  EXPECT_EQ(out, rest.data() + 58);
  EXPECT_EQ(rest[58], 7);
}

TEST_F(AdpcmTest, HeadersAreCheckedAndSized) {
  int32_t bytes = 0, rate = 0, stereo = 0;
  // 1000 stereo frames of 4 bytes make 4000, and the same count in mono makes 2000. In the
  // overflow case below, 0x40000000 frames of 4 bytes is 2^32, which no 32-bit size can hold. Each
  // temporary header lives until the end of its statement, so passing its data() is valid.
  EXPECT_EQ(Adpcm_GetPcmSize(Header(1000, 1).data(), &bytes, &rate, &stereo), 0);
  EXPECT_EQ(bytes, 4000);
  EXPECT_EQ(rate, 22050);
  EXPECT_EQ(stereo, 1);
  EXPECT_EQ(Adpcm_GetPcmSize(Header(1000, 0).data(), &bytes, &rate, &stereo), 0);
  EXPECT_EQ(bytes, 2000);
  EXPECT_EQ(Adpcm_GetPcmSize(Header(1000, 3).data(), &bytes, &rate, &stereo), 0);
  EXPECT_EQ(stereo, 1) << "bit 0 of the flag word";
  // A frame count whose size overflows is refused.
  EXPECT_EQ(Adpcm_GetPcmSize(Header(0x40000000, 1).data(), &bytes, &rate, &stereo), kAdpcmNotApc);

  // Flips one bit in each magic byte in turn. For the letters this only changes the case, so the
  // comparison has to be exact over all 8 bytes.
  for (int i = 0; i < 8; ++i) {
    std::vector<uint8_t> bad = Header(10, 0);
    bad[i] ^= 0x20;
    EXPECT_EQ(Adpcm_GetPcmSize(bad.data(), &bytes, &rate, &stereo), kAdpcmNotApc) << i;
  }
  AdpcmDecodeStreamState state;
  EXPECT_EQ(Adpcm_GetPcmSize(Header(10, 0, "1.10").data(), &bytes, &rate, &stereo), kAdpcmBadVersion);
  EXPECT_EQ(Adpcm_InitDecodeStream(Header(10, 0, "1.10").data(), &state), kAdpcmBadVersion);
}

// Several rows break more than one rule at once, and the code returned shows which check runs
// first: for Adpcm_Encode the PCM pointer, then the PCM size, then the image pointer.
TEST_F(AdpcmTest, ArgumentsAreCheckedInOrder) {
  const int16_t pcm[4] = {1, 2, 3, 4};
  uint8_t apc[64];
  const std::vector<uint8_t> header = Header(2, 0);
  int32_t n = 0;
  AdpcmEncodeStreamState enc;
  AdpcmDecodeStreamState dec;
  int16_t* out = nullptr;
  struct Case {
    const char* name;
    int32_t result, expected;
  };
  // The calls run while this table is being built, from top to bottom. Eight bytes of mono PCM
  // need 8 / 4 + 33 = 35 bytes, so 36 is a wrong size, while 34 does fit the odd 7 bytes and
  // leaves the oddness as the error.
  const Case cases[] = {
      {"size 0", Adpcm_GetAdpcmSize(0, &n, 0), kAdpcmPcmSizeZero},
      {"odd size", Adpcm_GetAdpcmSize(7, &n, 0), kAdpcmPcmSizeOdd},
      {"stereo size not in frames", Adpcm_GetAdpcmSize(6, &n, 1), kAdpcmPcmSizeOdd},
      {"null out size", Adpcm_GetAdpcmSize(8, nullptr, 0), kAdpcmSizeNull},
      {"encode null pcm", Adpcm_Encode(nullptr, 0, nullptr, 0, 1, 0), kAdpcmPcmBufNull},
      {"encode size 0", Adpcm_Encode(pcm, 0, nullptr, 0, 1, 0), kAdpcmPcmSizeZero},
      {"encode null apc", Adpcm_Encode(pcm, 8, nullptr, 0, 1, 0), kAdpcmBufNull},
      {"encode wrong apc size", Adpcm_Encode(pcm, 8, apc, 36, 1, 0), kAdpcmSizeZero},
      {"encode odd size", Adpcm_Encode(pcm, 7, apc, 34, 1, 0), kAdpcmPcmSizeOdd},
      {"init encode null state", Adpcm_InitEncodeStream(nullptr, pcm, 8, apc, 1, 0), kAdpcmStreamNull},
      {"init encode null pcm", Adpcm_InitEncodeStream(&enc, nullptr, 8, apc, 1, 0), kAdpcmPcmBufNull},
      {"encode stream null state", Adpcm_EncodeStream(nullptr, pcm), kAdpcmStreamNull},
      {"pcm size null header", Adpcm_GetPcmSize(nullptr, &n, &n, &n), kAdpcmBufNull},
      {"pcm size null size", Adpcm_GetPcmSize(header.data(), nullptr, &n, &n), kAdpcmPcmSizeNull},
      {"pcm size null rate", Adpcm_GetPcmSize(header.data(), &n, nullptr, &n), kAdpcmFrequencyNull},
      {"pcm size null stereo", Adpcm_GetPcmSize(header.data(), &n, &n, nullptr), kAdpcmStereoNull},
      {"init decode null header", Adpcm_InitDecodeStream(nullptr, &dec), kAdpcmBufNull},
      {"init decode null state", Adpcm_InitDecodeStream(header.data(), nullptr), kAdpcmStreamNull},
      {"decode stream null pcm", Adpcm_DecodeStream(&out, &dec, 1, &n), kAdpcmPcmSizeZero},
      {"decode null image", Adpcm_Decode(nullptr, out), kAdpcmPcmBufNull},
  };
  for (const Case& c : cases) EXPECT_EQ(c.result, c.expected) << c.name;
}

TEST_F(AdpcmTest, ErrorTexts) {
  char text[128] = "untouched";
  EXPECT_EQ(Adpcm_GetErrorText(17, text, sizeof text), kAdpcmUnknownCode);
  EXPECT_EQ(Adpcm_GetErrorText(-1, text, sizeof text), kAdpcmUnknownCode);
  EXPECT_STREQ(text, "untouched");
  EXPECT_EQ(Adpcm_GetErrorText(13, nullptr, 0), kAdpcmOutStrNull);
  EXPECT_EQ(Adpcm_GetErrorText(13, text, sizeof text), 0);
  EXPECT_STREQ(text, "Adpcm Error : File is not a valid APC file.");
  // Room for the 11 characters of "Adpcm Error" and the terminating null, so a long text is cut to
  // fit and still ends properly, with success returned.
  char small[12];
  EXPECT_EQ(Adpcm_GetErrorText(13, small, sizeof small), 0);
  EXPECT_STREQ(small, "Adpcm Error");
}

// The library flag lives for the whole process, so the first calls run in a fresh one.
TEST(AdpcmInitTest, NothingWorksBeforeInitWithTheRightVersion) {
  // The threadsafe style starts the test program again for the child instead of only forking, so
  // the child does not inherit the flag set by earlier tests.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child exits with 0 only if the whole chain holds, and && keeps the calls in order:
  // refusal, a wrong version that must not unlock anything, then the right version.
  EXPECT_EXIT(
      {
        int32_t n = 0;
        char text[64];
        const bool refused = Adpcm_GetAdpcmSize(8, &n, 0) == kAdpcmNotInitialised &&
                             Adpcm_GetErrorText(0, text, sizeof text) == kAdpcmNotInitialised &&
                             Adpcm_Init(179) == kAdpcmWrongVersion &&
                             Adpcm_GetAdpcmSize(8, &n, 0) == kAdpcmNotInitialised && Adpcm_Init(180) == 0 &&
                             Adpcm_GetAdpcmSize(8, &n, 0) == 0;
        std::exit(refused ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
