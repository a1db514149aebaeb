/*
 * Brings the graphics kit up and down and queues debug texts. The calls have an order: the
 * constructor initialises the kit, Open attaches the plugins and opens the device, and Start
 * installs what drawing and texture reading need. The destructor goes back through the same
 * stages. Texts take a path of their own: PrintText copies them into textQueue, and DrawTexts
 * draws them and empties it.
 */
#include "render/TRenderEngine.h"

#include <cstdlib>

#include "core/DebugLog.h"
#include "core/GameState.h"
#include "core/Memory.h"
#include "render/RpAtomicExtInfos.h"
#include "render/RpNamePlugins.h"
#include "render/TSortedAtomics.h"
#include "gfx/Charset.h"
#include "gfx/Engine.h"
#include "gfx/Image.h"
#include "gfx/KitPlugins.h"
#include "gfx/PngImage.h"
#include "gfx/TexDictionary.h"
#include "gfx/Texture.h"
#include "gfx/Toolkit2d.h"
#include "gfx/gl/GlDevice.h"

TRenderEngine* gTRenderEngine = nullptr;
TRenderCallbacks gRenderCallbacks{};
int32_t gSkipNextFlip = 0;
uint32_t gObjectCountBeforePvs = 0;
uint32_t gObjectCountAfterPvs = 0;

// The event is dropped while the engine, its race camera or the callback is null, so callers need
// no test of their own.
void SendRaceCameraEvent(int32_t code, float value) {
  if (gTRenderEngine && gTRenderEngine->raceCamera && gRenderCallbacks.CameraEvent)
    gRenderCallbacks.CameraEvent(gTRenderEngine->raceCamera, code, value);
}
gfx::Charset* gCharsetWhite = nullptr;
gfx::Charset* gCharsetRed = nullptr;

namespace {

// The reader in place before Start: TextureReadHook calls it, and StopKit puts it back.
gfx::TextureReadCallback gSavedTextureRead = nullptr;

// Textures are read without their mask images; the mask's name is kept on the texture.
gfx::Texture* TextureReadHook(const char* name, const char* maskName) {
  gfx::Texture* texture = gSavedTextureRead(name, "");
  // MaterialIsTransparent takes a non-empty mask name as the sign of a transparent texture, so the
  // name must be kept even though the mask image is not read.
  if (texture && maskName && *maskName) texture->SetMaskName(maskName);
  return texture;
}

// One row of the plugin table: the attach function and the text logged when it returns false.
struct PluginStep {
  bool (*attach)();
  const char* failure;
};

// These wrappers give the three attach functions the bool signature that PluginStep's pointer
// requires.
bool AtomicName() { return RpAtomicNamePluginAttach() != 0; }
bool MaterialName() { return RpMaterialNamePluginAttach() != 0; }
bool AtomicExtInfos() { return RpAtomicExtInfosPluginAttach() != 0; }

// The order matters: plugin slots are laid out in it.
const PluginStep kPlugins[] = {
    {gfx::WorldPluginAttach, " Erreur: RpWorldPluginAttach  !!!"},
    {gfx::SplinePluginAttach, " Erreur: RpSplinePluginAttach  !!!"},
    {gfx::MatFXPluginAttach, "Erreur : RpMatFXPluginAttach() !!!"},
    {AtomicName, " Erreur: RpAtomicNamePluginAttach  !!!"},
    {MaterialName, " Erreur: RpMaterialNamePluginAttach  !!!"},
    {gfx::HAnimPluginAttach, " Erreur: RpHAnimPluginAttach  !!!"},
    {gfx::SkinPluginAttach, " Erreur: RpSkinPluginAttach  !!!"},
    {gfx::RandomPluginAttach, " Erreur: RpRandomPluginAttach  !!!"},
    {gfx::CollisionPluginAttach, " Erreur: RpCollisionPluginAttach  !!!"},
    {gfx::LODAtomicPluginAttach, " Erreur: RpLODAtomicPluginAttach  !!!"},
    {gfx::ParticlesAtomicPluginAttach, " Erreur: RpParticlesAtomicPluginAttach  !!!"},
    {AtomicExtInfos, " Erreur: RpAtomicExtInfosPluginAttach  !!!"},
    {gfx::MorphPluginAttach, " Erreur: RpMorphPluginAttach  !!!"},
    {gfx::UserDataPluginAttach, " Erreur: RpUserDataPluginAttach   !!!"},
    {gfx::PVSPluginAttach, " Erreur: RpPVSPluginAttach  !!!"},
};

}  // namespace

