/*
 * Gives callers one function per operation on a SoundManager, which holds the state between calls.
 * Sounds are addressed on three levels: a SoundRecord for the loaded sound, an int32_t index for
 * an instance, and a SoundInstanceRecord pointer for a buffer; streams have their own record. Two
 * result conventions meet here. The listener calls return 1 for success and 0 for failure, with
 * the cause left in the library's last error, while the device forwarders return an audio::Result,
 * to be tested with audio::Failed. Function names are not overloaded, so variants of one operation
 * differ by suffix, such as User, File or WithCallbacks.
 */
#pragma once
#include <cstdint>
#include <memory>

#include "audio/Device.h"
#include "sound/lib/SoundManager.h"

// The sound library's flat interface: free functions under plain names for callers that cannot
// use the class. Each takes the library object first and hands the rest unchanged to the
// operation of the same name, returning its result; the device forwarders do the same for one
// method of a device interface.

// Life cycle.
SoundManager* SM_Create();
// The object pointer is passed by value, so the caller's own copy still holds the old address
// afterwards. Assigning the returned null back to that variable clears it in the same statement.
SoundManager* SM_Destroy(SoundManager* manager);                // null, also for a null object
int32_t SM_Init(SoundManager* manager, int32_t headerVersion);  // without the version check
int32_t SM_InitCheck(SoundManager* manager, int32_t headerVersion, int32_t checkVersion);
// The window is a void pointer, which keeps platform headers out of this interface. The way the
// device is opened decides what works later: the listener calls below return 0 unless it was
// opened in 3D mode.
int32_t SM_Open(SoundManager* manager, void* window, SoundDeviceInfo* device, uint32_t flags);
int32_t SM_Close(SoundManager* manager);

// Errors and trace.
int32_t SM_GetLastError(SoundManager* manager);
// What detail means depends on the code. A missing vector is recorded as code -1360 with the
// argument's number, so a null top passed to SM_SetListenerOrientation gives detail 2. A refused
// reverb write is recorded as -1310 with the device's own result as detail.
const char* SM_GetErrorText(SoundManager* manager, int32_t code, int32_t detail);
// Read this straight after the failing call. The listener setters and SM_CommitListener begin by
// resetting the stored error to 0, so a later call among them wipes out the earlier cause.
const char* SM_GetLastErrorText(SoundManager* manager);
void SM_SetDebugMode(SoundManager* manager, int32_t mode);
const char* SM_GetLibraryName(SoundManager* manager);

// Device.
int32_t SM_GetDeviceCount(SoundManager* manager);
// The result has the type that SM_Open and SM_GetDeviceCaps take as their device argument, so an
// entry found by index can be handed on to them directly.
SoundDeviceInfo* SM_GetDevice(SoundManager* manager, int32_t index);
int32_t SM_GetDeviceCaps(SoundManager* manager, SoundDeviceInfo* device);
// The configuration comes back through the pointer, not as the return value.
int32_t SM_GetSpeakerConfig(SoundManager* manager, uint32_t* config);
int32_t SM_SetCooperativeLevel(SoundManager* manager, void* window, int32_t level);
// Rate, bits and channels share one type, so the compiler accepts them in a wrong order.
// SM_CreateRawBuffer takes the same three in the same order, after its byte count.
int32_t SM_SetPrimaryFormat(SoundManager* manager, int32_t rate, int32_t bits, int32_t channels);
void* SM_GetWindow(SoundManager* manager);
uint32_t SM_GetOpenFlags(SoundManager* manager);

