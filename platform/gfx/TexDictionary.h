#pragma once
#include <functional>
#include <vector>

namespace gfx {

class Texture;

// A collection of textures found by name. It holds one reference of each texture in it:
// Add takes one, Remove and Destroy drop it.
class TexDictionary {
 public:
  static TexDictionary* Create();
  static void Destroy(TexDictionary* dictionary);

  // The dictionary that texture reads look in and add to; null for none.
  static TexDictionary* GetCurrent();
  static void SetCurrent(TexDictionary* dictionary);
  // Every dictionary that exists, oldest first.
  static void ForAllDictionaries(const std::function<bool(TexDictionary*)>& callback);

  TexDictionary(const TexDictionary&) = delete;
  TexDictionary& operator=(const TexDictionary&) = delete;

  // Names compare without regard to case, as the files they come from.
  Texture* Find(const char* name) const;
  // Moves the texture here from any other dictionary.
  void Add(Texture* texture);
  void Remove(Texture* texture);
  // Calls back for each texture until the callback returns false; the callback may remove
  // or destroy the texture it is given.
  void ForAllTextures(const std::function<bool(Texture*)>& callback);
  size_t Count() const { return textures_.size(); }

 private:
  TexDictionary() = default;
  ~TexDictionary() = default;
  friend class Texture;
  void Forget(Texture* texture);
  std::vector<Texture*> textures_;
};

}  // namespace gfx
