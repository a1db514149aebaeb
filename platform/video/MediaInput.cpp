/*
 * Reads one media file with FFmpeg through the caller's callbacks and turns it into two queues,
 * timed pictures and 16-bit stereo sound, both on a time line that starts with the file. Open sets
 * up the I/O, container, decoders and resampler, and has to succeed before ReadMore is called.
 * ReadMore takes one packet and hands the decoded frames to TakeVideoFrame or TakeAudioFrame,
 * which adjust or drop odd time stamps before queueing. The owner empties the queues, the pictures
 * directly and the sound through TakeSound.
 */
#include "video/MediaInput.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>

namespace video::detail {
namespace {

constexpr int kIoBufferSize = 32768;
// A time stamp further than this beyond the previous one belongs to a damaged file: its picture or
// sound is dropped, so that the clock is never sent waiting for it.
constexpr double kMaxJump = 10.0;

// The caller's read gives 0 at the end, while FFmpeg expects AVERROR_EOF there, so the two are
// translated.
int ReadPacket(void* opaque, uint8_t* buffer, int size) {
  const Input& input = *static_cast<const Input*>(opaque);
  const int got = input.read(input.handle, buffer, size);
  if (got < 0) return AVERROR(EIO);
  return got == 0 ? AVERROR_EOF : got;
}

int64_t Seek(void* opaque, int64_t offset, int whence) {
  const Input& input = *static_cast<const Input*>(opaque);
  // AVSEEK_SIZE asks for the file's size and moves nothing, so it is answered before the caller's
  // seek is involved.
  if (whence & AVSEEK_SIZE) return input.size >= 0 ? input.size : AVERROR(ENOSYS);
  if (!input.seek) return AVERROR(ENOSYS);
  // AVSEEK_FORCE is FFmpeg's own flag; the caller's seek knows only the fseek values.
  const int64_t at = input.seek(input.handle, offset, whence & ~AVSEEK_FORCE);
  return at < 0 ? AVERROR(EIO) : at;
}

AVCodecContext* OpenDecoder(const AVStream* stream) {
  const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
  if (!codec) return nullptr;
  AVCodecContext* context = avcodec_alloc_context3(codec);
  if (!context) return nullptr;
  // One thread: a cut-scene decodes far faster than it plays, and no threads outlive the media.
  context->thread_count = 1;
  // On failure avcodec_free_context also sets context to null, so the return below reports the
  // failure.
  if (avcodec_parameters_to_context(context, stream->codecpar) < 0 || avcodec_open2(context, codec, nullptr) < 0)
    avcodec_free_context(&context);
  return context;
}

std::string ErrorText(const char* what, int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return std::string(what) + ": " + text;
}

}  // namespace

void SilenceFfmpegLog() {
  static std::once_flag quiet;
  std::call_once(quiet, [] { av_log_set_level(AV_LOG_QUIET); });
}

// The container is closed before the I/O context it reads through. The buffer is freed through io_
// because FFmpeg may have replaced the one allocated in Open. These calls accept null pointers, so
// an input whose Open failed halfway is cleaned up the same way.
MediaInput::~MediaInput() {
  for (Picture& picture : pictures) av_frame_free(&picture.frame);
  av_frame_free(&frame_);
  av_packet_free(&packet_);
  swr_free(&resampler_);
  avcodec_free_context(&video_);
  avcodec_free_context(&audio_);
  avformat_close_input(&format_);
  if (io_) av_freep(&io_->buffer);
  avio_context_free(&io_);
}

bool MediaInput::Open(const Input& input, bool wantPicture, std::string* error, LogFunction log) {
  log_ = log;
  // Kept as a member because the I/O context holds its address for as long as the file is open.
  input_ = input;
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  if (!input.read) return fail("no input");
  auto* buffer = static_cast<uint8_t*>(av_malloc(kIoBufferSize));
  if (buffer) io_ = avio_alloc_context(buffer, kIoBufferSize, 0, &input_, ReadPacket, nullptr, Seek);
  if (!io_) {
    av_free(buffer);
    return fail("out of memory");
  }
  // Seeking is offered only with both a seek function and a known size; otherwise the file is read
  // as a forward stream.
  io_->seekable = input.seek && input.size >= 0 ? AVIO_SEEKABLE_NORMAL : 0;
  format_ = avformat_alloc_context();
  if (!format_) return fail("out of memory");
  format_->pb = io_;
  // Tells FFmpeg that the I/O context is ours, so closing the container leaves it for the
  // destructor to free.
  format_->flags |= AVFMT_FLAG_CUSTOM_IO;
  if (const int code = avformat_open_input(&format_, nullptr, nullptr, nullptr); code < 0)
    return fail(ErrorText("not a media file", code));  // the context is freed on failure
  if (const int code = avformat_find_stream_info(format_, nullptr); code < 0)
    return fail(ErrorText("no stream information", code));
  // Seconds subtracts this start, so a file whose stamps begin at 1.4 s still begins at 0 on the
  // time line.
  if (format_->start_time != AV_NOPTS_VALUE) start_ = format_->start_time / double(AV_TIME_BASE);

  if (wantPicture) {
    videoStream_ = av_find_best_stream(format_, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (videoStream_ < 0) return fail("no picture stream");
    const AVStream* stream = format_->streams[videoStream_];
    video_ = OpenDecoder(stream);
    if (!video_) return fail("no decoder for the picture stream");
    const AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
    // The inverse of the rate: 25 pictures a second give 0.04 s. The clamp keeps odd rates between
    // a millisecond and a second, and without a usable rate the default stays.
    if (rate.num > 0 && rate.den > 0) frameDuration_ = std::clamp(av_q2d(av_inv_q(rate)), 0.001, 1.0);
  }
  audioStream_ = av_find_best_stream(format_, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  if (audioStream_ >= 0) {
    audio_ = OpenDecoder(format_->streams[audioStream_]);
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    if (audio_ && (swr_alloc_set_opts2(&resampler_, &stereo, AV_SAMPLE_FMT_S16, kAudioRate, &audio_->ch_layout,
                                       audio_->sample_fmt, audio_->sample_rate, 0, nullptr) < 0 ||
                   swr_init(resampler_) < 0)) {
      // Freed so that a null resampler_ stands for both kinds of failure, no decoder and no
      // conversion.
      swr_free(&resampler_);
    }
    if (!resampler_) {
      // A sound track nobody can decode leaves the picture to play alone.
      Note("sound track skipped: no decoder");
      avcodec_free_context(&audio_);
    }
  }
  if (!audio_) audioStream_ = -1;
  // With a picture wanted, a missing decoder has already failed above, so this refuses a sound
  // file without a usable track.
  if (!video_ && !audio_) return fail("no stream to play");
  frame_ = av_frame_alloc();
  packet_ = av_packet_alloc();
  if (!frame_ || !packet_) return fail("out of memory");
  return true;
}

// With audioStream_ at -1 no packet matches the sound stream any more, so ReadMore skips its
// packets and HasSound turns false.
void MediaInput::DropSound() {
  swr_free(&resampler_);
  avcodec_free_context(&audio_);
  audioStream_ = -1;
  sound_.clear();
  soundRead_ = 0;
}

int MediaInput::Width() const { return video_ ? video_->width : 0; }
int MediaInput::Height() const { return video_ ? video_->height : 0; }

double MediaInput::Duration() const {
  return format_ && format_->duration != AV_NOPTS_VALUE && format_->duration > 0
             ? format_->duration / double(AV_TIME_BASE)
             : 0;
}

// With a time base of 1/90000 and a start of 1.4 s, a stamp of 180000 is 2.0 - 1.4 = 0.6 s.
double MediaInput::Seconds(int64_t timestamp, const AVStream* stream) const {
  return timestamp * av_q2d(stream->time_base) - start_;
}

void MediaInput::Note(const char* what) {
  if (log_) log_(what);
}

void MediaInput::ReadMore() {
  if (ended_) return;
  const int code = av_read_frame(format_, packet_);
  if (code < 0) {
    if (code != AVERROR_EOF) Note(ErrorText("read stopped", code).c_str());
    // Decoders may hold back frames until told that no more packets come, so the last pictures and
    // sound appear only through this drain.
    if (video_) Drain(video_, true);
    if (audio_) Drain(audio_, false);
    ended_ = true;
    return;
  }
  AVCodecContext* codec = packet_->stream_index == videoStream_   ? video_
                          : packet_->stream_index == audioStream_ ? audio_
                                                                  : nullptr;
  if (codec && avcodec_send_packet(codec, packet_) < 0 && !decodeErrorNoted_) {
    decodeErrorNoted_ = true;
    Note("damaged packets skipped");
  }
  av_packet_unref(packet_);
  // A packet may yield no frame or several. Taking them all here also leaves the decoder ready to
  // accept the next packet.
  if (codec) {
    while (avcodec_receive_frame(codec, frame_) == 0) codec == video_ ? TakeVideoFrame(frame_) : TakeAudioFrame(frame_);
  }
}

void MediaInput::Drain(AVCodecContext* codec, bool isVideo) {
  // A null packet starts draining; the decoder then takes no further packets, which fits as ended_
  // stops ReadMore from here on.
  avcodec_send_packet(codec, nullptr);
  while (avcodec_receive_frame(codec, frame_) == 0) isVideo ? TakeVideoFrame(frame_) : TakeAudioFrame(frame_);
  if (!isVideo && resampler_) {
    // What the resampler still holds.
    for (;;) {
      convert_.resize(4096 * kAudioChannels);
      uint8_t* out[] = {reinterpret_cast<uint8_t*>(convert_.data())};
      const int got = swr_convert(resampler_, out, 4096, nullptr, 0);
      if (got <= 0) break;
      // Placed exactly at the end of the time line, so AppendSound neither fills a gap nor trims
      // it.
      AppendSound(convert_.data(), got, soundProduced_ / double(kAudioRate));
    }
  }
}

void MediaInput::TakeVideoFrame(AVFrame* frame) {
  const int64_t stamp = frame->best_effort_timestamp;
  // A picture without a stamp follows directly on the one before it.
  double position = stamp == AV_NOPTS_VALUE ? lastPictureEnd : Seconds(stamp, format_->streams[videoStream_]);
  // When the queue has been emptied, the last picture's position is worked back from its end, so
  // the order holds across pictures already taken out.
  const double previous = pictures.empty() ? lastPictureEnd - frameDuration_ : pictures.back().position;
  // After a picture at 2.0 s, a stamp of 12.5 is dropped, as it lies past 12.0, while one of 1.9
  // is kept and moved up to 2.0 below.
  if (!std::isfinite(position) || position > std::max(previous, 0.0) + kMaxJump) {
    if (!jumpNoted_) Note("pictures with a broken time stamp dropped");
    jumpNoted_ = true;
    av_frame_unref(frame);
    return;
  }
  position = std::max(position, previous);  // never back in time
  AVFrame* kept = av_frame_alloc();
  if (!kept) return;
  // Moves the references to the picture data without copying it and leaves frame empty for the
  // next decode.
  av_frame_move_ref(kept, frame);
  pictures.push_back({kept, position});
  lastPictureEnd = std::max(lastPictureEnd, position + frameDuration_);
}

void MediaInput::TakeAudioFrame(AVFrame* frame) {
  const int64_t stamp = frame->best_effort_timestamp;
  const double position =
      stamp == AV_NOPTS_VALUE ? soundProduced_ / double(kAudioRate) : Seconds(stamp, format_->streams[audioStream_]);
  // An upper bound that includes samples the resampler still holds from earlier calls, so the
  // output may exceed this frame's own share.
  const int capacity = swr_get_out_samples(resampler_, frame->nb_samples);
  if (capacity > 0) {
    convert_.resize(static_cast<size_t>(capacity) * kAudioChannels);
    uint8_t* out[] = {reinterpret_cast<uint8_t*>(convert_.data())};
    const int got = swr_convert(resampler_, out, capacity, const_cast<const uint8_t**>(frame->extended_data),
                                frame->nb_samples);
    if (got > 0) AppendSound(convert_.data(), got, position);
  }
  av_frame_unref(frame);
}

// Sound goes on the file's time line: a gap before its time stamp is filled with silence, and
// sound that comes before the time line has reached it loses its early part.
void MediaInput::AppendSound(const int16_t* samples, int64_t frames, double position) {
  const double produced = soundProduced_ / double(kAudioRate);
  // The limit also bounds the silence inserted below to 10 s, or 441000 frames.
  if (!std::isfinite(position) || position > produced + kMaxJump) {
    if (!jumpNoted_) Note("sound with a broken time stamp dropped");
    jumpNoted_ = true;
    return;
  }
  // Stamps within 20 ms (882 frames) of the expected place are taken as continuous, so small
  // rounding in the stamps causes no gaps or cuts.
  constexpr double kTolerance = 0.02;
  if (position > produced + kTolerance) {
    // With 1.0 s produced and a stamp of 1.5 s, 22050 frames of silence go in first.
    const auto gap = static_cast<int64_t>(std::llround((position - produced) * kAudioRate));
    sound_.insert(sound_.end(), static_cast<size_t>(gap) * kAudioChannels, 0);
    soundProduced_ += gap;
  } else if (position < produced - kTolerance) {
    // With 1.0 s produced and a stamp of 0.9 s, 4410 frames are cut; a block of 1024 would be
    // dropped whole, since early is capped at its length.
    const auto early = std::min(frames, static_cast<int64_t>(std::llround((produced - position) * kAudioRate)));
    samples += early * kAudioChannels;
    frames -= early;
  }
  sound_.insert(sound_.end(), samples, samples + frames * kAudioChannels);
  soundProduced_ += frames;
}

int64_t MediaInput::SoundAvailable() const {
  // soundRead_ counts single samples, two to a frame, hence the division.
  return static_cast<int64_t>((sound_.size() - soundRead_) / kAudioChannels);
}

int64_t MediaInput::TakeSound(int16_t* mix, int64_t frames) {
  const int64_t taken = std::min(frames, SoundAvailable());
  const int16_t* from = sound_.data() + soundRead_;
  for (int64_t i = 0; i < taken * kAudioChannels; ++i) {
    // Summed as int so that it cannot wrap: 30000 + 10000 gives 40000, which is then clamped to
    // 32767.
    const int sum = mix[i] + from[i];
    mix[i] = static_cast<int16_t>(std::clamp(sum, -32768, 32767));
  }
  soundRead_ += static_cast<size_t>(taken) * kAudioChannels;
  // The samples already read are removed only once they make up more than half the buffer, so
  // fewer samples are moved than were read, and small takes do not shift the whole buffer each
  // time.
  if (soundRead_ > sound_.size() / 2) {
    sound_.erase(sound_.begin(), sound_.begin() + static_cast<std::ptrdiff_t>(soundRead_));
    soundRead_ = 0;
  }
  return taken;
}

}  // namespace video::detail