// Settings.
int32_t SM_SetCoordinateSystem(SoundManager* manager, int32_t kind, CoordinateConverter converter);
// Returns a library pointer where its neighbours return an int32_t, so a comparison with 1 does
// not fit here.
SoundManager* SM_SetInvertPan(SoundManager* manager, int32_t invert);
int32_t SM_SetArchive(SoundManager* manager, CBigFile* archive);
int32_t SM_ResetPlayParameters(SoundManager* manager);
// Four values of the same type in a row: pan comes before volume, and a swap compiles without a
// warning. Position is signed here, while SM_SetSoundPosition and SM_SetInstancePosition take it
// unsigned.
int32_t SM_SetPlayParameters(SoundManager* manager, int32_t pan, int32_t volume, int32_t frequency, int32_t position);
int32_t SM_ResetStreamSegments(SoundManager* manager);
int32_t SM_SetStreamSegments(SoundManager* manager, int32_t count, int32_t size);
// Ranges from -1 to 2. The value -1 is no error code of the call but the state before support has
// been probed; 0, 1 and 2 count how many of the two reverb properties, listener and buffer, are
// still marked usable. Test for a value above 0, since -1 also counts as true.
int32_t SM_GetEAXLevel(SoundManager* manager);
int32_t SM_GetLastInstance(SoundManager* manager);

// Loading and sounds.
int32_t SM_LoadSoundUser(SoundManager* manager, const char* path, SoundRecord* sound, SoundInfoCallback info,
                         SoundReadCallback read, SoundCloseCallback close, void* user, uint32_t flags);
// Besides the extra fill callback, the info callback has a different type from the one
// SM_LoadSoundUser takes, so the same function cannot serve both calls. The user pointer follows
// the callbacks and flags stay last.
int32_t SM_LoadSoundUserFill(SoundManager* manager, const char* path, SoundRecord* sound, SoundFillInfoCallback info,
                             SoundReadCallback read, SoundCloseCallback close, SoundFillCallback fill, void* user,
                             uint32_t flags);
// Takes neither callbacks nor a user pointer; path, record and flags keep their order from the
// User form.
int32_t SM_LoadSoundFile(SoundManager* manager, const char* path, SoundRecord* sound, uint32_t flags);
int32_t SM_FreeSound(SoundManager* manager, SoundRecord* sound);
int32_t SM_StartSound2D(SoundManager* manager, SoundRecord* sound, uint32_t flags);
int32_t SM_StartSound3D(SoundManager* manager, SoundRecord* sound, const Sound3DParams* params, uint32_t flags);
int32_t SM_StopSound(SoundManager* manager, SoundRecord* sound);
int32_t SM_PauseSound(SoundManager* manager, SoundRecord* sound);
int32_t SM_ContinueSound(SoundManager* manager, SoundRecord* sound);
int32_t SM_IsSoundPlaying(SoundManager* manager, SoundRecord* sound);
// The setters from here on name a SoundRecord. The same adjustments exist further down for an
// instance index and for a buffer record, so the choice of function decides which level is
// addressed.
int32_t SM_SetSoundVolume(SoundManager* manager, SoundRecord* sound, int32_t volume);
int32_t SM_SetSoundPan(SoundManager* manager, SoundRecord* sound, int32_t pan);
int32_t SM_SetSoundFrequency(SoundManager* manager, SoundRecord* sound, int32_t frequency);
int32_t SM_SetSoundPosition(SoundManager* manager, SoundRecord* sound, uint32_t position);
int32_t SM_Apply3DParamsToSound(SoundManager* manager, SoundRecord* sound, const Sound3DParams* params);
int32_t SM_SetSoundReverbMix(SoundManager* manager, SoundRecord* sound, float mix);
// There is no SoundRecord and no instance pointer among the arguments, so the returned number is
// all the caller gets back about this playback.
int32_t SM_PlaySoundOnceUser(SoundManager* manager, const char* path, SoundInfoCallback info, SoundReadCallback read,
                             SoundCloseCallback close, void* user);
int32_t SM_PlaySoundOnceFile(SoundManager* manager, const char* path);

