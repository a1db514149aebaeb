/*
 * Moves a point light's colour and radius in steps counted in frames. Update only advances the
 * clock and counts the whole frames passed; Render applies that many steps and moves the light to
 * the followed atomic. Load looks the atomic up by name and disables the effect without it, while
 * Start only rewinds the values.
 */
#include "sfx/TSFX_Light.h"

#include <cmath>

#include "render/ClumpFind.h"
#include "core/FrameTime.h"
#include "core/GameState.h"
#include "render/TRenderEngine.h"
#include "gfx/Atomic.h"
#include "gfx/Frame.h"
#include "gfx/Light.h"
#include "gfx/World.h"

TSFX_Light::TSFX_Light(uint32_t frameCount, const char* atomic, float rBegin, float rEnd, gfx::RgbaReal begin,
                       gfx::RgbaReal end)
    : TSFXObject(atomic), atomicName(atomic ? atomic : ""), colourBegin(begin), colourEnd(end), colour(begin),
      radiusBegin(rBegin), radiusEnd(rEnd), radius(rBegin), frames(frameCount) {
  if (atomicName.size() > 31) atomicName.resize(31);
  colourBegin.alpha = colourEnd.alpha = 0;
  // A change of no frames has no steps: the light shows its end values at once.
  const float n = frames ? static_cast<float>(frames) : 0.0f;
  // Red going from 1 to 0 over 20 frames, for example, steps by -0.05.
  colourStep = n > 0 ? gfx::RgbaReal{(end.red - begin.red) / n, (end.green - begin.green) / n,
                                     (end.blue - begin.blue) / n, 0}
                     : gfx::RgbaReal{};
  radiusStep = n > 0 ? (rEnd - rBegin) / n : 0;
  if (n == 0) {
    colourBegin = colourEnd;
    radiusBegin = radiusEnd;
  }
  light = gfx::Light::Create(gfx::Light::Type::Point);
  light->SetFrame(gfx::Frame::Create());
  if (gTRenderEngine) {
    gfx::World* world = gGameState == 1 ? gTRenderEngine->interfaceWorld : gTRenderEngine->trackWorld;
    if (world) world->AddLight(light);
  }
}

TSFX_Light::~TSFX_Light() {
  // The frame is fetched before the light is destroyed, because it is destroyed separately after
  // it.
  gfx::Frame* frame = light->GetFrame();
  gfx::Light::Destroy(light);
  gfx::Frame::Destroy(frame);
}

void TSFX_Light::Load() {
  colour = colourBegin;
  light->color = colour;
  radius = radiusBegin;
  framePosition = 0;
  wholeFrames = 0;
  followed = ClumpFindAtomicByName(parentClump, atomicName.c_str());
  light->flags = gfx::kLightLightWorld;
  if (!followed) enabled = 0;
}

void TSFX_Light::Start() {
  colour = colourBegin;
  radius = radiusBegin;
  framePosition = 0;
  wholeFrames = 0;
  light->flags = gfx::kLightLightWorld;
}

int TSFX_Light::Update(int32_t) {
  const auto old = static_cast<uint32_t>(framePosition);
  framePosition += static_cast<float>(frameRate) * gFrameTime;
  // The difference of the truncated positions: going from 2.7 to 4.1 gives 4 - 2 = 2 steps, and
  // from 4.1 to 4.6 none, so fractions of a frame carry over.
  wholeFrames = static_cast<uint32_t>(framePosition) - old;
  return framePosition <= static_cast<float>(frames) ? 1 : 0;
}

void TSFX_Light::Render(gfx::Frame*) {
  for (uint32_t i = 0; i < wholeFrames; ++i) {
    colour.red += colourStep.red;
    colour.green += colourStep.green;
    colour.blue += colourStep.blue;
    radius += radiusStep;
  }
  // Cleared so that a second Render before the next Update adds no steps.
  wholeFrames = 0;
  if (followed && followed->GetFrame())
    light->GetFrame()->Transform(followed->GetFrame()->GetLTM(), gfx::CombineOp::Replace);
  light->color = colour;
  light->radius = radius;
}

void TSFX_Light::Stop() {
  if (gTRenderEngine && gTRenderEngine->trackWorld) light->flags = 0;
}
