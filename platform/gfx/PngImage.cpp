#include "gfx/PngImage.h"

#include <png.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "gfx/FileFunctions.h"
#include "gfx/Log.h"

namespace gfx {
namespace {

// Longest PNG file taken into memory; a texture of the game is far smaller.
constexpr long kMaxFileSize = 64L << 20;
constexpr png_uint_32 kMaxSide = 16384;
// What one byte of a file can unpack to: deflate packs at most 1032 to 1, and a byte of one-bit
// grey rows holds eight pixels of four bytes each once read as RGBA.
constexpr uint64_t kMaxPixelBytesPerFileByte = 1032 * 8 * 4;

bool ReadWholeFile(const char* path, std::vector<uint8_t>& bytes) {
  FileFunctions* fs = GetFileFunctions();
  void* f = fs->open(path, "rb");
  if (!f) return false;
  bool ok = fs->seek(f, 0, SEEK_END) == 0;
  const long size = ok ? fs->tell(f) : -1;
  ok = ok && size >= 0 && size <= kMaxFileSize && fs->seek(f, 0, SEEK_SET) == 0;
  if (ok) {
    bytes.resize(static_cast<size_t>(size));
    ok = fs->read(bytes.data(), 1, bytes.size(), f) == bytes.size();
  }
  fs->close(f);
  return ok;
}

}  // namespace

bool ReadPngImage(const char* path, Image& image) {
  std::vector<uint8_t> bytes;
  if (!path || !ReadWholeFile(path, bytes)) return false;
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) {
    Log("gfx::ReadPngImage(%s): %s", path, png.message);
    return false;
  }
  if (png.width > kMaxSide || png.height > kMaxSide) {
    Log("gfx::ReadPngImage(%s): %ux%u is too large", path, png.width, png.height);
    png_image_free(&png);
    return false;
  }
  png.format = PNG_FORMAT_RGBA;
  // A header may claim any size: the room made for the pixels is what the file can fill.
  if (uint64_t{PNG_IMAGE_SIZE(png)} > bytes.size() * kMaxPixelBytesPerFileByte) {
    Log("gfx::ReadPngImage(%s): %ux%u is more than its %zu bytes can hold", path, png.width, png.height,
        bytes.size());
    png_image_free(&png);
    return false;
  }
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr)) {
    Log("gfx::ReadPngImage(%s): %s", path, png.message);
    png_image_free(&png);
    return false;
  }
  image.width = static_cast<int32_t>(png.width);
  image.height = static_cast<int32_t>(png.height);
  image.pixels = std::move(pixels);
  return true;
}

bool WritePngImage(const char* path, const Image& image) {
  if (!path || image.width <= 0 || image.height <= 0 ||
      image.pixels.size() != static_cast<size_t>(image.width) * image.height * 4)
    return false;
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&png, nullptr, &size, 0, image.pixels.data(), 0, nullptr)) return false;
  std::vector<uint8_t> bytes(size);
  if (!png_image_write_to_memory(&png, bytes.data(), &size, 0, image.pixels.data(), 0, nullptr)) return false;
  FileFunctions* fs = GetFileFunctions();
  void* f = fs->open(path, "wb");
  if (!f) return false;
  const bool ok = fs->write(bytes.data(), 1, size, f) == size;
  return fs->close(f) == 0 && ok;
}

}  // namespace gfx
