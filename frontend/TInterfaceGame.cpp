#include "frontend/TInterfaceGame.h"

#include <cstring>

#include "app/DebugLog.h"
#include "app/GameFrame.h"
#include "app/TRenderEngine.h"
#include "app/Timer.h"
#include "frontend/TText.h"
#include "gfx/Camera.h"
#include "gfx/CameraRender.h"
#include "gfx/Charset.h"
#include "gfx/CharsetFont.h"
#include "gfx/Texture.h"
#include "gfx/Toolkit2d.h"

TInterfaceGame* gTInterfaceGame = nullptr;

namespace {

// The display draws on the camera in its update: the 2D toolkit is bound to that camera's frame
// buffer, whose size scales the 640 x 480 screen. False outside a camera update.
bool BindScreen(float* width, float* height) {
  const gfx::Camera* camera = gfx::CurrentCameraObject();
  if (!camera || !camera->raster) return false;
  gfx::Set2dCamera(camera->raster);
  gfx::Get2dClipSize(width, height);
  return *width > 0 && *height > 0;
}

bool Ended(const TFadeText& fade) {
  if (fade.flag) return false;  // shown until stopped
  const float elapsed = static_cast<float>(TimeDiff(GetTimeMs(), static_cast<int32_t>(fade.start)));
  return elapsed >= fade.fadeIn + fade.hold + fade.fadeOut;
}

}  // namespace

TInterfaceGame::~TInterfaceGame() {
  for (gfx::Texture* icon : bonusPointIcons)
    if (icon) gfx::Texture::Destroy(icon);
}

void TInterfaceGame::UpdateIG() {
  for (auto* node = fadeTexts.head; node;) node = Ended(node->value) ? fadeTexts.Remove(node) : node->next;
}

// Fade texts are placed with y from the bottom edge, DrawTextAt takes it from the top; a
// negative coordinate centres the text on that axis.
void TInterfaceGame::Display() {
  float width = 0, height = 0;
  if (gHideInterfaceGame || !gTText || !BindScreen(&width, &height)) return;
  for (auto* node = fadeTexts.head; node; node = node->next) {
    const TFadeText& fade = node->value;
    const char* text = gTText->GetTextAtIndex(fade.index);
    if (!text) continue;
    const float textWidth = static_cast<float>(std::strlen(text) * gfx::kCharsetCellWidth) * 640.0f / width;
    const float textHeight = static_cast<float>(gfx::kCharsetCellHeight) * 480.0f / height;
    const float x = fade.x < 0 ? (640.0f - textWidth) / 2 : fade.x;
    const float y = fade.y < 0 ? (480.0f - textHeight) / 2 : 480.0f - fade.y - textHeight;
    DrawTextAt(text, fade.size, {255, 255, 255, 255}, x, y);
  }
}

// The display's fonts come with the front end's drawing; until then texts are printed with the
// kit's debug charset, whose size and colour are fixed.
int TInterfaceGame::DrawTextAt(const char* text, float, gfx::Rgba, float x, float y) {
  float width = 0, height = 0;
  if (!text || !BindScreen(&width, &height)) return 1;
  gfx::CharsetPrint(gCharsetWhite, text, static_cast<int>(x * width / 640.0f), static_cast<int>(y * height / 480.0f));
  return 1;
}

int TInterfaceGame::SetFadeText(int32_t index, float size, const char*, float fadeIn, float hold, float fadeOut,
                                float x, float y, int32_t flag) {
  if (!gTText || !gTText->GetTextAtIndex(index)) {
    DebugPrintf("ERROR in TInterfaceGame::SetFadeText(): Cannot find the text at index %d !", index);
    return 0;
  }
  // A text with no time to be seen and no endless flag would never show.
  if (fadeIn <= 0 && hold <= 0 && fadeOut <= 0 && !flag) return 0;
  for (auto* node = fadeTexts.head; node;) node = node->value.index == index ? fadeTexts.Remove(node) : node->next;
  const TFadeText fade{index, size, static_cast<uint32_t>(GetTimeMs()), fadeIn, hold, fadeOut, x, y, flag};
  return fadeTexts.Append(fade) ? 1 : 0;
}

// The marker effect comes with the flag games' effects; nothing to start until then.
int TInterfaceGame::CreateRatMarker() { return 1; }
