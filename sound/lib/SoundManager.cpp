#include "sound/lib/SoundManager.h"

#include <cmath>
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

SoundManager::SoundManager() {
  ResetState();
  libraryName_ = nullptr;
  memoryLimit_ = 0x200000;
  masterVolume_ = 100;
  debugMode_ = 0;
  SetArchive(nullptr);
  InstallArchiveIOProc();  // a failure leaves a usable object that cannot read archives
}

SoundManager::~SoundManager() {
  SetLastError(0, 0);
  RemoveArchiveIOProc();
  MemFree(dsVersionText_);
  dsVersionText_ = nullptr;
  FreeDevices();
  if (opened_) Close();
}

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
    if (!GetDirectSoundVersion(&dsVersionText_, dsVersion_) || !CheckDirectSoundVersion(dsVersionText_)) return 0;
  }
  FreeDevices();  // a second Init lists the devices afresh
  return EnumerateDevices();
}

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
  if (dsVersion_[0] == 4 && dsVersion_[1] < 5) {
    SetLastError(-1410, dsVersion_[1]);
    return 0;
  }
  return 1;
}

bool SoundManager::EnumerateDevicesCallback(const audio::DeviceId* id, const char* description, const char* driver,
                                            void* self) {
  auto* manager = static_cast<SoundManager*>(self);
  auto* info = new (std::nothrow) SoundDeviceInfo;
  if (!info) return false;
  info->size = kSoundDeviceInfoSize;
  if (id) {
    info->guid = static_cast<audio::DeviceId*>(MemAlloc(sizeof(audio::DeviceId)));
    if (info->guid) *info->guid = *id;
  }
  info->description = CopyText(description);
  info->driver = CopyText(driver);
  manager->DebugTrace("Found device %s, driver %s, lpguid %p", description, driver, static_cast<const void*>(id));
  manager->devices_.push_back(info);
  return true;
}

