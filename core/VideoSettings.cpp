#include "core/VideoSettings.h"

#include <algorithm>
#include <cstring>

#include "core/AppState.h"

TVideoSettings gVideoSettings;

std::vector<TVideoSettingKey> VideoSettingKeys() {
  TVideoSettings& v = gVideoSettings;
  return {{"Display", &v.display},         {"ModeWidth", &v.modeWidth}, {"ModeHeight", &v.modeHeight},
          {"WindowWidth", &v.windowWidth}, {"WindowHeight", &v.windowHeight}, {"VSync", &v.vsync},
          {"FrameCap", &v.frameCap},       {"RenderScale", &gRenderScale}};
}

int32_t* FindVideoSetting(const char* name) {
  for (const TVideoSettingKey& key : VideoSettingKeys())
    if (name && std::strcmp(name, key.name) == 0) return key.value;
  return nullptr;
}

void ResetVideoSettings() {
  gVideoSettings = TVideoSettings();
  gRenderScale = 100;
}

void ClampVideoSettings() {
  TVideoSettings& v = gVideoSettings;
  if (v.display < TVideoSettings::kWindow || v.display > TVideoSettings::kExclusiveFullScreen)
    v.display = TVideoSettings::kWindow;
  // Each of the mode's sides on its own: the VIDEO screen sets them one after the other, and a
  // size with a side of 0 matches no mode of the display.
  v.modeWidth = std::max(v.modeWidth, 0);
  v.modeHeight = std::max(v.modeHeight, 0);
  if (v.windowWidth <= 0 || v.windowHeight <= 0) v.windowWidth = v.windowHeight = 0;
  v.vsync = v.vsync != 0 ? 1 : 0;
  if (v.frameCap < 0) {
    v.frameCap = TVideoSettings::kFrameCapOff;
  } else if (v.frameCap != 0) {
    v.frameCap = std::clamp(v.frameCap, TVideoSettings::kFrameCapMin, TVideoSettings::kFrameCapMax);
  }
  gRenderScale = std::clamp<int32_t>(gRenderScale, kMinRenderScale, 100);
}
