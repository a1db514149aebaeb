/*
 * Encodes painted pictures and sound into one media file through FFmpeg. A Writer opens the
 * container and a track for each kind the spec asks for, then keeps serving the track that is
 * furthest behind in time: paint, convert, encode, write the packets. A track that has reached its
 * frame count is drained with a null frame and marked done, and the trailer is written once no
 * track is left. A failing step stores a reason and ends the run, and the destructors release
 * whatever had been opened.
 */
#include "video/ClipWriter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <vector>

#include "video/MediaInput.h"

namespace video {
namespace {

// One encoded stream of the clip being written.
struct Track {
  AVCodecContext* codec = nullptr;
  // Owned by the format context, so the destructor leaves it alone.
  AVStream* stream = nullptr;
  AVFrame* frame = nullptr;
  int64_t next = 0;  // pts of the next frame, in the codec's time base
  bool done = false;

  ~Track() {
    av_frame_free(&frame);
    avcodec_free_context(&codec);
  }
  // Seconds make the two tracks comparable: picture 25 at 25 per second and sample 16000 at 16000
  // Hz are both at 1.0.
  double NextSeconds() const { return next * av_q2d(codec->time_base); }
};

class Writer {
 public:
  Writer(const ClipSpec& spec, std::string* error) : spec_(spec), error_(error) {}
  // The release calls accept null, so a Writer that stopped half way is cleaned up the same way.
  // The file is closed before the format context that holds its handle is freed.
  ~Writer() {
    sws_freeContext(scaler_);
    swr_free(&resampler_);
    av_packet_free(&packet_);
    if (format_ && format_->pb) avio_closep(&format_->pb);
    avformat_free_context(format_);
  }

  bool Write(const std::string& path, const PaintPicture& picture, const PaintSound& sound) {
    if (avformat_alloc_output_context2(&format_, nullptr, spec_.container, path.c_str()) < 0 || !format_)
      return Fail("no such container");
    packet_ = av_packet_alloc();
    // Both encoders must be open before the header is written, because it records their streams'
    // parameters.
    if (spec_.width > 0 && !OpenVideo()) return false;
    if (spec_.soundRate > 0 && !OpenAudio()) return false;
    if (avio_open(&format_->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) return Fail("cannot create the file");
    if (avformat_write_header(format_, nullptr) < 0) return Fail("cannot write the header");
    rgba_.assign(static_cast<size_t>(spec_.width) * spec_.height * 4, 0);
    for (;;) {
      Track* track = nullptr;
      // The earliest track goes next, and video wins a tie. At 25 pictures a second and
      // 1024-sample frames at 16000 Hz the order is picture 0, sound at 0, picture at 0.04, sound
      // at 0.064.
      for (Track* t : {&video_, &audio_})
        if (t->codec && !t->done && (!track || t->NextSeconds() < track->NextSeconds())) track = t;
      if (!track) break;
      if (!(track == &video_ ? EncodePicture(picture) : EncodeSound(sound))) return false;
    }
    if (av_write_trailer(format_) < 0) return Fail("cannot finish the file");
    return true;
  }

 private:
  bool Fail(const char* why) {
    if (error_) *error_ = why;
    return false;
  }

  bool OpenTrack(Track& track, const char* name) {
    const AVCodec* codec = avcodec_find_encoder_by_name(name);
    if (!codec) return Fail("no such encoder");
    track.codec = avcodec_alloc_context3(codec);
    track.stream = avformat_new_stream(format_, nullptr);
    track.frame = av_frame_alloc();
    if (!track.codec || !track.stream || !track.frame) return Fail("out of memory");
    return true;
  }

  bool Start(Track& track) {
    // Containers with this flag keep the codec's setup data in the file header instead of in the
    // packets; the encoder has to know before it is opened.
    if (format_->oformat->flags & AVFMT_GLOBALHEADER) track.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(track.codec, track.codec->codec, nullptr) < 0) return Fail("the encoder refused the settings");
    // Copied only after opening, since that is when the encoder fills in its setup data.
    avcodec_parameters_from_context(track.stream->codecpar, track.codec);
    // Only a request: writing the header may change the stream's time base, which is why Send
    // rescales.
    track.stream->time_base = track.codec->time_base;
    return true;
  }

  bool OpenVideo() {
    if (!OpenTrack(video_, spec_.videoCodec)) return false;
    AVCodecContext* c = video_.codec;
    c->width = spec_.width;
    c->height = spec_.height;
    // One tick per picture, so a picture's index is also its pts.
    c->time_base = {1, spec_.framesPerSecond};
    c->framerate = {spec_.framesPerSecond, 1};
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    c->bit_rate = spec_.bitRate;
    // Asks for a key frame about once a second.
    c->gop_size = spec_.framesPerSecond;
    if (!Start(video_)) return false;
    AVFrame* f = video_.frame;
    f->format = c->pix_fmt;
    f->width = c->width;
    f->height = c->height;
    if (av_frame_get_buffer(f, 0) < 0) return Fail("out of memory");
    scaler_ = sws_getContext(c->width, c->height, AV_PIX_FMT_RGBA, c->width, c->height, c->pix_fmt, SWS_BILINEAR,
                             nullptr, nullptr, nullptr);
    // With nothing to encode the track counts as finished from the start and is never drained.
    video_.done = spec_.frames <= 0;
    return scaler_ ? true : Fail("no converter");
  }

