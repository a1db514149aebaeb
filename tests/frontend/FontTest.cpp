#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "GlyphScreenFixture.h"
#include "gfx/Font2d.h"
#include "gfx/Image.h"
#include "gfx/PngImage.h"
#include "support/TempDir.h"

namespace {

// The fonts of a folder, read on the null back end; draws are read back from the recorded calls.
class FontTest : public GlyphScreenFixture {
 protected:
  void SetUp() override {
    GlyphScreenFixture::SetUp();
    gfx::Font2dSetPath((dir.Path().string() + "/").c_str());
  }
  void TearDown() override {
    gfx::Font2dDestroy(font);
    gfx::Font2dSetPath("");
    GlyphScreenFixture::TearDown();
  }

  // The bottom-left corner of each glyph drawn since the last look.
  std::vector<gfx::V2d> TakeGlyphs() {
    std::vector<gfx::V2d> glyphs;
    for (const std::vector<gfx::Vertex>& draw : TakeVertices())
      for (size_t i = 0; i < draw.size(); i += 4) glyphs.push_back({draw[i].x, draw[i].y});
    return glyphs;
  }

  testsupport::TempDir dir;
  gfx::Font2d* font = nullptr;
};

TEST_F(FontTest, MetricsFilesAndPicturesMakeFontsOrAreRefused) {
  gfx::Image picture;
  picture.width = 16;
  picture.height = 8;
  picture.pixels.assign(16 * 8 * 4, 255);
  ASSERT_TRUE(gfx::WritePngImage((dir.Path() / "two.png").c_str(), picture));
  dir.Write("AB16.met", "# the kit's own glyphs\nimage builtin\n");
  dir.Write("TWO.met", "image two.png\ncell 8 8\nfirst 65\ncolumns 2\n");
  dir.Write("WIDE.met", "image two.png\ncell 8 8\nfirst 65\ncolumns 3\n");
  dir.Write("NOPIC.met", "image none.png\ncell 8 8\ncolumns 1\n");
  dir.Write("ZERO.met", "image builtin\ncell 0 0\n");
  // Numbers that would overflow the reader's arithmetic: a row wider than an int, a first
  // character far below any byte.
  dir.Write("HUGE.met", "image two.png\ncell 1073741824 8\nfirst 65\ncolumns 4\n");
  dir.Write("LOW.met", "image two.png\ncell 8 8\nfirst -2147483647\ncolumns 2\n");
  struct Case {
    const char* name;
    bool read;
  } const cases[] = {{"AB16", true},   {"TWO", true},    {"WIDE", false}, {"NOPIC", false}, {"HUGE", false},
                     {"LOW", false},   {"MISSING", false}, {nullptr, false}};
  for (const Case& c : cases) {
    gfx::Font2d* read = gfx::Font2dRead(c.name);
    EXPECT_EQ(read != nullptr, c.read) << (c.name ? c.name : "null");
    gfx::Font2dDestroy(read);
  }
  // The built-in glyphs fix their own cells.
  gfx::Font2d* builtin = gfx::Font2dRead("ZERO");
  EXPECT_NE(builtin, nullptr);
  gfx::Font2dDestroy(builtin);

  // A font draws only the characters it has cells for.
  font = gfx::Font2dRead("TWO");
  ASSERT_NE(font, nullptr);
  gfx::Brush2d brush;
  gfx::V2d anchor{0, 0};
  ASSERT_TRUE(gfx::Font2dShow(font, "ABCA", 8, &anchor, &brush));
  EXPECT_EQ(TakeGlyphs().size(), 3u);
  EXPECT_FLOAT_EQ(anchor.x, 32) << "every character advances";
}

TEST_F(FontTest, ShownStringsAdvanceTheAnchorByTheirScaledWidth) {
  dir.Write("AB16.met", "image builtin\n");
  font = gfx::Font2dRead("AB16");
  ASSERT_NE(font, nullptr);
  EXPECT_FLOAT_EQ(gfx::Font2dStringWidth(font, "12.5", 16), 48) << "the kit's glyphs are 6 x 8";
  gfx::Brush2d brush;
  gfx::V2d anchor{10, 20};
  ASSERT_TRUE(gfx::Font2dShow(font, "1 2", 16, &anchor, &brush));
  const std::vector<gfx::V2d> glyphs = TakeGlyphs();
  ASSERT_EQ(glyphs.size(), 2u) << "a blank draws no glyph";
  EXPECT_FLOAT_EQ(glyphs[0].x, 10);
  EXPECT_FLOAT_EQ(glyphs[0].y, 20);
  EXPECT_FLOAT_EQ(glyphs[1].x, 34);
  EXPECT_FLOAT_EQ(anchor.x, 46);
  EXPECT_FLOAT_EQ(anchor.y, 20);
}

// One batch draws the glyphs of every string shown into it, each as two triangles over its own
// four corners: blanks and characters the font lacks take no corners, and a later string's
// triangles name its own glyphs, after the earlier strings' ones.
TEST_F(FontTest, ABatchOfStringsDrawsEachGlyphOverItsOwnCorners) {
  dir.Write("AB16.met", "image builtin\n");
  font = gfx::Font2dRead("AB16");
  ASSERT_NE(font, nullptr);
  gfx::Brush2d brush;
  gfx::Font2dBatch batch;
  gfx::V2d anchor{0, 0};
  ASSERT_TRUE(batch.Show(font, "a b", 8, &anchor, &brush));
  ASSERT_TRUE(batch.Show(font, "", 8, &anchor, &brush));
  ASSERT_TRUE(batch.Show(font, "c\x01 d", 8, &anchor, &brush));
  const float box[4] = {0, 0, 100, 100};
  ASSERT_TRUE(batch.FlowString(font, "e f", 8, box, 0, &brush));
  batch.Flush();
  const std::vector<std::vector<uint32_t>> draws = TakeIndices();
  ASSERT_EQ(draws.size(), 1u) << "one font, one draw";
  const std::vector<uint32_t>& indices = draws[0];
  ASSERT_EQ(indices.size(), 6u * 6) << "a, b, c, d, e and f";
  for (uint32_t glyph = 0; glyph < 6; ++glyph) {
    const uint32_t at = 4 * glyph;
    const std::vector<uint32_t> triangles(indices.begin() + 6 * glyph, indices.begin() + 6 * glyph + 6);
    EXPECT_EQ(triangles, (std::vector<uint32_t>{at, at + 1, at + 2, at, at + 2, at + 3})) << "glyph " << glyph;
  }
}

TEST_F(FontTest, FlowedStringsWrapAtBlanksAndKeepTheirJustification) {
  dir.Write("AB16.met", "image builtin\n");
  font = gfx::Font2dRead("AB16");
  ASSERT_NE(font, nullptr);
  gfx::Brush2d brush;
  // Lines of at most three 7.5-unit glyphs, from the box's top down.
  const float box[4] = {100, 0, 23, 100};
  struct Case {
    int justification;
    float secondLineX;
  } const cases[] = {{0, 100}, {1, 104}, {2, 108}};
  for (const Case& c : cases) {
    ASSERT_TRUE(gfx::Font2dFlowString(font, "ab cd e", 10, box, c.justification, &brush));
    const std::vector<gfx::V2d> glyphs = TakeGlyphs();
    ASSERT_EQ(glyphs.size(), 5u);
    EXPECT_FLOAT_EQ(glyphs[0].y, 90) << "first line under the top";
    EXPECT_FLOAT_EQ(glyphs[2].y, 80);
    EXPECT_FLOAT_EQ(glyphs[4].y, 70);
    EXPECT_FLOAT_EQ(glyphs[2].x, c.secondLineX) << c.justification;
  }
  // A word longer than a line is cut.
  ASSERT_TRUE(gfx::Font2dFlowString(font, "abcdefg", 10, box, 0, &brush));
  EXPECT_EQ(TakeGlyphs().size(), 7u);
}

}  // namespace
