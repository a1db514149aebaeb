/*
 * Loads sounds through reader callbacks and checks the record, the error and how often the source
 * was opened, read and closed. A plain sound is read once at loading, a deferred one at each
 * upload, and a fill sound keeps its stored data and has a callback turn it into samples. The
 * failure cases check that a refused load leaves an empty record and closes whatever it opened.
 */
#include "SoundFixture.h"

namespace {

using soundtest::MemoryReader;
using soundtest::OpenedSoundTest;
using soundtest::Tone;

TEST_F(OpenedSoundTest, LoadsThroughTheReaderAndClosesIt) {
  OpenWith(kGameFlags);
  MemoryReader reader;
  reader.bytes = Tone(50);
  SoundRecord sound;
  Load(&sound, &reader);
  EXPECT_EQ(sound.size, 96);
  EXPECT_STREQ(sound.name, "tone");
  EXPECT_EQ(sound.desc.size, 36);
  EXPECT_EQ(sound.desc.flags, 0x100E2u);
  // 50 ms at 22050 Hz is 1102 whole frames, so 2204 bytes. One 16-bit mono frame is 2 bytes, which
  // gives the block size of 2 and 22050 * 2 = 44100 bytes a second below.
  EXPECT_EQ(sound.desc.bufferBytes, reader.bytes.size());
  EXPECT_EQ(sound.desc.format->blockAlign, 2);
  EXPECT_EQ(sound.desc.format->avgBytesPerSec, 44100u);
  EXPECT_EQ(sound.desc.format->extraSize, 18);
  EXPECT_EQ(std::memcmp(sound.data, reader.bytes.data(), reader.bytes.size()), 0);
  EXPECT_EQ(reader.opens, 1);
  EXPECT_EQ(reader.closes, 1);
  EXPECT_EQ(manager_.FreeSound(&sound), 1);
  EXPECT_EQ(sound.size, 0);
  EXPECT_EQ(sound.name, nullptr);
  // The first call set the size to 0, and a record in that state is refused as a bad first
  // argument.
  EXPECT_EQ(manager_.FreeSound(&sound), 0);
  ExpectError(-1360, 1);
}

TEST_F(OpenedSoundTest, FailingReadersLeaveTheRecordEmpty) {
  OpenWith(kGameFlags);
  // Each row spoils one thing and leaves the rest valid. The close count is 1 wherever the info
  // callback succeeded, even if its values are then refused, and 0 where it failed, since nothing
  // was opened.
  struct Case {
    const char* what;
    bool failInfo, failRead;
    int32_t reportedBytes, rate, bits, channels;
    int32_t code, detail, closes;
  } cases[] = {
      {"read fails", false, true, MemoryReader::kRealSize, 22050, 16, 1, -1380, 2, 1},
      {"info fails", true, false, MemoryReader::kRealSize, 22050, 16, 1, -1370, 0, 0},
      {"no data", false, false, 0, 22050, 16, 1, -1370, 0, 1},
      {"no rate", false, false, MemoryReader::kRealSize, 0, 16, 1, -1370, 0, 1},
      {"no bits", false, false, MemoryReader::kRealSize, 22050, 0, 1, -1370, 0, 1},
      {"no channels", false, false, MemoryReader::kRealSize, 22050, 16, 0, -1370, 0, 1},
      {"negative size", false, false, -5, 22050, 16, 1, -1370, 0, 1},
      {"size beyond reason", false, false, 0x7FFFFFF0, 22050, 16, 1, -1120, 1, 1},
  };
  for (const auto& c : cases) {
    // A new reader and record for each case keep the counts and the emptiness checks free of the
    // case before. kRealSize makes the reader report its true size, here 882 bytes for 20 ms.
    MemoryReader reader;
    reader.bytes = Tone(20);
    reader.failInfo = c.failInfo;
    reader.failRead = c.failRead;
    reader.reportedBytes = c.reportedBytes;
    reader.rate = c.rate;
    reader.bits = c.bits;
    reader.channels = c.channels;
    SoundRecord sound;
    EXPECT_EQ(manager_.LoadSoundUser("tone", &sound, MemoryReader::Info, MemoryReader::Read, MemoryReader::Close,
                                     &reader, 0),
              0)
        << c.what;
    ExpectError(c.code, c.detail);
    EXPECT_EQ(sound.size, 0) << c.what;
    EXPECT_EQ(sound.name, nullptr) << c.what;
    EXPECT_EQ(sound.data, nullptr) << c.what;
    EXPECT_EQ(reader.closes, c.closes) << c.what;
  }
}

// The error detail is the position of the bad argument, counted from 1: name 1, info 3, read 4,
// close 5.
TEST_F(OpenedSoundTest, MissingArgumentsAreNamed) {
  OpenWith(kGameFlags);
  MemoryReader reader;
  SoundRecord sound;
  EXPECT_EQ(manager_.LoadSoundUser(nullptr, &sound, MemoryReader::Info, MemoryReader::Read, MemoryReader::Close,
                                   &reader, 0),
            0);
  ExpectError(-1360, 1);
  EXPECT_EQ(manager_.LoadSoundUser("x", &sound, nullptr, MemoryReader::Read, MemoryReader::Close, &reader, 0), 0);
  ExpectError(-1360, 3);
  EXPECT_EQ(manager_.LoadSoundUser("x", &sound, MemoryReader::Info, nullptr, MemoryReader::Close, &reader, 0), 0);
  ExpectError(-1360, 4);
  EXPECT_EQ(manager_.LoadSoundUser("x", &sound, MemoryReader::Info, MemoryReader::Read, nullptr, &reader, 0), 0);
  ExpectError(-1360, 5);
  // The arguments are checked before the source is touched, so no refused call leaves it open.
  EXPECT_EQ(reader.opens, 0);
}

TEST_F(OpenedSoundTest, DeferredSoundReadsItsSourceAtEveryUpload) {
  OpenWith(kGameFlags);
  MemoryReader reader;
  reader.bytes = Tone(30);
  SoundRecord sound;
  Load(&sound, &reader, kSoundDeferred);
  EXPECT_EQ(sound.data, nullptr);
  EXPECT_EQ(reader.reads, 0);
  EXPECT_EQ(reader.closes, 1);
  int32_t first = -1, second = -1;
  ASSERT_EQ(manager_.PlaySound2D(&sound, 0, &first), 1) << manager_.GetLastErrorText();
  ASSERT_EQ(manager_.PlaySound2D(&sound, 0, &second), 1) << manager_.GetLastErrorText();
  // Loading opens and closes the source once for its format without reading it. Each of the two
  // plays then opens, reads and closes it again: 2 reads, and 1 + 2 = 3 opens and closes.
  EXPECT_EQ(reader.reads, 2);
  EXPECT_EQ(reader.opens, 3);
  EXPECT_EQ(reader.closes, 3);
  EXPECT_EQ(sound.data, nullptr);
  manager_.FreeSound(&sound);
}

// The stored data is turned into sound by the fill callback at each upload.
TEST_F(OpenedSoundTest, FillSoundsAreWrittenByTheirFillCallback) {
  OpenWith(kGameFlags);
  struct Source {
    int fills = 0;
  } source;
  // The two sizes differ on purpose: 100 bytes are stored and 400 come out, so a mix-up between
  // them shows in the checks below.
  auto info = [](const char*, int32_t* pcm, int32_t* data, int32_t* rate, int32_t* bits, int32_t* channels,
                 void*) -> int32_t {
    *pcm = 400;
    *data = 100;
    *rate = 22050;
    *bits = 16;
    *channels = 1;
    return 1;
  };
  auto read = [](void* destination, int32_t bytes, void*) -> int32_t {
    std::memset(destination, 7, static_cast<size_t>(bytes));
    return 1;
  };
  auto close = [](void*) -> int32_t { return 1; };
  auto fill = [](void* locked, const void* data, int32_t bytes, void* user) {
    ++static_cast<Source*>(user)->fills;
    // The callback is given the size of the sound to write, not that of the stored data.
    EXPECT_EQ(bytes, 400);
    // Index 99 is the last stored byte, so the read callback was asked for the full 100.
    EXPECT_EQ(static_cast<const uint8_t*>(data)[99], 7);
    std::memset(locked, 0, static_cast<size_t>(bytes));
  };
  SoundRecord sound;
  ASSERT_EQ(manager_.LoadSoundUserFill("packed", &sound, info, read, close, fill, &source, 0), 1);
  // The loader sets this flag itself, as the caller passed 0.
  EXPECT_EQ(sound.flags, kSoundUserFill);
  EXPECT_EQ(sound.desc.bufferBytes, 400u);
  int32_t instance = -1;
  ASSERT_EQ(manager_.PlaySound2D(&sound, 0, &instance), 1) << manager_.GetLastErrorText();
  EXPECT_EQ(source.fills, 1);
  EXPECT_EQ(manager_.LoadSoundUserFill("packed", &sound, info, read, close, nullptr, &source, 0), 0);
  // The fill callback stands sixth in this call, after close.
  ExpectError(-1360, 6);
  SoundRecord other;
  ASSERT_EQ(manager_.LoadSoundUserFill("packed", &other, info, read, close, fill, &source, 0), 1);
  manager_.FreeSound(&other);
  manager_.FreeSound(&sound);
}

}  // namespace
