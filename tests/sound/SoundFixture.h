#pragma once
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "sound/lib/SoundManager.h"
#include "support/WaveCapture.h"

namespace soundtest {

// A sound source in memory behind the reader callbacks, counting what the library asks of it.
struct MemoryReader {
  std::vector<uint8_t> bytes;
  int32_t rate = 22050, bits = 16, channels = 1;
  int32_t reportedBytes = kRealSize;  // what the info callback reports
  static constexpr int32_t kRealSize = INT32_MIN;
  bool failInfo = false, failRead = false;
  int opens = 0, reads = 0, closes = 0;

  static int32_t Info(const char*, int32_t* bytes, int32_t* rate, int32_t* bits, int32_t* channels, void* user) {
    auto* self = static_cast<MemoryReader*>(user);
    ++self->opens;
    if (self->failInfo) return 0;
    *bytes = self->reportedBytes != kRealSize ? self->reportedBytes : static_cast<int32_t>(self->bytes.size());
    *rate = self->rate;
    *bits = self->bits;
    *channels = self->channels;
    return 1;
  }
  static int32_t Read(void* destination, int32_t bytes, void* user) {
    auto* self = static_cast<MemoryReader*>(user);
    ++self->reads;
    if (self->failRead || bytes > static_cast<int32_t>(self->bytes.size())) return 0;
    std::memcpy(destination, self->bytes.data(), static_cast<size_t>(bytes));
    return 1;
  }
  static int32_t Close(void* user) {
    ++static_cast<MemoryReader*>(user)->closes;
    return 1;
  }
};

// 16-bit mono sine of the given length.
inline std::vector<uint8_t> Tone(int ms, double hz = 441, int rate = 22050) {
  const int frames = rate * ms / 1000;
  std::vector<uint8_t> bytes(static_cast<size_t>(frames) * 2);
  for (int i = 0; i < frames; ++i) {
    const auto v = static_cast<int16_t>(std::lround(std::sin(2 * M_PI * hz * i / rate) * 0.5 * 32767));
    bytes[2 * i] = static_cast<uint8_t>(v & 0xFF);
    bytes[2 * i + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
  }
  return bytes;
}

// A library opened on the mixer's wave-file output; the window is only a handle to it.
class OpenedSoundTest : public ::testing::Test {
 protected:
  static constexpr uint32_t kGameFlags = 0x100011;  // 3D, keep instances

  void OpenWith(uint32_t flags) {
    testsupport::WaveCapture::Get();
    ASSERT_EQ(manager_.Init(SoundManager::kHeaderVersion, 1), 1) << manager_.GetLastErrorText();
    ASSERT_GE(manager_.GetDeviceCount(), 1);
    ASSERT_EQ(manager_.Open(&window_, manager_.GetDevice(0), flags), 1) << manager_.GetLastErrorText();
  }

  // Loads a sound from the reader; the reader must outlive the sound.
  void Load(SoundRecord* sound, MemoryReader* reader, uint32_t flags = 0) {
    ASSERT_EQ(manager_.LoadSoundUser("tone", sound, MemoryReader::Info, MemoryReader::Read, MemoryReader::Close,
                                     reader, flags),
              1)
        << manager_.GetLastErrorText();
  }

  void ExpectError(int32_t code, int32_t detail) {
    EXPECT_EQ(manager_.GetLastError(), code) << manager_.GetLastErrorText();
    EXPECT_EQ(manager_.GetLastErrorDetail(), detail) << manager_.GetLastErrorText();
  }

  int window_ = 0;
  SoundManager manager_;
};

}  // namespace soundtest
