#pragma once
#include <cstdint>
#include <memory>
#include <string>

// Cut-scene media: a video file with its own sound track and, when given, a sound file played
// with it, decoded and handed out at the pace of the caller's clock.
namespace video {

// Where a file's bytes come from. read gives the bytes read (0 at the end, negative on an error);
// seek works as fseek and gives the new position, or a negative value; size is -1 when unknown.
struct Input {
  void* handle = nullptr;
  int (*read)(void* handle, uint8_t* buffer, int size) = nullptr;
  int64_t (*seek)(void* handle, int64_t offset, int whence) = nullptr;
  int64_t size = -1;
};

// Every sound leaves the media in this one format: interleaved 16-bit stereo frames.
constexpr int kAudioRate = 44100;
constexpr int kAudioChannels = 2;

// Where the pictures go. Format comes once, before any frame, with the picture's size; it gives
// the size the frames are delivered at, or false to refuse the video. Each picture comes at most
// once, RGBA with rows from the top, the first one with first set.
class FrameSink {
 public:
  virtual ~FrameSink() = default;
  virtual bool Format(int width, int height, int* outWidth, int* outHeight) = 0;
  virtual void Frame(double position, const uint8_t* rgba, int stride, bool first) = 0;
};

// Where the sound goes, frame after frame from time 0.
class AudioSink {
 public:
  virtual ~AudioSink() = default;
  virtual void Write(const int16_t* samples, int frames) = 0;
};

using LogFunction = void (*)(const char* line);

class Media {
 public:
  // How far ahead of the clock the sound is written.
  static constexpr double kSoundLead = 0.25;

  // Null, with the reason in error, when FFmpeg refuses a file or the video holds no picture.
  static std::unique_ptr<Media> Open(const Input& video, const Input* sound, std::string* error,
                                     LogFunction log = nullptr);
  ~Media();
  Media(const Media&) = delete;
  Media& operator=(const Media&) = delete;

  int Width() const;
  int Height() const;
  double Duration() const;  // seconds, 0 when the file does not say
  bool HasSound() const;    // a sound track or a sound file opened

  // Asks the frame sink for its format; false when it refuses. The sound sink may be null (the
  // sound is then dropped).
  bool Connect(FrameSink* frames, AudioSink* sound);

  // Brings the media to `now`, seconds on the caller's clock since the start: the sound written
  // up to now + kSoundLead (silence past its end), and the latest picture that is due shown,
  // unless it was shown already. Pictures passed over are never shown.
  void Update(double now);
  // The files are read to their end and the clock has passed the last picture and the sound.
  bool Finished() const;
  // Pictures handed to the frame sink so far.
  int64_t FramesShown() const;

 private:
  struct Impl;
  explicit Media(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace video
