/*
 * Prints text as textured quads cut from one atlas. CharsetCreate paints every glyph of the
 * built-in font into a texture in the two given colours, and CharsetPrint maps each byte to its
 * atlas cell and draws the whole string in a single batch. Colours are therefore fixed at
 * creation.
 */
#include "gfx/Charset.h"

#include <cstring>
#include <new>
#include <vector>

#include "gfx/CharsetFont.h"
#include "gfx/Raster.h"
#include "gfx/Render.h"

namespace gfx {

struct Charset {
  Raster* atlas = nullptr;
};

namespace {

constexpr int kColumns = 16;
// Rounds up to whole rows: (255 - 32 + 16) / 16 = 14, which makes the atlas 128 x 112 pixels.
constexpr int kRows = (kCharsetLast - kCharsetFirst + kColumns) / kColumns;
constexpr int kAtlasWidth = kColumns * kCharsetCellWidth;
constexpr int kAtlasHeight = kRows * kCharsetCellHeight;

void PaintAtlas(Raster* atlas, Rgba fg, Rgba bg) {
  uint8_t* pixels = RasterLock(atlas);
  for (int y = 0; y < kAtlasHeight; ++y)
    for (int x = 0; x < kAtlasWidth; ++x) {
      // For example, pixel (9, 8) lies in cell 1 * 16 + 1 = 17, character 49 ('1'), at glyph
      // column 0 and row 0.
      const int cell = (y / kCharsetCellHeight) * kColumns + x / kCharsetCellWidth;
      // The glyph sits one pixel in from the cell's left, so neighbouring cells keep a gap.
      const bool on = CharsetGlyphPixel(kCharsetFirst + cell, x % kCharsetCellWidth - 1, y % kCharsetCellHeight);
      const Rgba c = on ? fg : bg;
      uint8_t* p = pixels + (static_cast<size_t>(y) * kAtlasWidth + x) * 4;
      p[0] = c.red;
      p[1] = c.green;
      p[2] = c.blue;
      p[3] = c.alpha;
    }
  RasterUnlock(atlas);
}

}  // namespace

Charset* CharsetCreate(Rgba foreground, Rgba background) {
  auto* charset = new (std::nothrow) Charset;
  if (!charset) return nullptr;
  charset->atlas = RasterCreate(kAtlasWidth, kAtlasHeight, 32, RasterType::kTexture);
  if (!charset->atlas) {
    delete charset;
    return nullptr;
  }
  PaintAtlas(charset->atlas, foreground, background);
  return charset;
}

void CharsetDestroy(Charset* charset) {
  if (!charset) return;
  RasterDestroy(charset->atlas);
  delete charset;
}

bool CharsetPrint(const Charset* charset, const char* text, int x, int y) {
  const CameraView* camera = CurrentCamera();
  if (!charset || !text || !camera) return false;
  const size_t length = std::strlen(text);
  // An empty string counts as printed, but only inside a camera update.
  if (length == 0) return true;
  std::vector<Vertex> vertices;
  std::vector<uint32_t> indices;
  vertices.reserve(length * 4);
  indices.reserve(length * 6);
  // Screen space has y upwards while the caller counts down from the top: with a height of 480 and
  // y = 16, top is 464 and bottom 456.
  const float top = static_cast<float>(camera->frameBuffer->height - y);
  for (size_t i = 0; i < length; ++i) {
    // Through unsigned char, bytes from 0x80 up stay positive where char is signed, and so reach
    // their glyphs.
    int c = static_cast<unsigned char>(text[i]);
    // A newline becomes a blank cell too; the text stays on one row.
    if (c < kCharsetFirst || c > kCharsetLast) c = ' ';
    // 'A' (65) gives cell 33: column 1, row 2, so u0 = 1/16 and v0 = 2/14.
    const int cell = c - kCharsetFirst;
    const float u0 = static_cast<float>(cell % kColumns) / kColumns;
    const float v0 = static_cast<float>(cell / kColumns) / kRows;
    const float u1 = u0 + 1.0f / kColumns;
    const float v1 = v0 + 1.0f / kRows;
    const float left = static_cast<float>(x) + static_cast<float>(i * kCharsetCellWidth);
    const float right = left + kCharsetCellWidth;
    const float bottom = top - kCharsetCellHeight;
    const auto base = static_cast<uint32_t>(vertices.size());
    const float corners[4][4] = {{left, bottom, u0, v1}, {right, bottom, u1, v1}, {right, top, u1, v0}, {left, top, u0, v0}};
    for (const auto& k : corners) {
      Vertex v;
      v.x = k[0];
      v.y = k[1];
      v.z = -1.0f;  // in front of everything drawn before
      v.u = k[2];
      v.v = k[3];
      vertices.push_back(v);
    }
    // Two triangles share the diagonal from bottom left to top right.
    for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) indices.push_back(base + k);
  }
  DrawBatch batch;
  batch.screenSpace = true;
  batch.texture = charset->atlas;
  batch.vertices = vertices.data();
  batch.vertexCount = static_cast<int>(vertices.size());
  batch.indices = indices.data();
  batch.indexCount = static_cast<int>(indices.size());
  Draw(batch);
  return true;
}

}  // namespace gfx
