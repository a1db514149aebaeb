/*
 * Keeps the list of existing texture dictionaries, the current one, and the textures each holds. A
 * texture's dictionary_ pointer and its entry in textures_ change together, in Add and Forget, so
 * a texture sits in one dictionary at most. Add takes a reference and Remove gives it back.
 */
#include "gfx/TexDictionary.h"

#include <strings.h>

#include <algorithm>

#include "gfx/Texture.h"

namespace gfx {
namespace {
std::vector<TexDictionary*> gDictionaries;
TexDictionary* gCurrent = nullptr;
}  // namespace

TexDictionary* TexDictionary::Create() {
  auto* d = new TexDictionary();
  gDictionaries.push_back(d);
  return d;
}

void TexDictionary::Destroy(TexDictionary* dictionary) {
  if (!dictionary) return;
  while (!dictionary->textures_.empty()) dictionary->Remove(dictionary->textures_.back());
  // The global list and gCurrent let go of the dictionary before it is deleted, so neither is left
  // dangling.
  std::erase(gDictionaries, dictionary);
  if (gCurrent == dictionary) gCurrent = nullptr;
  delete dictionary;
}

TexDictionary* TexDictionary::GetCurrent() { return gCurrent; }
void TexDictionary::SetCurrent(TexDictionary* dictionary) { gCurrent = dictionary; }

void TexDictionary::ForAllDictionaries(const std::function<bool(TexDictionary*)>& callback) {
  const std::vector<TexDictionary*> snapshot = gDictionaries;  // the callback may destroy them
  for (TexDictionary* d : snapshot)
    if (!callback(d)) break;
}

// Returns the earliest added match without taking a reference; a caller that keeps it must call
// AddRef.
Texture* TexDictionary::Find(const char* name) const {
  if (!name) return nullptr;
  for (Texture* t : textures_)
    if (strcasecmp(t->Name().c_str(), name) == 0) return t;
  return nullptr;
}

void TexDictionary::Add(Texture* texture) {
  if (!texture || texture->dictionary_ == this) return;
  // Taken before leaving the old dictionary, whose Remove drops a reference: a count of 1 goes to
  // 2 and back to 1 instead of reaching 0.
  texture->AddRef();
  if (texture->dictionary_) texture->dictionary_->Remove(texture);
  textures_.push_back(texture);
  texture->dictionary_ = this;
}

void TexDictionary::Remove(Texture* texture) {
  if (!texture || texture->dictionary_ != this) return;
  // Unlinks first, so that if Destroy frees the texture its destructor finds no dictionary to call
  // back.
  Forget(texture);
  Texture::Destroy(texture);
}

void TexDictionary::Forget(Texture* texture) {
  std::erase(textures_, texture);
  texture->dictionary_ = nullptr;
}

void TexDictionary::ForAllTextures(const std::function<bool(Texture*)>& callback) {
  // Iterates over a copy, because Remove erases from textures_ during the callback.
  const std::vector<Texture*> snapshot = textures_;
  for (Texture* t : snapshot)
    if (!callback(t)) break;
}

}  // namespace gfx
