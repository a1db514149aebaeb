/*
 * Checks the readers that turn key and value text into the physics records, down to the position
 * of single 32-bit words. Tests write a small file, read it into a record and look at the words
 * through the helpers below, often after filling the record with a marker value. The marker
 * separates three outcomes: a word set from the file, a word set to 0 because its key is absent,
 * and a word the reader leaves alone. The remaining tests cover number conversion, log messages
 * and the result when the file or a pointer is missing.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <string>

#include "physics/TPhyParams.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "tools/phyfixtures/PhyFixtures.h"

namespace {

// The record's 32-bit words, as the blocks are copied.
template <class Record>
float Word(const Record& r, int index) {
  // Copying the bytes avoids reading the record through a pointer of another type. The index
  // counts 4-byte words from the start of the record and is not checked, so it must stay below
  // sizeof(Record) / 4.
  float f;
  std::memcpy(&f, reinterpret_cast<const char*>(&r) + 4 * index, 4);
  return f;
}
template <class Record>
int32_t IntWord(const Record& r, int index) {
  // Takes the same bits as an integer without converting them: a word holding the float 1.0 would
  // not come out as 1 here.
  int32_t i;
  std::memcpy(&i, reinterpret_cast<const char*>(&r) + 4 * index, 4);
  return i;
}
template <class Record>
void FillWords(Record* r, float value) {
  // Overwrites the whole record, its name included, so a test that needs a name must set it
  // afterwards.
  for (size_t i = 0; i < sizeof(Record) / 4; ++i) std::memcpy(reinterpret_cast<char*>(r) + 4 * i, &value, 4);
}

class Params : public ::testing::Test {
 protected:
  Params() : cwd_(dir_.Path()) {}
  void Write(const char* path, const std::string& text) { dir_.Write(path, text); }
  testsupport::TempDir dir_;
  testsupport::ScopedCurrentDir cwd_;
};

TEST_F(Params, PodKeysLandInTheirWords) {
  struct Key {
    const char* key;
    int word;
  };
  // The word numbers pin the record's layout: adding, removing or moving a field ahead of one of
  // these shifts it and fails the test.
  const Key keys[] = {{"JumpMasse", 1},
                      {"JumpRessortAmmortissement", 4},
                      {"JumpBasCoef", 5},
                      {"JumpVitesseMax", 12},
                      {"JumpFacteurInitialDAcceleration", 21},
                      {"JumpVitesseDeDerapage", 22},
                      {"JumpCoeffDeDerapage", 24},
                      {"JumpCoefAccel", 26},
                      {"JumpCoefDecelBas", 31},
                      {"JumpGraviteDefaut", 33},
                      {"JumpGraviteDirectionDefautZ", 36},
                      {"JumpRessortAmmortissementReplace", 39},
                      {"Masse", 40},
                      {"Elasticite", 42},
                      {"AmortissementTranslation", 108},
                      {"AmortissementRotationZ", 111},
                      {"CoefChocConstant", 112},
                      {"CoefChocAngle", 113},
                      {"RayDirectionX", 114},
                      {"RayDirectionZ", 116},
                      {"MaxForceRepulsive", 122},
                      {"VitesseDeHauteurMax", 130},
                      {"VitesseDeDerapage", 131},
                      {"CoeffDeDerapageReboost", 134},
                      {"coefAccel", 135},
                      {"coefDecelBas", 140},
                      {"RessortLongueur", 142},
                      {"VitesseMaxVerticale", 144},
                      {"LifeDamageTurn", 152},
                      {"StopTurnMaxCoef", 157},
                      {"BasCoef", 158},
                      {"StrafeTourneCoef", 160},
                      {"VitesseMax", 165},
                      {"FacteurInitialDAcceleration", 174}};
  std::string text;
  // Gives each key its own value, so that two swapped fields show up: JumpMasse, at index 0, gets
  // 2.5, and JumpRessortAmmortissement gets 3.5. Halves of this size are exact in a float, which
  // allows the exact comparison below.
  for (size_t i = 0; i < std::size(keys); ++i) text += std::string(keys[i].key) + " " + std::to_string(i + 2) + ".5\n";
  Write("pod.ini", text + "FlagPosOS 3\nFlagDImmobilite 1\n");
  TPhyPodParams pod;
  ASSERT_EQ(ReadPhyPodParams("pod.ini", &pod), 1);
  for (size_t i = 0; i < std::size(keys); ++i) EXPECT_EQ(Word(pod, keys[i].word), i + 2.5f) << keys[i].key;
  // These two keys are stored as integers, so their words are read as bits and not as floats.
  EXPECT_EQ(IntWord(pod, 120), 3);
  EXPECT_EQ(IntWord(pod, 107), 1);
}

TEST_F(Params, PodReaderFixesTwoWordsAndLeavesUnreadWords) {
  // The file asks for 5, yet the reader ends with its fixed 0.7: the key has no effect on the
  // result.
  Write("empty.ini", "JumpTimeMax 5\n");
  TPhyPodParams pod;
  FillWords(&pod, 9.0f);
  std::strcpy(pod.object.name, "Player1");
  ASSERT_EQ(ReadPhyPodParams("empty.ini", &pod), 1);
  EXPECT_FLOAT_EQ(pod.JumpTimeMax, 0.7f);
  EXPECT_EQ(pod.jumpGravityOwnDirection, 1);
  EXPECT_STREQ(pod.object.name, "Player1");
  // The words listed here keep the marker 9, while those in the next list become 0 because the
  // file does not name their keys. A caller reusing a record must expect both.
  for (int unread : {25, 117, 118, 119}) EXPECT_EQ(Word(pod, unread), 9.0f) << unread;
  for (int read : {1, 21, 24, 26, 33, 40, 108, 113, 114, 120, 131, 157, 158, 174})
    EXPECT_EQ(Word(pod, read), 0.0f) << read;
}

TEST_F(Params, IntegersAreTruncatedAndClampedAndNonNumbersStoreZero) {
  struct Case {
    const char* text;
    int32_t flag;
  };
  // Fractions are cut toward zero, so -2.7 gives -2 and not -3. Values outside the int32_t range
  // stop at its ends, and text that is no number gives 0.
  const Case cases[] = {{"1.9", 1}, {"-0.5", 0}, {"-2.7", -2}, {"1e20", INT32_MAX}, {"-1e20", INT32_MIN},
                        {"nan", 0}, {"abc", 0}};
  for (const Case& c : cases) {
    Write("obj.ini", std::string("FlagDImmobilite ") + c.text + "\nMasse " + c.text + "\n");
    TPhyObjectParams obj;
    ASSERT_EQ(ReadPhyObjectParams("obj.ini", &obj), 1);
    EXPECT_EQ(obj.FlagDImmobilite, c.flag) << c.text;
    // Masse takes the same text as a float. 1e20 fits in a float, and "nan" must not reach the
    // record.
    EXPECT_TRUE(std::isfinite(obj.Masse)) << c.text;
  }
}

TEST_F(Params, GarbageAndValuesThatAreNoNumbersAreLogged) {
  struct Case {
    const char* what;
    std::string text;
    const char* line;  // null: nothing to say
  };
  // The first text is given with an explicit length because it contains zero bytes, at which a
  // plain C string would end. Its literal is split after \x7f since the following E would
  // otherwise be read as one more hex digit.
  const Case cases[] = {
      {"bytes of another file", std::string("\x7f" "ELF\x02\x01\x01\0\0\0\r\n\xff\xfe garbage", 21),
       "ERROR in ReadPhyObjectParams(o.ini): the file holds none of the record's keys, every value reads as 0"},
      {"other keys only", "Colour red\nSpeed 3\n",
       "ERROR in ReadPhyObjectParams(o.ini): the file holds none of the record's keys, every value reads as 0"},
      {"a word for a number", "Masse heavy\nFriction 0.5\n",
       "ERROR in ReadPhyObjectParams(o.ini): the value 'heavy' of Masse is not a number, 0 is used"},
      {"an infinite number", "Masse 1e999\n",
       "ERROR in ReadPhyObjectParams(o.ini): the value '1e999' of Masse is not a number, 0 is used"},
      {"a good file", "Masse 2\nFriction 0.5\n", nullptr},
  };
  for (const Case& c : cases) {
    Write("o.ini", c.text);
    // A fresh capture for each case keeps the messages of earlier cases from satisfying this one.
    testsupport::LogCapture log;
    TPhyObjectParams obj;
    // 7 occurs in none of the files, so a Masse still at 7 would mean the reader gave up before
    // filling the record. Bad content is logged but still returns 1.
    obj.Masse = 7;
    ASSERT_EQ(ReadPhyObjectParams("o.ini", &obj), 1) << c.what;
    EXPECT_NE(obj.Masse, 7.0f) << c.what << ": the record is filled all the same";
    if (c.line) EXPECT_TRUE(log.Contains(c.line)) << c.what;
    else EXPECT_FALSE(log.Contains("ReadPhyObjectParams")) << c.what;
  }
  Write("t.ini", "nothing here\n");
  testsupport::LogCapture log;
  TPhyTrackParams track;
  float gravity[3];
  ReadPhyTrackParams("t.ini", &track, gravity);
  EXPECT_TRUE(log.Contains("ERROR in ReadPhyTrackParams(t.ini): the file holds none of the record's keys"));
}

TEST_F(Params, MissileKeysAndFixedWord) {
  // FlagSurviveToCollision and IsMine both get 1.9 to show their different storage: the first
  // stays a float with 1.9 in word 115, the second is cut to the integer 1 in word 118.
  Write("m.ini", phyfixtures::IniText({{"Masse", "2"},
                                       {"LongueurRayons", "3"},
                                       {"CoeffDeDerapageReboost", "4"},
                                       {"JumpGraviteDefaut", "5"},
                                       {"StrafeTourneCoef", "6"},
                                       {"VitesseMaxVerticale", "7"},
                                       {"TempsDAttenteLock", "8"},
                                       {"HitRange", "9"},
                                       {"FlagSurviveToCollision", "1.9"},
                                       {"IsFloat", "1"},
                                       {"IsMine", "1.9"}}));
  TPhyMissileParams m;
  ASSERT_EQ(ReadPhyMissileParams("m.ini", &m), 1);
  const std::pair<int, float> words[] = {{0, 2}, {85, 3}, {94, 4}, {96, 5}, {100, 6},
                                         {102, 7}, {107, 8}, {114, 9}, {115, 1.9f}};
  for (auto [word, value] : words) EXPECT_EQ(Word(m, word), value) << word;
  // No key in the file leads to word 95; the reader itself sets it to 1.
  EXPECT_EQ(IntWord(m, 95), 1);
  EXPECT_EQ(IntWord(m, 116), 1);
  EXPECT_EQ(IntWord(m, 118), 1);
}

// This reader handles a subset of the pod record. Keys of the subset missing from the file become
// 0, and words outside it keep what was there, so it can be laid over a record that is already
// filled.
TEST_F(Params, ModuleReaderTouchesItsSubsetOnly) {
  Write("mod.ini", "VitesseMax 300\ncoefAccel 2\n");
  TPhyPodParams pod;
  FillWords(&pod, 9.0f);
  ASSERT_EQ(ReadPhyModuleParams("mod.ini", &pod), 1);
  EXPECT_EQ(pod.working.VitesseMax, 300.0f);
  EXPECT_EQ(pod.coefAccel, 2.0f);
  for (int absent : {108, 112, 113, 141, 143, 162, 173, 174, 136, 149, 150, 151, 152})
    EXPECT_EQ(Word(pod, absent), 0.0f) << absent;
  // 165 - 1 is the word just before VitesseMax, which catches a write that starts one word too
  // early.
  for (int untouched : {0, 40, 114, 131, 142, 158, 165 - 1}) EXPECT_EQ(Word(pod, untouched), 9.0f) << untouched;
}

TEST_F(Params, TrackReaderFillsGravityAndRefusesWithoutIt) {
  Write("t.ini", "Masse 1000\nCoefChocAngle 3\nGraviteZ -9.81\n");
  TPhyTrackParams track;
  float gravity[3] = {1, 1, 1};
  ASSERT_EQ(ReadPhyTrackParams("t.ini", &track, gravity), 1);
  EXPECT_EQ(track.CoefChocAngle, 3.0f);
  EXPECT_FLOAT_EQ(gravity[2], -9.81f);
  EXPECT_EQ(gravity[0], 0.0f);
  // Without a place for gravity the result is 0, but the record has been filled by then: a 0 does
  // not mean the record is unchanged.
  TPhyTrackParams again;
  EXPECT_EQ(ReadPhyTrackParams("t.ini", &again, nullptr), 0);
  EXPECT_EQ(again.Masse, 1000.0f);
}

TEST_F(Params, MissingFileOrRecordLeavesTheRecordAsItWas) {
  TPhyObjectParams obj;
  obj.Masse = 4;
  EXPECT_EQ(ReadPhyObjectParams("none.ini", &obj), 0);
  EXPECT_EQ(obj.Masse, 4.0f);
  Write("o.ini", "Masse 2\n");
  EXPECT_EQ(ReadPhyObjectParams("o.ini", nullptr), 0);
  TPhyPodParams pod;
  EXPECT_EQ(ReadPhyPodParams("none.ini", &pod), 0);
  // The fixed 0.7 is also missing, so a failed open writes nothing at all, not even the values
  // that do not come from the file.
  EXPECT_EQ(pod.JumpTimeMax, 0.0f);
}

}  // namespace
