/*
 * Writes the loading screen's two pictures as PNG files: a background painted by the intro's own
 * logo painter, and a small plain yellow tile for the bar.
 */
#include "demodata/DemoLoadingScreen.h"

#include <filesystem>
#include <system_error>

#include "demodata/DemoVideos.h"
#include "gfx/Image.h"
#include "gfx/PngImage.h"

namespace demodata {

bool WriteDemoLoadingScreen(const std::string& folder) {
  const std::filesystem::path textures = std::filesystem::path(folder) / "INTERFACES" / "TEXTURES";
  std::error_code error;
  std::filesystem::create_directories(textures, error);
  if (error) return false;
  gfx::Image ground;
  ground.width = kIntroWidth;
  ground.height = kIntroHeight;
  // Four bytes a pixel, sized before painting because the painter gets only a bare pointer and the
  // row stride.
  ground.pixels.resize(static_cast<size_t>(kIntroWidth) * kIntroHeight * 4);
  // The ring whole, as the intro ends.
  PaintIntroLogo(2 * kIntroRate, ground.pixels.data(), kIntroWidth * 4);
  gfx::Image bar;
  bar.width = bar.height = 4;
  for (int i = 0; i < bar.width * bar.height; ++i) bar.pixels.insert(bar.pixels.end(), {255, 220, 40, 255});
  // The tile is written only once the background has succeeded.
  return gfx::WritePngImage((textures / "INTERFACE_chargement.png").c_str(), ground) &&
         gfx::WritePngImage((textures / "loading.png").c_str(), bar);
}

}  // namespace demodata
