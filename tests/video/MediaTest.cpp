#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "clipwriter/BarsClip.h"
#include "support/MemoryInput.h"
#include "support/TempDir.h"
#include "video/Media.h"

namespace {

using clipwriter::BarsSpec;

// What a sink was given: each picture's time, its number (read from its stripe) and its second
// (read from its first bar).
struct Shown {
  double position;
  int number;
  int second;
  bool first;
};

class RecordingSink : public video::FrameSink {
 public:
  bool refuse = false;
  int width = 0, height = 0;
  std::vector<Shown> shown;

  bool Format(int w, int h, int* outWidth, int* outHeight) override {
    width = *outWidth = w;
    height = *outHeight = h;
    return !refuse;
  }
  void Frame(double position, const uint8_t* rgba, int stride, bool first) override {
    auto at = [&](int x, int y) { return rgba + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 4; };
    int number = 0;
    for (int bit = 0; bit < 8; ++bit) number = number * 2 + (at(width * (2 * bit + 1) / 16, height * 7 / 8)[1] > 128);
    const uint8_t* bar = at(width / 8, height * 3 / 8);
    shown.push_back({position, number, clipwriter::SecondOfColour({bar[0], bar[1], bar[2]}), first});
  }
};

class RecordingSound : public video::AudioSink {
 public:
  std::vector<int16_t> samples;  // interleaved stereo
  void Write(const int16_t* data, int frames) override {
    samples.insert(samples.end(), data, data + frames * video::kAudioChannels);
  }
  int64_t Frames() const { return static_cast<int64_t>(samples.size() / video::kAudioChannels); }
  // Frequency of the left channel around time t, from its rising zero crossings.
  double FrequencyAt(double t) const {
    const auto begin = static_cast<int64_t>(t * video::kAudioRate), end = begin + video::kAudioRate / 20;
    int64_t first = -1, last = -1, crossings = 0;
    for (int64_t i = begin + 1; i < end && i < Frames(); ++i)
      if (samples[(i - 1) * 2] < 0 && samples[i * 2] >= 0) {
        if (first < 0) first = i;
        last = i;
        ++crossings;
      }
    return crossings > 1 ? double(crossings - 1) * video::kAudioRate / double(last - first) : 0;
  }
};

class Media : public ::testing::Test {
 protected:
  MemoryInput Clip(const BarsSpec& spec) {
    const std::string path = (dir.Path() / "clip").string();
    std::string error;
    EXPECT_TRUE(clipwriter::WriteBarsClip(path, spec, &error)) << error;
    return MemoryInput::FromFile(path);
  }
  std::unique_ptr<video::Media> Open(MemoryInput& clip, MemoryInput* sound = nullptr) {
    video::Input soundInput;
    if (sound) soundInput = sound->Functions();
    return video::Media::Open(clip.Functions(), sound ? &soundInput : nullptr, &error);
  }
  // Runs the clock in steps until the media has finished; the steps taken, or -1 when it never did.
  static int RunToEnd(video::Media& media, double from, double step, int maxSteps = 2000) {
    for (int i = 0; i < maxSteps; ++i) {
      if (media.Finished()) return i;
      media.Update(from + i * step);
    }
    return -1;
  }

