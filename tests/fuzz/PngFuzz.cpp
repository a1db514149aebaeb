// A PNG picture on arbitrary bytes, read through the kit's image formats as textures are: no
// picture may make the reader allocate far beyond what its file can hold.
#include <fstream>
#include <iterator>
#include <tuple>

#include "FuzzTarget.h"
#include "gfx/Image.h"
#include "gfx/PngImage.h"

std::vector<std::string> FuzzSeeds() {
  std::vector<std::string> seeds;
  for (const auto& [width, height, alpha] : {std::tuple{4, 3, 255}, std::tuple{1, 1, 128}}) {
    gfx::Image image;
    image.width = width;
    image.height = height;
    image.pixels.assign(size_t(width) * height * 4, uint8_t(alpha));
    const std::string path = fuzz::Folder() + "/seed.png";
    if (!gfx::WritePngImage(path.c_str(), image)) continue;
    std::ifstream in(path, std::ios::binary);
    seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool registered = [] {
    gfx::SetImagePath("");
    return gfx::RegisterImageFormat("png", gfx::ReadPngImage);
  }();
  (void)registered;
  fuzz::WriteInput(data, size, "fuzz.png");
  gfx::Image image;
  gfx::ReadImage("fuzz", image);
  return 0;
}
