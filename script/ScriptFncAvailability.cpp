// Script functions of the selection screens' lists: tracks, pods and modules that the mode
// scripts offer, marked available or not, stepped through by an iterator.
#include <cstring>
#include <utility>

#include "core/DebugLog.h"
#include "frontend/TInterfaceMenu.h"
#include "script/ScriptBinding.h"

namespace {

// The lists live inside the interface menu, so they are null without one. The pointer is fetched
// anew on each use and not kept between script calls.
TAvailabilityLists* Lists() { return gTInterfaceMenu ? &gTInterfaceMenu->lists : nullptr; }

// A nil argument passes the binding's check for strings and arrives as null, so null and empty are
// both refused here.
bool Named(const char* name) { return name && *name; }

// The module list of a kind 0 to 2, else null.
TAvailableList<32>* Modules(int32_t kind) {
  // The kind can come straight from a script, so the range is tested before the array is indexed:
  // 3 or -1 gives null. The Att functions use kind 0, Def 1 and Vit 2.
  return Lists() && kind >= 0 && kind <= 2 ? &Lists()->modules[kind] : nullptr;
}

// A template because the 16-entry and 32-entry lists are different types. The result is 1 even
// when there is no list, so scripts can't detect a missing menu from it.
template <class List>
int32_t Init(List* list) {
  if (list) list->iterator = 0;
  return 1;
}
// Direction is 1 for the Next functions and -1 for the Previous ones.
template <class List>
int32_t Step(List* list, int32_t direction, bool availableOnly) {
  if (list) list->Step(direction, availableOnly);
  return 1;
}
// Resets the count alone; the iterator keeps its value until an Init function sets it to 0.
template <class List>
int32_t Clear(List* list) {
  if (list) list->count = 0;
  return 1;
}
TAvailableList<16>* Tracks() { return Lists() ? &Lists()->tracks : nullptr; }
TAvailableList<16>* Pods() { return Lists() ? &Lists()->pods : nullptr; }

// The field is a pointer to one of the entry's 64-byte texts, so one function serves names and
// module names. It returns a pointer into the entry, not a copy; PushString has Lua copy it at
// once. No current entry gives null, which scripts see as nil.
template <class List>
const char* CurrentName(List* list, char (TAvailableEntry::*field)[64]) {
  TAvailableEntry* entry = list ? list->Current() : nullptr;
  return entry ? entry->*field : nullptr;
}

int32_t InitTrackIt() { return Init(Tracks()); }
// Tracks are stepped with availableOnly false, whereas pods and modules pass true.
int32_t NextTrack() { return Step(Tracks(), 1, false); }
int32_t PreviousTrack() { return Step(Tracks(), -1, false); }
// The unnamed first parameter is there to match the API row and is ignored: there is one track
// list, whatever number the script passes. The same holds for the other functions with an unnamed
// parameter.
int32_t AddTrack(int32_t, const char* name) {
  if (!Named(name)) {
    DebugPrintf("SCRIPT ERROR in AddTrack: nametrack is NULL or empty !");
    return 0;
  }
  return Tracks() && Tracks()->Add(name) ? 1 : 0;
}
int32_t ClearModeTrack(int32_t) { return Clear(Tracks()); }
int32_t ClearTrack() { return Clear(Tracks()); }
// Gives 0 without a menu too, which is also the value InitTrackIt sets.
int32_t GetUsedTrackIndex() { return Tracks() ? Tracks()->iterator : 0; }
const char* GetUsedTrackName() { return CurrentName(Tracks(), &TAvailableEntry::name); }
// The entry of that name, or null with the message (which names it).
template <class List>
TAvailableEntry* Listed(List* list, const char* name, const char* message) {
  TAvailableEntry* entry = name && list ? list->Find(name) : nullptr;
  // The message is itself the format and must hold exactly one %s. A null name is replaced because
  // passing null for %s is undefined.
  if (!entry) DebugPrintf(message, name ? name : "(null)");
  return entry;
}
// Three results: 1 available, 0 listed but not available, -1 not listed. Any nonzero mark reads as
// 1.
int8_t IsAvailable(TAvailableEntry* entry) { return entry ? entry->available != 0 : -1; }
// Stores the value as given, so 5 is kept as 5 and IsAvailable reports it as 1. A missing entry
// gives -1, not 0.
int32_t SetAvailable(TAvailableEntry* entry, int32_t value) {
  if (!entry) return -1;
  entry->available = value;
  return 1;
}

constexpr const char* kNoTrack = "SCRIPT ERROR in IsTrackAvailable: Can't find the track '%s' !";
constexpr const char* kNoTrackToSet = "SCRIPT ERROR in SetTrackAvailable(): Can't find the track '%s' !";
constexpr const char* kNoPod = "SCRIPT ERROR in IsPodAvailable: Can't find the pod '%s' !";
int8_t IsTrackAvailable(int32_t, const char* name) { return IsAvailable(Listed(Tracks(), name, kNoTrack)); }
int32_t SetTrackAvailable(int32_t, const char* name, int32_t value) {
  return SetAvailable(Listed(Tracks(), name, kNoTrackToSet), value);
}

int32_t InitPodIt() { return Init(Pods()); }
int32_t NextPod() { return Step(Pods(), 1, true); }
int32_t PreviousPod() { return Step(Pods(), -1, true); }
int32_t AddCompletePod(int32_t, const char* pod, const char* attack, const char* defence, const char* speed) {
  if (!Named(pod)) {
    DebugPrintf("SCRIPT ERROR in AddPod: namepod is NULL or empty !");
    return 0;
  }
  if (!Pods()) return 0;
  // A pod already listed counts as success and keeps its old module names; the ones passed now are
  // ignored.
  if (Pods()->Find(pod)) return 1;
  TAvailableEntry* entry = Pods()->Add(pod);
  if (!entry) return 0;
  // Pairs each field with its text so that one loop fills all three. A null text leaves its field
  // as Add made it, and at most 63 characters go into each 64-byte field.
  for (auto [field, text] : {std::pair{&TAvailableEntry::attack, attack}, std::pair{&TAvailableEntry::defence, defence},
                             std::pair{&TAvailableEntry::speed, speed}})
    if (text) std::strncpy(entry->*field, text, sizeof(entry->*field) - 1);
  return 1;
}
// Takes the same path as AddCompletePod, so an empty name fails and a listed pod returns 1
// unchanged.
int32_t AddPod(int32_t mode, const char* pod) { return AddCompletePod(mode, pod, "", "", ""); }
int32_t ClearModePod(int32_t) { return Clear(Pods()); }
int32_t ClearPod() { return Clear(Pods()); }
int32_t GetUsedPodIndex() { return Pods() ? Pods()->iterator : 0; }
const char* GetUsedPodName() { return CurrentName(Pods(), &TAvailableEntry::name); }
const char* GetUsedPodAttModName() { return CurrentName(Pods(), &TAvailableEntry::attack); }
const char* GetUsedPodDefModName() { return CurrentName(Pods(), &TAvailableEntry::defence); }
// The Vit name is the one kept in the speed field.
const char* GetUsedPodVitModName() { return CurrentName(Pods(), &TAvailableEntry::speed); }
int8_t IsPodAvailable(int32_t, const char* name) { return IsAvailable(Listed(Pods(), name, kNoPod)); }
int32_t SetPodAvailable(int32_t, const char* name, int32_t value) {
  return SetAvailable(Listed(Pods(), name, kNoPod), value);
}

int32_t InitAttModuleIt() { return Init(Modules(0)); }
int32_t InitDefModuleIt() { return Init(Modules(1)); }
int32_t InitVitModuleIt() { return Init(Modules(2)); }
int32_t NextAttModule() { return Step(Modules(0), 1, true); }
int32_t NextDefModule() { return Step(Modules(1), 1, true); }
int32_t NextVitModule() { return Step(Modules(2), 1, true); }
int32_t PreviousAttModule() { return Step(Modules(0), -1, true); }
int32_t PreviousDefModule() { return Step(Modules(1), -1, true); }
int32_t PreviousVitModule() { return Step(Modules(2), -1, true); }
int32_t AddModule(int32_t, const char* name, int32_t kind) {
  // The kind is tested before the name, so a bad kind, or no menu, returns 0 without a message.
  if (!Modules(kind)) return 0;
  if (!Named(name)) {
    DebugPrintf("SCRIPT ERROR in AddModule: namemodule is NULL or empty !");
    return 0;
  }
  return Modules(kind)->Add(name) ? 1 : 0;
}
// Reports a bad kind with 0, while ClearModule returns 1 in that case as well.
int32_t ClearModeModule(int32_t, int32_t kind) { return Modules(kind) ? Clear(Modules(kind)) : 0; }
int32_t ClearModule(int32_t kind) { return Clear(Modules(kind)); }
int32_t GetUsedModAttIndex() { return Modules(0) ? Modules(0)->iterator : 0; }
int32_t GetUsedModDefIndex() { return Modules(1) ? Modules(1)->iterator : 0; }
int32_t GetUsedModVitIndex() { return Modules(2) ? Modules(2)->iterator : 0; }
const char* GetUsedModAttName() { return CurrentName(Modules(0), &TAvailableEntry::name); }
const char* GetUsedModDefName() { return CurrentName(Modules(1), &TAvailableEntry::name); }
const char* GetUsedModVitName() { return CurrentName(Modules(2), &TAvailableEntry::name); }

// A null name, a kind outside 0 to 2 and an unlisted module all end as null, which both callers
// turn into -1.
TAvailableEntry* ModuleEntry(const char* name, int32_t kind) {
  TAvailableEntry* entry = name && Modules(kind) ? Modules(kind)->Find(name) : nullptr;
  if (!entry) DebugPrintf("SCRIPT ERROR in IsModuleAvailable: Unknown module type '%d' !", kind);
  return entry;
}
int8_t IsModuleAvailable(int32_t, const char* name, int32_t kind) { return IsAvailable(ModuleEntry(name, kind)); }
int32_t SetModuleAvailable(int32_t, const char* name, int32_t kind, int32_t value) {
  return SetAvailable(ModuleEntry(name, kind), value);
}

}  // namespace

