#pragma once
#include <cstdint>

// The dead zone of every joystick's sticks and triggers, in percent of the way from the centre to
// the end, kept in the player's config.ini. Cheap and worn sticks rest a few percent off centre
// (up to about 15); within the dead zone a stick reads centred, and beyond it the whole travel to
// the end remains, so a pod still steers finely.
constexpr int32_t kDefaultStickDeadZone = 20;
constexpr int32_t kMaxStickDeadZone = 60;
extern int32_t gStickDeadZone;
