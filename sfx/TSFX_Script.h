#pragma once
#include <cstdint>
#include <string>

#include "render/ApplyEffectSettings.h"
#include "core/TKeyedList.h"
#include "sfx/TSFXKeyChannels.h"
#include "sfx/TSFXObject.h"

class TScriptManager;
namespace gfx {
class Atomic;
class Clump;
class Texture;
}  // namespace gfx

// The effect whose content an effect script describes: "SFX\<script>.lua", run again at every
// Load with gCurrentSFX on the effect. The script names a mesh and the entity (or the atomic of
// the entity's clump) it hangs on, gives the atomics keyframed colour, transparency and texture
// scroll, their drawing settings and texture animations, and schedules child effects at frames
// of the effect.
class TSFX_Script : public TSFXObject {
 public:
  TSFX_Script(const char* name, TScriptManager* scriptManager, const char* scriptName);
  ~TSFX_Script() override;

  void Load() override;
  void Start() override;
  void Stop() override;
  void Release() override;
  void SetClump(gfx::Clump* clump) override;
  void LetGo(const TEntity& entity) override;
  int Update(int32_t near) override;
  void Render(gfx::Frame* camera) override;
  bool IsReady() const override { return ShownNow(); }
  int32_t GetClassFlag() const override { return 1; }
  void SetVisible(int32_t on) override;

  // The effect-script vocabulary.
  void SetFrameRate(uint16_t rate) { frameRate = rate; }
  // Keeps the child to start at that frame, named after this effect; 0 (the child stays the
  // caller's) when its detail level is below the manager's or it is disabled.
  int AddChildSFX(int32_t startFrame, TSFXObject* child, uint8_t detailLevel);
  int AddAmbianteKey(uint32_t duration, TSFXKey* key) { return channels.Append(kChannelAmbiante, duration, key); }
  int AddDiffuseKey(uint32_t duration, TSFXKey* key) { return channels.Append(kChannelDiffuse, duration, key); }
  int AddTransparenceKey(uint32_t duration, TSFXKey* key) {
    return channels.Append(kChannelTransparence, duration, key);
  }
  int AddUVTranslationKey(uint32_t duration, TSFXKey* key) {
    return channels.Append(kChannelUVTranslation, duration, key);
  }
  void SetKeyColor(int32_t red, int32_t green, int32_t blue);
  void SetKeyTransparence(float alpha);
  void SetKeyUVTranslation(float u, float v, float w);
  void SetLoop(int32_t count, int32_t id) { channels.SetLoop(count, id); }
  void SetObjet(const char* atomicName);
  void SetMesh(const char* file) { meshName = file; }
  void SetChildMesh(const char* file, const char* atomicName);
  void SetEntity(const char* entity) { entityName = entity; }
  // The mesh gets an environment map of the texture when it loads.
  void SetMeshEnvmap(const char* texture) {
    meshEnvmapTexture = texture;
    meshEnvmap = 1;
  }
  // Kept for the texture-scroll keys; this renderer draws one texture pass.
  void EnableMultiPassUV(const char* texture) {
    multiPassTexture = texture;
    multiPassUV = 1;
  }
  void SetRenderMode(int32_t mode);
  void SetSprite(int32_t value);
  void SetScale(float x, float y, float z);
  // Reads the n maps base00.. from "SFX\TEXTURES\" for the atomics of gSFXObjetName (n = 1: as
  // ChangeMap of base00).
  void MapAnim(const char* base, int32_t count, int32_t loop);
  // Later map animations start each objet at a random map.
  void SetRandomMapStart() { randomMapStart = 1; }
  // One texture on every material of the mesh.
  void ChangeMap(const char* texture);

  // The child effect at a place of the start order (once loaded), or null.
  TSFXObject* Child(int32_t index) const;
  // The effect script it runs.
  const std::string& ScriptName() const { return scriptName; }

  int32_t endFrame = -1;  // the effect ends when the frame count reaches it; 0 or less: never
  float frameCount = 0;  // frames since Start
  int32_t mapCount = 0;
  int32_t mapIndex = 0;

 private:
  // Reads "SFX\<file>" as the effect's own clump; null when it cannot be read.
  gfx::Clump* LoadMesh(const char* file);
  // The mesh as a clone of the clone source's, its atomics owned by this effect.
  gfx::Clump* CloneSourceMesh();
  // Registers the children in start order, each as a clone when its name is taken.
  void LoadChildren();
  void StartChildren();
  void StepMaps();
  // Keeps the texture every mesh material had before the maps, to put back never destroyed.
  void KeepOriginalTexture();
  void CopyDrawingSettings();
  void HangMesh();
  void ApplyMapTexture(gfx::Atomic* atomic) const;
  // The clump the effect acts on: its own, else the one it hangs on.
  gfx::Clump* TargetClump() const { return clump ? clump : parentClump; }
  TAtomicEffectSettings& Record();
  gfx::Texture* ReadMap(const char* name, const char* function);
  void SetMap(int index, gfx::Texture* texture);
  bool Disable(const char* why);

  TScriptManager* scriptManager;
  std::string scriptName;
  std::string meshName = "no clump";
  std::string entityName = "no entity";
  std::string objetName = "all_atomics";
  std::string childAtomicName;
  std::string meshEnvmapTexture = "no envmap";
  int32_t meshEnvmap = 0;
  std::string multiPassTexture = "no map";
  int32_t multiPassUV = 0;

  int32_t ownsClump = 0;
  int32_t childMesh = 0;
  gfx::Atomic* childAtomic = nullptr;

  float framesThisUpdate = 0;
  float lastStep = 0;
  float pendingFrames = 0;

  TKeyedList<int32_t> mapOffsets;  // per atomic name, added to the map index
  int32_t mapLoop = 1;
  int32_t mapFinished = 0;
  int32_t randomMapStart = 0;
  int32_t singleMap = 0;
  float mapAccumulator = 0;

  TSFXKeyChannels channels;
  TKeyedList<TSFXObject*> children;  // in start order once loaded
  TKeyedList<TSFXObject*>::Node* childCursor = nullptr;
  TKeyedList<TAtomicEffectSettings> records;  // drawing settings per atomic name
};

// The scripted effect whose script runs; the effect-script functions act on it.
extern TSFX_Script* gCurrentSFX;
// The atomic the key functions name: set by objet, reset by initSFXScriptFnc only.
extern char gSFXObjetName[256];
// Grows with every begin_loop.
extern int32_t gSFXLoopCounter;
