// Script functions that print a text for the current frame, at a place of the virtual screen or
// flowed over an entity. The scripts of an open popup print into the popup's queue.
#include <cstring>

#include "core/DebugLog.h"
#include "core/SaturatedCast.h"
#include "frontend/TText.h"
#include "script/EntityNames.h"
#include "script/ScriptBinding.h"
#include "script/ScriptColour.h"

namespace {

// "CENTER" centres and "RIGHT" aligns right, both as written; anything else aligns left.
int32_t Justification(const char* justif) {
  // PrintTextOn and PrintStringOn refuse a null justif before they call this, so from them only
  // the comparisons matter. These are case-sensitive: "center" aligns left.
  if (!justif) return 0;
  if (std::strcmp(justif, "CENTER") == 0) return 1;
  if (std::strcmp(justif, "RIGHT") == 0) return 2;
  return 0;
}

// Prints a text chosen by its index at the point x, y. The result is 1 once the text is queued and
// 0 on failure, which is also logged.
int8_t PrintTextAt(float x, float y, int32_t index, const char* font, float size, int32_t r1, int32_t g1,
                   int32_t b1, int32_t a1, int32_t r2, int32_t g2, int32_t b2, int32_t a2) {
  if (!font) {
    DebugPrintf("SCRIPT ERROR in PrintTextAt: font is NULL !");
    return 0;
  }
  // A missing gTText and a refusal by PrintText end in the same message. The null entity marks a
  // text placed by its point, and the 0 before the colours is the left alignment of Justification.
  // The size arrives as a float, and a plain cast of one beyond the int32_t range would be
  // undefined, hence SaturatedCast.
  if (!gTText || !gTText->PrintText(index, font, SaturatedCast<int32_t>(size), 0, ScriptColour(r1, g1, b1, a1),
                                    ScriptColour(r2, g2, b2, a2), {x, y}, nullptr)) {
    DebugPrintf("SCRIPT ERROR in PrintTextAt: Can't add the text !");
    return 0;
  }
  return 1;
}

// The counterpart of PrintTextAt for characters the script passes itself, so the text pointer is
// checked along with the font.
int8_t PrintStringAt(float x, float y, const char* text, const char* font, float size, int32_t r1, int32_t g1,
                     int32_t b1, int32_t a1, int32_t r2, int32_t g2, int32_t b2, int32_t a2) {
  if (!font || !text) {
    DebugPrintf("SCRIPT ERROR in PrintStringAt: font or text is NULL !");
    return 0;
  }
  if (!gTText || !gTText->PrintString(text, font, SaturatedCast<int32_t>(size), 0, ScriptColour(r1, g1, b1, a1),
                                      ScriptColour(r2, g2, b2, a2), {x, y}, nullptr)) {
    DebugPrintf("SCRIPT ERROR in PrintStringAt: Can't add the string !");
    return 0;
  }
  return 1;
}

// Here the entity takes the place of the point, and the script chooses the alignment.
int8_t PrintTextOn(const char* entityName, int32_t index, const char* font, float size, const char* justif,
                   int32_t r1, int32_t g1, int32_t b1, int32_t a1, int32_t r2, int32_t g2, int32_t b2, int32_t a2) {
  if (!entityName || !font || !justif) {
    DebugPrintf("SCRIPT ERROR in PrintTextOn: nameEntity or font or justif is NULL !");
    return 0;
  }
  // The lookup follows the null checks, so the message below can print entityName.
  TEntity* entity = GetEntityByName(entityName);
  if (!entity) {
    DebugPrintf("SCRIPT ERROR in PrintTextOn: Can't get the entity '%s' !", entityName);
    return 0;
  }
  // The position stays empty because the entity is passed instead.
  if (!gTText || !gTText->PrintText(index, font, SaturatedCast<int32_t>(size), Justification(justif),
                                    ScriptColour(r1, g1, b1, a1), ScriptColour(r2, g2, b2, a2), {}, entity)) {
    DebugPrintf("SCRIPT ERROR in PrintTextOn: Can't add the text !");
    return 0;
  }
  return 1;
}

// Follows the steps of PrintTextOn with the script's own string. It returns the same 1 or 0, but
// as an int32_t where the other three return an int8_t.
int32_t PrintStringOn(const char* entityName, const char* text, const char* font, float size, const char* justif,
                      int32_t r1, int32_t g1, int32_t b1, int32_t a1, int32_t r2, int32_t g2, int32_t b2,
                      int32_t a2) {
  if (!entityName || !text || !font || !justif) {
    DebugPrintf("SCRIPT ERROR in PrintStringOn: nameEntity, text, font or justif is NULL !");
    return 0;
  }
  TEntity* entity = GetEntityByName(entityName);
  if (!entity) {
    DebugPrintf("SCRIPT ERROR in PrintStringOn: Can't get the entity '%s' !", entityName);
    return 0;
  }
  if (!gTText || !gTText->PrintString(text, font, SaturatedCast<int32_t>(size), Justification(justif),
                                      ScriptColour(r1, g1, b1, a1), ScriptColour(r2, g2, b2, a2), {}, entity)) {
    DebugPrintf("SCRIPT ERROR in PrintStringOn: Can't add the string !");
    return 0;
  }
  return 1;
}

}  // namespace

void AttachScriptFncPrint() {
  SV_ATTACH_SCRIPT_BODY(PrintTextAt);
  SV_ATTACH_SCRIPT_BODY(PrintStringAt);
  SV_ATTACH_SCRIPT_BODY(PrintTextOn);
  SV_ATTACH_SCRIPT_BODY(PrintStringOn);
}
