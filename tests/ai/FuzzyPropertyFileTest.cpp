/*
 * Writes small property scripts into a temporary directory, loads them and compares the shapes and
 * properties that come out. The text passes through the fixture's Load to the reader, which fills
 * two lists in file order; a property then points at one of the shapes in the same object, or at
 * null. The cases go from well-formed groups through name lookup and incomplete entries to stray
 * text and files that are refused, where the log is checked too.
 */
#include <gtest/gtest.h>

#include <string>

#include "ai/TFuzzyPropertyFile.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {
using testsupport::ScopedCurrentDir;
using testsupport::TempDir;

class PropertyFile : public ::testing::Test {
 protected:
  // Every call overwrites the same script and loads it into the same object, so a test that loads
  // repeatedly also relies on a load replacing the earlier lists instead of adding to them.
  bool Load(const std::string& text) {
    dir.Write("IA/script.txt", text);
    return file.Load("IA\\script.txt");
  }
  std::string ShapeName(const TFuzzyProperty* shape) const { return shape && shape->Name() ? shape->Name() : "(none)"; }

  TempDir dir;
  ScopedCurrentDir cd{dir.Path()};
  TFuzzyPropertyFile file;
};

TEST_F(PropertyFile, ShapesAndPropertiesInFileOrder) {
  // The text varies what must not matter: a line break inside a group, the keywords in another
  // order, words outside groups and a group of an unknown kind.
  ASSERT_TRUE(
      Load("Properties of the pods; words outside groups are comments.\r\n"
           "(interval lifelow :type int :shape trapeze\r\n  :values 0 0 20 40)\r\n"
           "(interval band :shape simple :values 10 20 :type int)\n"
           "(property 9 :type int :satisfied lifelow)\n"
           "(property 11 :type int :satisfied band)\n"
           "(property 12 :type int)\n"
           "(ignored 1 2 3)\n"
           "()\n"
           "(property 99 :type int :satisfied band)\n"));
  ASSERT_EQ(file.shapes.size(), 2u);
  const auto* trapeze = dynamic_cast<const TFuzzyTrapeze*>(file.shapes[0].get());
  ASSERT_NE(trapeze, nullptr);
  EXPECT_EQ((std::vector<int32_t>{trapeze->a, trapeze->b, trapeze->c, trapeze->d}),
            (std::vector<int32_t>{0, 0, 20, 40}));
  const auto* interval = dynamic_cast<const TFuzzyInterval*>(file.shapes[1].get());
  ASSERT_NE(interval, nullptr);
  EXPECT_EQ(interval->low, 10);
  EXPECT_EQ(interval->high, 20);
  // The empty group ends the reading: property 99 is not read.
  ASSERT_EQ(file.properties.size(), 3u);
  EXPECT_EQ(file.properties[0].id, 9);
  // Compares addresses, not values: a property refers to the very shape held in the shapes list,
  // so it must not be used after that list is gone.
  EXPECT_EQ(file.properties[0].shape, trapeze);
  EXPECT_EQ(file.properties[1].shape, interval);
  EXPECT_EQ(file.properties[2].id, 12);
  EXPECT_EQ(file.properties[2].shape, nullptr);
}

TEST_F(PropertyFile, ShapeLookupTakesTheLastEarlierShapeOfThatName) {
  ASSERT_TRUE(
      Load("(property 1 :type int :satisfied near)"
           "(interval near :type int :shape simple :values 0 10)"
           "(property 2 :type int :satisfied near)"
           "(interval near :type int :shape simple :values 0 50)"
           "(property 3 :type int :satisfied near)"
           "(property 4 :type int :satisfied near interval far :type int :shape simple :values 60 100)"
           "(property 5 :type int :satisfied far)"));
  ASSERT_EQ(file.shapes.size(), 3u);
  ASSERT_EQ(file.properties.size(), 5u);
  EXPECT_EQ(file.properties[0].shape, nullptr) << "a shape defined later is not found";
  EXPECT_EQ(file.properties[1].shape, file.shapes[0].get());
  // Both shapes are called near; property 3 gets the second one, 0 to 50, while property 2, read
  // before it, keeps the first.
  EXPECT_EQ(file.properties[2].shape, file.shapes[1].get());
  EXPECT_EQ(file.properties[3].shape, file.shapes[1].get()) << "the group's own shape comes after its property";
  EXPECT_EQ(ShapeName(file.properties[4].shape), "far");
}