TRenderEngine::TRenderEngine() {
  // Static, so that the table handed over by address outlives the constructor.
  static const gfx::MemoryFunctions kMemory{std::malloc, std::free, std::realloc, std::calloc};
  // The game draws with GL unless a back end was chosen before (tests choose the null one).
  if (!gfx::GetDeviceFactory()) gfx::SetDeviceFactory(gfx::gl::CreateGlDevice);
  if (!gfx::EngineInit(&kMemory)) DebugPrintf(" Erreur: RwEngineInit  !!!");
  gSortBias = 0.01f;
}

int TRenderEngine::Open(void* window) {
  // Plugins are attached before EngineOpen, since they lay out slots in the kit's objects. The
  // first failure returns 0 and the device is not opened.
  for (const PluginStep& step : kPlugins) {
    if (!step.attach()) {
      DebugPrintf("%s", step.failure);
      return 0;
    }
  }
  if (!gfx::EngineOpen(window)) {
    DebugPrintf(" Erreur: RwEngineOpen  !!!");
    return 0;
  }
  return 1;
}

int TRenderEngine::Start() {
  // 0xA00000 is 10 x 1,048,576, or 10,485,760 bytes, set before the engine starts.
  gfx::EngineSetResourceArenaSize(0xA00000);
  if (!gfx::EngineStart()) {
    gfx::EngineClose();
    gfx::EngineTerm();
    DebugPrintf(" Erreur: RwEngineStart  !!!");
    return 0;
  }
  if (!gfx::RegisterImageFormat("png", gfx::ReadPngImage)) return 0;
  // The old reader has to be saved before the hook replaces it: the hook itself calls it for each
  // texture.
  gSavedTextureRead = gfx::GetTextureReadCallback();
  gfx::SetTextureReadCallback(TextureReadHook);
  gCharsetWhite = gfx::CharsetCreate({255, 255, 255, 128}, {0, 0, 0, 0});
  gCharsetRed = gfx::CharsetCreate({255, 0, 0, 128}, {0, 0, 0, 0});
  texDictionary = gfx::TexDictionary::Create();
  // A second pointer to the same dictionary, not a second dictionary.
  texDictionaryCopy = texDictionary;
  gfx::TexDictionary::SetCurrent(texDictionary);
  return 1;
}

// Nothing is drawn here: the text is copied, so the caller may reuse its buffer at once, and waits
// for DrawTexts. With gDisplayInfo at zero the text is dropped and the result is 0.
int TRenderEngine::PrintText(const char* text, int32_t x, int32_t y, int32_t charset) {
  if (!gDisplayInfo || !text) return 0;
  char* copy = MemCopyText(text);
  if (!copy) return 0;
  if (!textQueue.Append({copy, x, y, charset})) {
    // The queue did not take the copy, so ClearTexts would not find it and it is freed here.
    MemFree(copy);
    return 0;
  }
  return 1;
}

int TRenderEngine::DrawTexts() {
  for (auto* node = textQueue.head; node; node = node->next) {
    const TDebugText& t = node->value;
    // The in-game display has the first try. When it is absent or returns false, charset 0 prints
    // in white, 1 in red, and a text with another number is not drawn.
    if (gRenderCallbacks.DrawDisplayText && gRenderCallbacks.DrawDisplayText(t.text, t.x, t.y)) continue;
    if (t.charset == 0) {
      gfx::CharsetPrint(gCharsetWhite, t.text, t.x, t.y);
    } else if (t.charset == 1) {
      gfx::CharsetPrint(gCharsetRed, t.text, t.x, t.y);
    }
  }
  ClearTexts();
  return 1;
}

void TRenderEngine::ClearTexts() {
  // The nodes hold plain pointers, so the copies are freed first; after Clear nothing would lead
  // to them any more.
  for (auto* node = textQueue.head; node; node = node->next) MemFree(node->value.text);
  textQueue.Clear();
}

// Undoes Start while the engine still runs, with EngineStop last. The character sets are set to
// null so that no pointer to a destroyed one remains.
void TRenderEngine::StopKit() {
  gfx::CharsetDestroy(gCharsetWhite);
  gfx::CharsetDestroy(gCharsetRed);
  gCharsetWhite = gCharsetRed = nullptr;
  gfx::Close2d();
  // The kit keeps the texture-read function and the image formats over a stop, and Start
  // installs both again: they go back to the kit's own first.
  if (gSavedTextureRead) gfx::SetTextureReadCallback(gSavedTextureRead);
  // Null again, so that another call does not install an old reader; the test above also covers a
  // Start that ended before the hook was set.
  gSavedTextureRead = nullptr;
  gfx::ClearImageFormats();
  gfx::EngineStop();
}

// The dictionary and the worlds go while the kit still runs; StopKit, EngineClose and EngineTerm
// then undo Start, Open and the constructor, in that order.
TRenderEngine::~TRenderEngine() {
  ReleaseTexDictionary();
  DestroyWorlds();
  StopKit();
  gfx::EngineClose();
  gfx::EngineTerm();
  ClearTexts();
  modelCache.Clear();
}
