// Script functions of the race's in-game display: fading texts, colours, font, time limits, a
// pod's stopped chronometer and the switches of the display's elements.
#include "core/DebugLog.h"
#include "frontend/TInterfaceGame.h"
#include "race/TEntityPod.h"
#include "script/EntityNames.h"
#include "script/ScriptBinding.h"
#include "script/ScriptColour.h"

namespace {

// The scripts give whole seconds; the display counts milliseconds.
float Ms(int32_t seconds) { return static_cast<float>(seconds) * 1000.0f; }

// The three times are whole seconds: a fadeIn of 2 reaches the display as 2000 ms. The display's
// answer is reduced to 1 or 0.
int8_t SetFadeTextIndexIG(int32_t index, int32_t size, int32_t r, int32_t g, int32_t b, int32_t a, int32_t fadeIn,
                          int32_t shown, int32_t fadeOut, int32_t x, int32_t y) {
  if (!gTInterfaceGame) return 0;
  return gTInterfaceGame->SetFadeText(index, static_cast<float>(size), ScriptColour(r, g, b, a), Ms(fadeIn), Ms(shown),
                                      Ms(fadeOut), static_cast<float>(x), static_cast<float>(y), 0)
             ? 1
             : 0;
}

// Takes no shown or fade-out time, unlike SetFadeTextIndexIG; the fade-out is given to
// StopFadeTextIG instead.
int8_t StartFadeTextIG(int32_t index, int32_t size, int32_t r, int32_t g, int32_t b, int32_t a, int32_t fadeIn,
                       int32_t x, int32_t y) {
  if (!gTInterfaceGame) return 0;
  return gTInterfaceGame->StartFadeText(index, static_cast<float>(size), ScriptColour(r, g, b, a), Ms(fadeIn),
                                        static_cast<float>(x), static_cast<float>(y))
             ? 1
             : 0;
}

// The text is placed by a box instead of a point, and the display's result is passed on as it is,
// not reduced to 1 or 0.
int32_t SetFadeTextIndexBoxIG(int32_t index, int32_t size, int32_t r, int32_t g, int32_t b, int32_t a, int32_t fadeIn,
                              int32_t shown, int32_t fadeOut, int32_t bx, int32_t by, int32_t bw, int32_t bh) {
  if (!gTInterfaceGame) return 0;
  // In the order x, y, width, height. The array is local, so the pointer is good only during the
  // call.
  const float box[4] = {static_cast<float>(bx), static_cast<float>(by), static_cast<float>(bw), static_cast<float>(bh)};
  return gTInterfaceGame->SetFadeTextBox(index, static_cast<float>(size), ScriptColour(r, g, b, a), Ms(fadeIn), Ms(shown),
                                         Ms(fadeOut), box, 0);
}

int32_t StartFadeTextBoxIG(int32_t index, int32_t size, int32_t r, int32_t g, int32_t b, int32_t a, int32_t fadeIn,
                           int32_t bx, int32_t by, int32_t bw, int32_t bh) {
  if (!gTInterfaceGame) return 0;
  // Same layout as in SetFadeTextIndexBoxIG.
  const float box[4] = {static_cast<float>(bx), static_cast<float>(by), static_cast<float>(bw), static_cast<float>(bh)};
  return gTInterfaceGame->StartFadeTextBox(index, static_cast<float>(size), ScriptColour(r, g, b, a), Ms(fadeIn), box);
}

// The fade-out is in whole seconds, as for the functions that set the texts.
int32_t StopFadeTextIG(int32_t index, int32_t fadeOut) {
  return gTInterfaceGame ? gTInterfaceGame->StopFadeText(index, Ms(fadeOut)) : 0;
}

int32_t SetColorIG(int32_t index, int32_t r, int32_t g, int32_t b, int32_t a) {
  // The index is checked here because the colour is written straight into the display's array;
  // valid ones run from 0 to kColourCount - 1.
  if (!gTInterfaceGame || index < 0 || index >= kColourCount) return 0;
  gTInterfaceGame->colours[index] = ScriptColour(r, g, b, a);
  return 1;
}

int32_t SetFontIG(const char* font) {
  // Tested before the display, so the mistake is reported even when no display exists.
  if (!font) {
    DebugPrintf("SCRIPT ERROR in SetFontIG(): 'fontName' is NULL !");
    return 0;
  }
  return gTInterfaceGame ? gTInterfaceGame->SetFont(font) : 0;
}

int32_t SetLimitTime(int32_t hours, int32_t minutes, int32_t seconds) {
  return gTInterfaceGame ? gTInterfaceGame->SetLimitTime(hours, minutes, seconds) : 0;
}

int8_t SetFinishTime(int32_t seconds) { return gTInterfaceGame && gTInterfaceGame->SetFinishTime(seconds) ? 1 : 0; }

// The limit is stored whatever "on" says; that value only decides whether the limit counts as set.
int8_t SetTotalLimitTime(int32_t hours, int32_t minutes, int32_t seconds, int32_t on) {
  if (!gTInterfaceGame) return 0;
  // Worked out in 64 bits, since milliseconds soon outgrow a signed 32-bit integer: 600 hours are
  // 2,160,000,000 ms. As an example, 1 hour, 2 minutes and 3 seconds make 3723 seconds, stored as
  // 3,723,000.
  const int64_t ms = (static_cast<int64_t>(hours) * 3600 + static_cast<int64_t>(minutes) * 60 + seconds) * 1000;
  gTInterfaceGame->totalLimitTime = static_cast<uint32_t>(ms);
  // Exactly 1 turns it on; unlike in Switch, the higher bytes count too, so 257 is off.
  gTInterfaceGame->totalLimitSet = on == 1;
  return 1;
}

int8_t SetCalibrateTime(int32_t seconds) {
  if (!gTInterfaceGame) return 0;
  // Widened before multiplying: 3,000,000 seconds give 3,000,000,000 ms, which fits the unsigned
  // field but not a signed 32-bit product.
  gTInterfaceGame->calibrateTime = static_cast<uint32_t>(static_cast<int64_t>(seconds) * 1000);
  return 1;
}

// Stops only the pod's own race clock. An entity of another kind is refused, because raceClock
// exists only after the cast to TEntityPod.
int8_t StopChrono(const char* name) {
  TEntity* entity = GetEntityByName(name);
  if (!entity || entity->kind != kEntityPod) return 0;
  static_cast<TEntityPod*>(entity)->raceClock.Stop();
  return 1;
}

int32_t StartRespawnChrono(const char* name) {
  TEntity* entity = GetEntityByName(name);
  // The display runs this chronometer, so it must exist as well as the pod.
  if (!entity || entity->kind != kEntityPod || !gTInterfaceGame) return 0;
  return gTInterfaceGame->StartRespawnChrono(entity);
}

// A switch is on only for a low byte of 1.
int8_t Switch(int32_t TInterfaceGame::*field, int32_t value) {
  // The field comes as a pointer to member, so one body serves all the SetDraw functions. The
  // result is the new state, not success: 0 means either switched off or no display.
  if (!gTInterfaceGame) return 0;
  // For example 1 and 257 (0x101) switch on, while 0, 2 and 256 switch off.
  gTInterfaceGame->*field = (value & 0xFF) == 1 ? 1 : 0;
  return static_cast<int8_t>(gTInterfaceGame->*field);
}
int8_t SetDrawLap(int32_t v) { return Switch(&TInterfaceGame::drawLap, v); }
int8_t SetDrawRank(int32_t v) { return Switch(&TInterfaceGame::drawRank, v); }
int8_t SetDrawPodName(int32_t v) { return Switch(&TInterfaceGame::drawPodName, v); }
int8_t SetDrawProgBar(int32_t v) { return Switch(&TInterfaceGame::drawProgressBar, v); }
int8_t SetDrawTarget(int32_t v) { return Switch(&TInterfaceGame::drawTarget, v); }
int8_t SetDrawPercent(int32_t v) { return Switch(&TInterfaceGame::drawPercent, v); }

// Values from 0 to 255 are kept as they are; no limit of 100 is applied here.
int8_t SetPercentIG(int32_t value) {
  if (!gTInterfaceGame) return 0;
  gTInterfaceGame->percent = static_cast<uint8_t>(value);
  return 1;
}

}  // namespace