TEST_F(PropertyFile, IncompleteOrOtherTypedEntriesCreateNothing) {
  testsupport::LogCapture log;
  // Each interval but the last has one flaw: three values where a trapeze takes four, one where a
  // simple shape takes two, a float type, or an unknown shape word. The unknown :colour in the
  // last one is passed over and the shape is still made.
  ASSERT_TRUE(
      Load("(interval few :type int :shape trapeze :values 0 10 20)"
           "(interval short :type int :shape simple :values 5)"
           "(interval real :type float :shape simple :values 0 10)"
           "(interval odd :type int :shape circle :values 0 10)"
           "(interval ok :type int :shape simple :colour red :values 0 10)"
           "(property 1 :type float :satisfied ok)"
           "(property 2 :satisfied ok)"
           "(property 3 :type int :satisfied few)"));
  ASSERT_EQ(file.shapes.size(), 1u);
  EXPECT_EQ(ShapeName(file.shapes[0].get()), "ok");
  // A property with another type or none is dropped, but one whose shape cannot be found is kept
  // with a null shape, so users of the list must expect null.
  ASSERT_EQ(file.properties.size(), 1u);
  EXPECT_EQ(file.properties[0].id, 3);
  EXPECT_EQ(file.properties[0].shape, nullptr);
  EXPECT_TRUE(log.Contains("TFuzzyPropertyFile::Load(IA\\script.txt): shape \"few\""));
  EXPECT_TRUE(log.Contains("TFuzzyPropertyFile::Load(IA\\script.txt): property 1 has type \"float\": not created"));
  EXPECT_TRUE(log.Contains("TFuzzyPropertyFile::Load(IA\\script.txt): property 3: no shape \"few\""));
}

// Files written for the game's reader rely on how it reads them: numbers as atoi reads them, and
// a keyword where the reader does not expect it, or a value missing, is not recognised; the rest
// of the file is read on.
TEST_F(PropertyFile, StrayTextIsReadAsTheGamesReaderReadsIt) {
  const struct {
    const char* text;
    const char* read;
  } cases[] = {
      {"(interval a :type int :shape simple :values 0 ten)", "a[0 0]"},
      {"(interval a :type int :shape trapeze :values 0 12abc 3.5 99999999999)", "a[0 12 3 2147483647]"},
      {"(property x :type int)", "0:-"},
      {"(property)", ""},
      {"(property 4 :type)", ""},
      {"(property 4 stray :type int)", ""},
      {"(property 4 :type int :satisfied)", "4:-"},
      {"(property 4 :type int :satisfied g stray interval b :type int :shape simple :values 1 2)", "4:g"},
      {"(interval)", ""},
      {"(interval a :type int :shape)", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The text under test sits between known groups: shape g and property 7 come first, property 8
    // last. Finding 8 at the end shows that the reader recovered after the stray text.
    ASSERT_TRUE(Load(std::string("(interval g :type int :shape simple :values 0 1)(property 7 :type int)") + c.text +
                     "(property 8 :type int :satisfied g)"));
    std::string read;
    // Starts at 1 to pass over shape g, so only what the case itself created is written out. For
    // example, the values 0 12abc 3.5 99999999999 give a[0 12 3 2147483647].
    for (size_t i = 1; i < file.shapes.size(); ++i) {
      read += ShapeName(file.shapes[i].get()) + "[";
      if (const auto* interval = dynamic_cast<const TFuzzyInterval*>(file.shapes[i].get()))
        read += std::to_string(interval->low) + " " + std::to_string(interval->high);
      if (const auto* trapeze = dynamic_cast<const TFuzzyTrapeze*>(file.shapes[i].get()))
        read += std::to_string(trapeze->a) + " " + std::to_string(trapeze->b) + " " + std::to_string(trapeze->c) +
                " " + std::to_string(trapeze->d);
      read += "]";
    }
    ASSERT_GE(file.properties.size(), 2u);
    // Leaves out property 7 at the front and property 8 at the back. What remains is written as
    // id:shape, with a dash for a null shape.
    for (size_t i = 1; i + 1 < file.properties.size(); ++i)
      read += std::to_string(file.properties[i].id) + ":" +
              (file.properties[i].shape ? ShapeName(file.properties[i].shape) : "-");
    EXPECT_EQ(read, c.read);
    EXPECT_EQ(file.properties.back().id, 8) << "the groups after are read";
  }
}

TEST_F(PropertyFile, OverlongGroupOrMissingFileIsRefused) {
  testsupport::LogCapture log;
  EXPECT_FALSE(Load("(property 1 :type int)(property " + std::string(1100, '1') + ")"));
  // The first group was well formed, yet its property is not kept: one overlong group refuses the
  // whole file.
  EXPECT_TRUE(file.properties.empty());
  EXPECT_TRUE(log.Contains("TFuzzyPropertyFile::Load(IA\\script.txt): group 2 is longer than"));
  EXPECT_FALSE(file.Load("IA\\missing.txt"));
  EXPECT_TRUE(log.Contains("TFuzzyPropertyFile::Load(IA\\missing.txt): cannot open the file"));
}

}  // namespace
