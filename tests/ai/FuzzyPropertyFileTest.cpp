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
  EXPECT_EQ(file.properties[2].shape, file.shapes[1].get());
  EXPECT_EQ(file.properties[3].shape, file.shapes[1].get()) << "the group's own shape comes after its property";
  EXPECT_EQ(ShapeName(file.properties[4].shape), "far");
}

TEST_F(PropertyFile, IncompleteOrOtherTypedEntriesCreateNothing) {
  testsupport::LogCapture log;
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
  ASSERT_EQ(file.properties.size(), 1u);
  EXPECT_EQ(file.properties[0].id, 3);
  EXPECT_EQ(file.properties[0].shape, nullptr);
  EXPECT_TRUE(log.Contains("TFuzzyPropertyFile::Load(IA\\script.txt): shape \"few\""));
  EXPECT_TRUE(log.Contains("TFuzzyPropertyFile::Load(IA\\script.txt): property 1 has type \"float\": not created"));
  EXPECT_TRUE(log.Contains("TFuzzyPropertyFile::Load(IA\\script.txt): property 3: no shape \"few\""));
}

TEST_F(PropertyFile, BadFilesAreRefusedWhole) {
  const struct {
    const char* text;
    const char* logged;
  } cases[] = {
      {"(interval a :type int :shape simple :values 0 ten)", "shape value is not a decimal integer: \"ten\""},
      {"(interval a :type int :shape simple :values 0 12abc)", "shape value is not a decimal integer: \"12abc\""},
      {"(property x :type int)", "property without a decimal id: \"x\""},
      {"(property)", "property without a decimal id"},
      {"(property 4 :type)", "no value after \":type\""},
      {"(property 4 :type int :satisfied)", "no value after \":satisfied\""},
      {"(interval)", "no value after \"interval\""},
      {"(interval a :type int :shape)", "no value after \":shape\""},
      {"(property 1 :type int)(interval a :values 1 2 x)", "shape value is not a decimal integer: \"x\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    testsupport::LogCapture log;
    // Good entries before the bad one are not kept either.
    EXPECT_FALSE(Load(std::string("(interval g :type int :shape simple :values 0 1)(property 7 :type int)") + c.text));
    EXPECT_TRUE(file.shapes.empty());
    EXPECT_TRUE(file.properties.empty());
    EXPECT_TRUE(log.Contains(std::string("TFuzzyPropertyFile::Load(IA\\script.txt): ") + c.logged));
  }
}

TEST_F(PropertyFile, OverlongGroupOrMissingFileIsRefused) {
  testsupport::LogCapture log;
  EXPECT_FALSE(Load("(property 1 :type int)(property " + std::string(1100, '1') + ")"));
  EXPECT_TRUE(file.properties.empty());
  EXPECT_TRUE(log.Contains("TFuzzyPropertyFile::Load(IA\\script.txt): group 2 is longer than"));
  EXPECT_FALSE(file.Load("IA\\missing.txt"));
  EXPECT_TRUE(log.Contains("TFuzzyPropertyFile::Load(IA\\missing.txt): cannot open the file"));
}

}  // namespace