// Instances.
int32_t SM_PlaySound2D(SoundManager* manager, SoundRecord* sound, uint32_t flags, int32_t* instance);
// The instance pointer is what sets this apart from SM_StartSound3D: it carries an index back, in
// the form the instance calls below expect.
int32_t SM_PlaySound3D(SoundManager* manager, SoundRecord* sound, const Sound3DParams* params, uint32_t flags,
                       int32_t* instance);
int32_t SM_StopInstance(SoundManager* manager, int32_t index);
int32_t SM_PauseInstance(SoundManager* manager, int32_t index);
int32_t SM_ContinueInstance(SoundManager* manager, int32_t index);
int32_t SM_IsInstancePlaying(SoundManager* manager, int32_t index);
int32_t SM_SetInstanceVolume(SoundManager* manager, int32_t index, int32_t volume);
int32_t SM_SetInstancePan(SoundManager* manager, int32_t index, int32_t pan);
int32_t SM_SetInstanceFrequency(SoundManager* manager, int32_t index, int32_t frequency);
int32_t SM_SetInstancePosition(SoundManager* manager, int32_t index, uint32_t position);
// The position uses the whole unsigned range, so it travels through the pointer and leaves the
// return value free.
int32_t SM_GetInstancePosition(SoundManager* manager, int32_t index, uint32_t* position);
int32_t SM_Apply3DParams(SoundManager* manager, int32_t index, const Sound3DParams* params);
int32_t SM_GetInstanceInfo(SoundManager* manager, int32_t index, SoundBufferInfo* info);
int32_t SM_SetInstanceReverbMix(SoundManager* manager, int32_t index, float mix);
int32_t SM_ReleaseInstance(SoundManager* manager, int32_t index);
// A bare pointer carries no length, so capacity has to state how many entries the array at indices
// really has room for. The count comes through a separate pointer.
int32_t SM_FreeAllInstaces(SoundManager* manager, int32_t* indices, int32_t* count, int32_t capacity);

// Buffers.
SoundInstanceRecord* SM_GetFreeBuffer(SoundManager* manager, SoundRecord* sound, uint32_t kind);
// The caller supplies the record here, whereas SM_CreateRawBuffer takes no record and returns a
// pointer to one.
int32_t SM_CreateBuffer(SoundManager* manager, SoundBufferDesc* desc, SoundInstanceRecord* record, uint32_t kind);
// The size is in bytes, not in samples or frames. One second of 16-bit stereo at 44100 Hz takes
// 44100 * 2 * 2 = 176400 bytes.
SoundInstanceRecord* SM_CreateRawBuffer(SoundManager* manager, int32_t bytes, int32_t rate, int32_t bits,
                                        int32_t channels, uint32_t kind);
int32_t SM_FillBuffer(SoundManager* manager, SoundInstanceRecord* buffer, uint32_t offset, uint32_t bytes,
                      const void* source);
// Both masks are uint32_t, so swapping flags and keepMask goes unnoticed by the compiler.
int32_t SM_PlayBuffer(SoundManager* manager, SoundInstanceRecord* buffer, uint32_t flags, uint32_t keepMask);
int32_t SM_IsBufferPlaying(SoundManager* manager, SoundInstanceRecord* buffer);
int32_t SM_IsBufferIdle(SoundManager* manager, SoundInstanceRecord* record);
int32_t SM_IsBuffer3D(SoundManager* manager, const SoundInstanceRecord* record);
int32_t SM_StopBuffer(SoundManager* manager, SoundInstanceRecord* buffer);
int32_t SM_PauseBuffer(SoundManager* manager, SoundInstanceRecord* buffer);
int32_t SM_ContinueBuffer(SoundManager* manager, SoundInstanceRecord* buffer);
int32_t SM_SetBufferVolume(SoundManager* manager, SoundInstanceRecord* buffer, int32_t volume);
int32_t SM_SetBufferPan(SoundManager* manager, SoundInstanceRecord* buffer, int32_t pan);
int32_t SM_SetBufferFrequency(SoundManager* manager, SoundInstanceRecord* buffer, int32_t frequency);
int32_t SM_SetBufferPosition(SoundManager* manager, SoundInstanceRecord* buffer, uint32_t position);
int32_t SM_GetBufferPosition(SoundManager* manager, SoundInstanceRecord* buffer, uint32_t* position);
int32_t SM_GetBufferInfo(SoundManager* manager, SoundInstanceRecord* buffer, SoundBufferInfo* info);
int32_t SM_Apply3DParamsToBuffer(SoundManager* manager, SoundInstanceRecord* buffer, const Sound3DParams* params);
int32_t SM_SetBufferReverbMix(SoundManager* manager, SoundInstanceRecord* buffer, float mix);
// Takes a table of NotifyPosition entries with a signed count. SM_NotifySetNotificationPositions
// works on the device interface and takes bare uint32_t offsets, so one table cannot be passed to
// both.
int32_t SM_SetNotificationPositions(SoundManager* manager, SoundInstanceRecord* buffer, int32_t count,
                                    NotifyPosition* table);
