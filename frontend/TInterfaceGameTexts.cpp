#include <algorithm>
#include <cstdio>

#include "core/DebugLog.h"
#include "frontend/TInterfaceGame.h"
#include "frontend/TInterfaceGameFormat.h"
#include "frontend/TText.h"
#include "physics/TPhyObject.h"
#include "race/TEntityPod.h"
#include "race/TTrack.h"

namespace {

constexpr int32_t kModuleTexts[3] = {125, 127, 126};  // attack, defence, speed

// The track's pods, at most 99; 8 when there is no track to ask.
int32_t PodCount() {
  if (!gTrack) {
    DebugPrintf("WARNING in TInterfaceGame::DisplayRank(): Cannot get the pod number !");
    return 8;
  }
  return std::min<int32_t>(gTrack->podCount, 99);
}

}  // namespace

// "rank/pods", the rank in the bigger size, top left.
int TInterfaceGame::DisplayRank() {
  TEntityPod* followed = Pod("DisplayRank");
  if (!followed || !CanDraw("DisplayRank")) return 0;
  const int32_t pods = PodCount();
  char rank[8], total[8];
  std::snprintf(rank, sizeof rank, "%d", std::min<int32_t>(followed->rank, pods));
  std::snprintf(total, sizeof total, "/%d", pods);
  const float x = margin, y = 480 - margin - 20;
  gfx::V2d anchor{AtX(x), AtY(y)};
  Show(rank, 35 * rankPulse.Factor(), colours[kColourRank], &anchor);
  anchor.x = AtX(x) + TextWidth("99", 35) - (pods < 9 ? TextWidth("9", 35) : 0);
  Show(total, 25, colours[kColourRank], &anchor);
  return 1;
}

// Speed in km/h: the whole km/h, then the hundredths smaller, so that the figures keep their
// places; the unit after the widest number. The hundreds are as tall as the tens: taller, they stood
// in the rank's line above, from 100 km/h on.
int TInterfaceGame::DisplaySpeed() {
  TEntityPod* followed = Pod("DisplaySpeed");
  if (!followed || !CanDraw("DisplaySpeed")) return 0;
  const TSpeedText speed = SpeedParts(followed->phyObject ? followed->phyObject->GetSpeed() : 0.0f);
  const float x = margin, y = 480 - margin - 50;
  gfx::V2d anchor{AtX(x), AtY(y)};
  const gfx::Rgba colour = colours[kColourSpeed];
  Show(speed.hundreds, 25, colour, &anchor);
  Show(speed.units, 25, colour, &anchor);
  Show(speed.decimals, 15, colour, &anchor);
  anchor.x = AtX(x) + TextWidth("999.", 25) + TextWidth("99", 15);
  Show(" km/h", 15, colour, &anchor);
  return 1;
}

// "lap/laps" ending at the right margin, top right.
int TInterfaceGame::DisplayLapNum() {
  TEntityPod* followed = Pod("DisplayLapNum");
  if (!followed || !CanDraw("DisplayLapNum")) return 0;
  const int32_t laps = gTrack ? std::min<int32_t>(gTrack->lapCount, 99) : 0;
  char lap[8], total[8];
  std::snprintf(lap, sizeof lap, "%d", std::min<int32_t>(followed->laps + 1, laps));
  std::snprintf(total, sizeof total, "/%d", laps);
  const float size = 35 * lapPulse.Factor();
  const float right = AtX(640 - margin);
  gfx::V2d anchor{right - TextWidth(lap, size) - TextWidth(total, 25), AtY(480 - margin - 20)};
  Show(lap, size, colours[kColourLap], &anchor);
  Show(total, 25, colours[kColourLap], &anchor);
  return 1;
}

// The active module's name, centred on (590, 50).
int TInterfaceGame::DisplayMode() {
  TEntityPod* followed = Pod("DisplayMode");
  if (!followed || !CanDraw("DisplayMode")) return 0;
  if (followed->activeModule < 0 || followed->activeModule > 2 || !gTText) return 1;
  const char* text = gTText->GetTextAtIndex(kModuleTexts[followed->activeModule]);
  if (!text) return 1;
  const float size = 32 * modulePulse.Factor();
  gfx::V2d anchor{AtX(590) - TextWidth(text, size) / 2, AtY(50) - Size(size) / 2};
  Show(text, size, colours[kColourModule], &anchor);
  return 1;
}

// The script's percentage, centred, with its caption below.
int TInterfaceGame::DisplayPercent() {
  if (!Pod("DisplayLapNum") || !CanDraw("DisplayLapNum")) return 0;
  char value[16];
  std::snprintf(value, sizeof value, "%3d %%", percent);
  const gfx::Rgba colour = colours[kColourPercent];
  gfx::V2d anchor{(clipBox[2] - TextWidth(value, 40)) / 2, AtY(415)};
  Show(value, 40, colour, &anchor);
  anchor = {(clipBox[2] - TextWidth("Contaminate", 20)) / 2, AtY(415 - 25)};
  Show("Contaminate", 20, colour, &anchor);
  return 1;
}

// The numbers of the shown negative-bonus icons, right-aligned under each.
int TInterfaceGame::DisplayNum() {
  if (!Pod("DisplayNum") || !CanDraw("DisplayNum")) return 0;
  static constexpr float kRightEdges[3][3] = {{345}, {275, 417}, {275, 345, 417}};
  const int count = std::min<int>(shownSlotCount, 3);
  for (int i = 0; i < count; ++i) {
    if (!shownSlots[i]) continue;
    char value[8];
    std::snprintf(value, sizeof value, "%d", std::min<int>(shownSlots[i]->value, 99));
    gfx::V2d anchor{AtX(kRightEdges[count - 1][i]) - TextWidth(value, 16), AtY(250)};
    Show(value, 16, colours[kColourNegCounter], &anchor);
  }
  return 1;
}
