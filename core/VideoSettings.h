#pragma once
#include <cstdint>
#include <vector>

// What the player chose for the picture on the VIDEO screen, kept in his own config.ini with the
// render scale (gRenderScale). The window and full-screen choices take effect at the next start;
// the pacing and the render scale from the next frame.
struct TVideoSettings {
  enum TDisplay : int32_t { kWindow = 0, kDesktopFullScreen = 1, kExclusiveFullScreen = 2 };
  static constexpr int32_t kFrameCapMin = 20;
  static constexpr int32_t kFrameCapMax = 500;
  static constexpr int32_t kFrameCapOff = -1;  // no cap: as fast as the machine, or the retrace, goes

  int32_t display = kWindow;
  int32_t modeWidth = 0, modeHeight = 0;      // the exclusive mode's size
  int32_t windowWidth = 0, windowHeight = 0;  // the window's last client size; 0 when none was kept
  int32_t vsync = 1;                          // wait for the vertical retrace where the driver can
  int32_t frameCap = 0;  // pictures a second at most; 0: the display's refresh rate; kFrameCapOff: none
  // The render scale was chosen, by the player or by the first race's timing; until then
  // config.ini holds none, and the next race times its frames to choose one.
  int32_t renderScaleChosen = 0;
};

extern TVideoSettings gVideoSettings;

// Each video setting under its key in config.ini (and its name for the scripts), in the order
// written: gVideoSettings' and the render scale.
struct TVideoSettingKey {
  const char* name;
  int32_t* value;
};
std::vector<TVideoSettingKey> VideoSettingKeys();
// The setting of that name; null for a name that is none.
int32_t* FindVideoSetting(const char* name);

// The settings as without a config.ini.
void ResetVideoSettings();
// Brings every setting into its range (a hand-edited file may hold anything).
void ClampVideoSettings();
