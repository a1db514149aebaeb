#pragma once
#include <cstdint>

#include "app/TList.h"
#include "gfx/Vector.h"

class TEntity;
namespace gfx {
class Texture;
}

// A fading text of the in-game display, shown by its text index.
struct TFadeText {
  int32_t index;
  float size;    // 480ths of the screen height
  uint32_t start;  // program-clock ms when it was set
  float fadeIn;  // the three timing values, ms
  float hold;
  float fadeOut;
  float x;  // 640ths of the width, -1 centred
  float y;  // 480ths of the height, -1 centred
  int32_t flag;
};

// The in-game display of a race; null outside races.
class TInterfaceGame {
 public:
  TInterfaceGame() = default;
  ~TInterfaceGame();
  TInterfaceGame(const TInterfaceGame&) = delete;
  TInterfaceGame& operator=(const TInterfaceGame&) = delete;

  // Per-frame update, before drawing.
  void UpdateIG();
  // Draws the display inside the interface camera's update.
  void Display();
  // Draws the text in that colour at (x, y) of the 640 x 480 screen, y from the top, scaled to the
  // real screen; 1.
  int DrawTextAt(const char* text, float size, gfx::Rgba colour, float x, float y);
  // Shows or replaces the fading text of that index; 0 when the index has no text.
  int SetFadeText(int32_t index, float size, const char* font, float fadeIn, float hold, float fadeOut, float x,
                  float y, int32_t flag);
  // Creates and starts the marker effect when the marker flag is set; 1.
  int CreateRatMarker();
  // Asks the next update to redraw the bonus stock icons (refresh 1).
  void RefreshBonus(int32_t refresh) { bonusRefresh = refresh; }

  TEntity* pod = nullptr;  // the pod the display follows
  int32_t podChanged = 0;  // the next update redraws for a new pod
  char countdownFont[16] = "AB16";
  int32_t wrongWayAllowed = 0;
  gfx::Texture* negativeBonusIcons[6] = {};
  int32_t markerFlag = 0;
  int32_t bonusRefresh = 0;  // the bonus stock icons are redrawn at the next update
  TList<TFadeText> fadeTexts;
};

extern TInterfaceGame* gTInterfaceGame;
