/*
 * Runs a particle emitter described by a file. The constructor reads the description and its
 * sprite textures; Load finds the emitter atomic, creates the material and the particle atomic and
 * hangs them under the emitter's frame; Start puts the clump in the objects world and restarts the
 * clock. Each update turns game time into a step for the particles and decides from loopCounter or
 * the duration whether the effect goes on. A failed read or lookup clears enabled.
 */
#include "sfx/TSFX_ParticleSystem.h"

#include <cstdio>

#include "render/AtomicRenderModes.h"
#include "render/ClumpFind.h"
#include "render/ClumpHelpers.h"
#include "core/DebugLog.h"
#include "render/RpAtomicExtInfos.h"
#include "core/TIniFile.h"
#include "render/TRenderEngine.h"
#include "render/TextureHelpers.h"
#include "core/Timer.h"
#include "gfx/Atomic.h"
#include "gfx/Clump.h"
#include "gfx/Frame.h"
#include "gfx/Material.h"
#include "gfx/Particles.h"
#include "gfx/Texture.h"

namespace {

// The objects world's pass draws the distance-sorted atomics, the particles among them.
gfx::World* ParticleWorld() { return gTRenderEngine ? gTRenderEngine->objectsWorld : nullptr; }

}  // namespace

TSFX_ParticleSystem::TSFX_ParticleSystem(gfx::Clump* parent, const char* file, const char* emitter)
    : TSFXObject(nullptr), startTime(GetGameTimeMs()), emitterName(emitter ? emitter : "") {
  if (emitterName.size() > 31) emitterName.resize(31);
  const std::string path = std::string("SFX\\") + (file ? file : "");
  TIniFile ini;
  std::string error;
  if (!ini.Load(path.c_str())) {
    DebugPrintf(" TSFX_ParticleSystem::TSFX_ParticleSystem() unable to load the file %s", path.c_str());
    enabled = 0;
  } else if (!ReadParticleDescription(ini, &description, &error)) {
    DebugPrintf("TSFX_ParticleSystem::TSFX_ParticleSystem() %s: %s", path.c_str(), error.c_str());
    enabled = 0;
  }
  SetName(emitterName + "_" + (file ? file : ""));
  // SetClump does nothing in this class, so the clump that Load searches is the one given here.
  parentClump = parent;
  if (enabled) LoadSprites();
}

TSFX_ParticleSystem::~TSFX_ParticleSystem() {
  // The atomics leave their world before the clump is destroyed; the material and the textures are
  // given back separately after it.
  if (particleClump) {
    WorldRemoveClumpAtomics(nullptr, particleClump);
    gfx::Clump::Destroy(particleClump);
  }
  if (material) gfx::Material::Destroy(material);
  for (int i = 0; i < textureCount; ++i)
    if (textures[i]) gfx::Texture::Destroy(textures[i]);
}

void TSFX_ParticleSystem::LoadSprites() {
  gfx::TexDictionary* dictionary = gTRenderEngine ? gTRenderEngine->texDictionary : nullptr;
  textureCount = description.spriteCount;
  for (int i = 0; i < textureCount; ++i) {
    char spriteName[300];
    // Sprite names end in a number of two digits from 00: "smoke" with a count of 3 gives smoke00,
    // smoke01 and smoke02.
    std::snprintf(spriteName, sizeof spriteName, "%s%02d", description.sprite.c_str(), i);
    textures[i] = TexDictionaryAcquire("SFX\\TEXTURES\\", spriteName, dictionary);
    // A texture that is not found leaves a null slot, and the effect stays enabled.
    if (textures[i]) textures[i]->filter = gfx::TextureFilter::Linear;
    else DebugPrintf("Texture %s not found.", spriteName);
  }
}

void TSFX_ParticleSystem::Load() {
  if (!enabled) return;
  material = gfx::Material::Create();
  emitterAtomic = ClumpFindAtomicByName(parentClump, emitterName.c_str());
  // Configure uses the emitter's frame without testing it, so a missing atomic or frame must end
  // the load here, before loaded is set.
  if (!emitterAtomic || !emitterAtomic->GetFrame()) {
    DebugPrintf("TSFX_ParticleSystem::Load(): no atomic %s for %s", emitterName.c_str(), name.c_str());
    enabled = 0;
    return;
  }
  particleAtomic = gfx::ParticleAtomicCreate(description.maxParticles, material);
  if (particleAtomic) Configure();
  if (material) {
    material->SetTexture(textureCount > 0 ? textures[0] : nullptr);
    material->color = description.beginColor;
  }
  paused = 0;
  startTime = GetGameTimeMs();
  elapsed = previousElapsed = 0;
  // A value of -1 in the description leaves clipDistance as it was.
  if (description.clipDistance != -1.0f) clipDistance = description.clipDistance;
  running = 1;
  loaded = 1;
}