int32_t SoundManager::EnumerateDevices() {
  const audio::Result result = audio::EnumerateDevices(&SoundManager::EnumerateDevicesCallback, this);
  if (audio::Failed(result)) {
    SetLastError(-1080, result);
    return 0;
  }
  // Keep only the devices that can really be opened, filling in what they can do.
  for (size_t i = 0; i < devices_.size();) {
    SoundDeviceInfo* info = devices_[i];
    if (audio::Failed(audio::CreateDevice(info->guid, &directSound_))) {
      DebugTrace("Skipping device %d : %s. Can't initializing it...", static_cast<int>(i), info->description);
      MemFree(info->guid);
      MemFree(info->description);
      MemFree(info->driver);
      delete info;
      devices_.erase(devices_.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    GetDeviceCaps(info);
    GetSpeakerConfig(&info->speakerConfig);
    directSound_.reset();
    ++i;
  }
  return 1;
}

void SoundManager::FreeDevices() {
  for (SoundDeviceInfo* info : devices_) {
    MemFree(info->guid);
    MemFree(info->description);
    MemFree(info->driver);
    delete info->caps;
    delete info;
  }
  devices_.clear();
}

SoundDeviceInfo* SoundManager::GetDevice(int32_t index) {
  if (index < 0 || index >= GetDeviceCount()) return nullptr;
  return devices_[static_cast<size_t>(index)];
}

int32_t SoundManager::GetDeviceCaps(SoundDeviceInfo* device) {
  SetLastError(0, 0);
  if (!device || device->size != kSoundDeviceInfoSize) {
    SetLastError(-1360, 1);
    return 0;
  }
  if (!directSound_) {
    SetLastError(-1350, 0);
    return 0;
  }
  if (!device->caps) device->caps = new (std::nothrow) audio::DeviceCaps;
  if (!device->caps) {
    SetLastError(-1120, 0);
    return 0;
  }
  const audio::Result result = directSound_->GetCaps(device->caps);
  if (audio::Failed(result)) {
    delete device->caps;
    device->caps = nullptr;
    SetLastError(-1270, result);
    return 0;
  }
  return 1;
}

int32_t SoundManager::GetSpeakerConfig(uint32_t* config) {
  SetLastError(0, 0);
  if (!config) {
    SetLastError(-1360, 1);
    return 0;
  }
  if (!directSound_) {
    SetLastError(-1350, 0);
    return 0;
  }
  const audio::Result result = directSound_->GetSpeakerConfig(config);
  if (audio::Failed(result)) {
    SetLastError(-1280, result);
    return 0;
  }
  return 1;
}

int32_t SoundManager::SetSpeakerConfig(uint32_t config) {
  SetLastError(0, 0);
  if (!directSound_) {
    SetLastError(-1350, 0);
    return 0;
  }
  const audio::Result result = directSound_->SetSpeakerConfig(config);
  if (audio::Failed(result)) {
    SetLastError(-1280, result);
    return 0;
  }
  return 1;
}

// --- open and close ----------------------------------------------------------------------------

int32_t SoundManager::Open(void* window, SoundDeviceInfo* device, uint32_t flags) {
  SetLastError(0, 0);
  if (opened_) {
    SetLastError(-1010, 0);
    return 0;
  }
  const uint32_t mode = flags & (kOpen3D | kOpen2D);
  if (!device || device->size != kSoundDeviceInfoSize || (mode != kOpen3D && mode != kOpen2D)) {
    SetLastError(-1360, 0);
    return 0;
  }
  ResetState();
  DebugTrace("Selected device = %s", device->description);
  const audio::Result result = audio::CreateDevice(device->guid, &directSound_);
  if (audio::Failed(result)) {
    SetLastError(-1030, result);
    return 0;
  }
  window_ = window;
  opened_ = 1;
  openFlags_ = flags;
  bool ready = SetCooperativeLevel(window, audio::kLevelExclusive) && CreatePrimaryBuffer(flags);
  if (ready) {
    primaryBuffer_->Play(audio::kPlayLooping);
    if (flags & kOpen3D) {
      ready = !audio::Failed(primaryBuffer_->GetListener(&listener_.listener));
      if (ready) CommitListener();
    }
  }
  if (ready) ready = SetPrimaryFormat(22050, 16, 2);
  if (!ready) {
    ReleaseDevice();
    return 0;
  }
  duplicateMode_ = device->caps && device->caps->hwMixingAllBuffers > 0 && device->caps->hwMixingStreamingBuffers == 0;
  return 1;
}

void SoundManager::ReleaseDevice() {
  listener_.listener = nullptr;
  primaryBuffer_.reset();
  directSound_.reset();
  window_ = nullptr;
  opened_ = 0;
}

int32_t SoundManager::Close() {
  SetLastError(0, 0);
  if (!opened_) {
    SetLastError(-1020, 0);
    return 0;
  }
  std::vector<SoundInstanceRecord*> records;
  {
    std::lock_guard lock(poolLock_);
    records.swap(instances_);
  }
  for (SoundInstanceRecord* record : records) {
    if (!record) continue;
    FreeBuffer(record);
    delete record;
  }
  ReleaseDevice();
  return 1;
}

int32_t SoundManager::SetCooperativeLevel(void* window, int32_t level) {
  SetLastError(0, 0);
  if (!window) {
    SetLastError(-1360, 1);
    return 0;
  }
  if (level < 1 || level > 4) {
    SetLastError(-1360, 2);
    return 0;
  }
  if (!directSound_) {
    SetLastError(-1350, 0);
    return 0;
  }
  const audio::Result result = directSound_->SetCooperativeLevel(window, static_cast<uint32_t>(level));
  if (audio::Failed(result)) {
    SetLastError(-1040, result);
    return 0;
  }
  return 1;
}

int32_t SoundManager::CreatePrimaryBuffer(uint32_t flags) {
  if (primaryBuffer_) return 1;
  const audio::BufferDesc desc{audio::kBufferPrimary | ((flags & kOpen3D) ? audio::kBufferCtrl3D : 0u), 0, nullptr};
  const audio::Result result = directSound_->CreateBuffer(desc, &primaryBuffer_);
  if (audio::Failed(result)) {
    SetLastError(-1090, result);
    return 0;
  }
  return 1;
}

int32_t SoundManager::SetPrimaryFormat(int32_t rate, int32_t bits, int32_t channels) {
  SetLastError(0, 0);
  if (!primaryBuffer_) {
    SetLastError(-1070, 0);
    return 0;
  }
  audio::WaveFormat format;
  format.formatTag = audio::kFormatPcm;
  format.channels = static_cast<uint16_t>(channels);
  format.samplesPerSec = static_cast<uint16_t>(rate);
  format.blockAlign = static_cast<uint16_t>(channels * bits / 8);
  format.avgBytesPerSec = format.samplesPerSec * format.blockAlign;
  format.bitsPerSample = static_cast<uint16_t>(bits);
  const audio::Result result = primaryBuffer_->SetFormat(format);
  if (audio::Failed(result)) {
    SetLastError(-1050, result);
    return 0;
  }
  return 1;
}

// --- settings ----------------------------------------------------------------------------------

int32_t SoundManager::VolumeToDecibels(int32_t low, int32_t high, int32_t value) {
  if (value < low) value = low;
  if (value > high) value = high;
  if (value == low) return -10000;
  if (value == high) return 0;
  const double divisor = value == 0 ? 1.0 : static_cast<double>(value);
  return static_cast<int32_t>(std::log10(static_cast<double>(low + high) / divisor) * -2000.0);
}

int32_t SoundManager::SetPlayParameters(int32_t pan, int32_t volume, int32_t frequency, int32_t position) {
  playPan_ = pan;
  playVolume_ = volume;
  playFrequency_ = frequency;
  playPosition_ = position;
  return 1;
}

int32_t SoundManager::ResetPlayParameters() { return SetPlayParameters(0, 100, 0, 0); }

void SoundManager::GetPlayParameters(int32_t* pan, int32_t* volume, int32_t* frequency, int32_t* position) const {
  *pan = playPan_;
  *volume = playVolume_;
  *frequency = playFrequency_;
  *position = playPosition_;
}

int32_t SoundManager::SetStreamSegments(int32_t count, int32_t size) {
  streamSegmentCount_ = count;
  streamSegmentSize_ = size;
  return 1;
}

int32_t SoundManager::ResetStreamSegments() { return SetStreamSegments(32, 8192); }

SoundManager* SoundManager::SetInvertPan(int32_t invert) {
  invertPan_ = invert;
  return this;
}

int32_t SoundManager::SetMasterVolume(int32_t volume) {
  if (volume < 0 || volume > 100) return 0;
  masterVolume_ = volume;
  return 1;
}
