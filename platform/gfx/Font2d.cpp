/*
 * Loads fonts of equal cells in one picture and turns strings into textured quads in screen space.
 * Font2dRead joins a metrics file with a glyph picture from the font folder or the built-in one.
 * Show and FlowString both go through AddLines, which appends quads to the batch's vertices and
 * indices, and Flush draws them in one call. A batch holds one font at a time, and glyphs are
 * added and drawn only inside a camera update.
 */
#include "gfx/Font2d.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <strings.h>
#include <vector>

#include "gfx/CharsetFont.h"
#include "gfx/FileFunctions.h"
#include "gfx/Image.h"
#include "gfx/Log.h"
#include "gfx/Raster.h"
#include "gfx/Render.h"

namespace gfx {

// Cells are numbered along the rows from the top left, and first is the character code of cell 0.
// The font owns its picture.
struct Font2d {
  Raster* picture = nullptr;
  int cellWidth = 0;
  int cellHeight = 0;
  int first = 0;
  int columns = 0;
  int cells = 0;  // whole cells in the picture
};

namespace {

// Put directly before the metrics file's name, so a folder needs its trailing slash.
std::string gFontPath;

// Cell sizes and columns missing from the file stay 0, which Font2dRead refuses for a picture from
// the folder.
struct Metrics {
  char image[128] = "";
  int cellWidth = 0, cellHeight = 0, first = 0, columns = 0;
};

bool ReadMetrics(const std::string& path, Metrics& m) {
  FileFunctions* files = GetFileFunctions();
  void* file = files->open(path.c_str(), "rb");
  if (!file) return false;
  char line[256];
  while (files->gets(line, sizeof line, file)) {
    char key[32] = "";
    // Blank lines yield no key and are skipped, as are lines whose first word starts with #.
    if (std::sscanf(line, "%31s", key) != 1 || key[0] == '#') continue;
    // The key is the first word, so its first match is the key itself: "cell 16 32" leaves " 16
    // 32", a cell of 16 by 32.
    const char* value = std::strstr(line, key) + std::strlen(key);
    if (strcasecmp(key, "image") == 0) std::sscanf(value, "%127s", m.image);
    if (strcasecmp(key, "cell") == 0) std::sscanf(value, "%d %d", &m.cellWidth, &m.cellHeight);
    if (strcasecmp(key, "first") == 0) std::sscanf(value, "%d", &m.first);
    if (strcasecmp(key, "columns") == 0) std::sscanf(value, "%d", &m.columns);
  }
  files->close(file);
  return true;
}

// The kit's own glyphs, white on clear: each 5 x 7 glyph in a cell one glyph pixel wider and
// higher, every glyph pixel kBuiltinScale texels square so that magnified text stays sharp.
constexpr int kBuiltinScale = 4;

// Replaces whatever cell sizes, first character and columns the metrics file gave.
bool BuiltinPicture(Image& image, Metrics& m) {
  m.cellWidth = 6 * kBuiltinScale;
  m.cellHeight = 8 * kBuiltinScale;
  m.first = kCharsetFirst;
  m.columns = 16;
  // Rounds up to whole rows: 95 characters in 16 columns give (94 + 16) / 16 = 6.
  const int rows = (kCharsetLast - kCharsetFirst + m.columns) / m.columns;
  image.width = m.columns * m.cellWidth;
  image.height = rows * m.cellHeight;
  image.pixels.assign(static_cast<size_t>(image.width) * image.height * 4, 0);
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const int cell = (y / m.cellHeight) * m.columns + x / m.cellWidth;
      // Cells are 24 by 32 texels, so x = 30 falls in cell column 1 at glyph column 30 % 24 / 4 =
      // 1. The spare column 5 and row 7 are asked for as well and must come back unset to stay
      // clear.
      const int column = x % m.cellWidth / kBuiltinScale, row = y % m.cellHeight / kBuiltinScale;
      if (!CharsetGlyphPixel(kCharsetFirst + cell, column, row)) continue;
      std::memset(&image.pixels[(static_cast<size_t>(y) * image.width + x) * 4], 255, 4);
    }
  return true;
}

// The picture is looked up in the font folder alone.
bool FolderPicture(const char* name, Image& image) {
  // The image path is shared, so it is copied first and put back whether or not the read succeeds.
  const std::string saved = GetImagePath();
  SetImagePath(gFontPath.c_str());
  const bool read = ReadImage(name, image);
  SetImagePath(saved.c_str());
  return read;
}

// The cell of a character in the picture, or -1.
int CellOf(const Font2d& font, char c) {
  // The cast keeps bytes above 127 from turning negative where char is signed. With first = 32,
  // 'A' (65) is cell 33.
  const int cell = static_cast<unsigned char>(c) - font.first;
  return cell >= 0 && cell < font.cells ? cell : -1;
}

// The glyph's four corners at v and its two triangles at index, whose vertices are numbered from base.
void AddGlyph(const Font2d& font, int cell, float left, float bottom, float width, float height, const Brush2d& brush,
              uint32_t base, Vertex* v, uint32_t* index) {
  // Cell 33 in 16 columns is column 1, row 2. Picture rows run down while screen y runs up, so the
  // bottom corners take v1, the larger value.
  const float u0 = static_cast<float>((cell % font.columns) * font.cellWidth) / font.picture->width;
  const float v0 = static_cast<float>((cell / font.columns) * font.cellHeight) / font.picture->height;
  const float u1 = u0 + static_cast<float>(font.cellWidth) / font.picture->width;
  const float v1 = v0 + static_cast<float>(font.cellHeight) / font.picture->height;
  // Goes round from the bottom left, and the brush's four colours are taken in the same order.
  const float corners[4][4] = {{left, bottom, u0, v1},
                               {left + width, bottom, u1, v1},
                               {left + width, bottom + height, u1, v0},
                               {left, bottom + height, u0, v0}};
  for (int i = 0; i < 4; ++i) {
    v[i].x = corners[i][0];
    v[i].y = corners[i][1];
    v[i].z = -1.0f;  // in front of everything drawn before
    v[i].u = corners[i][2];
    v[i].v = corners[i][3];
    v[i].color = brush.colors[i];
  }
  // Two triangles, 0-1-2 and 0-2-3, share the diagonal from bottom left to top right.
  for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) *index++ = base + k;
}

