#pragma once
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
}

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "video/Media.h"

namespace video::detail {

// FFmpeg's own messages would go to standard error; the callers log what matters.
void SilenceFfmpegLog();

// A decoded picture waiting for its time; the frame is owned by the queue.
struct Picture {
  AVFrame* frame;
  double position;  // seconds from the file's start
};

// One opened file: its container read through the caller's input functions, a decoder for its
// picture stream when one is wanted, and one for its sound stream, converted to the media's
// sound format and placed on the file's time line.
class MediaInput {
 public:
  MediaInput() = default;
  ~MediaInput();
  MediaInput(const MediaInput&) = delete;
  MediaInput& operator=(const MediaInput&) = delete;

  // False with the reason when FFmpeg refuses the file, or a picture is wanted and there is none.
  bool Open(const Input& input, bool wantPicture, std::string* error, LogFunction log);
  // Sound is neither decoded nor kept from now on.
  void DropSound();
  // Reads and decodes one more packet. At the end of the file (or at a read error, logged) the
  // decoders are drained and the input is ended.
  void ReadMore();

  bool Ended() const { return ended_; }
  bool HasPicture() const { return video_ != nullptr; }
  bool HasSound() const { return audio_ != nullptr; }
  int Width() const;
  int Height() const;
  double Duration() const;
  double FrameDuration() const { return frameDuration_; }
  // Sound frames decoded and not yet taken.
  int64_t SoundAvailable() const;
  // Takes up to `frames` frames, added into `mix` with saturation; the number taken.
  int64_t TakeSound(int16_t* mix, int64_t frames);

  std::deque<Picture> pictures;  // decoded, in time order
  double lastPictureEnd = 0;     // end of the last picture decoded so far

 private:
  void Drain(AVCodecContext* codec, bool isVideo);
  void TakeVideoFrame(AVFrame* frame);
  void TakeAudioFrame(AVFrame* frame);
  void AppendSound(const int16_t* samples, int64_t frames, double position);
  double Seconds(int64_t timestamp, const AVStream* stream) const;
  void Note(const char* what);

  Input input_{};
  AVIOContext* io_ = nullptr;
  AVFormatContext* format_ = nullptr;
  AVCodecContext* video_ = nullptr;
  AVCodecContext* audio_ = nullptr;
  SwrContext* resampler_ = nullptr;
  AVFrame* frame_ = nullptr;
  AVPacket* packet_ = nullptr;
  int videoStream_ = -1;
  int audioStream_ = -1;
  double start_ = 0;
  double frameDuration_ = 0.04;
  bool ended_ = false;
  bool decodeErrorNoted_ = false;
  bool jumpNoted_ = false;
  LogFunction log_ = nullptr;
  std::vector<int16_t> sound_;  // interleaved, from soundRead_ on
  size_t soundRead_ = 0;
  int64_t soundProduced_ = 0;   // frames put on the time line so far, silence included
  std::vector<int16_t> convert_;
};

}  // namespace video::detail