  testsupport::TempDir dir;
  std::string error;
};

TEST_F(Media, PicturesComeAtTheirTimesInOrderEachOnceAndThePassedOverNever) {
  BarsSpec spec;  // 160 x 120, 10 per second, 3 s with sound
  MemoryInput clip = Clip(spec);
  auto media = Open(clip);
  ASSERT_TRUE(media) << error;
  EXPECT_EQ(media->Width(), 160);
  EXPECT_EQ(media->Height(), 120);
  EXPECT_NEAR(media->Duration(), 3.0, 0.2);
  EXPECT_TRUE(media->HasSound());
  RecordingSink sink;
  ASSERT_TRUE(media->Connect(&sink, nullptr));

  // The container may start the pictures a little after 0 (its sound encoder's delay).
  for (double t = 0; sink.shown.empty() && t < 0.1; t += 0.001) media->Update(t);
  ASSERT_EQ(sink.shown.size(), 1u);
  const double start = sink.shown[0].position;
  EXPECT_LT(start, 0.1);
  EXPECT_TRUE(sink.shown[0].first);
  EXPECT_EQ(sink.shown[0].number, 0);
  // Between two pictures' times nothing more is shown.
  media->Update(start + 0.05);
  EXPECT_EQ(sink.shown.size(), 1u);
  media->Update(start + 0.1);
  ASSERT_EQ(sink.shown.size(), 2u);
  EXPECT_EQ(sink.shown[1].number, 1);
  EXPECT_FALSE(sink.shown[1].first);
  // A jump of the clock shows only the picture due now; those passed over never come.
  media->Update(start + 1.25);
  ASSERT_EQ(sink.shown.size(), 3u);
  EXPECT_EQ(sink.shown[2].number, 12);
  EXPECT_EQ(sink.shown[2].second, 1);
  for (double t = 1.3; t < 3.1; t += 0.1) media->Update(start + t);
  for (size_t i = 1; i < sink.shown.size(); ++i) {
    EXPECT_GT(sink.shown[i].number, sink.shown[i - 1].number);
    EXPECT_NEAR(sink.shown[i].position, start + sink.shown[i].number * 0.1, 1e-6);
    EXPECT_EQ(sink.shown[i].second, sink.shown[i].number / 10) << sink.shown[i].number;
  }
  EXPECT_EQ(sink.shown.back().number, 29);
  EXPECT_EQ(media->FramesShown(), static_cast<int64_t>(sink.shown.size()));
  EXPECT_GE(RunToEnd(*media, start + 3.0, 0.05), 0);
}

TEST_F(Media, SoundIsWrittenAheadOfTheClockOnThePicturesTimeLine) {
  BarsSpec spec;
  spec.seconds = 4;
  MemoryInput clip = Clip(spec);
  auto media = Open(clip);
  ASSERT_TRUE(media) << error;
  RecordingSink sink;
  RecordingSound sound;
  ASSERT_TRUE(media->Connect(&sink, &sound));
  for (double t = 0; t <= 2.0; t += 0.01) {
    media->Update(t);
    // Never short of the lead, and never more than a chunk beyond it.
    EXPECT_GE(sound.Frames(), std::llround((t + video::Media::kSoundLead) * video::kAudioRate));
    EXPECT_LE(sound.Frames(), std::llround((t + video::Media::kSoundLead) * video::kAudioRate) + 4096);
  }
  // The tone of each second sits in that second of the written sound: what is heard at a time
  // is what is seen at it.
  for (int second = 0; second < 2; ++second)
    for (double into : {0.1, 0.5, 0.9}) {
      const double f = sound.FrequencyAt(second + into);
      EXPECT_EQ(clipwriter::SecondOfTone(f), second) << second + into << " s: " << f << " Hz";
    }
  // Sound goes on as silence once the clip's sound has ended; the media ends with the last of both.
  const int steps = RunToEnd(*media, 2.0, 0.05);
  ASSERT_GE(steps, 0);
  EXPECT_GE(2.0 + (steps - 1) * 0.05, 4.0 - 0.05);
  EXPECT_EQ(sound.samples.back(), 0);
}

TEST_F(Media, ASoundFileIsMixedWithAPictureWithoutSound) {
  BarsSpec picture;
  picture.sound = false;
  BarsSpec wav;
  wav.container = "wav";
  wav.seconds = 2;
  MemoryInput clip = Clip(picture);
  MemoryInput sound = Clip(wav);
  auto media = Open(clip, &sound);
  ASSERT_TRUE(media) << error;
  EXPECT_TRUE(media->HasSound());
  RecordingSink sink;
  RecordingSound out;
  ASSERT_TRUE(media->Connect(&sink, &out));
  for (double t = 0; t <= 1.8; t += 0.02) media->Update(t);
  EXPECT_EQ(clipwriter::SecondOfTone(out.FrequencyAt(0.5)), 0);
  EXPECT_EQ(clipwriter::SecondOfTone(out.FrequencyAt(1.5)), 1);
  // The picture runs 3 s, the sound 2 s: the longer one ends the media.
  EXPECT_FALSE(media->Finished());
  EXPECT_GE(RunToEnd(*media, 1.8, 0.05), 0);
  EXPECT_EQ(sink.shown.back().number, 29);
}

TEST_F(Media, FilesThatAreNoVideoAreRefusedWithTheirReason) {
  BarsSpec wav;
  wav.container = "wav";
  const struct {
    const char* what;
    MemoryInput input;
  } cases[] = {
      {"empty", {}},
      {"text", {std::string(4000, 'x')}},
      {"sound only", Clip(wav)},
  };
  for (auto c : cases) {
    error.clear();
    EXPECT_FALSE(Open(c.input)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
  // A damaged sound file refuses the whole video.
  MemoryInput clip = Clip(BarsSpec{});
  MemoryInput bad{"RIFF nonsense"};
  EXPECT_FALSE(Open(clip, &bad));
  EXPECT_NE(error.find("sound file"), std::string::npos) << error;
}

TEST_F(Media, ASinkThatRefusesTheSizeRefusesTheVideo) {
  MemoryInput clip = Clip(BarsSpec{});
  auto media = Open(clip);
  ASSERT_TRUE(media);
  RecordingSink sink;
  sink.refuse = true;
  EXPECT_FALSE(media->Connect(&sink, nullptr));
  media->Update(1);  // nothing to show to
  EXPECT_TRUE(sink.shown.empty());
}

// Cut anywhere, a clip plays what it holds and ends: no crash, no endless wait.
TEST_F(Media, ACutClipPlaysWhatItHoldsAndEnds) {
  BarsSpec spec;
  spec.seconds = 2;
  const MemoryInput whole = Clip(spec);
  for (double part : {0.2, 0.5, 0.8, 0.97}) {
    MemoryInput cut{whole.bytes.substr(0, static_cast<size_t>(whole.bytes.size() * part))};
    auto media = Open(cut);
    if (!media) continue;  // too little left to be a video at all
    RecordingSink sink;
    RecordingSound sound;
    if (!media->Connect(&sink, &sound)) continue;
    EXPECT_GE(RunToEnd(*media, 0, 0.05), 0) << part;
    if (part >= 0.5) {
      EXPECT_FALSE(sink.shown.empty()) << part;
    }
  }
}

// Random damage inside a clip never crashes the decoding, and the media still ends.
TEST_F(Media, ADamagedClipStillEnds) {
  BarsSpec spec;
  spec.seconds = 2;
  const MemoryInput whole = Clip(spec);
  uint32_t seed = 12345;
  for (int round = 0; round < 8; ++round) {
    MemoryInput damaged = whole;
    for (int i = 0; i < 40; ++i) {
      seed = seed * 1103515245 + 12345;
      const size_t at = 2000 + (seed >> 8) % (damaged.bytes.size() - 2000);
      damaged.bytes[at] = static_cast<char>(seed >> 24);
    }
    auto media = Open(damaged);
    if (!media) continue;
    RecordingSink sink;
    RecordingSound sound;
    if (!media->Connect(&sink, &sound)) continue;
    EXPECT_GE(RunToEnd(*media, 0, 0.05, 20000), 0) << round;
  }
}

}  // namespace
