// Texture maps of scripted effects: animations over numbered textures and single changes.
#include <cstdint>
#include <cstdio>

#include "core/DebugLog.h"
#include "core/NameHash.h"
#include "core/PlainName.h"
#include "render/TRenderEngine.h"
#include "render/TextureHelpers.h"
#include "gfx/Random.h"
#include "gfx/Texture.h"
#include "sfx/TSFX_Script.h"

gfx::Texture* TSFX_Script::ReadMap(const char* mapName, const char* function) {
  gfx::TexDictionary* dictionary = gTRenderEngine ? gTRenderEngine->texDictionary : nullptr;
  gfx::Texture* texture =
      IsPlainName(mapName) ? TexDictionaryAcquire("SFX\\TEXTURES\\", mapName, dictionary) : nullptr;
  // A map that cannot be read is reported and comes back as null, so callers store an empty slot
  // and the script goes on.
  if (!texture) {
    DebugPrintf("TScriptFncSFX: %s() texture %s not found.", function, mapName ? mapName : "(null)");
    return nullptr;
  }
  texture->filter = gfx::TextureFilter::Linear;
  return texture;
}

void TSFX_Script::SetMap(int index, gfx::Texture* texture) {
  // The slot gives up its old texture first, so filling a table again does not leak. The index is
  // not checked here; MapAnim bounds it before calling.
  if (textures[index]) gfx::Texture::Destroy(textures[index]);
  textures[index] = texture;
}

void TSFX_Script::MapAnim(const char* base, int32_t count, int32_t loop) {
  if (count == 1) {
    ChangeMap((std::string(base) + "00").c_str());
    return;
  }
  // The table keeps one entry after the maps for the mesh's own texture.
  if (count < 1 || count >= kTextureTableSize) {
    DebugPrintf("TScriptFncSFX: mapAnim() %s: %d textures, 1 to %d allowed.", base, count, kTextureTableSize - 1);
    return;
  }
  for (int32_t i = 0; i < count; ++i) {
    char mapName[256];
    // Numbers have at least two digits: base "fire" with count 3 reads fire00, fire01 and fire02.
    // A missing one still counts in mapCount.
    std::snprintf(mapName, sizeof mapName, "%s%02d", base, i);
    SetMap(i, ReadMap(mapName, "mapAnim"));
  }
  mapCount = count;
  const int32_t offset =
      randomMapStart ? static_cast<int32_t>(static_cast<uint64_t>(gfx::Random()) * (count - 1) >> 32) : 0;
  // The offset is filed under the atomic named at this moment, so the script has to name its objet
  // before it asks for the animation.
  mapOffsets.InsertUnique(NameHash64(gSFXObjetName), offset);
  mapLoop = loop;
}

void TSFX_Script::ChangeMap(const char* texture) {
  SetMap(0, ReadMap(texture, "changeMap"));
  mapCount = 1;
  singleMap = 1;
}
