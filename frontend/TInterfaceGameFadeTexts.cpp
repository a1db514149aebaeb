/*
 * Keeps a list of screen texts that fade in, hold and fade out, and draws them. The setters append
 * one entry at the tail of the list, and the font and box variants then adjust that tail entry. At
 * each draw an entry's own stopwatch moves it through its states; a finished entry is removed and
 * the others are drawn with their alpha scaled. An endless text stays fully shown until
 * StopFadeText gives it a fade-out.
 */
#include <algorithm>

#include "core/DebugLog.h"
#include "core/NameHash.h"
#include "frontend/TInterfaceGame.h"
#include "frontend/TText.h"
#include "gfx/Font2d.h"
#include "gfx/Toolkit2d.h"

namespace {

constexpr gfx::Rgba kWhite{255, 255, 255, 255};

// Restarting the clock makes each state count from its own entry, so a late frame does not shorten
// the next state: 450 ms into a 400 ms fade-in, the hold still starts at 0.
void EnterState(TFadeText& fade, uint8_t state) {
  fade.state = state;
  fade.clock.Start();
}

// Runs the states the elapsed time has passed and gives the alpha share (0 to 1) to draw with.
float Advance(TFadeText& fade) {
  for (;;) {
    const auto elapsed = static_cast<float>(fade.clock.Elapsed());
    switch (fade.state) {
      case kFadeIn:
        // A zero duration fails this test, so it is never divided by, and the loop passes on to
        // the next state in the same call.
        if (elapsed < fade.fadeIn) return elapsed / fade.fadeIn;
        EnterState(fade, fade.hold > 0 || fade.flag ? kFadeShown : kFadeOut);
        break;
      case kFadeShown:
        if (fade.flag || elapsed < fade.hold) return 1;
        EnterState(fade, kFadeOut);
        break;
      case kFadeOut:
        if (elapsed < fade.fadeOut) return 1 - elapsed / fade.fadeOut;
        fade.state = kFadeDone;
        break;
      default: return 0;
    }
  }
}

}  // namespace

int TInterfaceGame::SetFadeText(int32_t index, float size, gfx::Rgba colour, float fadeIn, float hold,
                                float fadeOut, float x, float y, int32_t endless) {
  if (!gTText || !gTText->GetTextAtIndex(index)) {
    DebugPrintf("ERROR in TInterfaceGame::SetFadeText(): Cannot find the text at index %d !", index);
    return 0;
  }
  const uint8_t first = fadeIn > 0 ? kFadeIn : hold > 0 || endless ? kFadeShown : fadeOut > 0 ? kFadeOut : kFadeDone;
  // Returning before the removal below leaves a running text with the same index untouched.
  if (first == kFadeDone) return 0;  // it would never show
  // An index has at most one entry, so setting a text again restarts it instead of drawing it
  // twice.
  for (auto* node = fadeTexts.head; node;) node = node->value.index == index ? fadeTexts.Remove(node) : node->next;
  TFadeText fade{index, colour, size, fontKey, 0, x, y, 0, 0, {}, fadeIn, hold, fadeOut, first, endless};
  fade.clock.Start();
  return fadeTexts.Append(fade) ? 1 : 0;
}

int TInterfaceGame::SetFadeText(int32_t index, float size, const char* fontName, float fadeIn, float hold,
                                float fadeOut, float x, float y, int32_t endless) {
  if (!SetFadeText(index, size, kWhite, fadeIn, hold, fadeOut, x, y, endless)) return 0;
  // The call above has just appended the entry, so the tail is the new text; with no font name or
  // an unknown one it keeps the interface's current font.
  if (fontName && gTText->GetFont(fontName)) fadeTexts.tail->value.font = TNameKey::From(NameHash64(fontName));
  return 1;
}

int TInterfaceGame::SetFadeTextBox(int32_t index, float size, gfx::Rgba colour, float fadeIn, float hold,
                                   float fadeOut, const float box[4], int32_t endless) {
  if (!SetFadeText(index, size, colour, fadeIn, hold, fadeOut, box[0], box[1], endless)) return 0;
  TFadeText& fade = fadeTexts.tail->value;
  fade.boxed = 1;
  fade.width = box[2];
  fade.height = box[3];
  return 1;
}

