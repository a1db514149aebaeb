#pragma once
#include <cstdint>

#include "core/TKeyedList.h"
#include "core/TList.h"
#include "core/Timer.h"
#include "frontend/TDisplayAnchors.h"
#include "frontend/TInterfaceGamePulse.h"
#include "gfx/Font2d.h"
#include "gfx/Vector.h"
#include "render/VirtualScreen.h"

class TEntity;
class TEntityPod;
struct TRaceTimeText;
namespace gfx {
struct Brush2d;
struct Font2d;
class Texture;
}  // namespace gfx

// A fading text of the in-game display, shown by its text index. Places and sizes are kept on
// the 640 x 480 screen (y from the bottom edge, negative centres) and mapped when drawn.
struct TFadeText {
  int32_t index;
  gfx::Rgba colour;
  float size;  // 480ths of the screen height
  TNameKey font;
  int32_t boxed;  // flowed and centred in {x, y, width, height}
  float x;
  float y;
  float width;
  float height;
  TStopwatch clock;  // time in the current state
  float fadeIn;      // ms
  float hold;
  float fadeOut;
  uint8_t state;  // kFadeIn, kFadeShown, kFadeOut, kFadeDone
  int32_t flag;   // endless: shown until stopped
};

enum : uint8_t { kFadeIn = 0, kFadeShown = 1, kFadeOut = 2, kFadeDone = 3 };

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

// The display's colours by use; the scripts may replace any of them.
enum : int {
  kColourWrongWay = 0,
  kColourRank = 1,
  kColourSpeed = 2,
  kColourLap = 3,
  kColourTime = 4,
  kColourBestLap = 5,
  kColourModule = 6,
  kColourPercent = 7,
  kColourNegCounter = 8,
  kColourTimeFlash = 10,
  kColourPodName = 11,
  kColourTeam1 = 12,
  kColourTeam2 = 13,
  kColourRespawn = 14,
  kColourCount = 15,
};

// The in-game display of a race: texts drawn over the race picture each frame (lap, rank, times,
// speed, module, fading texts) and the entities of its interface set; null outside races.
class TInterfaceGame {
 public:
  // Loads the interface set "interface_game", the icons, the brush and the font "AB16".
  TInterfaceGame();
  // Clears the interface set and releases what the display holds.
  ~TInterfaceGame();
  TInterfaceGame(const TInterfaceGame&) = delete;
  TInterfaceGame& operator=(const TInterfaceGame&) = delete;

  // Per-frame update of the interface entities and the negative-bonus slots; 0 without a pod.
  int UpdateIG();
  // Draws the display's texts inside the interface camera's update; 1, 0 when an element failed.
  int Display();
  // Makes the loaded (or now loaded) font the display's; 0 for a null or unknown name.
  int SetFont(const char* name);
  // Draws the text in that colour at (x, y) of the 640 x 480 screen, y from the top, kept at its
  // distance from the picture's top left corner at the picture's scale; 1.
  int DrawTextAt(const char* text, float size, gfx::Rgba colour, float x, float y);

  // Fading texts. Set replaces the text of the same index; 0 for an index without text, or when
  // the text would never show (no time and not endless).
  int SetFadeText(int32_t index, float size, gfx::Rgba colour, float fadeIn, float hold, float fadeOut, float x,
                  float y, int32_t endless);
  // The countdown's form: white, in the given font.
  int SetFadeText(int32_t index, float size, const char* font, float fadeIn, float hold, float fadeOut, float x,
                  float y, int32_t endless);
  int SetFadeTextBox(int32_t index, float size, gfx::Rgba colour, float fadeIn, float hold, float fadeOut,
                     const float box[4], int32_t endless);
  int StartFadeText(int32_t index, float size, gfx::Rgba colour, float fadeIn, float x, float y);
  int StartFadeTextBox(int32_t index, float size, gfx::Rgba colour, float fadeIn, const float box[4]);
  // Fades out (or at 0 ms removes) the endless text of that index; 0 when there is none.
  int StopFadeText(int32_t index, float fadeOut);

  // Race time limits: a countdown from now (0 when all three are 0, which clears it) and the time
  // before its end from which it flashes.
  int SetLimitTime(int32_t hours, int32_t minutes, int32_t seconds);
  int SetFinishTime(int32_t seconds);

