// Script functions that queue the menus' progress bars for the frame.
#include "frontend/TInterfaceMenu.h"
#include "script/EntityNames.h"
#include "script/ScriptBinding.h"
#include "script/ScriptColour.h"

namespace {

// Queues a bar at a fixed place, with a null entity. The place and size come as integers and are
// widened to the floats AddProgressBar takes. Its result goes back to the script unchanged, and 0
// also stands for having no menu interface.
int32_t PrintProgressBar(float percent, int32_t x, int32_t y, int32_t width, int32_t height, int32_t r1, int32_t g1,
                         int32_t b1, int32_t a1, int32_t r2, int32_t g2, int32_t b2, int32_t a2, int32_t r3, int32_t g3,
                         int32_t b3, int32_t a3) {
  if (!gTInterfaceMenu) return 0;
  return gTInterfaceMenu->AddProgressBar(nullptr, percent, static_cast<float>(x), static_cast<float>(y),
                                         static_cast<float>(width), static_cast<float>(height),
                                         ScriptColour(r1, g1, b1, a1), ScriptColour(r2, g2, b2, a2), ScriptColour(r3, g3, b3, a3));
}

// Queues a bar for a named entity. A null name is never looked up and ends like an unknown one,
// with 0 and no message.
int32_t PrintProgressBarOn(const char* name, float percent, int32_t r1, int32_t g1, int32_t b1, int32_t a1,
                           int32_t r2, int32_t g2, int32_t b2, int32_t a2, int32_t r3, int32_t g3, int32_t b3,
                           int32_t a3) {
  TEntity* entity = name ? GetEntityByName(name) : nullptr;
  if (!entity || !gTInterfaceMenu) return 0;
  // The entity is passed in place of a rectangle, so position and size are all 0.
  return gTInterfaceMenu->AddProgressBar(entity, percent, 0, 0, 0, 0, ScriptColour(r1, g1, b1, a1), ScriptColour(r2, g2, b2, a2),
                                         ScriptColour(r3, g3, b3, a3));
}

}  // namespace

void AttachScriptFncProgressBars() {
  SV_ATTACH_SCRIPT_BODY(PrintProgressBar);
  SV_ATTACH_SCRIPT_BODY(PrintProgressBarOn);
}
