/*
 * Plays 16-bit PCM through a looping buffer and derives the elapsed time from the play cursor.
 * Write appends at written_ and wraps round the buffer, while Now adds the cursor's movement to
 * played_; both are running frame totals that do not wrap with it. Write does not wait for the
 * cursor, so its caller must stay within one buffer of playback.
 */
#include "frontend/video/CVideoSound.h"

#include <algorithm>
#include <cstring>

std::unique_ptr<CVideoSound> CVideoSound::Create() {
  std::unique_ptr<CVideoSound> sound(new CVideoSound);
  if (audio::Failed(audio::CreateDevice(nullptr, &sound->device_))) return nullptr;
  audio::WaveFormat format;
  format.formatTag = audio::kFormatPcm;
  format.channels = video::kAudioChannels;
  format.samplesPerSec = video::kAudioRate;
  format.bitsPerSample = 16;
  format.blockAlign = kFrameBytes;
  format.avgBytesPerSec = video::kAudioRate * kFrameBytes;
  audio::BufferDesc desc;
  desc.flags = audio::kBufferLocSoftware | audio::kBufferCtrlVolume;
  desc.bufferBytes = kBufferFrames * kFrameBytes;
  desc.format = &format;
  if (audio::Failed(sound->device_->CreateBuffer(desc, &sound->buffer_))) return nullptr;
  return sound;
}

CVideoSound::~CVideoSound() {
  // Null when Create gave up before the buffer was made.
  if (buffer_) buffer_->Stop();
}

void CVideoSound::Write(const int16_t* samples, int frames) {
  while (frames > 0) {
    const auto offset = static_cast<uint32_t>(written_ % kBufferFrames);
    // Ends each piece at the buffer's end, so part1 holds it whole and the next turn goes on from
    // offset 0. With 100 frames left there, a write of 250 goes as 100, then 150.
    const int count = std::min<int>(frames, static_cast<int>(kBufferFrames - offset));
    void* part1 = nullptr;
    void* part2 = nullptr;
    uint32_t bytes1 = 0, bytes2 = 0;
    const uint32_t bytes = static_cast<uint32_t>(count) * kFrameBytes;
    if (audio::Failed(buffer_->Lock(offset * kFrameBytes, bytes, &part1, &bytes1, &part2, &bytes2))) return;
    std::memcpy(part1, samples, bytes1);
    buffer_->Unlock(part1, bytes1, part2, bytes2);
    samples += count * video::kAudioChannels;
    frames -= count;
    written_ += count;
  }
}

// The cursor turns with the buffer; polled many times a turn, each step forward is its distance
// from the last reading.
double CVideoSound::Now() {
  uint32_t cursor = 0;
  if (running_ && !audio::Failed(buffer_->GetCurrentPosition(&cursor, nullptr))) {
    cursor /= kFrameBytes;
    // Adding kBufferFrames keeps the unsigned difference from going below zero after a wrap: in a
    // buffer of 1000 frames, 950 to 20 gives (20 + 1000 - 950) % 1000 = 70. A whole turn between
    // two readings would count as nothing.
    played_ += (cursor + kBufferFrames - lastCursor_) % kBufferFrames;
    lastCursor_ = cursor;
  }
  return double(played_) / video::kAudioRate;
}

void CVideoSound::Run() {
  if (running_) return;
  running_ = !audio::Failed(buffer_->Play(audio::kPlayLooping));
}

void CVideoSound::Pause() {
  // Counts the last stretch while running_ still lets the cursor be read.
  Now();
  running_ = false;
  buffer_->Stop();
}

bool CVideoSound::Peek(int64_t frame, int16_t* left, int16_t* right) {
  // Only the last kBufferFrames frames written are still held; older ones have been overwritten.
  if (frame < 0 || frame >= written_ || frame < written_ - kBufferFrames) return false;
  void* part1 = nullptr;
  void* part2 = nullptr;
  uint32_t bytes1 = 0, bytes2 = 0;
  const auto offset = static_cast<uint32_t>(frame % kBufferFrames) * kFrameBytes;
  if (audio::Failed(buffer_->Lock(offset, kFrameBytes, &part1, &bytes1, &part2, &bytes2))) return false;
  int16_t pair[2];
  std::memcpy(pair, part1, sizeof pair);
  buffer_->Unlock(part1, 0, part2, 0);
  *left = pair[0];
  *right = pair[1];
  return true;
}