  // Creates and starts the flag holder's marker effect in flag games; 1.
  int CreateRatMarker();
  // Starts the respawn countdown over the pod; 0 without a pod.
  int StartRespawnChrono(TEntity* respawning);
  // The countdown's step, which Display runs before drawing its number: the seconds left (-1
  // when none runs), spoken from three on; at 0 "go", the text 403 and the countdown's end.
  int32_t StepRespawn();
  // Blinds the display (non-zero) or lets it see again (0); 1.
  int SetBlind(int32_t on);
  // A followed pod that is deleted gives way to the player's own pod, or to none (the display
  // then shows nothing) when that is the one deleted; a countdown pod that is deleted ends its
  // respawn countdown as the countdown's end does, without its "go"; and the flag holder is
  // looked up again, by the name the network gives, at the next update.
  void ForgetEntity(const TEntity& gone);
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
  int32_t wrongWayAllowed = 1;
  gfx::Texture* negativeBonusIcons[6] = {};  // no-turn, top-speed, blind, block-module, inverse-command, steal
  gfx::Texture* bonusPointIcons[kBonusPointCount] = {};  // one reference each, dropped with the display
  TNegIconSlot negIconSlots[3];
  TNegIconSlot* shownSlots[3] = {};  // the live slots in their display order
  uint8_t shownSlotCount = 0;
  TStopwatch negIconBlink;
  int32_t negIconBlinkVisible = 1;
  uint32_t totalLimitTime = 0;  // ms; the time a race may take, for the rating
  uint32_t calibrateTime = 0;   // ms of time left that rate full marks
  int32_t markerFlag = 0;  // flag info: a network FLAG or FOX game, whose holder is marked
  int32_t bonusRefresh = 0;  // the bonus stock icons are redrawn at the next update
  // Blinding: the life, energy, progress-bar, target and pod-name switches as they were before.
  static constexpr int kBlindSwitchCount = 5;
  int32_t blind = 0;
  int32_t blindSaved[kBlindSwitchCount] = {};
  TList<TFadeText> fadeTexts;

  // The entities of the interface set that show gauges, icons and markers; a missing one leaves
  // its element inert.
  TEntity* negIconEntities[3] = {};  // NB01 to NB03
  TEntity* bonusEntities[3] = {};    // B01 to B03: the stocked bonuses
  TEntity* lifeGauge = nullptr;      // lg02bis, whose texture scrolls
  TEntity* lifeFrame = nullptr;      // lg01
  TEntity* energyGauge = nullptr;    // eg03bis
  TEntity* energyLowGauge = nullptr; // eg03ter: while the active module costs more than is left
  TEntity* energyFrame = nullptr;    // eg10
  TEntity* chargeGauge = nullptr;    // eg02bis
  float lifeOffset = 0;              // texture offsets last given, -0.5 (empty) to 0 (full)
  float energyOffset = 0;
  float chargeOffset = 0;
  // Progress bar: the followed pod's marker, the other pods' and the flag holder's, and the bar.
  static constexpr int kMarkerCount = 9;
  TEntity* markers[kMarkerCount] = {};
  gfx::V3d markerStart[kMarkerCount] = {};
  TEntity* progressBar = nullptr;  // eg05bis
  float barLength = 0;             // along the bar's z axis
  int32_t barShown = 1;            // cleared once the switch has hidden everything
  TEntity* targetIcon = nullptr;
  TEntity* flagHolder = nullptr;
  int32_t flagHolderSeen = -1;  // the network's holder number at the last look
  // Respawn countdown.
  TGameStopwatch respawnClock;
  TEntity* respawnPod = nullptr;  // null: no countdown runs
  int32_t respawnLast = 4;        // the number shown last
  int32_t respawnEnabled = 0;

  // Drawing.
  gfx::Font2d* font = nullptr;
  TNameKey fontKey;
  gfx::Brush2d* brush = nullptr;
  // The display's texts and their dark copies, drawn in one draw a font at the end of the display.
  gfx::Font2dBatch texts;
  float margin = 32.0f;
  float clipBox[4] = {};  // x, y, W, H of the 2D device at creation
  // Places the display's 3D items as its texts while the race draws them.
  TDisplayAnchors anchors;

