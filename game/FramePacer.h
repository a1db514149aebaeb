#pragma once
#include <chrono>

// Keeps frames from coming faster than the frame cap: the player's cap, else the display's refresh
// rate, or none where nobody sees the pictures (SDL's offscreen driver) and no cap was chosen.
// With the vertical retrace waited for, the cap stands a little above the rate so that the retrace
// sets the pace wherever the driver gives it, and the cap only where it does not.
class TFramePacer {
 public:
  using Clock = std::chrono::steady_clock;

  // Frames a second for a cap, a refresh rate (0: unknown) and whether the retrace is waited for;
  // 0 for no cap.
  static double FramesPerSecond(int frameCap, int refreshRate, bool vsync, bool unseen);

  // Where nothing moves but what the player moves (the menus and a paused race, out of a network
  // game), a second after his last act (a key, click or window change, or a key, button or stick
  // still held) the frames slow to a few a second; his next act brings the full rate back at once,
  // but never more than the full rate, however many events come.
  static constexpr double kStillFramesPerSecond = 2;
  static constexpr std::chrono::seconds kStillAfter{1};
  double StillRate(double framesPerSecond, bool still, Clock::time_point now) const;
  void PlayerActed(Clock::time_point now);

  void SetRate(double framesPerSecond);
  // How long the loop still waits before the next frame may run (zero: now).
  Clock::duration Wait(Clock::time_point now) const;
  // A frame has begun at `now`: the next is due one period after this one was due, so that waits
  // cut short or run over do not add up; a frame late by a whole period starts the count again.
  void FrameBegun(Clock::time_point now);

 private:
  Clock::duration period_{};
  Clock::time_point lastDue_{};  // when the last frame begun was due
  Clock::time_point acted_{};
};
