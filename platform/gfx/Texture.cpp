/*
 * Creates, counts and loads textures. ReadTexture looks in the current dictionary first and
 * otherwise calls the read callback, by default ReadTextureFromImage, which turns an image and
 * optional mask into a raster and wraps it. A new texture starts with one reference, which belongs
 * to the caller; joining a dictionary adds another.
 */
#include "gfx/Texture.h"

#include "gfx/Image.h"
#include "gfx/Raster.h"
#include "gfx/TexDictionary.h"

namespace gfx {
namespace {

TextureReadCallback gReadCallback = ReadTextureFromImage;

// The mask's brightness becomes the picture's alpha, where both have the same size.
void ApplyMask(Image& image, const Image& mask) {
  // The loop indexes both images with the same offsets, so differing sizes leave the picture's
  // alpha as it was.
  if (mask.width != image.width || mask.height != image.height) return;
  for (size_t i = 0; i + 3 < image.pixels.size(); i += 4)
    image.pixels[i + 3] = static_cast<uint8_t>((mask.pixels[i] + mask.pixels[i + 1] + mask.pixels[i + 2]) / 3);
}

}  // namespace

Texture* Texture::Create(Raster* raster) {
  auto* t = new Texture();
  if (!t->ConstructPlugins()) {
    t->raster_ = nullptr;  // the caller keeps the raster on failure
    delete t;
    return nullptr;
  }
  t->raster_ = raster;
  return t;
}

Texture::~Texture() {
  if (dictionary_) dictionary_->Forget(this);  // only when a caller broke the count
  RasterDestroy(raster_);
}

void Texture::Destroy(Texture* texture) {
  // Callers must not use the pointer afterwards unless they hold another reference.
  if (texture && --texture->refCount_ <= 0) delete texture;
}

// Null restores the default, so ReadTexture can call gReadCallback without a check.
void SetTextureReadCallback(TextureReadCallback callback) { gReadCallback = callback ? callback : ReadTextureFromImage; }

TextureReadCallback GetTextureReadCallback() { return gReadCallback; }

Texture* ReadTextureFromImage(const char* name, const char* maskName) {
  Image image;
  if (!ReadImage(name, image)) return nullptr;
  if (maskName && *maskName) {
    Image mask;
    // An unreadable mask is not an error; the picture keeps its own alpha.
    if (ReadImage(maskName, mask)) ApplyMask(image, mask);
  }
  Raster* raster = RasterFromImage(image);
  if (!raster) return nullptr;
  Texture* t = Texture::Create(raster);
  if (!t) {
    // Create did not take the raster, so it is still owned here.
    RasterDestroy(raster);
    return nullptr;
  }
  t->SetName(name);
  t->SetMaskName(maskName);
  return t;
}

Texture* ReadTexture(const char* name, const char* maskName) {
  if (!name || !*name) return nullptr;
  TexDictionary* current = TexDictionary::GetCurrent();
  if (current) {
    // Only the name is compared; maskName plays no part in a hit.
    if (Texture* t = current->Find(name)) {
      t->AddRef();
      return t;
    }
  }
  Texture* t = gReadCallback(name, maskName);
  if (t && current) current->Add(t);
  return t;
}

}  // namespace gfx
