/*
 * Plays a video input, with an optional second input whose sound is mixed in, against a clock
 * supplied by the caller. Open builds the inputs, Connect fixes the output size and the sinks, and
 * until Connect has succeeded Update does nothing. An Update first writes sound up to a short lead
 * past the clock, then shows the newest picture that has come due. Both steps pull packets from
 * the same main input, so reading on for sound also fills the picture queue, and that queue's
 * limit bounds how far the sound can read ahead.
 */
#include "video/Media.h"

extern "C" {
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <vector>

#include "video/MediaInput.h"

namespace video {
namespace {

// Pictures decoded ahead of their time while the sound is read on; beyond this the sound waits.
constexpr size_t kMaxQueuedPictures = 64;
constexpr int kMaxOutputSide = 4096;
constexpr int64_t kSoundChunk = 4096;

}  // namespace

struct Media::Impl {
  detail::MediaInput main;
  std::unique_ptr<detail::MediaInput> extra;  // the sound file, when given
  FrameSink* frames = nullptr;
  AudioSink* sound = nullptr;
  SwsContext* scaler = nullptr;
  int outWidth = 0, outHeight = 0;
  std::vector<uint8_t> rgba;
  std::vector<int16_t> mix;
  int64_t written = 0;   // sound frames handed to the sink, silence included
  int64_t soundEnd = 0;  // frames up to the end of the last real sound
  int64_t shown = 0;
  double now = 0;

  ~Impl() { sws_freeContext(scaler); }

  std::vector<detail::MediaInput*> SoundInputs() {
    std::vector<detail::MediaInput*> inputs;
    if (main.HasSound()) inputs.push_back(&main);
    if (extra && extra->HasSound()) inputs.push_back(extra.get());
    return inputs;
  }

  bool MayReadMain() const { return !main.Ended() && main.pictures.size() < kMaxQueuedPictures; }

  void WriteSound(double until) {
    const std::vector<detail::MediaInput*> inputs = SoundInputs();
    // Update(1.0) asks for sound until 1.25 s, so the target is 55125 frames; whatever an earlier
    // call has already written is not written again.
    const auto target = static_cast<int64_t>(std::llround(until * kAudioRate));
    while (written < target) {
      const int64_t want = std::min(kSoundChunk, target - written);
      // Every input that has not ended must hold the frames, so that no sound is mixed early.
      int64_t ready = want;
      for (detail::MediaInput* input : inputs) {
        // The main input also stops here when its picture queue is full. Its sound may then fall
        // short of want, and the minimum below shortens the chunk or ends the call until pictures
        // have been shown.
        while (input->SoundAvailable() < want && !input->Ended() && (input != &main || MayReadMain()))
          input->ReadMore();
        // An ended input sets no limit: TakeSound adds what it has left, and the rest of the chunk
        // stays silent.
        if (!input->Ended()) ready = std::min(ready, input->SoundAvailable());
      }
      if (ready <= 0) return;
      // Cleared to zero because TakeSound adds to what the buffer holds.
      mix.assign(static_cast<size_t>(ready) * kAudioChannels, 0);
      for (detail::MediaInput* input : inputs) {
        const int64_t taken = input->TakeSound(mix.data(), ready);
        // Counts only frames an input delivered, so the silence written after the inputs run out
        // does not hold back Finished.
        if (taken > 0) soundEnd = std::max(soundEnd, written + taken);
      }
      sound->Write(mix.data(), static_cast<int>(ready));
      written += ready;
    }
  }

  void Show(const detail::Picture& picture) {
    const AVFrame* frame = picture.frame;
    // The cached scaler is kept while size and format stay the same and replaced when they change,
    // so a stream may change its picture size midway while the output size stays fixed.
    scaler = sws_getCachedContext(scaler, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                  outWidth, outHeight, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!scaler) return;
    uint8_t* planes[] = {rgba.data()};
    const int strides[] = {outWidth * 4};
    if (sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides) <= 0) return;
    // The count rises only after a delivery, so a picture that fails to scale does not use up the
    // first flag.
    frames->Frame(picture.position, rgba.data(), outWidth * 4, shown == 0);
    ++shown;
  }

  // Reads until the last queued picture lies beyond the clock, which shows that no later one is
  // due. With pictures at 0.96, 1.00 and 1.04 and the clock at 1.01, the first is freed, the
  // second shown and the third left queued.
  void UpdatePictures() {
    std::deque<detail::Picture>& queue = main.pictures;
    while ((queue.empty() || queue.back().position <= now) && MayReadMain()) main.ReadMore();
    AVFrame* due = nullptr;
    double position = 0;
    while (!queue.empty() && queue.front().position <= now) {
      // Frees the picture just passed over; on the first round due is null, which av_frame_free
      // accepts.
      av_frame_free(&due);
      due = queue.front().frame;
      position = queue.front().position;
      queue.pop_front();
    }
    if (!due) return;
    Show({due, position});
    av_frame_free(&due);
  }
};

Media::Media(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Media::~Media() = default;

std::unique_ptr<Media> Media::Open(const Input& video, const Input* sound, std::string* error, LogFunction log) {
  detail::SilenceFfmpegLog();
  auto impl = std::make_unique<Impl>();
  if (!impl->main.Open(video, true, error, log)) return nullptr;
  if (sound) {
    impl->extra = std::make_unique<detail::MediaInput>();
    std::string why;
    if (!impl->extra->Open(*sound, false, &why, log)) {
      if (error) *error = "sound file: " + why;
      return nullptr;
    }
  }
  return std::unique_ptr<Media>(new Media(std::move(impl)));
}

int Media::Width() const { return impl_->main.Width(); }
int Media::Height() const { return impl_->main.Height(); }
double Media::Duration() const { return impl_->main.Duration(); }
bool Media::HasSound() const { return !impl_->SoundInputs().empty(); }
int64_t Media::FramesShown() const { return impl_->shown; }

bool Media::Connect(FrameSink* frames, AudioSink* sound) {
  Impl& m = *impl_;
  if (!frames) return false;
  int width = 0, height = 0;
  if (!frames->Format(Width(), Height(), &width, &height)) return false;
  // The upper limit keeps the RGBA buffer at 64 MiB or less (4096 * 4096 * 4).
  if (width < 1 || height < 1 || width > kMaxOutputSide || height > kMaxOutputSide) return false;
  m.frames = frames;
  m.sound = sound;
  m.outWidth = width;
  m.outHeight = height;
  m.rgba.assign(static_cast<size_t>(width) * height * 4, 0);
  // With no sink nothing would take the decoded sound, and it would pile up as the pictures are
  // read.
  if (!sound) {
    m.main.DropSound();
    if (m.extra) m.extra->DropSound();
  }
  return true;
}

void Media::Update(double now) {
  Impl& m = *impl_;
  if (!m.frames) return;
  // A clock that steps back is held at its greatest value so far.
  m.now = std::max(m.now, now);
  if (m.sound) m.WriteSound(m.now + kSoundLead);
  m.UpdatePictures();
}

bool Media::Finished() const {
  const Impl& m = *impl_;
  if (!m.main.Ended() || !m.main.pictures.empty() || m.now < m.main.lastPictureEnd) return false;
  if (!m.sound) return true;
  const detail::MediaInput* inputs[] = {&m.main, m.extra.get()};
  for (const detail::MediaInput* input : inputs)
    if (input && input->HasSound() && (!input->Ended() || input->SoundAvailable() > 0)) return false;
  // Compared with the end of the real sound, not with written, which runs ahead of the clock by
  // the lead. A soundEnd of 88200 needs the clock to reach 2.0 s.
  return m.now * kAudioRate >= static_cast<double>(m.soundEnd);
}

}  // namespace video
