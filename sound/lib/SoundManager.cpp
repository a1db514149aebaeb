// The sound library's object: its life, its state, and its start-up with the version checks.
#include "sound/lib/SoundManager.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/Memory.h"
#include "audio/Device.h"
#include "os/MessageBox.h"
#include "sound/lib/SoundText.h"

namespace {
constexpr const char* kLibraryName = "Orvo Sound Library Version 1.09.2 (DX8 SDK compiled)";
}

// Sets by hand the values that ResetState leaves alone, so that a later reset does not undo them.
SoundManager::SoundManager() {
  ResetState();
  libraryName_ = nullptr;
  memoryLimit_ = 0x200000;
  masterVolume_ = 100;
  debugMode_ = 0;
  SetArchive(nullptr);
  InstallArchiveIOProc();  // a failure leaves a usable object that cannot read archives
}

// Closes the device if the caller has not, and removes the archive procedure that the constructor
// installed.
SoundManager::~SoundManager() {
  SetLastError(0, 0);
  RemoveArchiveIOProc();
  MemFree(dsVersionText_);
  dsVersionText_ = nullptr;
  FreeDevices();
  if (opened_) Close();
}

// Only overwrites fields and releases nothing: the window, the listener pointer and the open mark
// are simply dropped, so device objects must be gone before it runs.
void SoundManager::ResetState() {
  window_ = nullptr;
  opened_ = 0;
  coordinateSystem_ = 1;
  coordinateConverter_ = nullptr;
  eaxSupport_ = 7;
  openFlags_ = kOpen2D;
  invertPan_ = 0;
  lastInstance_ = -1;
  duplicateMode_ = 0;
  listener_.size = kSoundListenerRecordSize;
  listener_.listener = nullptr;
  ResetListener();
  ResetPlayParameters();
  ResetStreamSegments();
}

// Null until Init has run; the trace prints an empty string then, as %s must not be given null.
const char* SoundManager::GetLibraryName() const {
  DebugTrace("%s", libraryName_ ? libraryName_ : "");
  return libraryName_;
}

bool SoundManager::CheckOpen() {
  if (opened_) return true;
  SetLastError(-1060, 0);
  return false;
}

// --- start-up ----------------------------------------------------------------------------------

int32_t SoundManager::Init(int32_t headerVersion, int32_t checkVersion) {
  SetLastError(0, 0);
  // A mismatch only shows a warning, and start-up goes on.
  if (headerVersion != kHeaderVersion) {
    char text[256];
    std::snprintf(text, sizeof text,
                  "DIDIREZ reports to be at version %d\nand LIBRARY indicates version %d.\nCheck out for updated "
                  "library\nat technical direction offices.",
                  kHeaderVersion, headerVersion);
    os::ShowMessageBox("WARNING...", text, os::MessageBoxKind::Warning);
  }
  libraryName_ = kLibraryName;
  if (checkVersion) {
    MemFree(dsVersionText_);
    dsVersionText_ = nullptr;
    // Either failure ends Init before any device is listed. A text that was read but refused stays
    // stored until the next checked Init or the destructor frees it.
    if (!GetDirectSoundVersion(&dsVersionText_, dsVersion_) || !CheckDirectSoundVersion(dsVersionText_)) return 0;
  }
  FreeDevices();  // a second Init lists the devices afresh
  return EnumerateDevices();
}

// On success the caller owns the text and must release it with MemFree; on failure *text is left
// untouched.
int32_t SoundManager::GetDirectSoundVersion(char** text, int32_t* numbers) {
  const char* version = audio::InterfaceVersion();
  if (!version || !*version) {
    SetLastError(-1430, 0);
    return 0;
  }
  char* copy = CopyText(version);
  if (!copy) {
    SetLastError(-1120, 0);
    return 0;
  }
  const int32_t fields = ParseVersion(copy, numbers);
  if (fields < 2) {
    SetLastError(-1440, fields);
    MemFree(copy);
    return 0;
  }
  *text = copy;
  return 1;
}

// Splits "major.minor.build.revision" into up to four numbers; gives the number of fields.
int32_t SoundManager::ParseVersion(const char* text, int32_t* numbers) {
  for (int i = 0; i < 4; ++i) numbers[i] = 0;
  int32_t fields = 0;
  for (const char* p = text; p && fields < 4;) {
    numbers[fields++] = std::atoi(p);
    p = std::strchr(p, '.');
    if (p) ++p;
  }
  return fields;
}

// The buffer interface must be at least 4.5.
int32_t SoundManager::CheckDirectSoundVersion(const char* text) {
  const int32_t fields = ParseVersion(text, dsVersion_);
  if (fields < 2) {
    SetLastError(-1440, fields);
    return 0;
  }
  if (dsVersion_[0] < 4) {
    SetLastError(-1410, 0);
    return 0;
  }
  // The minor number counts only for major 4: 4.4 is refused with detail 4, while 4.5 and 5.0
  // pass.
  if (dsVersion_[0] == 4 && dsVersion_[1] < 5) {
    SetLastError(-1410, dsVersion_[1]);
    return 0;
  }
  return 1;
}
