#include "render/AtomicRenderModes.h"
#include "render/RenderPasses.h"
#include "render/TRenderEngine.h"
#include "render/TextureHelpers.h"
#include "render/VirtualScreen.h"
#include "gfx/Camera.h"
#include "gfx/CameraRender.h"
#include "gfx/Raster.h"
#include "gfx/TexDictionary.h"
#include "gfx/Texture.h"
#include "gfx/Toolkit2d.h"

namespace {

constexpr const char* kFolder = "INTERFACES\\TEXTURES\\";

float gLastProgress = 0;

// The engine's own copy of the texture, read once; its image or null for a plain rectangle.
const gfx::Raster* LoadingTexture(const char* name) {
  // Finding or reading leaves no dictionary current: the kit's current one is kept.
  gfx::TexDictionary* current = gfx::TexDictionary::GetCurrent();
  gfx::Texture* texture = TexDictionaryAcquire(kFolder, name, gTRenderEngine->texDictionary);
  gfx::TexDictionary::SetCurrent(current);
  if (!texture) return nullptr;
  // The dictionary's reference keeps it: one kept here outlived the kit, whose next start in the
  // same process (the benchmarks', the tests') could then attach no plugin.
  const gfx::Raster* raster = texture->GetRaster();
  gfx::Texture::Destroy(texture);
  return raster;
}

// Fills the rectangle (y from the top of the picture) and strokes its outline with the brush.
void DrawRect(gfx::Path2d* path, const gfx::Brush2d* brush, float screenHeight, float x, float y, float width,
              float height) {
  gfx::Path2dRect(path, x, screenHeight - y - height, width, height);
  gfx::Path2dFill(path, brush);
  gfx::Path2dStroke(path, brush);
}

}  // namespace

void ShowLoadingScreenAgain() { DrawLoadingScreen(gLastProgress); }

void DrawLoadingScreen(float progress) {
  if (!gTRenderEngine) return;
  gLastProgress = progress;
  gTRenderEngine->FitTargets();
  gfx::Camera* camera = KitCamera(gTRenderEngine->interfaceCamera);
  gfx::CameraClear(camera, {0, 0, 0, 255}, gfx::kClearImage | gfx::kClearZ);
  // The screen keeps its shape, centred in the picture.
  const VirtualScreen screen = VirtualScreen::Of2dCamera();
  const float w = screen.Size(VirtualScreen::kWidth), h = screen.Size(VirtualScreen::kHeight);
  const gfx::V2d corner = screen.ToPixels(0, 0);  // the bands above and below are alike
  gfx::Brush2d* brush = gfx::Brush2dCreate();
  gfx::Path2d* path = gfx::Path2dCreate();
  const gfx::Raster* background = LoadingTexture("INTERFACE_chargement");
  const gfx::Raster* bar = LoadingTexture("loading");

  if (brush && path && gfx::CameraBeginUpdate(camera)) {
    SetAlphaBlending();
    gfx::Set2dCamera(camera->raster);
    // Each texture covers its rectangle once, in the toolkit's corner order.
    const float uv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (int corner = 0; corner < 4; ++corner) {
      brush->colors[corner] = {255, 255, 255, 255};
      brush->uv[corner][0] = uv[corner][0];
      brush->uv[corner][1] = uv[corner][1];
    }
    const float pictureHeight = screen.PixelHeight();
    brush->texture = background;
    DrawRect(path, brush, pictureHeight, corner.x, corner.y, w, h);
    brush->texture = bar;
    DrawRect(path, brush, pictureHeight, corner.x + 0.08125f * w, corner.y + 0.0625f * h,
             0.84375f * w * progress * 0.01f, 0.04375f * h);
    gfx::CameraEndUpdate(camera);
  }
  ShowPicture(camera);
  gfx::Brush2dDestroy(brush);
  gfx::Path2dDestroy(path);
}