// Each line checks the body's signature against its API row at compile time, then stores the
// wrapper in that row's slot. A new function needs a row in ScriptApi.inc as well as a line here.
// The attachment must happen before RegisterScriptFunctions runs for the interpreter to receive
// these names.
void AttachScriptFncAvailability() {
  SV_ATTACH_SCRIPT_BODY(InitTrackIt);
  SV_ATTACH_SCRIPT_BODY(NextTrack);
  SV_ATTACH_SCRIPT_BODY(PreviousTrack);
  SV_ATTACH_SCRIPT_BODY(AddTrack);
  SV_ATTACH_SCRIPT_BODY(ClearModeTrack);
  SV_ATTACH_SCRIPT_BODY(ClearTrack);
  SV_ATTACH_SCRIPT_BODY(GetUsedTrackIndex);
  SV_ATTACH_SCRIPT_BODY(GetUsedTrackName);
  SV_ATTACH_SCRIPT_BODY(IsTrackAvailable);
  SV_ATTACH_SCRIPT_BODY(SetTrackAvailable);
  SV_ATTACH_SCRIPT_BODY(InitPodIt);
  SV_ATTACH_SCRIPT_BODY(NextPod);
  SV_ATTACH_SCRIPT_BODY(PreviousPod);
  SV_ATTACH_SCRIPT_BODY(AddCompletePod);
  SV_ATTACH_SCRIPT_BODY(AddPod);
  SV_ATTACH_SCRIPT_BODY(ClearModePod);
  SV_ATTACH_SCRIPT_BODY(ClearPod);
  SV_ATTACH_SCRIPT_BODY(GetUsedPodIndex);
  SV_ATTACH_SCRIPT_BODY(GetUsedPodName);
  SV_ATTACH_SCRIPT_BODY(GetUsedPodAttModName);
  SV_ATTACH_SCRIPT_BODY(GetUsedPodDefModName);
  SV_ATTACH_SCRIPT_BODY(GetUsedPodVitModName);
  SV_ATTACH_SCRIPT_BODY(IsPodAvailable);
  SV_ATTACH_SCRIPT_BODY(SetPodAvailable);
  SV_ATTACH_SCRIPT_BODY(InitAttModuleIt);
  SV_ATTACH_SCRIPT_BODY(InitDefModuleIt);
  SV_ATTACH_SCRIPT_BODY(InitVitModuleIt);
  SV_ATTACH_SCRIPT_BODY(NextAttModule);
  SV_ATTACH_SCRIPT_BODY(NextDefModule);
  SV_ATTACH_SCRIPT_BODY(NextVitModule);
  SV_ATTACH_SCRIPT_BODY(PreviousAttModule);
  SV_ATTACH_SCRIPT_BODY(PreviousDefModule);
  SV_ATTACH_SCRIPT_BODY(PreviousVitModule);
  SV_ATTACH_SCRIPT_BODY(AddModule);
  SV_ATTACH_SCRIPT_BODY(ClearModeModule);
  SV_ATTACH_SCRIPT_BODY(ClearModule);
  SV_ATTACH_SCRIPT_BODY(GetUsedModAttIndex);
  SV_ATTACH_SCRIPT_BODY(GetUsedModDefIndex);
  SV_ATTACH_SCRIPT_BODY(GetUsedModVitIndex);
  SV_ATTACH_SCRIPT_BODY(GetUsedModAttName);
  SV_ATTACH_SCRIPT_BODY(GetUsedModDefName);
  SV_ATTACH_SCRIPT_BODY(GetUsedModVitName);
  SV_ATTACH_SCRIPT_BODY(IsModuleAvailable);
  SV_ATTACH_SCRIPT_BODY(SetModuleAvailable);
}