// Switch and Ms stay internal helpers; the scripts get one named function for each element of the
// display.
void AttachScriptFncInGameDisplay() {
  SV_ATTACH_SCRIPT_BODY(SetFadeTextIndexIG);
  SV_ATTACH_SCRIPT_BODY(StartFadeTextIG);
  SV_ATTACH_SCRIPT_BODY(SetFadeTextIndexBoxIG);
  SV_ATTACH_SCRIPT_BODY(StartFadeTextBoxIG);
  SV_ATTACH_SCRIPT_BODY(StopFadeTextIG);
  SV_ATTACH_SCRIPT_BODY(SetColorIG);
  SV_ATTACH_SCRIPT_BODY(SetFontIG);
  SV_ATTACH_SCRIPT_BODY(SetLimitTime);
  SV_ATTACH_SCRIPT_BODY(SetFinishTime);
  SV_ATTACH_SCRIPT_BODY(SetTotalLimitTime);
  SV_ATTACH_SCRIPT_BODY(SetCalibrateTime);
  SV_ATTACH_SCRIPT_BODY(StopChrono);
  SV_ATTACH_SCRIPT_BODY(StartRespawnChrono);
  SV_ATTACH_SCRIPT_BODY(SetDrawLap);
  SV_ATTACH_SCRIPT_BODY(SetDrawRank);
  SV_ATTACH_SCRIPT_BODY(SetDrawPodName);
  SV_ATTACH_SCRIPT_BODY(SetDrawProgBar);
  SV_ATTACH_SCRIPT_BODY(SetDrawTarget);
  SV_ATTACH_SCRIPT_BODY(SetDrawPercent);
  SV_ATTACH_SCRIPT_BODY(SetPercentIG);
}
