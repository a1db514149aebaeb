#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "core/DebugLog.h"
#include "input/InputEvents.h"
#include "input/TInputPC.h"
#include "input/lib/CInputEx.h"
#include "os/Path.h"

void (*gTextGrabEndHook)() = nullptr;

namespace {
constexpr int32_t kRepeatDelayMs = 150;
constexpr int32_t kRepeatIntervalMs = 80;

// The text typed so far, one star a character: the entry may be a game's password, which the
// log must not keep.
void LogGrabbedText(int32_t length) {
  DebugPrintf("Texte saisi: <%s>", std::string(static_cast<size_t>(length), '*').c_str());
}
}  // namespace

int32_t TInputPC::StartTextGrab(const int32_t* device, int32_t maximum, int32_t tabAllowed) {
  if (!device || *device < 0) return 0;
  if (maximum < 1 || maximum > kMaxGrabbedText) maximum = kMaxGrabbedText;
  if (acquisitionActive || textGrab) return 1;
  // Lets go of the key that opened the entry before listening.
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  DebugPrintf("------------------>>>> Start text grab ...");
  grabDevice = *device;
  grabbedText[0] = '\0';
  grabbedLength = 0;
  grabbedMaximum = maximum;
  acquisitionActive = textGrab = true;
  grabTabAllowed = tabAllowed != 0;
  // A new entry starts with no key held, so its first key always types. The Enter that opened it
  // may still be down after the wait, and must not end it: that key acts only once let go.
  grabLastKey = -1;
  grabHeld = grabRepeating = false;
  int32_t downDevice, downKind, downCode, downSign;
  grabKeyDownAtStart = AcqiereKey(kDeviceKeyboard, 3, &downDevice, &downKind, &downCode, &downSign) &&
                               downDevice == grabDevice && downKind == 10
                           ? downCode
                           : -1;
  grabStopwatch.Start();
  input::StartTextInput();
  return 1;
}

int32_t TInputPC::AddGrabbedChar(char c) {
  if (!textGrab || grabbedLength >= grabbedMaximum) return 0;
  grabbedText[grabbedLength++] = c;
  grabbedText[grabbedLength] = '\0';
  LogGrabbedText(grabbedLength);
  return 1;
}

int32_t TInputPC::RemoveGrabbedChar(int32_t position) {
  if (position < 0 || position >= grabbedLength) return 0;
  std::memmove(grabbedText + position, grabbedText + position + 1, static_cast<size_t>(grabbedLength - position));
  --grabbedLength;
  LogGrabbedText(grabbedLength);
  return 1;
}

int32_t TInputPC::StopTextGrab(int32_t reason, int32_t notify) {
  LogGrabbedText(grabbedLength);
  DebugPrintf("------------------>>>> Stop text grab ...");
  acquisitionActive = textGrab = false;
  input::StopTextInput();
  grabEndReason = reason;
  if (notify && gTextGrabEndHook) gTextGrabEndHook();
  return 1;
}

int32_t TInputPC::UpdateTextGrab() {
  if (!grabKeys_.looked) {
    grabKeys_ = {true,
                 FindKeyCode("ESC"),
                 FindKeyCode("ENTER"),
                 FindKeyCode("ENTER NUMPAD"),
                 FindKeyCode("DEL"),
                 FindKeyCode("SUP"),
                 FindKeyCode("TAB")};
  }
  AddTypedText();
  int32_t device, kind, code, sign;
  if (!AcqiereKey(kDeviceKeyboard, 3, &device, &kind, &code, &sign)) {
    // A key let go ends its hold, so that a double letter ("SS") types twice.
    grabLastKey = -1;
    grabHeld = grabRepeating = false;
    grabKeyDownAtStart = -1;
    return 1;
  }
  ResetControls();
  if (device != grabDevice || kind != 10) return 1;
  if (code == grabKeyDownAtStart) return 1;
  grabKeyDownAtStart = -1;
  if (code == grabKeys_.esc) return StopTextGrab(kTextGrabCancelled, 1);
  if (code == grabKeys_.enter || code == grabKeys_.enterNumpad) return StopTextGrab(kTextGrabEnter, 1);
  if (code == grabKeys_.tab && !grabTabAllowed) return StopTextGrab(kTextGrabTab, 1);

  bool handle = false;
  if (code != grabLastKey) {
    grabHeld = grabRepeating = false;
    handle = true;
  } else if (!grabHeld) {
    grabHeld = true;
    grabStopwatch.Start();
    grabRepeating = false;
  } else if (!grabRepeating) {
    grabRepeating = grabStopwatch.Elapsed() > kRepeatDelayMs;
  } else if (grabStopwatch.Elapsed() > kRepeatIntervalMs) {
    grabStopwatch.Start();
    handle = true;
  }
  if (handle) HandleGrabbedKey(code);
  grabLastKey = code;
  return 1;
}

// The characters come from the system's typed text, so that the keyboard's layout, its dead keys
// and its input method give what the player sees on the keys; the keys themselves only erase.
void TInputPC::HandleGrabbedKey(int32_t code) {
  if (code == grabKeys_.del || code == grabKeys_.sup) RemoveGrabbedChar(grabbedLength - 1);
}

// The game's texts are Windows-1252 bytes, which its fonts draw: a character typed beyond the code
// page is not entered, as nothing could show it. Control characters type nothing either (the Enter
// and Tab keys end or pass through the entry as keys); the C1 controls have no byte in the code page.
void TInputPC::AddTypedText() {
  for (const char c : os::TypedUtf8ToCp1252(input::TakeTypedText()))
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) AddGrabbedChar(c);
}
