#pragma once
#include "gfx/Clump.h"
#include "gfx/Material.h"
#include "gfx/TexDictionary.h"
#include "gfx/Texture.h"

// Sets the texture on every material of every atomic's geometry; 0 for a null argument.
int ClumpSetTexture(gfx::Clump* clump, gfx::Texture* texture);
// Scrolls the first coordinate set of each atomic's geometry; 0 for a null clump.
int ClumpTranslateUV(gfx::Clump* clump, float du, float dv);
// The texture of the dictionary, else read from the folder without a mask and added to it (two
// references: the dictionary's and the caller's). The image path is restored and no dictionary
// is current afterwards. Null when it can be neither found nor read.
gfx::Texture* TexDictionaryFindOrLoad(const char* folder, const char* name, gfx::TexDictionary* dictionary);
// The same for a caller that keeps the texture: it gets a reference of its own whether the
// texture was found or read, and drops it with gfx::Texture::Destroy.
gfx::Texture* TexDictionaryAcquire(const char* folder, const char* name, gfx::TexDictionary* dictionary);
// 1 when the material's colour is not opaque or its texture has a mask.
int MaterialIsTransparent(const gfx::Material* material);
