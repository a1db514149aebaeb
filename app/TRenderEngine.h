#pragma once
#include <cstdint>

#include "app/TKeyedList.h"
#include "app/TList.h"
#include "gfx/Vector.h"

namespace gfx {
struct Charset;
class TexDictionary;
}  // namespace gfx

class TRwObject;

// One queued debug text; the text is a copy the queue owns until it is drawn.
struct TDebugText {
  char* text;
  int32_t x;
  int32_t y;
  int32_t charset;  // 0 white, 1 red; others only through the in-game display
};

// Owner of the graphics kit's life cycle and of what several subsystems draw with.
class TRenderEngine {
 public:
  TRenderEngine();
  ~TRenderEngine();
  TRenderEngine(const TRenderEngine&) = delete;
  TRenderEngine& operator=(const TRenderEngine&) = delete;

  // window: the platform window the kit draws on (null: a hidden one of the back end's own).
  int Open(void* window);
  int Start();

  int PrintText(const char* text, int32_t x, int32_t y, int32_t charset);
  int DrawTexts();

  TKeyedList<TRwObject*> modelCache;
  TList<TDebugText> textQueue;
  gfx::TexDictionary* texDictionary = nullptr;
  gfx::TexDictionary* texDictionaryCopy = nullptr;
  gfx::V3d trackOrigin;      // new race models are placed here
  gfx::V3d interfaceOrigin;  // new interface models are placed here

 private:
  void ReleaseTexDictionary();
};

extern TRenderEngine* gTRenderEngine;
extern gfx::Charset* gCharsetWhite;
extern gfx::Charset* gCharsetRed;
