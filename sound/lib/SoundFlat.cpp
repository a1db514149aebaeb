/*
 * Offers the sound library as free functions that take the manager as first argument. The first
 * and larger group forwards to the SoundManager method of the same purpose, with results and last
 * error as that method leaves them. The second group, from SM_DeviceGetCaps on, calls the audio
 * interfaces directly and returns their own result codes. A caller creates a manager, initialises
 * and opens it, works with sounds, instances, buffers or streams, then closes and destroys it.
 * Nothing is checked or stored here, so the manager must not be null wherever it is used.
 */
#include "sound/lib/SoundFlat.h"

#include <new>

// Gives null instead of throwing when memory runs out, so the result must be tested before any
// other call. The caller owns the manager until SM_Destroy.
SoundManager* SM_Create() { return new (std::nothrow) SoundManager; }

// Returning null lets the caller clear its pointer in the same statement, as in manager =
// SM_Destroy(manager). A null manager is accepted, since deleting null does nothing.
SoundManager* SM_Destroy(SoundManager* manager) {
  delete manager;
  return nullptr;
}

// Same as SM_InitCheck with a check version of 0.
int32_t SM_Init(SoundManager* manager, int32_t headerVersion) { return manager->Init(headerVersion, 0); }
int32_t SM_InitCheck(SoundManager* manager, int32_t headerVersion, int32_t checkVersion) {
  return manager->Init(headerVersion, checkVersion);
}
int32_t SM_Open(SoundManager* manager, void* window, SoundDeviceInfo* device, uint32_t flags) {
  return manager->Open(window, device, flags);
}
int32_t SM_Close(SoundManager* manager) { return manager->Close(); }

