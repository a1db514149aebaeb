/*
 * Builds the demo race's closing line from the first player's pod, or a shorter one when there is
 * no pod.
 */
#include "game/DemoRaceSummary.h"

#include <cstdio>

#include "race/TEntityManager.h"
#include "race/TEntityPod.h"
#include "race/TTrack.h"

std::string DemoRaceSummary(int32_t frames) {
  char line[160];
  const TEntityPod* pod = gTEntityManager ? AsPod(gTEntityManager->player1) : nullptr;
  if (!pod) {
    std::snprintf(line, sizeof line, "skyvolta3: demo race: %d frames, no race", frames);
    return line;
  }
  // Milliseconds, split into seconds and a three-digit remainder: 2005 prints as 2.005.
  const int32_t ms = pod->raceClock.Elapsed();
  std::snprintf(line, sizeof line, "skyvolta3: demo race: %d frames, race time %d.%03d s, laps %d/%d", frames,
                ms / 1000, ms % 1000, pod->laps, gTrack ? gTrack->lapCount : 0);
  return line;
}
