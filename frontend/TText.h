#pragma once
#include <cstdint>

#include "app/TList.h"

class TCamera;
class TEntity;

// One queued game text: a copy of its own, at a place of the 640 x 480 virtual screen or over
// an entity.
struct TTextRecord {
  char* text;
  float x;
  float y;
  TEntity* entity;  // null: drawn at (x, y)
};

// One indexed game text, a copy of its own.
struct TTextEntry {
  int16_t index;
  char* text;
};

// The game's texts and their per-frame print queues (normal and popup).
class TText {
 public:
  TText() = default;
  ~TText();
  TText(const TText&) = delete;
  TText& operator=(const TText&) = delete;

  // The default font and the drawing objects; 1, or 0 when they cannot be made.
  int Init();
  // The indexed game texts of "TEXTES\Textes.txt"; 1, or 0 when the file cannot be opened or read.
  int LoadTexts();
  // The text at that index, or null.
  const char* GetTextAtIndex(int32_t index) const;
  // Queues a copy of the string for the next PrintTextOnCamera (popup: PrintPopupTextOnCamera).
  int PrintString(const char* text, float x, float y, TEntity* entity, bool popup = false);
  // Draw the queue on the camera and empty it; 0 for a null camera.
  int PrintTextOnCamera(TCamera* camera);
  int PrintPopupTextOnCamera(TCamera* camera);
  void ClearTexts();
  void ClearPopupTexts();
  // Drops every queued record attached to the entity; 1.
  int RemoveEntityTexts(TEntity* entity);

  TList<TTextRecord> queue;
  TList<TTextRecord> popupQueue;
  TList<TTextEntry> texts;  // at most one entry per index
};

extern TText* gTText;
