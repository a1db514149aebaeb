// The vocabulary of effect scripts: each function describes the scripted effect whose script
// runs (gCurrentSFX) and does nothing without one.
#include <cstdio>
#include <cstring>
#include <string>

#include "core/DebugLog.h"
#include "script/ScriptBinding.h"
#include "script/ScriptFncSFX.h"
#include "script/TScriptManager.h"
#include "sfx/TSFXKey.h"
#include "sfx/TSFXManager.h"
#include "sfx/TSFX_Anim.h"
#include "sfx/TSFX_Flare.h"
#include "sfx/TSFX_Light.h"
#include "sfx/TSFX_ParticleSystem.h"
#include "sfx/TSFX_Script.h"

// The name is global and not part of an effect, so one set by objet() carries over to later keys
// until objet() or this function replaces it. Passing it through "%s" keeps the copy within the
// buffer and terminated.
void initSFXScriptFnc() { std::snprintf(gSFXObjetName, sizeof gSFXObjetName, "%s", "all_atomics"); }

namespace {

// Turns a missing script argument into an empty string, because the "%s" in objet() must not
// receive null. The setters that use it therefore get "" where the functions that test their
// argument do nothing.
const char* OrEmpty(const char* s) { return s ? s : ""; }

void mesh(const char* file) {
  if (gCurrentSFX) gCurrentSFX->SetMesh(OrEmpty(file));
}

void child_mesh(const char* file, const char* atomic) {
  if (gCurrentSFX) gCurrentSFX->SetChildMesh(OrEmpty(file), OrEmpty(atomic));
}

void entity(const char* name) {
  if (gCurrentSFX) gCurrentSFX->SetEntity(OrEmpty(name));
}

// The global name is set even when no effect is current, and the keys made afterwards carry it. A
// script must therefore call this before the colour, transparence or UV keys meant for that
// object. A name longer than the buffer is cut short.
void objet(const char* name) {
  std::snprintf(gSFXObjetName, sizeof gSFXObjetName, "%s", OrEmpty(name));
  if (gCurrentSFX) gCurrentSFX->SetObjet(OrEmpty(name));
}

void frameRate(int32_t rate) {
  if (gCurrentSFX) gCurrentSFX->SetFrameRate(static_cast<uint16_t>(rate));
}

void terminate(int32_t frame) {
  if (gCurrentSFX) gCurrentSFX->endFrame = frame;
}

// The comparison is exact: any other spelling leaves the mode as it is.
void renderMode(const char* mode) {
  if (!gCurrentSFX || !mode) return;
  if (std::strcmp(mode, "normal") == 0) {
    gCurrentSFX->SetRenderMode(0);
  } else if (std::strcmp(mode, "additive") == 0 || std::strcmp(mode, "additive+") == 0) {
    // Both spellings, "additive" and "additive+", select the same mode 1.
    gCurrentSFX->SetRenderMode(1);
  }
}

// Scripts count sprites from 0; the stored 0 means none.
void sprite(int32_t n) {
  // Sprite 0 is passed on as 1 and sprite 3 as 4, while -1 becomes 0 and so selects none.
  if (gCurrentSFX) gCurrentSFX->SetSprite(n + 1);
}

void scale(float x, float y, float z) {
  if (gCurrentSFX) gCurrentSFX->SetScale(x, y, z);
}

void enableMultiPassUV(const char* texture) {
  if (gCurrentSFX && texture) gCurrentSFX->EnableMultiPassUV(texture);
}

void mesh_envmap(const char* texture) {
  if (gCurrentSFX && texture) gCurrentSFX->SetMeshEnvmap(texture);
}

void clipping(int32_t on) {
  if (gCurrentSFX) gCurrentSFX->clipTest = on;
}

void ClippingDist(float distance) {
  if (gCurrentSFX) gCurrentSFX->clipDistance = distance;
}

// Adds a key for the object last named by objet(), then fills in its colour. SetKeyColor() is not
// told which key it is for, so it has to follow the Add call directly; another key added in
// between would break the pairing. The diffuse, transparence and UV functions work in the same two
// steps.
void ambiante(int32_t duration, int32_t red, int32_t green, int32_t blue) {
  if (!gCurrentSFX) return;
  gCurrentSFX->AddAmbianteKey(static_cast<uint32_t>(duration), new TSFXKeyAmbiante(gSFXObjetName));
  gCurrentSFX->SetKeyColor(red, green, blue);
}

void diffuse(int32_t duration, int32_t red, int32_t green, int32_t blue) {
  if (!gCurrentSFX) return;
  gCurrentSFX->AddDiffuseKey(static_cast<uint32_t>(duration), new TSFXKeyDiffuse(gSFXObjetName));
  gCurrentSFX->SetKeyColor(red, green, blue);
}

// The last two arguments are accepted and ignored, which gives the call the same four-number form
// as the colour keys.
void transparence(int32_t duration, int32_t alpha, int32_t, int32_t) {
  if (!gCurrentSFX) return;
  gCurrentSFX->AddTransparenceKey(static_cast<uint32_t>(duration), new TSFXKeyTransparence(gSFXObjetName));
  // Only the low byte of alpha counts, scaled to the range 0 to 1: 255 gives 1, 128 gives about
  // 0.502, and 256 gives 0.
  gCurrentSFX->SetKeyTransparence(static_cast<float>(static_cast<uint8_t>(alpha)) / 255.0f);
}

// The speeds arrive as whole numbers, as the script API declares them.
void uv_translation(int32_t duration, int32_t u, int32_t v) {
  if (!gCurrentSFX) return;
  // A key without movement is logged and dropped before anything is allocated, so its duration is
  // not passed to the effect either.
  if (u == 0 && v == 0) {
    DebugPrintf("ENCORE UN CRETIN DE GRAPHISTE QUI A MIS UNE CLE INUTILE");
    return;
  }
  gCurrentSFX->AddUVTranslationKey(static_cast<uint32_t>(duration), new TSFXKeyUVTranslation(gSFXObjetName));
  gCurrentSFX->SetKeyUVTranslation(static_cast<float>(u), static_cast<float>(v), 0);
}

// Each loop start takes a fresh number from the global counter, which rises even when no effect is
// current. SetLoop() receives the repeat count together with that number.
void begin_loop(int32_t count) {
  ++gSFXLoopCounter;
  if (gCurrentSFX) gCurrentSFX->SetLoop(count, gSFXLoopCounter);
}

// A loop end is a SetLoop() call with count 0 that carries the counter's present value: if
// begin_loop() raised it to 5, the end is marked 5 too. The script's argument is not used.
void end_loop(int32_t) {
  if (gCurrentSFX) gCurrentSFX->SetLoop(0, gSFXLoopCounter);
}

void mapAnim(const char* base, int32_t count, int32_t loop) {
  if (gCurrentSFX && base) gCurrentSFX->MapAnim(base, count, loop);
}

void mapAnimRandom(const char* base, int32_t count, int32_t loop) {
  if (!gCurrentSFX || !base) return;
  // The random start is requested first; the animation is then set up exactly as mapAnim() does
  // it.
  gCurrentSFX->SetRandomMapStart();
  gCurrentSFX->MapAnim(base, count, loop);
}

void changeMap(const char* texture) {
  if (gCurrentSFX && texture) gCurrentSFX->ChangeMap(texture);
}

// A nested scripted effect, loaded with this one and started at its frame.
void script(int32_t startFrame, const char* name) {
  if (!gCurrentSFX || !name) return;
  // The name serves both as the effect's name and as the script to load.
  auto* child = new TSFX_Script(name, gTScriptManager, name);
  // AddChildSFX() takes over the child only when it succeeds. After a refusal it still belongs to
  // this function, which must delete it or it would leak. The other functions that create a child
  // follow the same rule.
  if (!gCurrentSFX->AddChildSFX(startFrame, child, 2)) delete child;
}

// A particle emitter on an atomic of the effect's mesh (else of the clump it hangs on).
void particules(int32_t startFrame, const char* emitter, const char* file, int32_t detailLevel) {
  if (!gCurrentSFX || !emitter || !file) return;
  // The script gives the file without its extension: "smoke" becomes "smoke.ini". The joined
  // string is a temporary that dies at the end of this statement, so the pointer is good only
  // during the constructor.
  auto* child = new TSFX_ParticleSystem(nullptr, (std::string(file) + ".ini").c_str(), emitter);
  if (!gCurrentSFX->AddChildSFX(startFrame, child, static_cast<uint8_t>(detailLevel & 255))) delete child;
}

// A point light on an atomic of the effect's mesh, from one colour and radius to others.
void light(int32_t startFrame, int32_t frames, const char* atomic, float radiusBegin, float radiusEnd, int32_t r0,
           int32_t g0, int32_t b0, int32_t r1, int32_t g1, int32_t b1, int32_t detailLevel) {
  if (!gCurrentSFX || !atomic) return;
  const auto f = [](int32_t v) { return static_cast<float>(v); };
  // A negative frame count becomes 0, because a plain cast would turn -1 into 4294967295 frames.
  // Colour parts are converted without scaling, so 255 stays 255.0, unlike the alpha in
  // transparence(). The fourth component is 0 in both colours.
  auto* child = new TSFX_Light(frames < 0 ? 0u : static_cast<uint32_t>(frames), atomic, radiusBegin, radiusEnd,
                               {f(r0), f(g0), f(b0), 0}, {f(r1), f(g1), f(b1), 0});
  if (!gCurrentSFX->AddChildSFX(startFrame, child, static_cast<uint8_t>(detailLevel))) delete child;
}

void flare(int32_t startFrame, const char* atomic, const char* texture, const char* unused, int32_t detailLevel) {
  // Only the atomic is required; the texture and the following string are handed on as they come,
  // even when null.
  if (!gCurrentSFX || !atomic) return;
  auto* child = new TSFX_Flare(atomic, texture, unused);
  if (!gCurrentSFX->AddChildSFX(startFrame, child, static_cast<uint8_t>(detailLevel))) delete child;
}

void playAnim(int32_t startFrame, const char* file, float startValue, int32_t loop) {
  if (!gCurrentSFX || !file) return;
  auto* child = new TSFX_Anim(file, startValue, loop);
  if (!gCurrentSFX->AddChildSFX(startFrame, child, 2)) delete child;
}

}  // namespace

