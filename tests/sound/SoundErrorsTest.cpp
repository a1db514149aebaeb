/*
 * Covers the parts of SoundManager that report or compute: error texts, the last error pair,
 * decibel conversion, version checks and what Init says about versions and devices. The text,
 * decibel and parsing functions are static and are checked against tables without opening
 * anything. The version check needs an object, because it records its failure as a code and a
 * detail. The Init tests set up the wave capture first and observe the manager through a message
 * box handler or a log capture.
 */
#include <gtest/gtest.h>

#include <string>

#include "os/MessageBox.h"
#include "sound/lib/SoundManager.h"
#include "support/LogCapture.h"
#include "support/WaveCapture.h"

namespace {

// Compares complete strings, so spelling, the tab and the repeated wording of some codes are all
// part of what is fixed here. The code is padded to five characters, as in "    0" and "   17",
// and a longer one such as -99999 is printed in full. The detail appears in hexadecimal without a
// prefix: 0x2a gives "2a" and -1 gives "ffffffff". Texts without parentheses ignore it, as -1200
// does with its 7.
TEST(SoundErrorText, EveryCodeHasItsTextAndTheRestAreUndefined) {
  struct Case {
    int32_t code, detail;
    const char* text;
  } cases[] = {
      {-1010, 0, "SoundManager Error -1010\tSound Manager already Opened. Can't open twice."},
      {-1020, 0, "SoundManager Error -1020\tSound Manager is not Opened. Can't close."},
      {-1030, 0x2a, "SoundManager Error -1030\tcannot create direct sound object (2a)."},
      {-1040, 1, "SoundManager Error -1040\tcannot set priority level for application and device (1)."},
      {-1050, 1, "SoundManager Error -1050\tcannot set format for primary buffer (1)."},
      {-1060, 0, "SoundManager Error -1060\tSound manager not opened"},
      {-1070, 0, "SoundManager Error -1070\tPrimary buffer not allocated"},
      {-1080, 3, "SoundManager Error -1080\tEnumarate device failed (3)."},
      {-1090, 5, "SoundManager Error -1090\tUndefined error."},
      {-1100, 0, "SoundManager Error -1100\tcant open given sound file."},
      {-1110, 0, "SoundManager Error -1110\terror while reading sound file (0)."},
      {-1120, 2, "SoundManager Error -1120\tcannot allocate memory for sound (2)."},
      {-1130, 1, "SoundManager Error -1130\tReally fatal error (1)."},
      {-1140, 0, "SoundManager Error -1140\terror locking secondary buffer (0)."},
      {-1150, 0, "SoundManager Error -1150\terror unlocking secondary buffer (0)."},
      {-1160, 0, "SoundManager Error -1160\tget status failed (0)."},
      {-1170, 0, "SoundManager Error -1170\tbuffer lost (0)."},
      {-1180, -1, "SoundManager Error -1180\tcan't allocate buffer (ffffffff)."},
      {-1190, 0, "SoundManager Error -1190\tcan't play sound (0)."},
      {-1200, 7, "SoundManager Error -1200\tDialog box failed"},
      {-1210, 0, "SoundManager Error -1210\tstop sound failed (0)."},
      {-1220, 0, "SoundManager Error -1220\tset volume failed (0)."},
      {-1230, 0, "SoundManager Error -1230\tset pan failed (0)."},
      {-1240, 0, "SoundManager Error -1240\tset frequency failed (0)."},
      {-1250, 0, "SoundManager Error -1250\tset position failed (0)."},
      {-1260, 0, "SoundManager Error -1260\tset position failed (0)."},
      {-1270, 0, "SoundManager Error -1270\tdirectsound object getcaps failed (0)."},
      {-1280, 0, "SoundManager Error -1280\tgetspeaker config failed (0)."},
      {-1290, 0, "SoundManager Error -1290\tget 3d buffer interface failed (0)."},
      {-1300, 0, "SoundManager Error -1300\tget property set interface failed (0)."},
      {-1310, 0, "SoundManager Error -1310\tget property set interface failed (0)."},
      {-1320, 0, "SoundManager Error -1320\tSound manager was not opened in 3D mode"},
      {-1330, 0, "SoundManager Error -1330\tget sound notify interface failed (0)."},
      {-1340, 0, "SoundManager Error -1340\tset notify positions failed (0)."},
      {-1350, 0, "SoundManager Error -1350\tDirectSound Not initialized."},
      {-1360, 2, "SoundManager Error -1360\tUndefined error."},
      {-1370, 0, "SoundManager Error -1370\tLoadSoundUser user info failed."},
      {-1380, 2, "SoundManager Error -1380\tLoadSoundUser user read failed."},
      {-1390, 0, "SoundManager Error -1390\tNo listener exist."},
      {-1400, 0, "SoundManager Error -1400\tBad system coordinates (0)."},
      {-1410, 4, "SoundManager Error -1410\tUnsupported DirectSound Version (4)."},
      {-1420, 0, "SoundManager Error -1420\tWindow error (0)."},
      {-1430, 0, "SoundManager Error -1430\tNo DirectSound Installed (0)."},
      {-1440, 1, "SoundManager Error -1440\tBad DirectSoundVersion detail (1)."},
      {-1450, 0, "SoundManager Error -1450\tcannot use percent notification (0)."},
      {-1460, 0, "SoundManager Error -1460\tcannot create critical section object (0)."},
      {-1470, 0, "SoundManager Error -1470\tcannot continue the sound (0)."},
      {-1480, 0, "SoundManager Error -1480\tcannot pause the sound (0)."},
      {-1490, 0, "SoundManager Error -1490\tcannot get sound buffer format (0)."},
      {-1500, 0, "SoundManager Error -1500\tcannot get sound buffer caps (0)."},
      {-1510, 0, "SoundManager Error -1510\tGiven instance is now unavailable (0)."},
      {-1520, 0, "SoundManager Error -1520\tUndefined error."},
      {0, 0, "SoundManager Error    0\tUndefined error."},
      {17, 0, "SoundManager Error   17\tUndefined error."},
      {-1015, 0, "SoundManager Error -1015\tUndefined error."},
      {-99999, 0, "SoundManager Error -99999\tUndefined error."},
  };
  // Each result is copied into a string before comparing, so the comparison is by content and not
  // by pointer.
  for (const auto& c : cases) EXPECT_EQ(std::string(SoundManager::GetErrorText(c.code, c.detail)), c.text);
}

// The code and the detail are stored as a pair, and GetLastErrorText formats that pair with the
// same wording as the static function. Setting 0, 0 clears both, which is also the code a new
// manager starts with.
TEST(SoundErrorText, LastErrorPairAndItsText) {
  SoundManager manager;
  EXPECT_EQ(manager.GetLastError(), 0);
  manager.SetLastError(-1410, 4);
  EXPECT_EQ(manager.GetLastError(), -1410);
  EXPECT_EQ(manager.GetLastErrorDetail(), 4);
  EXPECT_STREQ(manager.GetLastErrorText(), "SoundManager Error -1410\tUnsupported DirectSound Version (4).");
  manager.SetLastError(0, 0);
  EXPECT_EQ(manager.GetLastError(), 0);
  EXPECT_EQ(manager.GetLastErrorDetail(), 0);
}

// Results are hundredths of a decibel, 2000 * log10(value / 100) for this range, cut towards zero:
// 50 gives -602.06 and so -602, and 99 gives -8.7 and so -8. Zero has no logarithm and yields the
// floor of -10000. Values outside the range are held to its ends, so 150 acts as 100 and -5 as 0.
TEST(SoundDecibels, VolumeLaw) {
  struct Case {
    int32_t value, expected;
  } cases[] = {{100, 0}, {0, -10000}, {150, 0}, {-5, -10000}, {1, -4000}, {50, -602}, {10, -2000}, {99, -8}};
  for (const auto& c : cases) EXPECT_EQ(SoundManager::VolumeToDecibels(0, 100, c.value), c.expected) << c.value;
  // A zero inside the range divides by one.
  EXPECT_EQ(SoundManager::VolumeToDecibels(-50, 100, 0), -3397);
  // Half of the range gives the same -602 as the volume law, so 50 is an attenuation here and not
  // a neutral middle.
  EXPECT_EQ(SoundManager::PanToDecibels(0, 100, 50), -602);
}

// The lowest version accepted is 4.05. The major number decides first, so 5.0 passes although its
// minor number is below 5, and 3.9 fails although 9 is above it. A text with only one number
// cannot be judged and gets -1440 instead of -1410.
TEST(SoundVersion, InterfaceVersionChecks) {
  struct Case {
    const char* text;
    int32_t result, code, detail;
  } cases[] = {
      {"4.05", 1, 0, 0},         {"4.09.00.0904", 1, 0, 0}, {"5.0", 1, 0, 0},
      {"4.04.00.0900", 0, -1410, 4}, {"3.9", 0, -1410, 0},   {"4", 0, -1440, 1},
  };
  for (const auto& c : cases) {
    // A new manager for each row, so an error recorded by one text cannot be taken for the result
    // of the next.
    SoundManager manager;
    EXPECT_EQ(manager.CheckDirectSoundVersion(c.text), c.result) << c.text;
    EXPECT_EQ(manager.GetLastError(), c.code) << c.text;
    EXPECT_EQ(manager.GetLastErrorDetail(), c.detail) << c.text;
  }
  int32_t numbers[4];
  // At most four numbers are stored, which is all the array can hold, and the fifth part is
  // ignored. The parts are read as decimal despite leading zeros: "09" is 9 and "0904" is 904.
  EXPECT_EQ(SoundManager::ParseVersion("4.09.00.0904.7", numbers), 4);
  EXPECT_EQ(numbers[0], 4);
  EXPECT_EQ(numbers[1], 9);
  EXPECT_EQ(numbers[2], 0);
  EXPECT_EQ(numbers[3], 904);
}

TEST(SoundInit, OtherHeaderVersionWarnsAndGoesOn) {
  testsupport::WaveCapture::Get();
  std::vector<std::string> boxes;
  // The handler replaces the real box, which would wait for a user. It copies both views into a
  // string, because the texts need not outlive the call. It also refers to boxes, so the previous
  // handler is put back before that vector goes away.
  const auto previous = os::SetMessageBoxHandler([&](std::string_view caption, std::string_view text) {
    boxes.push_back(std::string(caption) + "|" + std::string(text));
  });
  SoundManager manager;
  // A header version other than the library's own is only a warning: Init still returns 1. The
  // second call passes the matching version and must add no box, which is why exactly one is
  // expected below.
  EXPECT_EQ(manager.Init(109000, 1), 1) << manager.GetLastErrorText();
  EXPECT_EQ(manager.Init(SoundManager::kHeaderVersion, 1), 1);
  os::SetMessageBoxHandler(previous);
  // ASSERT, because boxes[0] is read next and would be out of bounds if no box had been shown.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0],
            "WARNING...|DIDIREZ reports to be at version 109028\nand LIBRARY indicates version 109000.\n"
            "Check out for updated library\nat technical direction offices.");
  EXPECT_STREQ(manager.GetLibraryName(), "Orvo Sound Library Version 1.09.2 (DX8 SDK compiled)");
  EXPECT_STREQ(manager.GetDirectSoundVersionText(), "4.9.0.0");
  EXPECT_EQ(manager.GetDirectSoundVersionNumbers()[1], 9);
}