// A line of a string, at its bottom left.
struct Line {
  // Points into the caller's string and need not end in a null at length, so use both fields
  // together.
  const char* text;
  size_t length;
  V2d at;
};

// Told of each line when it is added, not when it is drawn, and with its blanks and unknown
// characters included.
Font2dDrawnTextWatch gDrawnTextWatch;

// The glyph quads of the lines, added to the vertices and indices. False outside a camera update.
bool AddLines(const Font2d& font, const Line* lines, size_t count, float height, const Brush2d& brush,
              std::vector<Vertex>& vertices, std::vector<uint32_t>& indices) {
  // Tested before anything is appended, so a refusal leaves the vectors as they were.
  if (!CurrentCamera()) return false;
  if (gDrawnTextWatch)
    for (size_t k = 0; k < count; ++k) gDrawnTextWatch(std::string_view(lines[k].text, lines[k].length), lines[k].at, height);
  // Keeps the cell's proportions: at height 16 a 24 by 32 cell advances by 12.
  const float advance = height * static_cast<float>(font.cellWidth) / static_cast<float>(font.cellHeight);
  // This same test counts the glyphs and later picks them; if the two differed, the writes would
  // not match the storage made for them.
  const auto drawn = [&font](char c) { return CellOf(font, c) >= 0 && c != ' '; };
  // The storage grows once for all the glyphs: the display adds some seventy a picture, a few a string.
  size_t glyphs = 0;
  for (size_t k = 0; k < count; ++k)
    glyphs += static_cast<size_t>(std::count_if(lines[k].text, lines[k].text + lines[k].length, drawn));
  auto base = static_cast<uint32_t>(vertices.size());
  vertices.resize(vertices.size() + 4 * glyphs);
  indices.resize(indices.size() + 6 * glyphs);
  // These pointers hold only because neither vector grows again before the loop ends.
  Vertex* v = vertices.data() + base;
  uint32_t* index = indices.data() + indices.size() - 6 * glyphs;
  for (size_t k = 0; k < count; ++k) {
    const Line& line = lines[k];
    for (size_t i = 0; i < line.length; ++i) {
      if (!drawn(line.text[i])) continue;
      // The place comes from the character's index, so a blank or unknown character still leaves
      // its gap.
      AddGlyph(font, CellOf(font, line.text[i]), line.at.x + advance * static_cast<float>(i), line.at.y, advance,
               height, brush, base, v, index);
      base += 4;
      v += 4;
      index += 6;
    }
  }
  return true;
}

