/*
 * Keeps the manager's last error, turns error codes into text and prints debug traces. Code and
 * detail are packed into one 64-bit value that is stored and loaded whole, so a reader cannot get
 * the code of one failure with the detail of another. The text functions look the code up in a
 * table of formats and fill in a header and the detail.
 */
#include <cstdarg>
#include <cstdio>

#include "core/DebugLog.h"
#include "sound/lib/SoundManager.h"

namespace {

struct ErrorText {
  int32_t code;
  const char* format;  // "%s" takes the header, "%x" the detail
};

// Codes without a text of their own (-1090, -1360, -1520) fall to the undefined text.
const ErrorText kErrorTexts[] = {
    {-1010, "%sSound Manager already Opened. Can't open twice."},
    {-1020, "%sSound Manager is not Opened. Can't close."},
    {-1030, "%scannot create direct sound object (%x)."},
    {-1040, "%scannot set priority level for application and device (%x)."},
    {-1050, "%scannot set format for primary buffer (%x)."},
    {-1060, "%sSound manager not opened"},
    {-1070, "%sPrimary buffer not allocated"},
    {-1080, "%sEnumarate device failed (%x)."},
    {-1100, "%scant open given sound file."},
    {-1110, "%serror while reading sound file (%x)."},
    {-1120, "%scannot allocate memory for sound (%x)."},
    {-1130, "%sReally fatal error (%x)."},
    {-1140, "%serror locking secondary buffer (%x)."},
    {-1150, "%serror unlocking secondary buffer (%x)."},
    {-1160, "%sget status failed (%x)."},
    {-1170, "%sbuffer lost (%x)."},
    {-1180, "%scan't allocate buffer (%x)."},
    {-1190, "%scan't play sound (%x)."},
    {-1200, "%sDialog box failed"},
    {-1210, "%sstop sound failed (%x)."},
    {-1220, "%sset volume failed (%x)."},
    {-1230, "%sset pan failed (%x)."},
    {-1240, "%sset frequency failed (%x)."},
    {-1250, "%sset position failed (%x)."},
    {-1260, "%sset position failed (%x)."},
    {-1270, "%sdirectsound object getcaps failed (%x)."},
    {-1280, "%sgetspeaker config failed (%x)."},
    {-1290, "%sget 3d buffer interface failed (%x)."},
    {-1300, "%sget property set interface failed (%x)."},
    {-1310, "%sget property set interface failed (%x)."},
    {-1320, "%sSound manager was not opened in 3D mode"},
    {-1330, "%sget sound notify interface failed (%x)."},
    {-1340, "%sset notify positions failed (%x)."},
    {-1350, "%sDirectSound Not initialized."},
    {-1370, "%sLoadSoundUser user info failed."},
    {-1380, "%sLoadSoundUser user read failed."},
    {-1390, "%sNo listener exist."},
    {-1400, "%sBad system coordinates (%x)."},
    {-1410, "%sUnsupported DirectSound Version (%x)."},
    {-1420, "%sWindow error (%x)."},
    {-1430, "%sNo DirectSound Installed (%x)."},
    {-1440, "%sBad DirectSoundVersion detail (%x)."},
    {-1450, "%scannot use percent notification (%x)."},
    {-1460, "%scannot create critical section object (%x)."},
    {-1470, "%scannot continue the sound (%x)."},
    {-1480, "%scannot pause the sound (%x)."},
    {-1490, "%scannot get sound buffer format (%x)."},
    {-1500, "%scannot get sound buffer caps (%x)."},
    {-1510, "%sGiven instance is now unavailable (%x)."},
};

// Also the answer for code 0, which is what the last error holds after being cleared.
constexpr const char* kUndefinedText = "%sUndefined error.";

// Both halves pass through uint32_t to stop sign extension: a detail of -1 widened directly would
// overwrite the code with ones. Code -1360 with detail 2 packs to 0xFFFFFAB000000002.
uint64_t PackError(int32_t code, int32_t detail) {
  return (uint64_t{static_cast<uint32_t>(code)} << 32) | static_cast<uint32_t>(detail);
}

}  // namespace

// The cast back to int32_t restores the sign, so 0xFFFFFAB0 reads as -1360 again.
int32_t SoundManager::GetLastError() const { return static_cast<int32_t>(lastError_.load() >> 32); }

int32_t SoundManager::GetLastErrorDetail() const { return static_cast<int32_t>(lastError_.load() & 0xFFFFFFFFu); }

void SoundManager::SetLastError(int32_t code, int32_t detail) { lastError_.store(PackError(code, detail)); }

// Each thread has its own text, valid until that thread's next call.
const char* SoundManager::GetErrorText(int32_t code, int32_t detail) {
  thread_local char text[512];
  char header[64];
  // The width 4 is only a minimum, so a five-character code such as -1360 is printed in full.
  std::snprintf(header, sizeof header, "SoundManager Error %4d\t", code);
  const char* format = kUndefinedText;
  for (const ErrorText& entry : kErrorTexts)
    if (entry.code == code) format = entry.format;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-extra-args"
  // The header and detail are passed for every format. Those without "%x" leave the detail unused,
  // which printf permits, and this is why the two warnings are silenced. A new format must take
  // the header first and at most one integer after it.
  std::snprintf(text, sizeof text, format, header, static_cast<unsigned>(detail));
#pragma GCC diagnostic pop
  return text;
}

const char* SoundManager::GetLastErrorText() const {
  // One load for both halves; calling the two getters instead could straddle a store from another
  // thread.
  const uint64_t pair = lastError_.load();
  return GetErrorText(static_cast<int32_t>(pair >> 32), static_cast<int32_t>(pair & 0xFFFFFFFFu));
}

void SoundManager::DebugTrace(const char* format, ...) const {
  if (!debugMode_) return;
  char line[4096];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  // The finished line goes through "%s" so that a percent sign in a device name or path is not
  // taken as a format again.
  DebugPrintf("%s", line);
}
