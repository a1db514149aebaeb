/*
 * Plays one animation file on a mesh the effect does not create. SetClump must come before Load,
 * because Load hands the mesh to the player and disables the effect when there is none. Load
 * starts playback itself, Start clears the finished state and plays again, and Update advances by
 * gFrameTime and returns 0 at the end.
 */
#include "sfx/TSFX_Anim.h"

#include "core/DebugLog.h"
#include "core/FrameTime.h"
#include "core/PlainName.h"
#include "gfx/Clump.h"
#include "render/RpAtomicExtInfos.h"

namespace {

// The animation reader adds ".anm" itself.
std::string Stem(const std::string& file) {
  // Needs more than four characters: run.anm gives run, while run.Anm and a bare .anm stay whole.
  const size_t n = file.size();
  return n > 4 && (file.compare(n - 4, 4, ".anm") == 0 || file.compare(n - 4, 4, ".ANM") == 0) ? file.substr(0, n - 4)
                                                                                                  : file;
}

}  // namespace

TSFX_Anim::TSFX_Anim(const char* animation, float start, int32_t loops)
    : TSFXObject(animation), loop(loops), startValue(start), file(animation ? animation : "") {}

void TSFX_Anim::Play() { anim.Start(file.c_str(), startValue, loop ? -1 : 1); }

void TSFX_Anim::Load() {
  anim.clump = clump;
  // Where the objects pass turns one of the mesh's atomics to the camera, it takes the billboard form.
  if (clump)
    for (gfx::Atomic* atomic : clump->Atomics())
      if (RpAtomicExtInfos* record = RpAtomicExtInfosGetData(atomic)) record->flags |= kExtInfosBillboard;
  const std::string path = "SFX\\" + file;
  if (!clump || !IsPlainName(file.c_str()) || !anim.Load(file.c_str(), ("SFX\\" + Stem(file)).c_str(), 0)) {
    DebugPrintf("File %s not loaded !", path.c_str());
    active = 0;
    enabled = 0;
    return;
  }
  Play();
}

void TSFX_Anim::Start() {
  finished = 0;
  anim.SetFinishMode(0);
  Play();
}

int TSFX_Anim::Update(int32_t) {
  finished = anim.Update(gFrameTime);
  if (finished) anim.SetFinishMode(1);
  return finished ? 0 : 1;
}