int32_t SM_StopNotifyThread(SoundManager* manager, SoundInstanceRecord* buffer);

// Streams.
int32_t SM_OpenStream(SoundManager* manager, const char* path, uint32_t flags, SoundStreamRecord** out,
                      SoundInfoCallback info, SoundReadCallback read, SoundSeekCallback seek, SoundCloseCallback close,
                      void* user);
// The eight open calls combine three choices. 3D adds params right after the path, File drops the
// four reader callbacks and the user pointer, and WithCallbacks puts a StreamCallbacks pointer
// before the path. In each of them the stream record comes back through out. Unlike
// SM_LoadSoundUser, the callback forms also require a seek function.
int32_t SM_OpenStream3D(SoundManager* manager, const char* path, const Sound3DParams* params, uint32_t flags,
                        SoundStreamRecord** out, SoundInfoCallback info, SoundReadCallback read, SoundSeekCallback seek,
                        SoundCloseCallback close, void* user);
int32_t SM_OpenStreamFile(SoundManager* manager, const char* path, uint32_t flags, SoundStreamRecord** out);
int32_t SM_OpenStream3DFile(SoundManager* manager, const char* path, const Sound3DParams* params, uint32_t flags,
                            SoundStreamRecord** out);
int32_t SM_OpenStreamWithCallbacks(SoundManager* manager, const StreamCallbacks* callbacks, const char* path,
                                   uint32_t flags, SoundStreamRecord** out, SoundInfoCallback info,
                                   SoundReadCallback read, SoundSeekCallback seek, SoundCloseCallback close,
                                   void* user);
// Two separate sets of callbacks meet in this call: the StreamCallbacks structure in front, and
// the info, read, seek and close functions at the end. The user pointer belongs to the argument
// group of the latter.
int32_t SM_OpenStream3DWithCallbacks(SoundManager* manager, const StreamCallbacks* callbacks, const char* path,
                                     const Sound3DParams* params, uint32_t flags, SoundStreamRecord** out,
                                     SoundInfoCallback info, SoundReadCallback read, SoundSeekCallback seek,
                                     SoundCloseCallback close, void* user);
int32_t SM_OpenStreamFileWithCallbacks(SoundManager* manager, const StreamCallbacks* callbacks, const char* path,
                                       uint32_t flags, SoundStreamRecord** out);
int32_t SM_OpenStream3DFileWithCallbacks(SoundManager* manager, const StreamCallbacks* callbacks, const char* path,
                                         const Sound3DParams* params, uint32_t flags, SoundStreamRecord** out);
