#include "frontend/TInterfaceGame.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "frontend/TInterfaceGameFormat.h"
#include "race/TEntityManager.h"
#include "race/TEntityPod.h"
#include "sound/TSoundManager.h"

namespace {

gfx::Rgba Blend(gfx::Rgba from, gfx::Rgba to, float t) {
  const auto mix = [t](uint8_t a, uint8_t b) {
    return static_cast<uint8_t>(static_cast<float>(a) + (static_cast<float>(b) - static_cast<float>(a)) * t);
  };
  return {mix(from.red, to.red), mix(from.green, to.green), mix(from.blue, to.blue), mix(from.alpha, to.alpha)};
}

}  // namespace

int32_t TInterfaceGame::ShownRaceTime(const TEntityPod& followed, bool* limited) const {
  const int32_t race = followed.raceClock.Elapsed();
  *limited = limitSet || totalLimitSet;
  if (limitSet) return limitStart + limitTime - race;
  if (totalLimitSet) return static_cast<int32_t>(totalLimitTime) - race;
  return race;
}

// The race time (or the time left) at the top right, the best lap below it. Near the end of a
// limit the time flashes and pulses and the timer sounds.
int TInterfaceGame::DisplayTime() {
  TEntityPod* followed = Pod("DisplayTime");
  if (!followed || !CanDraw("DisplayTime")) return 0;
  bool limited = false;
  const int32_t shown = ShownRaceTime(*followed, &limited);
  UpdateTimer(limited && !followed->finished && !followed->raceClock.stopped && shown > 0 && shown < finishTime);

  const float right = AtX(640 - margin);
  float y = AtY(480 - margin - 50);
  const float size = 25 * (timerSounding ? timePulse.Factor() : 1.0f);
  const gfx::Rgba colour =
      timerSounding ? Blend(colours[kColourTime], colours[kColourTimeFlash], timeFlash.Phase()) : colours[kColourTime];
  ShowRaceTime(FormatRaceTime(shown), size, colour, right, y);

  const float bestSize = 15 * bestLapPulse.Factor();
  y -= Size(20);
  if (followed->stats.bestLapSet) {
    ShowRaceTime(FormatRaceTime(static_cast<int32_t>(followed->stats.bestLapTime)), bestSize,
                 colours[kColourBestLap], right, y);
    return 1;
  }
  gfx::V2d anchor{right - TextWidth("-'- -.- -", bestSize), y};
  Show("-'- -.- -", bestSize, colours[kColourBestLap], &anchor);
  return 1;
}

// The minutes end and the seconds start two widths of "'99" left of the right edge, the
// hundredths one width left of it, so that the figures keep their places.
void TInterfaceGame::ShowRaceTime(const TRaceTimeText& time, float size, gfx::Rgba colour, float right, float y) {
  const float w = TextWidth("'99", size);
  gfx::V2d anchor{right - 2 * w - TextWidth(time.minutes, size), y};
  Show(time.minutes, size, colour, &anchor);
  Show(time.seconds, size, colour, &anchor);
  anchor.x = right - w;
  Show(time.hundredths, size, colour, &anchor);
}

void TInterfaceGame::UpdateTimer(bool flashing) {
  if (flashing == static_cast<bool>(timerSounding)) return;
  timerSounding = flashing;
  if (flashing) {
    timePulse.Start(1);
    timeFlash.Start(1);
    if (gTSoundManager) gTSoundManager->Play2DSound("Timer", "timer_inst", 1, -1);
    return;
  }
  timePulse.Stop();
  timeFlash.Stop();
  if (!gTSoundManager) return;
  if (TSoundInstance* timer = gTSoundManager->GetSoundInst("Timer", "timer_inst")) gTSoundManager->StopSound(timer);
}

namespace {
// Script times far beyond a race stop at the ends of the millisecond range.
int32_t ClampedMs(int64_t ms) { return static_cast<int32_t>(std::clamp<int64_t>(ms, INT32_MIN, INT32_MAX)); }
}  // namespace

int TInterfaceGame::SetLimitTime(int32_t hours, int32_t minutes, int32_t seconds) {
  if (hours == 0 && minutes == 0 && seconds == 0) {
    limitSet = 0;
    return 0;
  }
  limitTime = ClampedMs((static_cast<int64_t>(hours) * 3600 + static_cast<int64_t>(minutes) * 60 + seconds) * 1000);
  const auto* player1 = gTEntityManager ? static_cast<const TEntityPod*>(gTEntityManager->player1) : nullptr;
  limitStart = player1 ? player1->raceClock.Elapsed() : 0;
  limitSet = 1;
  return 1;
}

int TInterfaceGame::SetFinishTime(int32_t seconds) {
  finishTime = ClampedMs(static_cast<int64_t>(seconds) * 1000);
  return 1;
}
