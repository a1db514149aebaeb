// The sound devices: their list, what each can do, and the speaker configuration.
#include "sound/lib/SoundManager.h"

#include <new>

#include "core/Memory.h"
#include "audio/Device.h"
#include "sound/lib/SoundText.h"

// Receives the manager through self, as passed by EnumerateDevices. Each record goes into
// devices_, which owns it until FreeDevices or a failed trial open releases it.
bool SoundManager::EnumerateDevicesCallback(const audio::DeviceId* id, const char* description, const char* driver,
                                            void* self) {
  auto* manager = static_cast<SoundManager*>(self);
  auto* info = new (std::nothrow) SoundDeviceInfo;
  if (!info) return false;
  // GetDeviceCaps refuses a record whose size differs from this stamp.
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

// Collects the records through the callback, then opens each device in turn. The trial opens use
// directSound_ itself and leave it empty, so this belongs before the real device is opened.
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
      // The index stays put because erasing moves the next record into this place. With three
      // devices and the second failing, i remains 1 and the former third is tried next.
      devices_.erase(devices_.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    // Both queries work on directSound_, so they must come before the reset. Their results are not
    // tested: a device whose caps cannot be read stays listed with null caps.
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
  // Returns null without touching the last error.
  if (index < 0 || index >= GetDeviceCount()) return nullptr;
  return devices_[static_cast<size_t>(index)];
}

int32_t SoundManager::GetDeviceCaps(SoundDeviceInfo* device) {
  SetLastError(0, 0);
  if (!device || device->size != kSoundDeviceInfoSize) {
    SetLastError(-1360, 1);
    return 0;
  }
  // The caps are read from whichever device directSound_ holds, not from the one the record names;
  // the caller must have that device open.
  if (!directSound_) {
    SetLastError(-1350, 0);
    return 0;
  }
  // A block from an earlier call is reused. If the query then fails the block is freed and the
  // field cleared, so a pointer to it must not be kept across calls.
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