// The particle atomic under a frame turned a quarter back about x, under the emitter's frame.
void TSFX_ParticleSystem::Configure() {
  gfx::ParticleSettings& p = *gfx::ParticleAtomicGetSettings(particleAtomic);
  p.emitterSize = {description.emitterWidth, description.emitterLength};
  p.emitterAngle = description.emitterAngle;
  p.size = description.beginSize;
  // Growth is a ratio: a begin size of 2 and an end size of 6 give 3.
  p.growth = description.endSize / description.beginSize;
  p.aspect = 1.0f;
  p.speed = p.speedVariation = description.speed;
  p.damping = description.damping;
  p.startColor = description.beginColor;
  p.endColor = description.endColor;
  // The duration is in milliseconds and the flight time in seconds: 1500 becomes 1.5.
  p.flightTime = static_cast<float>(description.duration) * 0.001f;
  p.force = {};
  particleClump = gfx::Clump::Create();
  gfx::Frame* turned = gfx::Frame::Create();
  turned->Rotate({1, 0, 0}, -90.0f, gfx::CombineOp::Replace);
  particleClump->SetFrame(turned);
  emitterAtomic->GetFrame()->AddChild(turned);
  gfx::Frame* own = gfx::Frame::Create();
  turned->AddChild(own);
  particleAtomic->SetFrame(own);
  particleClump->AddAtomic(particleAtomic);
  RpAtomicExtInfosSetAlpha(particleAtomic, description.renderMode);
  RpAtomicExtInfosSetOwner(particleAtomic, this);
  AtomicSetRenderMode(particleAtomic, kRenderModeEffect);
}

void TSFX_ParticleSystem::Start() {
  if (!loaded) return;
  if (particleClump) WorldAddClumpAtomics(ParticleWorld(), particleClump);
  if (material) {
    if (textureCount > 0 && textures[0]) material->SetTexture(textures[0]);
    material->color = description.beginColor;
  }
  paused = 0;
  startTime = GetGameTimeMs();
  elapsed = previousElapsed = 0;
  // Each start takes the count from the description again, replacing one set earlier through
  // SetLoop.
  loopCounter = description.loop;
  running = 1;
}

int TSFX_ParticleSystem::Update(int32_t) {
  previousElapsed = elapsed;
  // While paused the time stands at frozenTime, so as long as that does not change, dt is 0 from
  // the second paused update on and the particles stand still.
  elapsed = paused ? frozenTime : GetGameTimeMs() - startTime;
  const float dt = static_cast<float>(elapsed - previousElapsed) * 0.001f;
  if (particleClump)
    for (gfx::Atomic* atomic : particleClump->Atomics()) gfx::ParticleAtomicAdvance(atomic, dt);
  // At 0 the duration decides, a positive count loses one per update, and a negative one is left
  // alone and keeps the effect running. With a count of 2, two updates run whatever the time, and
  // from the third on the duration decides.
  if (loopCounter == 0) {
    running = elapsed < description.duration ? 1 : 0;
  } else {
    running = 1;
    if (loopCounter > 0) --loopCounter;
  }
  visible = running && shownWhileRunning ? 1 : 0;
  return running;
}

void TSFX_ParticleSystem::Stop() {
  if (particleClump) WorldRemoveClumpAtomics(nullptr, particleClump);
}

void TSFX_ParticleSystem::Release() {
  if (particleClump && particleClump->GetFrame()) particleClump->GetFrame()->RemoveFromParent();
}

void TSFX_ParticleSystem::LetGo(const TEntity& entity) {
  emitterAtomic = nullptr;
  loaded = 0;  // nothing to emit from: a later Start does nothing
  TSFXObject::LetGo(entity);
}

// A positive count sets running again after it has dropped to 0; zero or a negative count leaves
// it as it was.
void TSFX_ParticleSystem::SetLoop(int32_t count) {
  loopCounter = count;
  running = running || count > 0 ? 1 : 0;
}

gfx::V3d TSFX_ParticleSystem::GetPosition() const {
  if (emitterAtomic && emitterAtomic->GetFrame()) return emitterAtomic->GetFrame()->GetLTM().pos;
  return TSFX::GetPosition();
}