// The lines of a string flowed in a box, as Font2dFlowString tells.
void FlowLines(const Font2d& font, const char* text, float height, const float box[4], int justification,
               std::vector<Line>& lines) {
  // All cells are equally wide, so one character gives the advance for any. It must be above 0,
  // which FlowString ensures by refusing heights of 0 or less.
  const float advance = Font2dStringWidth(&font, "x", height);
  // A box 100 wide with an advance of 12 takes 8 characters; one too narrow for a single character
  // gets no lines.
  const auto perLine = static_cast<size_t>(box[2] / advance);
  // The box is left, bottom, width, height. Lines are laid downwards from its top edge.
  float top = box[1] + box[3];
  for (const char* rest = text; *rest && perLine > 0;) {
    while (*rest == ' ') ++rest;
    // With 8 to a line, "hello big world" has a letter at index 8, so the cut moves back to the
    // blank at 5 and leaves "hello". Starting at perLine itself keeps a word that ends exactly at
    // the edge whole.
    size_t length = std::strlen(rest);
    if (length > perLine) {
      // Break at the last blank that fits; a word longer than the line is cut.
      size_t cut = perLine;
      while (cut > 0 && rest[cut] != ' ') --cut;
      length = cut > 0 ? cut : perLine;
    }
    while (length > 0 && rest[length - 1] == ' ') --length;
    const float width = advance * static_cast<float>(length);
    const float spare = box[2] - width;
    // With 5 characters of 12 in a box of 100, spare is 40: centring (1) shifts by 20, right
    // alignment (2) by 40, other values by none.
    const float x = box[0] + (justification == 1 ? spare / 2 : justification == 2 ? spare : 0);
    top -= height;
    // The length is 0 only when trailing blanks ended the text; otherwise each round moves rest
    // forward by at least one character.
    if (length > 0) lines.push_back({rest, length, {x, top}});
    rest += length;
  }
}

}  // namespace

void Font2dSetPath(const char* path) { gFontPath = path ? path : ""; }

Font2d* Font2dRead(const char* name) {
  if (!name || !*name) return nullptr;
  Metrics m;
  if (!ReadMetrics(gFontPath + name + ".met", m)) {
    Log("Font2dRead(%s): no metrics file in '%s'", name, gFontPath.c_str());
    return nullptr;
  }
  Image image;
  const bool builtin = strcasecmp(m.image, "builtin") == 0;
  if (!(builtin ? BuiltinPicture(image, m) : FolderPicture(m.image, image))) {
    Log("Font2dRead(%s): cannot read the glyph picture '%s'", name, m.image);
    return nullptr;
  }
  // Later code divides by these sizes, so they must be above 0. The 64-bit product cannot overflow
  // on a huge column count, and at least one full row of cells must fit.
  if (m.cellWidth <= 0 || m.cellHeight <= 0 || m.columns <= 0 || int64_t{m.cellWidth} * m.columns > image.width ||
      m.cellHeight > image.height) {
    Log("Font2dRead(%s): bad cells %d x %d in %d columns for a %d x %d picture", name, m.cellWidth, m.cellHeight,
        m.columns, image.width, image.height);
    return nullptr;
  }
  // The first cell holds a character: a byte.
  if (m.first < 0 || m.first > 255) {
    Log("Font2dRead(%s): bad first character %d", name, m.first);
    return nullptr;
  }
  auto* font = new (std::nothrow) Font2d;
  if (!font) return nullptr;
  font->picture = RasterFromImage(image);
  if (!font->picture) {
    delete font;
    return nullptr;
  }
  font->cellWidth = m.cellWidth;
  font->cellHeight = m.cellHeight;
  font->first = m.first;
  font->columns = m.columns;
  // A partial row at the bottom is left out: 100 texels with cells 32 high make 3 rows, or 48
  // cells in 16 columns.
  font->cells = m.columns * (image.height / m.cellHeight);
  return font;
}

