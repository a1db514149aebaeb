// The VIDEO screen's script functions: the video settings by name, the display's full-screen
// sizes, and keeping the choices in the player's config.ini.
#include <vector>

#include "core/AppState.h"
#include "core/GameState.h"
#include "core/VideoSettings.h"
#include "gfx/Engine.h"
#include "script/ScriptBinding.h"

namespace {

// The exclusive modes' sizes of the display the game runs on, each once, in the kit's order.
std::vector<gfx::VideoMode> FullScreenSizes() {
  std::vector<gfx::VideoMode> sizes;
  for (int i = 0; i < gfx::EngineGetNumVideoModes(); ++i) {
    gfx::VideoMode mode;
    if (!gfx::EngineGetVideoModeInfo(&mode, i) || !(mode.flags & gfx::kVideoModeExclusive)) continue;
    bool known = false;
    for (const gfx::VideoMode& size : sizes) known = known || (size.width == mode.width && size.height == mode.height);
    if (!known) sizes.push_back(mode);
  }
  return sizes;
}

gfx::VideoMode FullScreenSize(int32_t index) {
  const std::vector<gfx::VideoMode> sizes = FullScreenSizes();
  return index >= 0 && index < static_cast<int32_t>(sizes.size()) ? sizes[index] : gfx::VideoMode{};
}

int32_t GetVideoSetting(const char* name) {
  const int32_t* value = FindVideoSetting(name);
  return value ? *value : 0;
}

int8_t SetVideoSetting(const char* name, int32_t value) {
  int32_t* setting = FindVideoSetting(name);
  if (!setting) return 0;
  *setting = value;
  // The player's own scale: no timing of a race changes it again.
  if (setting == &gRenderScale) gVideoSettings.renderScaleChosen = 1;
  ClampVideoSettings();
  return 1;
}

int32_t GetVideoModeCount() { return static_cast<int32_t>(FullScreenSizes().size()); }

int32_t GetVideoModeWidth(int32_t index) { return FullScreenSize(index).width; }

int32_t GetVideoModeHeight(int32_t index) { return FullScreenSize(index).height; }

int8_t SaveVideoSettings() { return gGameTop.WriteConfigIni() ? 1 : 0; }

}  // namespace

void AttachScriptFncDisplay() {
  SV_ATTACH_SCRIPT_BODY(GetVideoSetting);
  SV_ATTACH_SCRIPT_BODY(SetVideoSetting);
  SV_ATTACH_SCRIPT_BODY(GetVideoModeCount);
  SV_ATTACH_SCRIPT_BODY(GetVideoModeWidth);
  SV_ATTACH_SCRIPT_BODY(GetVideoModeHeight);
  SV_ATTACH_SCRIPT_BODY(SaveVideoSettings);
}