// Reading does not clear the error. Many calls reset it on entry, SM_PauseSound and
// SM_GetDeviceCaps among them, so it has to be read before the next call on this manager.
int32_t SM_GetLastError(SoundManager* manager) { return manager->GetLastError(); }
// Needs no manager, as GetErrorText is static. It writes to the same per-thread buffer as
// SM_GetLastErrorText, so one text must be copied before the other is requested on that thread.
const char* SM_GetErrorText(SoundManager*, int32_t code, int32_t detail) {
  return SoundManager::GetErrorText(code, detail);
}
// When no error is set the code is 0, which has no entry in the table, so the text says "Undefined
// error." Test SM_GetLastError first.
const char* SM_GetLastErrorText(SoundManager* manager) { return manager->GetLastErrorText(); }
void SM_SetDebugMode(SoundManager* manager, int32_t mode) { return manager->SetDebugMode(mode); }
const char* SM_GetLibraryName(SoundManager* manager) { return manager->GetLibraryName(); }
int32_t SM_GetDeviceCount(SoundManager* manager) { return manager->GetDeviceCount(); }
// Valid indices run from 0 to SM_GetDeviceCount minus 1; others give null. The record remains the
// manager's property and must not be freed by the caller.
SoundDeviceInfo* SM_GetDevice(SoundManager* manager, int32_t index) { return manager->GetDevice(index); }
// Works only while the manager holds a device, otherwise -1350. The caps are stored in the record
// itself and belong to it.
int32_t SM_GetDeviceCaps(SoundManager* manager, SoundDeviceInfo* device) { return manager->GetDeviceCaps(device); }
// A null config fails with -1360 and detail 1, a missing device with -1350, and a refusal by the
// device with -1280 and its result.
int32_t SM_GetSpeakerConfig(SoundManager* manager, uint32_t* config) { return manager->GetSpeakerConfig(config); }
int32_t SM_SetCooperativeLevel(SoundManager* manager, void* window, int32_t level) {
  return manager->SetCooperativeLevel(window, level);
}
// Rate, bits and channels share one type, so the compiler will not notice a swap;
// SM_CreateRawBuffer takes them in the same order after the byte count.
int32_t SM_SetPrimaryFormat(SoundManager* manager, int32_t rate, int32_t bits, int32_t channels) {
  return manager->SetPrimaryFormat(rate, bits, channels);
}
void* SM_GetWindow(SoundManager* manager) { return manager->GetWindow(); }
uint32_t SM_GetOpenFlags(SoundManager* manager) { return manager->GetOpenFlags(); }
// The converter is kept and called later for vectors, so it must stay callable as long as kind 4
// is set. It edits the three floats in place. Kind 4 with a null converter leaves vectors as they
// are.
int32_t SM_SetCoordinateSystem(SoundManager* manager, int32_t kind, CoordinateConverter converter) {
  return manager->SetCoordinateSystem(kind, converter);
}
// Gives back a manager pointer, not the 1 or 0 of its neighbours, so the result is no sign of
// success.
SoundManager* SM_SetInvertPan(SoundManager* manager, int32_t invert) { return manager->SetInvertPan(invert); }
int32_t SM_SetArchive(SoundManager* manager, CBigFile* archive) { return manager->SetArchive(archive); }
int32_t SM_ResetPlayParameters(SoundManager* manager) { return manager->ResetPlayParameters(); }
// Pan comes before volume, and all four values have the same type, so a wrong order compiles
// without complaint.
int32_t SM_SetPlayParameters(SoundManager* manager, int32_t pan, int32_t volume, int32_t frequency, int32_t position) {
  return manager->SetPlayParameters(pan, volume, frequency, position);
}
int32_t SM_ResetStreamSegments(SoundManager* manager) { return manager->ResetStreamSegments(); }
int32_t SM_SetStreamSegments(SoundManager* manager, int32_t count, int32_t size) {
  return manager->SetStreamSegments(count, size);
}
int32_t SM_GetEAXLevel(SoundManager* manager) { return manager->GetEAXLevel(); }
int32_t SM_GetLastInstance(SoundManager* manager) { return manager->GetLastInstance(); }
// The user pointer follows the callbacks and the flags come last, whereas the stream functions
// take the flags near the front.
int32_t SM_LoadSoundUser(SoundManager* manager, const char* path, SoundRecord* sound, SoundInfoCallback info,
                         SoundReadCallback read, SoundCloseCallback close, void* user, uint32_t flags) {
  return manager->LoadSoundUser(path, sound, info, read, close, user, flags);
}
// Differs from SM_LoadSoundUser in two places: the info callback has its own type, and the fill
// callback stands between close and user.
int32_t SM_LoadSoundUserFill(SoundManager* manager, const char* path, SoundRecord* sound, SoundFillInfoCallback info,
                             SoundReadCallback read, SoundCloseCallback close, SoundFillCallback fill, void* user,
                             uint32_t flags) {
  return manager->LoadSoundUserFill(path, sound, info, read, close, fill, user, flags);
}
int32_t SM_LoadSoundFile(SoundManager* manager, const char* path, SoundRecord* sound, uint32_t flags) {
  return manager->LoadSoundFile(path, sound, flags);
}
int32_t SM_FreeSound(SoundManager* manager, SoundRecord* sound) { return manager->FreeSound(sound); }
int32_t SM_StartSound2D(SoundManager* manager, SoundRecord* sound, uint32_t flags) {
  return manager->StartSound2D(sound, flags);
}
int32_t SM_StartSound3D(SoundManager* manager, SoundRecord* sound, const Sound3DParams* params, uint32_t flags) {
  return manager->StartSound3D(sound, params, flags);
}
// Goes through the sound's buffers in slot order and gives up at the first failure, so after a 0
// the later buffers have not been stopped.
int32_t SM_StopSound(SoundManager* manager, SoundRecord* sound) { return manager->StopSound(sound); }
// Buffers are marked paused one by one. If the third of four fails, the first two stay paused and
// the fourth is not reached.
int32_t SM_PauseSound(SoundManager* manager, SoundRecord* sound) { return manager->PauseSound(sound); }
// Expects each buffer it reaches to be paused. One that is not ends the walk with -1470 and detail
// 0, leaving the buffers after it as they were.
int32_t SM_ContinueSound(SoundManager* manager, SoundRecord* sound) { return manager->ContinueSound(sound); }
// A 0 can mean silence or an invalid sound; in the second case the last error is -1360 with detail
// 1.
int32_t SM_IsSoundPlaying(SoundManager* manager, SoundRecord* sound) { return manager->IsSoundPlaying(sound); }
// Takes 0 to 100 inclusive; other values are refused with -1360 and detail 2 before a buffer is
// touched.
int32_t SM_SetSoundVolume(SoundManager* manager, SoundRecord* sound, int32_t volume) {
  return manager->SetSoundVolume(sound, volume);
}
// Takes -100 to 100 inclusive, refused outside that range in the same way as the volume.
int32_t SM_SetSoundPan(SoundManager* manager, SoundRecord* sound, int32_t pan) {
  return manager->SetSoundPan(sound, pan);
}
// No range is tested before the walk, unlike volume and pan; the value reaches SetBufferFrequency
// as given.
int32_t SM_SetSoundFrequency(SoundManager* manager, SoundRecord* sound, int32_t frequency) {
  return manager->SetSoundFrequency(sound, frequency);
}
int32_t SM_SetSoundPosition(SoundManager* manager, SoundRecord* sound, uint32_t position) {
  return manager->SetSoundPosition(sound, position);
}
int32_t SM_Apply3DParamsToSound(SoundManager* manager, SoundRecord* sound, const Sound3DParams* params) {
  return manager->Apply3DParamsToSound(sound, params);
}
int32_t SM_SetSoundReverbMix(SoundManager* manager, SoundRecord* sound, float mix) {
  return manager->SetSoundReverbMix(sound, mix);
}
int32_t SM_PlaySoundOnceUser(SoundManager* manager, const char* path, SoundInfoCallback info, SoundReadCallback read,
                             SoundCloseCallback close, void* user) {
  return manager->PlaySoundOnceUser(path, info, read, close, user);
}
int32_t SM_PlaySoundOnceFile(SoundManager* manager, const char* path) { return manager->PlaySoundOnceFile(path); }
int32_t SM_PlaySound2D(SoundManager* manager, SoundRecord* sound, uint32_t flags, int32_t* instance) {
  return manager->PlaySound2D(sound, flags, instance);
}
int32_t SM_PlaySound3D(SoundManager* manager, SoundRecord* sound, const Sound3DParams* params, uint32_t flags,
                       int32_t* instance) {
  return manager->PlaySound3D(sound, params, flags, instance);
}
int32_t SM_StopInstance(SoundManager* manager, int32_t index) { return manager->StopInstance(index); }
// The index is resolved to a record anew on each call, and the result is 0 if no record is
// available. The other instance controls for continuing, volume, pan, frequency and position do
// the same.
int32_t SM_PauseInstance(SoundManager* manager, int32_t index) { return manager->PauseInstance(index); }
// Follows the rule of SM_ContinueBuffer: only an instance that was paused can be continued.
int32_t SM_ContinueInstance(SoundManager* manager, int32_t index) { return manager->ContinueInstance(index); }
int32_t SM_IsInstancePlaying(SoundManager* manager, int32_t index) { return manager->IsInstancePlaying(index); }
int32_t SM_SetInstanceVolume(SoundManager* manager, int32_t index, int32_t volume) {
  return manager->SetInstanceVolume(index, volume);
}
int32_t SM_SetInstancePan(SoundManager* manager, int32_t index, int32_t pan) {
  return manager->SetInstancePan(index, pan);
}
int32_t SM_SetInstanceFrequency(SoundManager* manager, int32_t index, int32_t frequency) {
  return manager->SetInstanceFrequency(index, frequency);
}
int32_t SM_SetInstancePosition(SoundManager* manager, int32_t index, uint32_t position) {
  return manager->SetInstancePosition(index, position);
}
// The index is resolved before the pointer is tested, so a null position is reported only for an
// available instance.
int32_t SM_GetInstancePosition(SoundManager* manager, int32_t index, uint32_t* position) {
  return manager->GetInstancePosition(index, position);
}
int32_t SM_Apply3DParams(SoundManager* manager, int32_t index, const Sound3DParams* params) {
  return manager->Apply3DParams(index, params);
}
// Here the null pointer is tested first, and on failure info may hold a format without its caps.
int32_t SM_GetInstanceInfo(SoundManager* manager, int32_t index, SoundBufferInfo* info) {
  return manager->GetInstanceInfo(index, info);
}
int32_t SM_SetInstanceReverbMix(SoundManager* manager, int32_t index, float mix) {
  return manager->SetInstanceReverbMix(index, mix);
}
int32_t SM_ReleaseInstance(SoundManager* manager, int32_t index) { return manager->ReleaseInstance(index); }
int32_t SM_FreeAllInstaces(SoundManager* manager, int32_t* indices, int32_t* count, int32_t capacity) {
  return manager->FreeAllInstaces(indices, count, capacity);
}
SoundInstanceRecord* SM_GetFreeBuffer(SoundManager* manager, SoundRecord* sound, uint32_t kind) {
  return manager->GetFreeBuffer(sound, kind);
}
// The description is passed by non-const pointer, so do not count on it being unchanged after the
// call.
int32_t SM_CreateBuffer(SoundManager* manager, SoundBufferDesc* desc, SoundInstanceRecord* record, uint32_t kind) {
  return manager->CreateBuffer(desc, record, kind);
}
SoundInstanceRecord* SM_CreateRawBuffer(SoundManager* manager, int32_t bytes, int32_t rate, int32_t bits,
                                        int32_t channels, uint32_t kind) {
  return manager->CreateRawBuffer(bytes, rate, bits, channels, kind);
}
int32_t SM_FillBuffer(SoundManager* manager, SoundInstanceRecord* buffer, uint32_t offset, uint32_t bytes,
                      const void* source) {
  return manager->FillBuffer(buffer, offset, bytes, source);
}
int32_t SM_PlayBuffer(SoundManager* manager, SoundInstanceRecord* buffer, uint32_t flags, uint32_t keepMask) {
  return manager->PlayBuffer(buffer, flags, keepMask);
}
int32_t SM_IsBufferPlaying(SoundManager* manager, SoundInstanceRecord* buffer) {
  return manager->IsBufferPlaying(buffer);
}
int32_t SM_IsBufferIdle(SoundManager* manager, SoundInstanceRecord* record) { return manager->IsBufferIdle(record); }
int32_t SM_IsBuffer3D(SoundManager* manager, const SoundInstanceRecord* record) { return manager->IsBuffer3D(record); }
int32_t SM_StopBuffer(SoundManager* manager, SoundInstanceRecord* buffer) { return manager->StopBuffer(buffer); }
// Stops the device buffer where it is and marks the record as paused. Pausing twice is accepted:
// the second call stops and marks it again.
int32_t SM_PauseBuffer(SoundManager* manager, SoundInstanceRecord* buffer) { return manager->PauseBuffer(buffer); }
// Resumes at the kept position, looping again if the record is flagged as looping or as a stream.
// If the device refuses, the paused mark stays and the call can be repeated.
int32_t SM_ContinueBuffer(SoundManager* manager, SoundInstanceRecord* buffer) {
  return manager->ContinueBuffer(buffer);
}
// Acts on the one record, where SM_SetSoundVolume applies the same method to the buffers of a
// sound.
int32_t SM_SetBufferVolume(SoundManager* manager, SoundInstanceRecord* buffer, int32_t volume) {
  return manager->SetBufferVolume(buffer, volume);
}
int32_t SM_SetBufferPan(SoundManager* manager, SoundInstanceRecord* buffer, int32_t pan) {
  return manager->SetBufferPan(buffer, pan);
}
int32_t SM_SetBufferFrequency(SoundManager* manager, SoundInstanceRecord* buffer, int32_t frequency) {
  return manager->SetBufferFrequency(buffer, frequency);
}
int32_t SM_SetBufferPosition(SoundManager* manager, SoundInstanceRecord* buffer, uint32_t position) {
  return manager->SetBufferPosition(buffer, position);
}
int32_t SM_GetBufferPosition(SoundManager* manager, SoundInstanceRecord* buffer, uint32_t* position) {
  return manager->GetBufferPosition(buffer, position);
}
// Fills in format and caps with two device queries, which fail as -1490 and -1500, so the last
// error tells which one went wrong.
int32_t SM_GetBufferInfo(SoundManager* manager, SoundInstanceRecord* buffer, SoundBufferInfo* info) {
  return manager->GetBufferInfo(buffer, info);
}
int32_t SM_Apply3DParamsToBuffer(SoundManager* manager, SoundInstanceRecord* buffer, const Sound3DParams* params) {
  return manager->Apply3DParamsToBuffer(buffer, params);
}
int32_t SM_SetBufferReverbMix(SoundManager* manager, SoundInstanceRecord* buffer, float mix) {
  return manager->SetBufferReverbMix(buffer, mix);
}
int32_t SM_SetNotificationPositions(SoundManager* manager, SoundInstanceRecord* buffer, int32_t count,
                                    NotifyPosition* table) {
  return manager->SetNotificationPositions(buffer, count, table);
}
int32_t SM_StopNotifyThread(SoundManager* manager, SoundInstanceRecord* buffer) {
  return manager->StopNotifyThread(buffer);
}
// Streams take a seek callback between read and close, which SM_LoadSoundUser does not have. The
// stream is delivered through out, and the return value is only the status.
int32_t SM_OpenStream(SoundManager* manager, const char* path, uint32_t flags, SoundStreamRecord** out,
                      SoundInfoCallback info, SoundReadCallback read, SoundSeekCallback seek, SoundCloseCallback close,
                      void* user) {
  return manager->OpenStream(path, flags, out, info, read, seek, close, user);
}
// As SM_OpenStream, with the 3D parameters inserted between path and flags.
int32_t SM_OpenStream3D(SoundManager* manager, const char* path, const Sound3DParams* params, uint32_t flags,
                        SoundStreamRecord** out, SoundInfoCallback info, SoundReadCallback read, SoundSeekCallback seek,
                        SoundCloseCallback close, void* user) {
  return manager->OpenStream3D(path, params, flags, out, info, read, seek, close, user);
}
// The file form takes no callbacks and no user pointer.
int32_t SM_OpenStreamFile(SoundManager* manager, const char* path, uint32_t flags, SoundStreamRecord** out) {
  return manager->OpenStreamFile(path, flags, out);
}
int32_t SM_OpenStream3DFile(SoundManager* manager, const char* path, const Sound3DParams* params, uint32_t flags,
                            SoundStreamRecord** out) {
  return manager->OpenStream3DFile(path, params, flags, out);
}
// The StreamCallbacks block comes ahead of the path and is separate from the info, read, seek and
// close callbacks, which are still passed one by one.
int32_t SM_OpenStreamWithCallbacks(SoundManager* manager, const StreamCallbacks* callbacks, const char* path,
                                   uint32_t flags, SoundStreamRecord** out, SoundInfoCallback info,
                                   SoundReadCallback read, SoundSeekCallback seek, SoundCloseCallback close,
                                   void* user) {
  return manager->OpenStreamWithCallbacks(callbacks, path, flags, out, info, read, seek, close, user);
}
int32_t SM_OpenStream3DWithCallbacks(SoundManager* manager, const StreamCallbacks* callbacks, const char* path,
                                     const Sound3DParams* params, uint32_t flags, SoundStreamRecord** out,
                                     SoundInfoCallback info, SoundReadCallback read, SoundSeekCallback seek,
                                     SoundCloseCallback close, void* user) {
  return manager->OpenStream3DWithCallbacks(callbacks, path, params, flags, out, info, read, seek, close, user);
}
int32_t SM_OpenStreamFileWithCallbacks(SoundManager* manager, const StreamCallbacks* callbacks, const char* path,
                                       uint32_t flags, SoundStreamRecord** out) {
  return manager->OpenStreamFileWithCallbacks(callbacks, path, flags, out);
}
int32_t SM_OpenStream3DFileWithCallbacks(SoundManager* manager, const StreamCallbacks* callbacks, const char* path,
                                         const Sound3DParams* params, uint32_t flags, SoundStreamRecord** out) {
  return manager->OpenStream3DFileWithCallbacks(callbacks, path, params, flags, out);
}
int32_t SM_CloseStream(SoundManager* manager, SoundStreamRecord* stream) { return manager->CloseStream(stream); }
int32_t SM_IsStreamPlaying(SoundManager* manager, SoundStreamRecord* stream) {
  return manager->IsStreamPlaying(stream);
}
int32_t SM_StopStream(SoundManager* manager, SoundStreamRecord* stream) { return manager->StopStream(stream); }
int32_t SM_PauseStream(SoundManager* manager, SoundStreamRecord* stream) { return manager->PauseStream(stream); }
int32_t SM_ContinueStream(SoundManager* manager, SoundStreamRecord* stream) { return manager->ContinueStream(stream); }
int32_t SM_SetStreamFrequency(SoundManager* manager, SoundStreamRecord* stream, int32_t frequency) {
  return manager->SetStreamFrequency(stream, frequency);
}
int32_t SM_SetStreamVolume(SoundManager* manager, SoundStreamRecord* stream, int32_t volume) {
  return manager->SetStreamVolume(stream, volume);
}
int32_t SM_SetStreamPan(SoundManager* manager, SoundStreamRecord* stream, int32_t pan) {
  return manager->SetStreamPan(stream, pan);
}
// The byte count arrives through the pointer; the return value is the status and must not be taken
// for the size.
int32_t SM_GetStreamTotalBytes(SoundManager* manager, SoundStreamRecord* stream, int32_t* bytes) {
  return manager->GetStreamTotalBytes(stream, bytes);
}
// The position is a signed int32_t here but unsigned in SM_GetInstancePosition, so the two need
// different variables.
int32_t SM_GetStreamPosition(SoundManager* manager, SoundStreamRecord* stream, int32_t* bytes) {
  return manager->GetStreamPosition(stream, bytes);
}
int32_t SM_GetStreamInfo(SoundManager* manager, SoundStreamRecord* stream, SoundBufferInfo* info) {
  return manager->GetStreamInfo(stream, info);
}
int32_t SM_Apply3DParamsToStream(SoundManager* manager, SoundStreamRecord* stream, const Sound3DParams* params) {
  return manager->Apply3DParamsToStream(stream, params);
}
int32_t SM_SetStreamReader(SoundManager* manager, SoundStreamRecord* stream, const StreamReaderDesc* reader) {
  return manager->SetStreamReader(stream, reader);
}
int32_t SM_ResetListener(SoundManager* manager) { return manager->ResetListener(); }
int32_t SM_SetListenerDistanceFactor(SoundManager* manager, float factor) {
  return manager->SetListenerDistanceFactor(factor);
}
int32_t SM_SetListenerDopplerFactor(SoundManager* manager, float factor) {
  return manager->SetListenerDopplerFactor(factor);
}
int32_t SM_SetListenerRolloffFactor(SoundManager* manager, float factor) {
  return manager->SetListenerRolloffFactor(factor);
}
// Front comes before top; both are plain float pointers, so a swap compiles.
int32_t SM_SetListenerOrientation(SoundManager* manager, const float* front, const float* top) {
  return manager->SetListenerOrientation(front, top);
}
int32_t SM_SetListenerPosition(SoundManager* manager, const float* vector) {
  return manager->SetListenerPosition(vector);
}
int32_t SM_SetListenerVelocity(SoundManager* manager, const float* vector) {
  return manager->SetListenerVelocity(vector);
}
int32_t SM_CommitListener(SoundManager* manager) { return manager->CommitListener(); }
int32_t SM_SetEAXReverb(SoundManager* manager, const audio::ReverbProperties* reverb) {
  return manager->SetEAXReverb(reverb);
}
int32_t SM_SetEAXEnvironment(SoundManager* manager, uint32_t environment) {
  return manager->SetEAXEnvironment(environment);
}
int32_t SM_SetEAXVolume(SoundManager* manager, float volume) { return manager->SetEAXVolume(volume); }
int32_t SM_SetEAXDecayTime(SoundManager* manager, float seconds) { return manager->SetEAXDecayTime(seconds); }
int32_t SM_SetEAXDamping(SoundManager* manager, float damping) { return manager->SetEAXDamping(damping); }
// The Init3D and Set3D functions take the parameter block as non-const and only name the manager
// besides, so they need no sound. The finished block is then handed to SM_StartSound3D,
// SM_PlaySound3D or SM_OpenStream3D, which take it as const.
int32_t SM_Init3DParams(SoundManager* manager, Sound3DParams* params) { return manager->Init3DParams(params); }
int32_t SM_Init3DParamsCone(SoundManager* manager, Sound3DParams* params) { return manager->Init3DParamsCone(params); }
int32_t SM_Set3DConeAngles(SoundManager* manager, Sound3DParams* params, uint32_t inside, uint32_t outside) {
  return manager->Set3DConeAngles(params, inside, outside);
}
int32_t SM_Set3DConeOrientation(SoundManager* manager, Sound3DParams* params, const float* vector) {
  return manager->Set3DConeOrientation(params, vector);
}
// Has the same parameter types as the percent form below, so a value meant for one is silently
// accepted by the other.
int32_t SM_Set3DConeOutsideVolume(SoundManager* manager, Sound3DParams* params, int32_t volume) {
  return manager->Set3DConeOutsideVolume(params, volume);
}
int32_t SM_Set3DConeOutsideVolumePercent(SoundManager* manager, Sound3DParams* params, int32_t percent) {
  return manager->Set3DConeOutsideVolumePercent(params, percent);
}
int32_t SM_Set3DMaxDistance(SoundManager* manager, Sound3DParams* params, float distance) {
  return manager->Set3DMaxDistance(params, distance);
}
int32_t SM_Set3DMinDistance(SoundManager* manager, Sound3DParams* params, float distance) {
  return manager->Set3DMinDistance(params, distance);
}
int32_t SM_Set3DMode(SoundManager* manager, Sound3DParams* params, uint32_t mode) {
  return manager->Set3DMode(params, mode);
}
int32_t SM_Set3DPositionVector(SoundManager* manager, Sound3DParams* params, const float* vector) {
  return manager->Set3DPositionVector(params, vector);
}
int32_t SM_Set3DVelocityVector(SoundManager* manager, Sound3DParams* params, const float* vector) {
  return manager->Set3DVelocityVector(params, vector);
}
// The pointer can be passed to the SM_Buffer functions below, but these bypass the manager's
// record. SM_BufferStop, for example, does not set the paused flag, so SM_ContinueBuffer would
// then refuse with -1470.
audio::Buffer* SM_GetInstanceBuffer(SoundManager* manager, int32_t index) { return manager->GetInstanceBuffer(index); }
audio::Buffer3D* SM_GetInstance3DBuffer(SoundManager* manager, int32_t index) {
  return manager->GetInstance3DBuffer(index);
}
audio::Notify* SM_GetInstanceNotify(SoundManager* manager, int32_t index) { return manager->GetInstanceNotify(index); }
audio::PropertySet* SM_GetInstancePropertySet(SoundManager* manager, int32_t index) {
  return manager->GetInstancePropertySet(index);
}
audio::Listener* SM_GetListenerInterface(SoundManager* manager) { return manager->GetListenerInterface(); }