void Font2dDestroy(Font2d* font) {
  if (!font) return;
  RasterDestroy(font->picture);
  delete font;
}

void Font2dSetDrawnTextWatch(Font2dDrawnTextWatch watch) { gDrawnTextWatch = std::move(watch); }

float Font2dStringWidth(const Font2d* font, const char* text, float height) {
  if (!font || !text) return 0;
  // Counts every byte of the text, with or without a glyph, to match the spacing in AddLines.
  return height * static_cast<float>(font->cellWidth) / static_cast<float>(font->cellHeight) *
         static_cast<float>(std::strlen(text));
}

bool Font2dShow(const Font2d* font, const char* text, float height, V2d* anchor, const Brush2d* brush) {
  Font2dBatch batch;
  const bool shown = batch.Show(font, text, height, anchor, brush);
  // Draws at once, before the local batch goes away.
  batch.Flush();
  return shown;
}

bool Font2dFlowString(const Font2d* font, const char* text, float height, const float box[4], int justification,
                      const Brush2d* brush) {
  Font2dBatch batch;
  const bool shown = batch.FlowString(font, text, height, box, justification, brush);
  batch.Flush();
  return shown;
}

bool Font2dBatch::Show(const Font2d* font, const char* text, float height, V2d* anchor, const Brush2d* brush) {
  if (!font || !text || !anchor || !brush) return false;
  // One draw call uses one picture, so glyphs of another font are drawn first. The font must stay
  // alive until the batch is flushed.
  if (font != font_) Flush();
  font_ = font;
  const Line line{text, std::strlen(text), *anchor};
  if (!AddLines(*font, &line, 1, height, *brush, vertices_, indices_)) return false;
  // Moves on only after success, so the next string follows on from this one.
  anchor->x += Font2dStringWidth(font, text, height);
  return true;
}

bool Font2dBatch::FlowString(const Font2d* font, const char* text, float height, const float box[4],
                             int justification, const Brush2d* brush) {
  if (!font || !text || !box || !brush || height <= 0) return false;
  if (font != font_) Flush();
  font_ = font;
  std::vector<Line> lines;
  FlowLines(*font, text, height, box, justification, lines);
  // Text that flows into no lines still counts as shown inside a camera update.
  return AddLines(*font, lines.data(), lines.size(), height, *brush, vertices_, indices_);
}

void Font2dBatch::Flush() {
  // Outside a camera update the waiting glyphs are dropped, because the clearing below happens
  // either way.
  if (font_ && !indices_.empty() && CurrentCamera()) {
    DrawBatch batch;
    batch.screenSpace = true;
    batch.texture = font_->picture;
    batch.vertices = vertices_.data();
    batch.vertexCount = static_cast<int>(vertices_.size());
    batch.indices = indices_.data();
    batch.indexCount = static_cast<int>(indices_.size());
    Draw(batch);
  }
  // Cleared only after Draw, which is given pointers into both vectors.
  vertices_.clear();
  indices_.clear();
  font_ = nullptr;
}

}  // namespace gfx
