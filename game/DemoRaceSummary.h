#pragma once
#include <cstdint>
#include <string>

// The line the demo race (--demo-race) ends with, so that whoever checks an installation can tell
// that a race really ran and how far it got, beside a clean exit:
//   "skyvolta3: demo race: 150 frames, race time 2.475 s, laps 0/3"
// with the first player's race clock and the laps it finished of the track's; "..., no race" when
// no race began within the frames (no pod of the first player).
std::string DemoRaceSummary(int32_t frames);