  // Switches, as the scripts set them.
  int32_t drawLife = 1;
  int32_t drawEnergy = 1;
  int32_t drawLap = 1;
  int32_t drawRank = 1;
  int32_t drawPodName = 0;
  int32_t drawMode = 1;
  int32_t drawPercent = 0;
  uint8_t percent = 100;
  int32_t drawProgressBar = 1;
  int32_t drawTarget = 1;
  int32_t wrongWayShown = 0;
  int32_t wrongWayText = 1;

  // Race time limits, ms.
  int32_t limitSet = 0;
  int32_t totalLimitSet = 0;
  int32_t limitTime = 0;
  int32_t limitStart = 0;  // the first player's race time when the limit was set
  int32_t finishTime = 10000;
  int32_t timerSounding = 0;  // the "Timer" sound plays

  gfx::Rgba colours[kColourCount];

  // Pulses on a change of value, and the flash of the time near its limit.
  TPulse rankPulse{0.5f, 500};
  TPulse lapPulse{0.5f, 500};
  TPulse timePulse{0.5f, 1000};
  TPulse bestLapPulse{1.0f, 1000};
  TPulse modulePulse{0.5f, 500};
  TPulse timeFlash{1.0f, 1000};
  int32_t lastRank = 0;
  int32_t lastLap = 0;
  uint32_t lastBestLap = 0;
  int32_t lastModule = -1;
  TEntity* previousPod = nullptr;

 private:
  // The followed pod as a pod; null (logged for the element) when there is none.
  TEntityPod* Pod(const char* element) const;
  // False (logged for the element) without font or brush.
  bool CanDraw(const char* element) const;
  // The 640 x 480 screen on the picture: places anchored to the picture's edges (the corner
  // items in its corners), sizes at the picture's scale.
  VirtualScreen Screen() const { return {clipBox[2], clipBox[3]}; }
  float AtX(float x) const { return Screen().AnchoredX(x); }
  float AtY(float y) const { return Screen().AnchoredY(y); }
  float Size(float size) const { return Screen().Size(size); }
  // Shows the text at a device place in size s of the virtual screen; moves the anchor to its end.
  void Show(const char* text, float size, gfx::Rgba colour, gfx::V2d* anchor);
  // The same in the font and device height given: every text of the display, the fading ones
  // too, is drawn over a dark copy of itself; the brush keeps the text's colour.
  void ShowShadowed(const gfx::Font2d* textFont, const char* text, float height, gfx::Rgba colour, gfx::V2d* anchor);
  // A text flowed in a box {x, y (bottom), width, height}, centred, over its dark copy.
  void FlowShadowed(const gfx::Font2d* textFont, const char* text, float height, const float box[4],
                    gfx::Rgba colour);
  float TextWidth(const char* text, float size) const;

  void UpdatePulses(TEntityPod& followed);
  void UpdateNegIcons();
  // The parts of UpdateIG; each 0 (logged) when its pod or entities are missing.
  void FindEntities();
  // A display that is switched off shows none of its entities, since it never updates them.
  void HideEntities();
  int DisplayLifeGauge();
  int DisplayPowerGauge();
  int DisplayBonusPlus();
  int DisplayBonus();
  void UpdateFlagInfo();
  int UpdateProgBar();
  int DisplayTargIcon();
  // The respawn countdown's number and voices, and its end.
  void DisplayRespawn();
  // The countdown stops and a network race gets back the state that its start kept (the pod's
  // death had ended the station's race).
  void EndRespawn();
  void UpdateWrongWay(TEntityPod& followed);
  void DrawFadeTexts();
  void DrawFadeText(TFadeText& fade, float alphaShare);
  int DisplayRank();
  int DisplaySpeed();
  int DisplayLapNum();
  int DisplayTime();
  int DisplayMode();
  int DisplayPercent();
  int DisplayNum();
  int DisplayPodName();
  // The name drawn over another pod and its colour.
  gfx::Rgba PodLabel(const TEntity& other, char (&name)[32]) const;
  // The race time shown, ms; true while it counts down towards a limit.
  int32_t ShownRaceTime(const TEntityPod& followed, bool* limited) const;
  void UpdateTimer(bool flashing);
  void ShowRaceTime(const TRaceTimeText& time, float size, gfx::Rgba colour, float right, float y);
};

extern TInterfaceGame* gTInterfaceGame;