TEST(SoundInit, DevicesAreListedWithWhatTheyCanDo) {
  testsupport::WaveCapture::Get();
  testsupport::LogCapture log;
  SoundManager manager;
  // Debug mode is switched on before Init, and the log capture already exists, so the device lines
  // written during Init are caught.
  manager.SetDebugMode(1);
  ASSERT_EQ(manager.Init(SoundManager::kHeaderVersion, 0), 1);
  // At least two entries: the default output, listed first, and one named device.
  ASSERT_GE(manager.GetDeviceCount(), 2);
  const SoundDeviceInfo* first = manager.GetDevice(0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->size, 24);
  // DirectSound lists the default device with a null GUID, while a particular device such as entry
  // 1 has one of its own.
  EXPECT_EQ(first->guid, nullptr);
  ASSERT_NE(first->caps, nullptr);
  EXPECT_GT(first->caps->maxSources, 0u);
  EXPECT_NE(manager.GetDevice(1)->guid, nullptr);
  // Valid indexes run from 0 to the count minus one; the first index past the end and a negative
  // one both give null instead of reading outside the list.
  EXPECT_EQ(manager.GetDevice(manager.GetDeviceCount()), nullptr);
  EXPECT_EQ(manager.GetDevice(-1), nullptr);
  EXPECT_TRUE(log.Contains("Found device Default output device, driver OpenAL Soft"));
}

}  // namespace