// The record pointer is passed by value, so the caller's variable is not cleared by the call and
// should be dropped by hand.
int32_t SM_CloseStream(SoundManager* manager, SoundStreamRecord* stream);
int32_t SM_IsStreamPlaying(SoundManager* manager, SoundStreamRecord* stream);
int32_t SM_StopStream(SoundManager* manager, SoundStreamRecord* stream);
int32_t SM_PauseStream(SoundManager* manager, SoundStreamRecord* stream);
int32_t SM_ContinueStream(SoundManager* manager, SoundStreamRecord* stream);
int32_t SM_SetStreamFrequency(SoundManager* manager, SoundStreamRecord* stream, int32_t frequency);
int32_t SM_SetStreamVolume(SoundManager* manager, SoundStreamRecord* stream, int32_t volume);
int32_t SM_SetStreamPan(SoundManager* manager, SoundStreamRecord* stream, int32_t pan);
// The byte count is a signed 32-bit number, which can express at most 2147483647 bytes. The same
// holds for SM_GetStreamPosition.
int32_t SM_GetStreamTotalBytes(SoundManager* manager, SoundStreamRecord* stream, int32_t* bytes);
int32_t SM_GetStreamPosition(SoundManager* manager, SoundStreamRecord* stream, int32_t* bytes);
int32_t SM_GetStreamInfo(SoundManager* manager, SoundStreamRecord* stream, SoundBufferInfo* info);
int32_t SM_Apply3DParamsToStream(SoundManager* manager, SoundStreamRecord* stream, const Sound3DParams* params);
int32_t SM_SetStreamReader(SoundManager* manager, SoundStreamRecord* stream, const StreamReaderDesc* reader);

// Listener and reverb.
int32_t SM_ResetListener(SoundManager* manager);
// The listener setters, from here to the velocity, change stored values and nothing on the device.
// SM_CommitListener sends them together, so a moving listener can have position, velocity and
// orientation updated in one step.
int32_t SM_SetListenerDistanceFactor(SoundManager* manager, float factor);
int32_t SM_SetListenerDopplerFactor(SoundManager* manager, float factor);
int32_t SM_SetListenerRolloffFactor(SoundManager* manager, float factor);
// Both vectors are required. If either is null, neither is stored and the previous orientation
// stays in place.
int32_t SM_SetListenerOrientation(SoundManager* manager, const float* front, const float* top);
// Reads three floats in the order x, y, z. They pass through the library's vector conversion
// before being stored, so give them in the caller's own coordinate system.
int32_t SM_SetListenerPosition(SoundManager* manager, const float* vector);
int32_t SM_SetListenerVelocity(SoundManager* manager, const float* vector);
// Call this after a group of listener changes; without it they stay pending. A return of 1 does
// not prove that the reverb was sent, because it waits until a 3D buffer with a property set
// exists.
int32_t SM_CommitListener(SoundManager* manager);
// Carries the whole reverb set at once, while the four calls below take a single value. For scale,
// SM_ResetListener stores environment 2 with level 0.417, decay 0.4 and damping 0.666.
int32_t SM_SetEAXReverb(SoundManager* manager, const audio::ReverbProperties* reverb);
int32_t SM_SetEAXEnvironment(SoundManager* manager, uint32_t environment);
int32_t SM_SetEAXVolume(SoundManager* manager, float volume);
int32_t SM_SetEAXDecayTime(SoundManager* manager, float seconds);
int32_t SM_SetEAXDamping(SoundManager* manager, float damping);

