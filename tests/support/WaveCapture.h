#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace testsupport {

// Sends the sound mixer's output to a wave file instead of a sound card. The mixer reads its
// settings once per process, so the first use fixes the file for the whole test program: every
// device opened afterwards rewrites it, and it is complete once that device is closed.
class WaveCapture {
 public:
  static WaveCapture& Get() {
    static WaveCapture capture;
    return capture;
  }

  static constexpr int kRate = 44100;

  struct Mix {
    std::vector<float> left, right;
  };

  // Reads the stereo float mix that the last closed device wrote.
  Mix Read() const {
    std::ifstream in(file_, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Mix mix;
    size_t pos = 12;
    while (pos + 8 <= bytes.size()) {
      uint32_t size;
      std::memcpy(&size, bytes.data() + pos + 4, 4);
      if (bytes.compare(pos, 4, "data") == 0) {
        const size_t begin = pos + 8;
        const size_t end = (size == 0 || begin + size > bytes.size()) ? bytes.size() : begin + size;
        for (size_t p = begin; p + 8 <= end; p += 8) {
          float l, r;
          std::memcpy(&l, bytes.data() + p, 4);
          std::memcpy(&r, bytes.data() + p + 4, 4);
          mix.left.push_back(l);
          mix.right.push_back(r);
        }
        break;
      }
      pos += 8 + size + (size & 1);
    }
    return mix;
  }

 private:
  WaveCapture() {
    file_ = (dir_.Path() / "mix.wav").string();
    const std::string config =
        "[general]\ndrivers = wave\nchannels = stereo\nsample-type = float32\nfrequency = 44100\n"
        "hrtf = false\noutput-limiter = false\ndither = false\nperiod_size = 512\n"
        "[wave]\nfile = " + file_ + "\n";
    const auto path = dir_.Write("alsoft.conf", config);
    setenv("ALSOFT_CONF", path.c_str(), 1);
    setenv("ALSOFT_LOGLEVEL", "0", 1);
  }

  TempDir dir_;
  std::string file_;
};

// Root mean square of samples [begin, end).
inline double Rms(const std::vector<float>& s, size_t begin, size_t end) {
  double sum = 0;
  for (size_t i = begin; i < end; ++i) sum += double(s[i]) * s[i];
  return end > begin ? std::sqrt(sum / double(end - begin)) : 0;
}

// Stretches where the signal is above the threshold, joining gaps shorter than minGap samples.
struct Burst {
  size_t begin, end;
  size_t Length() const { return end - begin; }
  // The middle half, away from fades and chunk edges.
  size_t MidBegin() const { return begin + Length() / 4; }
  size_t MidEnd() const { return end - Length() / 4; }
};
inline std::vector<Burst> FindBursts(const std::vector<float>& s, float threshold, size_t minGap = 8000) {
  std::vector<Burst> bursts;
  for (size_t i = 0; i < s.size(); ++i) {
    if (std::fabs(s[i]) <= threshold) continue;
    if (!bursts.empty() && i - bursts.back().end < minGap)
      bursts.back().end = i + 1;
    else
      bursts.push_back({i, i + 1});
  }
  return bursts;
}

// Largest magnitude over [begin, end): unlike a mean it does not mind a short gap in the sound.
inline double Peak(const std::vector<float>& s, size_t begin, size_t end) {
  double peak = 0;
  for (size_t i = begin; i < end; ++i) peak = std::max(peak, double(std::fabs(s[i])));
  return peak;
}

// Frequency of a tone from the median distance of its rising zero crossings over [begin, end).
inline double ToneFrequency(const std::vector<float>& s, size_t begin, size_t end, int rate) {
  std::vector<size_t> periods;
  size_t last = 0;
  for (size_t i = begin + 1; i < end; ++i) {
    if (s[i - 1] < 0 && s[i] >= 0) {
      if (last) periods.push_back(i - last);
      last = i;
    }
  }
  if (periods.empty()) return 0;
  std::nth_element(periods.begin(), periods.begin() + periods.size() / 2, periods.end());
  return double(rate) / double(periods[periods.size() / 2]);
}

}  // namespace testsupport