int TInterfaceGame::StartFadeText(int32_t index, float size, gfx::Rgba colour, float fadeIn, float x, float y) {
  // Hold and fade-out can be 0 because the endless flag keeps the text in its shown state.
  return SetFadeText(index, size, colour, fadeIn, 0, 0, x, y, 1);
}

int TInterfaceGame::StartFadeTextBox(int32_t index, float size, gfx::Rgba colour, float fadeIn, const float box[4]) {
  return SetFadeTextBox(index, size, colour, fadeIn, 0, 0, box, 1);
}

int TInterfaceGame::StopFadeText(int32_t index, float fadeOut) {
  for (auto* node = fadeTexts.head; node; node = node->next) {
    TFadeText& fade = node->value;
    // Only endless texts can be stopped; once the flag is cleared below, a second call finds
    // nothing and returns 0.
    if (fade.index != index || !fade.flag) continue;
    if (fadeOut <= 0) {
      fadeTexts.Remove(node);
      return 1;
    }
    fade.flag = 0;
    fade.fadeOut = fadeOut;
    EnterState(fade, kFadeOut);
    return 1;
  }
  return 0;
}

void TInterfaceGame::DrawFadeTexts() {
  for (auto* node = fadeTexts.head; node;) {
    const float share = Advance(node->value);
    if (node->value.state == kFadeDone) {
      node = fadeTexts.Remove(node);
      continue;
    }
    DrawFadeText(node->value, share);
    node = node->next;
  }
}

// Places and boxes are mapped from the 640 x 480 screen; a negative coordinate centres the text
// (or its box) on that axis.
void TInterfaceGame::DrawFadeText(TFadeText& fade, float share) {
  // The entry holds a font key, so the font is looked up at each draw. If it is missing, the text
  // is not drawn, but its states still run and it leaves the list on time.
  const auto* fontNode = gTText ? gTText->fonts.Find(fade.font) : nullptr;
  if (!gTText) {
    DebugPrintf("ERROR in TInterfaceGame::ShowFadeTextAt(): 'gTText' is NULL !");
    return;
  }
  if (!fontNode) {
    DebugPrintf("ERROR in TInterfaceGame::ShowFadeTextAt(): No font assigned to the game interface !");
    return;
  }
  if (!brush) {
    DebugPrintf("ERROR in TInterfaceGame::ShowFadeTextAt(): No brush was allocated for the game interface !");
    return;
  }
  const char* text = gTText->GetTextAtIndex(fade.index);
  if (!text) return;
  gfx::Rgba colour = fade.colour;
  // The share scales the text's own alpha: 0.5 of 255 gives 127.
  colour.alpha = static_cast<uint8_t>(std::clamp(share, 0.0f, 1.0f) * static_cast<float>(fade.colour.alpha));
  const float height = Size(fade.size);
  const float w = clipBox[2], h = clipBox[3];
  if (fade.boxed) {
    // A box keeps its middle's place, so that a box across the screen's middle stays centred.
    float box[4] = {AtX(fade.x + fade.width / 2) - Size(fade.width) / 2, AtY(fade.y + fade.height / 2) - Size(fade.height) / 2,
                    Size(fade.width), Size(fade.height)};
    if (fade.x < 0) box[0] = (w - box[2]) / 2;
    if (fade.y < 0) box[1] = (h - box[3]) / 2;
    FlowShadowed(fontNode->value, text, height, box, colour);
    return;
  }
  gfx::V2d anchor{AtX(fade.x), AtY(fade.y)};
  if (fade.x < 0) anchor.x = (w - gfx::Font2dStringWidth(fontNode->value, text, height)) / 2;
  if (fade.y < 0) anchor.y = (h - height) / 2;
  ShowShadowed(fontNode->value, text, height, colour, &anchor);
}
