#pragma once
#include <cstdint>

#include "core/TKeyedList.h"
#include "core/TList.h"
#include "gfx/Vector.h"

class TCamera;
class TEntity;
namespace gfx {
struct Brush2d;
struct Font2d;
}  // namespace gfx

// One queued game text, at a place of the 640 x 480 virtual screen (y from the bottom) or over an
// entity.
struct TTextRecord {
  char* text;       // own copy; null for an indexed text, looked up again when drawn
  int32_t index;
  TNameKey font;    // name hash of the font
  int32_t size;     // text height on the virtual screen, above 0
  gfx::Rgba colour1;  // left corners
  gfx::Rgba colour2;  // right corners
  float x;
  float y;
  TEntity* entity;  // null: drawn at (x, y)
  int32_t justification;  // over an entity: 0 left, 1 centre, 2 right
};

// One indexed game text, a copy of its own.
struct TTextEntry {
  int16_t index;
  char* text;
};

// The font that Init loads and the race interface starts with.
constexpr const char* kDefaultFont = "AB16";

// The game's texts, its fonts and the per-frame print queues (normal and popup).
class TText {
 public:
  TText() = default;
  ~TText();
  TText(const TText&) = delete;
  TText& operator=(const TText&) = delete;

  // The default font and the brush; 1, or 0 without a brush.
  int Init();
  // The indexed game texts of "TEXTES\Textes.txt"; 1, or 0 when the file cannot be opened or read.
  int LoadTexts();
  // Reads the font from "TEXTES\FONTS\" once and keeps it; 1, or 0 for a null or unreadable name.
  int LoadFont(const char* name);
  // The loaded font of that name, loading it first when needed; null when it cannot be read.
  gfx::Font2d* GetFont(const char* name);
  // The text at that index, or null.
  const char* GetTextAtIndex(int32_t index) const;
  // Queue an indexed text or a copy of the string for the next draw of the frame; 1 queued, 0
  // refused (unknown index or font, null string, size 0 or less, a negative place without an
  // entity).
  int PrintText(int32_t index, const char* font, int32_t size, int32_t justification, gfx::Rgba colour1,
                gfx::Rgba colour2, gfx::V2d position, TEntity* entity);
  int PrintString(const char* text, const char* font, int32_t size, int32_t justification, gfx::Rgba colour1,
                  gfx::Rgba colour2, gfx::V2d position, TEntity* entity);
  // Draw the queue on the camera and empty it; 0 for a null camera.
  int PrintTextOnCamera(TCamera* camera);
  // The popup's queue is drawn and emptied too, but what it drew is kept: a picture asked for again
  // with no frame between (the window uncovered while the game stands still without the focus)
  // draws it again with PrintShownPopupTextOnCamera, or the popup would stand there without its texts.
  int PrintPopupTextOnCamera(TCamera* camera);
  int PrintShownPopupTextOnCamera(TCamera* camera);
  void ClearTexts();
  void ClearPopupTexts();
  // Drops every queued record attached to the entity; 1.
  int RemoveEntityTexts(TEntity* entity);
  // The text-entry alphabet: the 26 capitals and a blank; 1, 0 without memory.
  int LoadAlphabet(int32_t unused);

  gfx::Brush2d* brush = nullptr;
  TList<TTextEntry> texts;  // at most one entry per index
  TKeyedList<gfx::Font2d*> fonts;
  TList<TTextRecord> queue;
  TList<TTextRecord> popupQueue;
  TList<TTextRecord> popupShown;  // the popup's texts of the last picture drawn
  char* alphabet = nullptr;
  uint8_t alphabetSize = 0;

 private:
  int Queue(const char* text, int32_t index, const char* font, int32_t size, int32_t justification,
            gfx::Rgba colour1, gfx::Rgba colour2, gfx::V2d position, TEntity* entity);
  // Draws the records on the camera, and empties the list unless asked to keep it.
  int DrawQueue(TList<TTextRecord>& list, TCamera* camera, const char* caller, bool keep = false);
  // Draws the string at a place of the virtual screen / flowed over the entity's screen box.
  void ShowTextAt(const TTextRecord& record, const char* text, gfx::Font2d* font);
  void ShowText(const TTextRecord& record, const char* text, gfx::Font2d* font, TCamera* camera);
};

extern TText* gTText;