// 3D parameters.
int32_t SM_Init3DParams(SoundManager* manager, Sound3DParams* params);
// The 3D parameter calls work on a structure supplied by the caller, not on a playing sound. The
// finished structure is then passed to a 3D start, play, open or apply call, which takes it as
// const.
int32_t SM_Init3DParamsCone(SoundManager* manager, Sound3DParams* params);
int32_t SM_Set3DConeAngles(SoundManager* manager, Sound3DParams* params, uint32_t inside, uint32_t outside);
int32_t SM_Set3DConeOrientation(SoundManager* manager, Sound3DParams* params, const float* vector);
int32_t SM_Set3DConeOutsideVolume(SoundManager* manager, Sound3DParams* params, int32_t volume);
// Takes the volume as a percentage, while SM_Set3DConeOutsideVolume takes a plain volume number.
// Both are int32_t, so a value on the wrong scale still compiles.
int32_t SM_Set3DConeOutsideVolumePercent(SoundManager* manager, Sound3DParams* params, int32_t percent);
int32_t SM_Set3DMaxDistance(SoundManager* manager, Sound3DParams* params, float distance);
int32_t SM_Set3DMinDistance(SoundManager* manager, Sound3DParams* params, float distance);
int32_t SM_Set3DMode(SoundManager* manager, Sound3DParams* params, uint32_t mode);
int32_t SM_Set3DPositionVector(SoundManager* manager, Sound3DParams* params, const float* vector);
int32_t SM_Set3DVelocityVector(SoundManager* manager, Sound3DParams* params, const float* vector);

// Record accessors.
audio::Buffer* SM_GetInstanceBuffer(SoundManager* manager, int32_t index);
// The accessors return raw pointers where creation hands out a unique_ptr. Treat them as borrowed:
// do not delete them or wrap them in an owner.
audio::Buffer3D* SM_GetInstance3DBuffer(SoundManager* manager, int32_t index);
audio::Notify* SM_GetInstanceNotify(SoundManager* manager, int32_t index);
// An instance can lack a property set; the library's own code tests for null before using one, and
// callers need the same test.
audio::PropertySet* SM_GetInstancePropertySet(SoundManager* manager, int32_t index);
// Values written directly through this interface bypass the library's stored copy. The next commit
// with pending changes sends the complete stored set and overwrites them.
audio::Listener* SM_GetListenerInterface(SoundManager* manager);

// Device interfaces.
audio::Result SM_DeviceGetCaps(SoundManager* manager, audio::Device* device, audio::DeviceCaps* caps);
audio::Result SM_DeviceGetSpeakerConfig(SoundManager* manager, audio::Device* device, uint32_t* config);
audio::Result SM_DeviceSetSpeakerConfig(SoundManager* manager, audio::Device* device, uint32_t config);
// The level is unsigned here but signed in SM_SetCooperativeLevel.
audio::Result SM_DeviceSetCooperativeLevel(SoundManager* manager, audio::Device* device, void* window, uint32_t level);
// The new buffer arrives in a unique_ptr, so the caller owns it, and it is destroyed with that
// pointer unless ownership is moved on.
audio::Result SM_DeviceCreateBuffer(SoundManager* manager, audio::Device* device, const audio::BufferDesc* desc,
                                    std::unique_ptr<audio::Buffer>* out);
// The original is passed as a raw pointer and stays with its owner; ownership is handed over for
// the duplicate alone.
audio::Result SM_DeviceDuplicateBuffer(SoundManager* manager, audio::Device* device, audio::Buffer* original,
                                       std::unique_ptr<audio::Buffer>* out);
audio::Result SM_BufferPlay(SoundManager* manager, audio::Buffer* buffer, uint32_t flags);
audio::Result SM_BufferStop(SoundManager* manager, audio::Buffer* buffer);
audio::Result SM_BufferGetStatus(SoundManager* manager, audio::Buffer* buffer, uint32_t* status);
audio::Result SM_BufferGetCurrentPosition(SoundManager* manager, audio::Buffer* buffer, uint32_t* play,
                                          uint32_t* write);
