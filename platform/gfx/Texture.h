#pragma once
#include <cstdint>
#include <string>

#include "gfx/Plugin.h"

namespace gfx {

struct Raster;
class TexDictionary;

// Filtering of a texture, numbered as the kit's streams number them.
enum class TextureFilter : uint8_t {
  None = 0,
  Nearest = 1,
  Linear = 2,
  MipNearest = 3,
  MipLinear = 4,
  LinearMipNearest = 5,
  LinearMipLinear = 6,
};

enum class TextureAddress : uint8_t { None = 0, Wrap = 1, Mirror = 2, Clamp = 3, Border = 4 };

// A named raster with sampling settings. Reference counted: Destroy drops one reference and
// frees the texture (and its raster) with the last one.
class Texture : public Extensible {
 public:
  // Takes ownership of the raster (which may be null: the texture draws untextured).
  static Texture* Create(Raster* raster);
  static void Destroy(Texture* texture);
  void AddRef() { ++refCount_; }
  int32_t RefCount() const { return refCount_; }
  void SetRefCount(int32_t count) { refCount_ = count; }

  const std::string& Name() const { return name_; }
  const std::string& MaskName() const { return maskName_; }
  void SetName(const char* name) { name_ = name ? name : ""; }
  void SetMaskName(const char* name) { maskName_ = name ? name : ""; }

  Raster* GetRaster() const { return raster_; }
  TexDictionary* Dictionary() const { return dictionary_; }

  TextureFilter filter = TextureFilter::Linear;
  TextureAddress addressU = TextureAddress::Wrap;
  TextureAddress addressV = TextureAddress::Wrap;

 private:
  friend class TexDictionary;
  Texture() : Extensible(PluginClass::Texture) {}
  ~Texture();

  std::string name_;
  std::string maskName_;
  Raster* raster_ = nullptr;
  TexDictionary* dictionary_ = nullptr;
  int32_t refCount_ = 1;
};

// Reads a texture by name: from the current dictionary when it holds the name, else through the
// texture-read callback, the result then joining the current dictionary. The caller receives a
// reference of its own. Null when it cannot be read.
Texture* ReadTexture(const char* name, const char* maskName);

// The function ReadTexture calls for a texture the current dictionary lacks. The default reads
// the image (and the mask's image into its alpha) through the image path.
using TextureReadCallback = Texture* (*)(const char* name, const char* maskName);
void SetTextureReadCallback(TextureReadCallback callback);
TextureReadCallback GetTextureReadCallback();
Texture* ReadTextureFromImage(const char* name, const char* maskName);

}  // namespace gfx