// The device forwarders take the library object only to match the others.
audio::Result SM_DeviceGetCaps(SoundManager*, audio::Device* device, audio::DeviceCaps* caps) {
  // From here on the return value is the interface's own audio::Result, to be judged with
  // audio::Failed and not as 1 or 0. The manager's last error is neither cleared nor set.
  return device->GetCaps(caps);
}
// Unlike SM_GetSpeakerConfig, the pointer goes to the device without a null test.
audio::Result SM_DeviceGetSpeakerConfig(SoundManager*, audio::Device* device, uint32_t* config) {
  return device->GetSpeakerConfig(config);
}
audio::Result SM_DeviceSetSpeakerConfig(SoundManager*, audio::Device* device, uint32_t config) {
  return device->SetSpeakerConfig(config);
}
audio::Result SM_DeviceSetCooperativeLevel(SoundManager*, audio::Device* device, void* window, uint32_t level) {
  return device->SetCooperativeLevel(window, level);
}
audio::Result SM_DeviceCreateBuffer(SoundManager*, audio::Device* device, const audio::BufferDesc* desc,
                                    std::unique_ptr<audio::Buffer>* out) {
  // The description is dereferenced here, so it must not be null. The new buffer is delivered into
  // the caller's unique_ptr, which then owns it; the manager keeps no record of it.
  return device->CreateBuffer(*desc, out);
}
audio::Result SM_DeviceDuplicateBuffer(SoundManager*, audio::Device* device, audio::Buffer* original,
                                       std::unique_ptr<audio::Buffer>* out) {
  // The original must not be null either. The duplicate gets an owner of its own, separate from
  // that of the original.
  return device->DuplicateBuffer(*original, out);
}
// Looping has to be requested with audio::kPlayLooping on each call; the looping and stream flags
// that SM_ContinueBuffer consults are not looked at.
audio::Result SM_BufferPlay(SoundManager*, audio::Buffer* buffer, uint32_t flags) { return buffer->Play(flags); }
// The position is kept, so a later SM_BufferPlay goes on from there.
audio::Result SM_BufferStop(SoundManager*, audio::Buffer* buffer) { return buffer->Stop(); }
audio::Result SM_BufferGetStatus(SoundManager*, audio::Buffer* buffer, uint32_t* status) {
  return buffer->GetStatus(status);
}
audio::Result SM_BufferGetCurrentPosition(SoundManager*, audio::Buffer* buffer, uint32_t* play, uint32_t* write) {
  return buffer->GetCurrentPosition(play, write);
}
audio::Result SM_BufferSetCurrentPosition(SoundManager*, audio::Buffer* buffer, uint32_t position) {
  return buffer->SetCurrentPosition(position);
}
audio::Result SM_BufferSetVolume(SoundManager*, audio::Buffer* buffer, int32_t volume) {
  // The value goes to the buffer unaltered, without the 0 to 100 test of SM_SetSoundVolume.
  return buffer->SetVolume(volume);
}
audio::Result SM_BufferGetVolume(SoundManager*, audio::Buffer* buffer, int32_t* volume) {
  return buffer->GetVolume(volume);
}
// The -100 to 100 test of SM_SetSoundPan does not apply here either.
audio::Result SM_BufferSetPan(SoundManager*, audio::Buffer* buffer, int32_t pan) { return buffer->SetPan(pan); }
audio::Result SM_BufferGetPan(SoundManager*, audio::Buffer* buffer, int32_t* pan) { return buffer->GetPan(pan); }
audio::Result SM_BufferSetFrequency(SoundManager*, audio::Buffer* buffer, uint32_t frequency) {
  // The frequency is unsigned at this level, while the manager's functions take it signed.
  return buffer->SetFrequency(frequency);
}
audio::Result SM_BufferGetFrequency(SoundManager*, audio::Buffer* buffer, uint32_t* frequency) {
  return buffer->GetFrequency(frequency);
}
audio::Result SM_BufferSetFormat(SoundManager*, audio::Buffer* buffer, const audio::WaveFormat* format) {
  // The format is passed on by reference, so a null pointer is not allowed.
  return buffer->SetFormat(*format);
}
audio::Result SM_BufferGetFormat(SoundManager*, audio::Buffer* buffer, audio::WaveFormat* format) {
  return buffer->GetFormat(format);
}
audio::Result SM_BufferGetCaps(SoundManager*, audio::Buffer* buffer, audio::BufferCaps* caps) {
  // SM_GetBufferInfo resets its caps block before this query; here the caller's block is passed as
  // it stands.
  return buffer->GetCaps(caps);
}
audio::Result SM_BufferLock(SoundManager*, audio::Buffer* buffer, uint32_t offset, uint32_t bytes, void** part1,
                            uint32_t* bytes1, void** part2, uint32_t* bytes2) {
  // Two parts are needed because the range may run past the end of the buffer, as in DirectSound.
  // Locking 300 bytes at offset 900 of a 1000-byte buffer gives 100 bytes in the first part and
  // 200 from the start in the second.
  return buffer->Lock(offset, bytes, part1, bytes1, part2, bytes2);
}
audio::Result SM_BufferUnlock(SoundManager*, audio::Buffer* buffer, void* part1, uint32_t bytes1, void* part2,
                              uint32_t bytes2) {
  // Takes the pointers and sizes by value, in the order in which SM_BufferLock returned them, so
  // the caller has to keep all four.
  return buffer->Unlock(part1, bytes1, part2, bytes2);
}
// As in DirectSound, restoring a lost buffer brings back its memory but not its samples, which
// must be written again.
audio::Result SM_BufferRestore(SoundManager*, audio::Buffer* buffer) { return buffer->Restore(); }
// Delivers a plain pointer, not a unique_ptr as SM_DeviceCreateBuffer does, so no owner object
// passes to the caller.
audio::Result SM_BufferGet3D(SoundManager*, audio::Buffer* buffer, audio::Buffer3D** out) { return buffer->Get3D(out); }
audio::Result SM_BufferGetNotify(SoundManager*, audio::Buffer* buffer, audio::Notify** out) {
  return buffer->GetNotify(out);
}
audio::Result SM_BufferGetPropertySet(SoundManager*, audio::Buffer* buffer, audio::PropertySet** out) {
  return buffer->GetPropertySet(out);
}
audio::Result SM_BufferGetListener(SoundManager*, audio::Buffer* buffer, audio::Listener** out) {
  return buffer->GetListener(out);
}
audio::Result SM_Buffer3DSetAllParameters(SoundManager*, audio::Buffer3D* buffer, const audio::Buffer3DParams* params) {
  // Sends the whole block, so changing one value means reading the current block with
  // SM_Buffer3DGetAllParameters, editing it and setting it back. The pointer is dereferenced and
  // must not be null.
  return buffer->SetAllParameters(*params);
}
audio::Result SM_Buffer3DGetAllParameters(SoundManager*, audio::Buffer3D* buffer, audio::Buffer3DParams* params) {
  return buffer->GetAllParameters(params);
}
audio::Result SM_ListenerSetAllParameters(SoundManager*, audio::Listener* listener,
                                          const audio::ListenerParams* params) {
  // Works on the whole block too, with SM_ListenerGetAllParameters as its reading half, and needs
  // a non-null pointer.
  return listener->SetAllParameters(*params);
}
audio::Result SM_ListenerGetAllParameters(SoundManager*, audio::Listener* listener, audio::ListenerParams* params) {
  return listener->GetAllParameters(params);
}
audio::Result SM_NotifySetNotificationPositions(SoundManager*, audio::Notify* notify, uint32_t count,
                                                const uint32_t* offsets) {
  // Takes bare offsets, of which there must be at least count, where SM_SetNotificationPositions
  // takes a table of NotifyPosition.
  return notify->SetNotificationPositions(count, offsets);
}
audio::Result SM_PropertySetQuerySupport(SoundManager*, audio::PropertySet* set, audio::PropertySetId id,
                                         uint32_t property, uint32_t* support) {
  // The answer comes back in support, while the return value tells only whether the query itself
  // worked.
  return set->QuerySupport(id, property, support);
}
audio::Result SM_PropertySetSet(SoundManager*, audio::PropertySet* set, audio::PropertySetId id, uint32_t property,
                                const void* data, uint32_t size) {
  // The data is untyped, so size must match what data points to; the compiler cannot check it.
  return set->Set(id, property, data, size);
}
audio::Result SM_PropertySetGet(SoundManager*, audio::PropertySet* set, audio::PropertySetId id, uint32_t property,
                                void* data, uint32_t size) {
  // The same arguments as for setting, but here data is written to and must have room for size
  // bytes.
  return set->Get(id, property, data, size);
}