// AttachScriptFncSFX() calls this after binding its own functions. The bodies above are local to
// this source, except initSFXScriptFnc(), which C++ code can call as well and which is bound here
// so that scripts can reset the object name too.
void AttachScriptFncSFXScript() {
  SV_ATTACH_SCRIPT_BODY(initSFXScriptFnc);
  SV_ATTACH_SCRIPT_BODY(mesh);
  SV_ATTACH_SCRIPT_BODY(child_mesh);
  SV_ATTACH_SCRIPT_BODY(entity);
  SV_ATTACH_SCRIPT_BODY(objet);
  SV_ATTACH_SCRIPT_BODY(frameRate);
  SV_ATTACH_SCRIPT_BODY(terminate);
  SV_ATTACH_SCRIPT_BODY(renderMode);
  SV_ATTACH_SCRIPT_BODY(sprite);
  SV_ATTACH_SCRIPT_BODY(scale);
  SV_ATTACH_SCRIPT_BODY(enableMultiPassUV);
  SV_ATTACH_SCRIPT_BODY(clipping);
  SV_ATTACH_SCRIPT_BODY(ClippingDist);
  SV_ATTACH_SCRIPT_BODY(ambiante);
  SV_ATTACH_SCRIPT_BODY(diffuse);
  SV_ATTACH_SCRIPT_BODY(transparence);
  SV_ATTACH_SCRIPT_BODY(uv_translation);
  SV_ATTACH_SCRIPT_BODY(begin_loop);
  SV_ATTACH_SCRIPT_BODY(end_loop);
  SV_ATTACH_SCRIPT_BODY(mapAnim);
  SV_ATTACH_SCRIPT_BODY(mapAnimRandom);
  SV_ATTACH_SCRIPT_BODY(changeMap);
  SV_ATTACH_SCRIPT_BODY(script);
  SV_ATTACH_SCRIPT_BODY(particules);
  SV_ATTACH_SCRIPT_BODY(light);
  SV_ATTACH_SCRIPT_BODY(flare);
  SV_ATTACH_SCRIPT_BODY(playAnim);
  SV_ATTACH_SCRIPT_BODY(mesh_envmap);
}
