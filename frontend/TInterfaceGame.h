#pragma once
#include <cstdint>

#include "app/TList.h"
#include "app/Timer.h"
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

// One of the three icons the display shows for a while with a number: negative bonuses and
// bonus points.
struct TNegIconSlot {
  gfx::Texture* texture = nullptr;  // null: the slot is free
  uint8_t value = 0;
  TStopwatch timer;  // since the icon was last set
};

// The bonus points a pod earns, in the order of their icons.
enum : int {
  kBonusPointLooping = 0,
  kBonusPointSpin = 1,
  kBonusPointOvertaking = 2,
  kBonusPointKill = 3,
  kBonusPointShieldHit = 4,
  kBonusPointCount = 5,
};

// The in-game display of a race; null outside races.
class TInterfaceGame {
 public:
  TInterfaceGame() = default;
  // Drops its references of the bonus-point icons.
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
  // Reads the five bonus-point icons into the render engine's dictionary; 0 when one is missing
  // (logged; that icon is then never shown).
  int LoadBPTextures();
  // Shows the icon with its number: the slot already showing it is refreshed, else the first
  // free slot takes it. 0 when all three are taken or there is no icon.
  int AddBonusNegIcon(gfx::Texture* icon, uint8_t value);

  TEntity* pod = nullptr;  // the pod the display follows
  int32_t podChanged = 0;  // the next update redraws for a new pod
  char countdownFont[16] = "AB16";
  int32_t wrongWayAllowed = 0;
  gfx::Texture* negativeBonusIcons[6] = {};  // no-turn, top-speed, blind, block-module, inverse-command, steal
  gfx::Texture* bonusPointIcons[kBonusPointCount] = {};  // one reference each, dropped with the display
  TNegIconSlot negIconSlots[3];
  TStopwatch negIconBlink;
  int32_t negIconBlinkVisible = 1;
  uint32_t totalLimitTime = 0;  // ms; the time a race may take, for the rating
  uint32_t calibrateTime = 0;   // ms of time left that rate full marks
  int32_t markerFlag = 0;
  int32_t bonusRefresh = 0;  // the bonus stock icons are redrawn at the next update
  TList<TFadeText> fadeTexts;
};

extern TInterfaceGame* gTInterfaceGame;