audio::Result SM_BufferSetCurrentPosition(SoundManager* manager, audio::Buffer* buffer, uint32_t position);
audio::Result SM_BufferSetVolume(SoundManager* manager, audio::Buffer* buffer, int32_t volume);
audio::Result SM_BufferGetVolume(SoundManager* manager, audio::Buffer* buffer, int32_t* volume);
audio::Result SM_BufferSetPan(SoundManager* manager, audio::Buffer* buffer, int32_t pan);
audio::Result SM_BufferGetPan(SoundManager* manager, audio::Buffer* buffer, int32_t* pan);
// Frequency is unsigned at this level, while SM_SetBufferFrequency takes it signed.
audio::Result SM_BufferSetFrequency(SoundManager* manager, audio::Buffer* buffer, uint32_t frequency);
audio::Result SM_BufferGetFrequency(SoundManager* manager, audio::Buffer* buffer, uint32_t* frequency);
audio::Result SM_BufferSetFormat(SoundManager* manager, audio::Buffer* buffer, const audio::WaveFormat* format);
audio::Result SM_BufferGetFormat(SoundManager* manager, audio::Buffer* buffer, audio::WaveFormat* format);
audio::Result SM_BufferGetCaps(SoundManager* manager, audio::Buffer* buffer, audio::BufferCaps* caps);
// Two parts leave room for a range that runs past the end of a circular buffer. With 1000 bytes in
// total, 400 bytes from offset 800 would split into 200 at the end and 200 at the start.
audio::Result SM_BufferLock(SoundManager* manager, audio::Buffer* buffer, uint32_t offset, uint32_t bytes, void** part1,
                            uint32_t* bytes1, void** part2, uint32_t* bytes2);
// Takes the pointers and sizes by value, as they came out of the lock, so keep the original four
// values while writing.
audio::Result SM_BufferUnlock(SoundManager* manager, audio::Buffer* buffer, void* part1, uint32_t bytes1, void* part2,
                              uint32_t bytes2);
audio::Result SM_BufferRestore(SoundManager* manager, audio::Buffer* buffer);
// This and the next three calls hand out a raw interface pointer, not a unique_ptr, so no
// ownership is expressed in the type.
audio::Result SM_BufferGet3D(SoundManager* manager, audio::Buffer* buffer, audio::Buffer3D** out);
audio::Result SM_BufferGetNotify(SoundManager* manager, audio::Buffer* buffer, audio::Notify** out);
audio::Result SM_BufferGetPropertySet(SoundManager* manager, audio::Buffer* buffer, audio::PropertySet** out);
audio::Result SM_BufferGetListener(SoundManager* manager, audio::Buffer* buffer, audio::Listener** out);
// Replaces the complete set. To change one field, read the set with SM_Buffer3DGetAllParameters,
// edit it and write it back; the listener pair below works the same way.
audio::Result SM_Buffer3DSetAllParameters(SoundManager* manager, audio::Buffer3D* buffer,
                                          const audio::Buffer3DParams* params);
audio::Result SM_Buffer3DGetAllParameters(SoundManager* manager, audio::Buffer3D* buffer,
                                          audio::Buffer3DParams* params);
audio::Result SM_ListenerSetAllParameters(SoundManager* manager, audio::Listener* listener,
                                          const audio::ListenerParams* params);
audio::Result SM_ListenerGetAllParameters(SoundManager* manager, audio::Listener* listener,
                                          audio::ListenerParams* params);
audio::Result SM_NotifySetNotificationPositions(SoundManager* manager, audio::Notify* notify, uint32_t count,
                                                const uint32_t* offsets);
// Support is a mask with separate bits for reading and writing. Look at it after checking the
// result, since a failed query need not have filled it in.
audio::Result SM_PropertySetQuerySupport(SoundManager* manager, audio::PropertySet* set, audio::PropertySetId id,
                                         uint32_t property, uint32_t* support);
// The data is untyped, so the compiler cannot check that it matches the property. The size is in
// bytes: the library passes its whole reverb structure with sizeof for the property that covers
// the full listener reverb.
audio::Result SM_PropertySetSet(SoundManager* manager, audio::PropertySet* set, audio::PropertySetId id,
                                uint32_t property, const void* data, uint32_t size);
// Here data is the destination, and size must not exceed the memory it points to.
audio::Result SM_PropertySetGet(SoundManager* manager, audio::PropertySet* set, audio::PropertySetId id,
                                uint32_t property, void* data, uint32_t size);