  bool OpenAudio() {
    if (!OpenTrack(audio_, spec_.audioCodec)) return false;
    AVCodecContext* c = audio_.codec;
    c->sample_fmt = c->codec->sample_fmts ? c->codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
    c->sample_rate = spec_.soundRate;
    av_channel_layout_default(&c->ch_layout, spec_.soundChannels);
    c->bit_rate = 128000;
    c->time_base = {1, spec_.soundRate};
    if (!Start(audio_)) return false;
    // Known only once the encoder is open. Zero means it accepts frames of varying size, and 1024
    // is used then.
    const int frameSize = c->frame_size > 0 ? c->frame_size : 1024;
    AVFrame* f = audio_.frame;
    f->format = c->sample_fmt;
    f->sample_rate = c->sample_rate;
    f->nb_samples = frameSize;
    av_channel_layout_copy(&f->ch_layout, &c->ch_layout);
    if (av_frame_get_buffer(f, 0) < 0) return Fail("out of memory");
    AVChannelLayout in;
    av_channel_layout_default(&in, spec_.soundChannels);
    // Input and output rates are equal, so only the sample format changes and a frame converts to
    // the same number of samples.
    if (swr_alloc_set_opts2(&resampler_, &c->ch_layout, c->sample_fmt, c->sample_rate, &in, AV_SAMPLE_FMT_S16,
                            spec_.soundRate, 0, nullptr) < 0 ||
        swr_init(resampler_) < 0)
      return Fail("no converter");
    pcm_.resize(static_cast<size_t>(frameSize) * spec_.soundChannels);
    audio_.done = spec_.soundFrames <= 0;
    return true;
  }

  // One frame may yield no packet or several, as encoders hold frames back. A null frame tells the
  // encoder to release what it still holds, after which the track is done.
  bool Send(Track& track, AVFrame* frame) {
    if (avcodec_send_frame(track.codec, frame) < 0) return Fail("the encoder refused a frame");
    while (avcodec_receive_packet(track.codec, packet_) == 0) {
      // In a stream that counts in 1/1000 s, picture 5 at 25 per second goes from pts 5 to 200.
      av_packet_rescale_ts(packet_, track.codec->time_base, track.stream->time_base);
      packet_->stream_index = track.stream->index;
      // The call takes over the packet's data and leaves it blank, so the one packet serves the
      // whole clip.
      if (av_interleaved_write_frame(format_, packet_) < 0) return Fail("cannot write a packet");
    }
    if (!frame) track.done = true;
    return true;
  }

  bool EncodePicture(const PaintPicture& paint) {
    if (video_.next >= spec_.frames) return Send(video_, nullptr);
    // Cleared each time, so what the painter leaves untouched is black and not the previous
    // picture.
    std::fill(rgba_.begin(), rgba_.end(), 0);
    paint(static_cast<int>(video_.next), rgba_.data(), spec_.width * 4);
    // The encoder may still hold the buffer of the last frame sent; this gives the frame its own
    // copy before it is overwritten.
    if (av_frame_make_writable(video_.frame) < 0) return Fail("out of memory");
    const uint8_t* planes[] = {rgba_.data()};
    const int strides[] = {spec_.width * 4};
    sws_scale(scaler_, planes, strides, 0, spec_.height, video_.frame->data, video_.frame->linesize);
    video_.frame->pts = video_.next++;
    return Send(video_, video_.frame);
  }

  bool EncodeSound(const PaintSound& paint) {
    if (audio_.next >= spec_.soundFrames) return Send(audio_, nullptr);
    AVFrame* f = audio_.frame;
    // With 2500 samples to write and frames of 1024, the counts are 1024, 1024 and 452.
    const int count = static_cast<int>(std::min<int64_t>(f->nb_samples, spec_.soundFrames - audio_.next));
    // Clearing the whole buffer first is what makes the tail of a short last frame silent.
    std::fill(pcm_.begin(), pcm_.end(), 0);
    paint(audio_.next, pcm_.data(), count);
    if (av_frame_make_writable(f) < 0) return Fail("out of memory");
    const uint8_t* in[] = {reinterpret_cast<const uint8_t*>(pcm_.data())};
    // A short last frame is padded with silence: some encoders take whole frames only.
    if (swr_convert(resampler_, f->data, f->nb_samples, in, f->nb_samples) < 0) return Fail("cannot convert sound");
    f->pts = audio_.next;
    // Advances by the painted count, not the padded size, so the position lands exactly on
    // soundFrames and the next call drains the encoder.
    audio_.next += count;
    return Send(audio_, f);
  }

  ClipSpec spec_;
  // May be null; Fail then only returns false.
  std::string* error_;
  AVFormatContext* format_ = nullptr;
  AVPacket* packet_ = nullptr;
  Track video_, audio_;
  SwsContext* scaler_ = nullptr;
  SwrContext* resampler_ = nullptr;
  std::vector<uint8_t> rgba_;
  std::vector<int16_t> pcm_;
};

}  // namespace

bool WriteClip(const std::string& path, const ClipSpec& spec, const PaintPicture& picture, const PaintSound& sound,
               std::string* error) {
  detail::SilenceFfmpegLog();
  // Lives only for this call, so the file is closed by the time the caller sees the result.
  Writer writer(spec, error);
  return writer.Write(path, picture, sound);
}

}  // namespace video
