#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "sound/lib/SoundStream.h"
#include "sound/lib/SoundTypes.h"

namespace audio {
class Device;
}
class CBigFile;

using CoordinateConverter = void (*)(float* vector);

// The listener values and the room reverb, sent to the device at each commit.
struct SoundListenerRecord {
  int32_t size = kSoundListenerRecordSize;
  audio::Listener* listener = nullptr;
  audio::ListenerParams params;
  audio::ReverbProperties eax;
};

// The game's sound library: devices, loading through reader callbacks, a pool of buffers shared
// by the loaded sounds, notification watchers. Every operation returns 1 (or a pointer) on
// success and 0 (or null) on failure, leaving the reason in the last-error pair.
class SoundManager {
 public:
  static constexpr int32_t kHeaderVersion = 109028;

  SoundManager();
  ~SoundManager();
  SoundManager(const SoundManager&) = delete;
  SoundManager& operator=(const SoundManager&) = delete;

  // Life cycle.
  int32_t Init(int32_t headerVersion, int32_t checkVersion);
  int32_t GetDeviceCount() const { return static_cast<int32_t>(devices_.size()); }
  SoundDeviceInfo* GetDevice(int32_t index);
  int32_t Open(void* window, SoundDeviceInfo* device, uint32_t flags);
  int32_t Close();
  void ResetState();

  // Errors and trace.
  int32_t GetLastError() const;
  int32_t GetLastErrorDetail() const;
  static const char* GetErrorText(int32_t code, int32_t detail);
  const char* GetLastErrorText() const;
  void SetLastError(int32_t code, int32_t detail);
  void SetDebugMode(int32_t mode) { debugMode_ = mode; }
  void DebugTrace(const char* format, ...) const __attribute__((format(printf, 2, 3)));
  const char* GetLibraryName() const;

  // Device.
  int32_t GetDirectSoundVersion(char** text, int32_t* numbers);
  static int32_t ParseVersion(const char* text, int32_t* numbers);
  int32_t CheckDirectSoundVersion(const char* text);
  int32_t SetCooperativeLevel(void* window, int32_t level);
  int32_t GetSpeakerConfig(uint32_t* config);
  int32_t SetSpeakerConfig(uint32_t config);
  int32_t GetDeviceCaps(SoundDeviceInfo* device);
  int32_t SetPrimaryFormat(int32_t rate, int32_t bits, int32_t channels);
  static int32_t VolumeToDecibels(int32_t low, int32_t high, int32_t value);
  static int32_t PanToDecibels(int32_t low, int32_t high, int32_t value) { return VolumeToDecibels(low, high, value); }

  // Settings that Open puts back to their defaults.
  int32_t SetPlayParameters(int32_t pan, int32_t volume, int32_t frequency, int32_t position);
  int32_t ResetPlayParameters();
  int32_t SetStreamSegments(int32_t count, int32_t size);
  int32_t ResetStreamSegments();
  SoundManager* SetInvertPan(int32_t invert);
  int32_t SetMasterVolume(int32_t volume);
  // Kind 2 negates the y of every vector handed in, kind 4 hands it to the converter, any other
  // kind leaves vectors alone.
  int32_t SetCoordinateSystem(int32_t kind, CoordinateConverter converter);

  // Listener (3D mode). The setters store their values for the next commit; vectors are three
  // floats.
  int32_t SetListenerPosition(const float* vector);
  int32_t SetListenerVelocity(const float* vector);
  int32_t SetListenerOrientation(const float* front, const float* top);
  int32_t SetListenerPositionXYZ(float x, float y, float z);
  int32_t SetListenerVelocityXYZ(float x, float y, float z);
  int32_t SetListenerOrientationXYZ(float frontX, float frontY, float frontZ, float topX, float topY, float topZ);
  int32_t SetListenerDistanceFactor(float factor);
  int32_t SetListenerRolloffFactor(float factor);
  int32_t SetListenerDopplerFactor(float factor);
  int32_t ResetListener();
  // Sends the pending listener and reverb values; in software 3D recomputes every 3D buffer.
  int32_t CommitListener();
  int32_t ProbeEAX(SoundInstanceRecord* buffer);
  int32_t GetEAXLevel() const;

  // Room reverb of the listener, sent at the next commit, and each buffer's share of it.
  int32_t SetEAXReverb(const audio::ReverbProperties* reverb);
  int32_t SetEAXEnvironment(uint32_t environment);
  int32_t SetEAXVolume(float volume);
  int32_t SetEAXDecayTime(float seconds);
  int32_t SetEAXDamping(float damping);
  int32_t SetBufferReverbMix(SoundInstanceRecord* buffer, float mix);
  int32_t SetInstanceReverbMix(int32_t index, float mix);
  int32_t SetSoundReverbMix(SoundRecord* sound, float mix);

  // Loading.
  int32_t LoadSoundUser(const char* path, SoundRecord* sound, SoundInfoCallback info, SoundReadCallback read,
                        SoundCloseCallback close, void* user, uint32_t flags);
  int32_t LoadSoundUserFill(const char* path, SoundRecord* sound, SoundFillInfoCallback info, SoundReadCallback read,
                            SoundCloseCallback close, SoundFillCallback fill, void* user, uint32_t flags);
  // LoadSoundUser over a RIFF WAVE file (WaveFile.h); the sound owns the reader's state.
  int32_t LoadSoundFile(const char* path, SoundRecord* sound, uint32_t flags);
  int32_t LoadSoundData(SoundRecord* sound, int32_t reopen);
  int32_t FreeSoundData(SoundRecord* sound);
  int32_t BuildBufferDesc(SoundBufferDesc* desc, int32_t bytes, int32_t rate, int32_t bits, int32_t channels);
  int32_t UploadSound(SoundInstanceRecord* buffer, SoundRecord* sound);
  int32_t FillBuffer(SoundInstanceRecord* buffer, uint32_t offset, uint32_t bytes, const void* source);
  int32_t FillBufferUser(SoundInstanceRecord* buffer, SoundFillCallback fill, uint32_t bytes, const void* data,
                         void* user);
  int32_t FreeSound(SoundRecord* sound);

  // Notification points and their watcher thread.
  int32_t SetNotificationPositions(SoundInstanceRecord* buffer, int32_t count, NotifyPosition* table);
  int32_t StopNotifyThread(SoundInstanceRecord* buffer);

  // The buffer pool.
  SoundInstanceRecord* GetFreeBuffer(SoundRecord* sound, uint32_t kind);
  int32_t CreateBuffer(SoundBufferDesc* desc, SoundInstanceRecord* record, uint32_t kind);
  int32_t CreateBufferForSound(SoundRecord* sound, SoundInstanceRecord* record, uint32_t kind);
  SoundInstanceRecord* CreateRawBuffer(int32_t bytes, int32_t rate, int32_t bits, int32_t channels, uint32_t kind);
  int32_t DuplicateBuffer(SoundInstanceRecord* record, SoundInstanceRecord* existing, uint32_t kind);
  int32_t FreeBuffer(SoundInstanceRecord* record);
  SoundInstanceRecord* AllocInstanceSlot(SoundInstanceRecord* record);
  void InitInstanceRecord(SoundInstanceRecord* record);
  int32_t GetInstanceIndex(const SoundInstanceRecord* record) const;
  int32_t AddBufferToSound(SoundInstanceRecord* record, SoundRecord* sound);
  int32_t RemoveBufferFromSound(SoundInstanceRecord* record, SoundRecord* sound);
  SoundInstanceRecord* FindReadyBuffer(SoundRecord* sound, uint32_t kind);
  SoundInstanceRecord* FindSimilarBuffer(SoundRecord* sound, uint32_t kind);
  SoundInstanceRecord* FindOldestIdleBuffer();
  SoundInstanceRecord* FindBufferOfKind(uint32_t kind);
  int32_t IsBufferIdle(SoundInstanceRecord* record);
  int32_t IsBuffer3D(const SoundInstanceRecord* record) const;
  int32_t ReleaseInstance(int32_t index);
  int32_t FreeAllInstaces(int32_t* indices, int32_t* count, int32_t capacity);
  int32_t GetLastInstance() const { return lastInstance_; }

  // Playing and the controls the pool relies on.
  int32_t PlayBuffer(SoundInstanceRecord* buffer, uint32_t flags, uint32_t keepMask);
  int32_t StartSound2D(SoundRecord* sound, uint32_t flags);
  int32_t PlaySound2D(SoundRecord* sound, uint32_t flags, int32_t* instance);
  int32_t StopBuffer(SoundInstanceRecord* buffer);
  int32_t IsBufferPlaying(SoundInstanceRecord* buffer);
  int32_t SetBufferVolume(SoundInstanceRecord* buffer, int32_t volume);
  int32_t SetBufferPan(SoundInstanceRecord* buffer, int32_t pan);
  int32_t SetBufferFrequency(SoundInstanceRecord* buffer, int32_t frequency);
  int32_t SetBufferPosition(SoundInstanceRecord* buffer, uint32_t position);
  int32_t GetBufferPosition(SoundInstanceRecord* buffer, uint32_t* position);
  int32_t StopInstance(int32_t index);
  int32_t IsInstancePlaying(int32_t index);
  int32_t PauseBuffer(SoundInstanceRecord* buffer);
  int32_t ContinueBuffer(SoundInstanceRecord* buffer);
  int32_t PauseInstance(int32_t index);
  int32_t ContinueInstance(int32_t index);
  int32_t SetInstanceFrequency(int32_t index, int32_t frequency);
  // The sound forms act on every buffer of the sound and stop at the first that fails.
  int32_t StopSound(SoundRecord* sound);
  int32_t SetSoundVolume(SoundRecord* sound, int32_t volume);
  // The buffer's wave format and capabilities.
  int32_t GetBufferInfo(SoundInstanceRecord* buffer, SoundBufferInfo* info);
  int32_t GetInstanceInfo(int32_t index, SoundBufferInfo* info);

  int32_t PauseSound(SoundRecord* sound);
  int32_t ContinueSound(SoundRecord* sound);
  int32_t IsSoundPlaying(SoundRecord* sound);
  int32_t SetSoundFrequency(SoundRecord* sound, int32_t frequency);
  int32_t SetSoundPan(SoundRecord* sound, int32_t pan);
  int32_t SetSoundPosition(SoundRecord* sound, uint32_t position);
  int32_t SetInstanceVolume(int32_t index, int32_t volume);
  int32_t SetInstancePan(int32_t index, int32_t pan);
  int32_t SetInstancePosition(int32_t index, uint32_t position);
  int32_t GetInstancePosition(int32_t index, uint32_t* position);

  // Plays a sound that frees itself once it has played to its end.
  int32_t PlaySoundOnceUser(const char* path, SoundInfoCallback info, SoundReadCallback read, SoundCloseCallback close,
                            void* user);
  int32_t PlaySoundOnceFile(const char* path);

  // Streams (SoundStream.h): a source longer than the stream buffer is played through a looping
  // ring refilled segment by segment on its watcher thread; a shorter one as a plain sound.
  int32_t OpenStream(const char* path, uint32_t flags, SoundStreamRecord** out, SoundInfoCallback info,
                     SoundReadCallback read, SoundSeekCallback seek, SoundCloseCallback close, void* user);
  // The same on a 3D buffer placed by the parameters (3D mode only).
  int32_t OpenStream3D(const char* path, const Sound3DParams* params, uint32_t flags, SoundStreamRecord** out,
                       SoundInfoCallback info, SoundReadCallback read, SoundSeekCallback seek,
                       SoundCloseCallback close, void* user);
  // Open, then keep the stream's end, loop and refill callbacks.
  int32_t OpenStreamWithCallbacks(const StreamCallbacks* callbacks, const char* path, uint32_t flags,
                                  SoundStreamRecord** out, SoundInfoCallback info, SoundReadCallback read,
                                  SoundSeekCallback seek, SoundCloseCallback close, void* user);
  int32_t OpenStream3DWithCallbacks(const StreamCallbacks* callbacks, const char* path, const Sound3DParams* params,
                                    uint32_t flags, SoundStreamRecord** out, SoundInfoCallback info,
                                    SoundReadCallback read, SoundSeekCallback seek, SoundCloseCallback close,
                                    void* user);
  // The stream forms over a RIFF WAVE file; the stream owns the reader's state.
  int32_t OpenStreamFile(const char* path, uint32_t flags, SoundStreamRecord** out);
  int32_t OpenStream3DFile(const char* path, const Sound3DParams* params, uint32_t flags, SoundStreamRecord** out);
  int32_t OpenStreamFileWithCallbacks(const StreamCallbacks* callbacks, const char* path, uint32_t flags,
                                      SoundStreamRecord** out);
  int32_t OpenStream3DFileWithCallbacks(const StreamCallbacks* callbacks, const char* path,
                                        const Sound3DParams* params, uint32_t flags, SoundStreamRecord** out);
  int32_t GetStreamTotalBytes(SoundStreamRecord* stream, int32_t* bytes);
  // Bytes handed to the buffer so far: ahead of what is heard by up to one buffer.
  int32_t GetStreamPosition(SoundStreamRecord* stream, int32_t* bytes);
  int32_t SetStreamReader(SoundStreamRecord* stream, const StreamReaderDesc* reader);
  int32_t SetStreamFrequency(SoundStreamRecord* stream, int32_t frequency);
  int32_t SetStreamPan(SoundStreamRecord* stream, int32_t pan);
  int32_t GetStreamInfo(SoundStreamRecord* stream, SoundBufferInfo* info);
  // Stops the stream and frees it with its buffer.
  int32_t CloseStream(SoundStreamRecord* stream);
  int32_t StopStream(SoundStreamRecord* stream);
  int32_t PauseStream(SoundStreamRecord* stream);
  int32_t ContinueStream(SoundStreamRecord* stream);
  int32_t IsStreamPlaying(SoundStreamRecord* stream);
  int32_t SetStreamVolume(SoundStreamRecord* stream, int32_t volume);
  // The watcher's callbacks at the end of each segment and where the data end.
  static void StreamRefillCallback(SoundManager* manager, SoundInstanceRecord* buffer, int32_t position);
  static void StreamEndCallback(SoundManager* manager, SoundInstanceRecord* buffer, int32_t position);

  // 3D sound (3D mode only). Init3DParams fills a record with the defaults (omnidirectional,
  // distances 1 to 1e9); the setters change one value of a record; applying sends it to a
  // playing buffer.
  int32_t Init3DParams(Sound3DParams* params);
  // The same with a closed cone pointing along x.
  int32_t Init3DParamsCone(Sound3DParams* params);
  int32_t Set3DPosition(Sound3DParams* params, float x, float y, float z);
  int32_t Set3DPositionVector(Sound3DParams* params, const float* vector);
  int32_t Set3DVelocity(Sound3DParams* params, float x, float y, float z);
  int32_t Set3DVelocityVector(Sound3DParams* params, const float* vector);
  int32_t Set3DConeOrientationXYZ(Sound3DParams* params, float x, float y, float z);
  int32_t Set3DConeOutsideVolumePercent(Sound3DParams* params, int32_t percent);
  int32_t Set3DConeAngles(Sound3DParams* params, uint32_t inside, uint32_t outside);
  int32_t Set3DConeOrientation(Sound3DParams* params, const float* vector);
  int32_t Set3DConeOutsideVolume(Sound3DParams* params, int32_t volume);  // hundredths of a decibel
  int32_t Set3DMinDistance(Sound3DParams* params, float distance);
  int32_t Set3DMaxDistance(Sound3DParams* params, float distance);
  int32_t Set3DMode(Sound3DParams* params, uint32_t mode);
  int32_t Apply3DParamsToBuffer(SoundInstanceRecord* buffer, const Sound3DParams* params);
  // An instance whose buffer is not 3D gives 0 without an error.
  int32_t Apply3DParams(int32_t index, const Sound3DParams* params);
  // Every buffer of the sound; one that is not 3D ends the call with 0.
  int32_t Apply3DParamsToSound(SoundRecord* sound, const Sound3DParams* params);
  int32_t Apply3DParamsToStream(SoundStreamRecord* stream, const Sound3DParams* params);
  // Software 3D: the buffer's volume and pan from its position seen by the listener.
  int32_t ComputeSoftware3D(SoundInstanceRecord* buffer);
  int32_t ComputeAllSoftware3D();

  // Sound files read out of a BigFile archive. The archive setting is process-wide: while one is
  // set, file paths are rewritten so that the archive I/O procedure opens them as its members.
  int32_t InstallArchiveIOProc();
  int32_t RemoveArchiveIOProc();
  int32_t SetArchive(CBigFile* archive);
  // The archive path of source ("SONS\boom.wav" becomes "SONS\boom.OBFM+wav") while an archive
  // is set, else a copy; destination holds at least kSoundPathMax bytes.
  int32_t MakeArchivePath(const char* source, char* destination);
  int32_t StartSound3D(SoundRecord* sound, const Sound3DParams* params, uint32_t flags);
  int32_t PlaySound3D(SoundRecord* sound, const Sound3DParams* params, uint32_t flags, int32_t* instance);

  // Accessors.
  const char* GetDirectSoundVersionText() const { return dsVersionText_; }
  const int32_t* GetDirectSoundVersionNumbers() const { return dsVersion_; }
  uint32_t GetAllocatedBytes() const { return allocatedBytes_.load(); }
  uint32_t& MemoryLimit() { return memoryLimit_; }
  int32_t GetInstanceCount() const;
  void* GetWindow() const { return window_; }
  uint32_t GetOpenFlags() const { return openFlags_; }
  audio::Listener* GetListenerInterface() const { return listener_.listener; }
  SoundInstanceRecord* GetInstance(int32_t index) const;
  // The device interfaces of an instance's buffer; null for a free slot.
  audio::Buffer* GetInstanceBuffer(int32_t index) const;
  audio::Buffer3D* GetInstance3DBuffer(int32_t index) const;
  audio::Notify* GetInstanceNotify(int32_t index) const;
  audio::PropertySet* GetInstancePropertySet(int32_t index) const;
  int32_t IsOpened() const { return opened_; }
  int32_t GetStreamSegmentCount() const { return streamSegmentCount_; }
  int32_t GetStreamSegmentSize() const { return streamSegmentSize_; }
  int32_t GetInvertPan() const { return invertPan_; }
  void GetPlayParameters(int32_t* pan, int32_t* volume, int32_t* frequency, int32_t* position) const;
  const SoundListenerRecord& GetListener() const { return listener_; }

 private:
  friend class NotifyWatcher;

  int32_t EnumerateDevices();
  static bool EnumerateDevicesCallback(const audio::DeviceId* id, const char* description, const char* driver,
                                       void* self);
  void FreeDevices();
  int32_t CreatePrimaryBuffer(uint32_t flags);
  void ReleaseDevice();
  bool CheckOpen();
  bool CheckListener();
  bool Check3DMode();
  Sound3DParams* Editable3DParams(Sound3DParams* params);
  // The instance's record when the device is open and the instance still available (the pool
  // releases a finished one), else null with the error set.
  SoundInstanceRecord* AvailableInstance(int32_t index);
  // The open device and a valid target, else false with the error set.
  bool CheckSoundTarget(SoundRecord* sound);
  bool CheckStreamTarget(SoundStreamRecord* stream);
  // The opening every stream form shares; params is null for a 2D stream. The event callbacks are
  // in place before the first refill can call them.
  int32_t OpenStreamWith(const char* path, const Sound3DParams* params, const StreamCallbacks* callbacks,
                         uint32_t flags, SoundStreamRecord** out, SoundInfoCallback info, SoundReadCallback read,
                         SoundSeekCallback seek, SoundCloseCallback close, void* user);
  // Open device in 3D mode and a parameter record as the second argument.
  bool Check3DStreamParams(const Sound3DParams* params);
  int32_t OpenShortStream(const char* path, const Sound3DParams* params, uint32_t flags, SoundStreamRecord* stream);
  bool SegmentStream(SoundStreamRecord* stream, int32_t rate, int32_t bits, int32_t channels) const;
  int32_t OpenRingBuffer(SoundStreamRecord* stream, const Sound3DParams* params, uint32_t flags, int32_t bufferBytes,
                         int32_t rate, int32_t bits, int32_t channels);
  int32_t OpenStreamFileWith(const char* path, const Sound3DParams* params, const StreamCallbacks* callbacks,
                             uint32_t flags, SoundStreamRecord** out);
  // A vector handed in, in the library's convention.
  audio::Vector3 ConvertVector(const float* vector) const;
  int32_t MissingVector(const float* vector, int32_t argument);
  int32_t PlayOnce(SoundRecord* sound);
  bool SoftwareMode() const { return (openFlags_ & kOpenSoftware3D) != 0; }
  int32_t StoreListenerValue();
  int32_t StoreEAXValue();
  int32_t DropRingBuffer(SoundStreamRecord* stream);
  SoundInstanceRecord* FindSoundBuffer(SoundRecord* sound, uint32_t kind, bool idleOnly);
  bool MatchesRequest(SoundInstanceRecord* record, uint32_t kind);
  void ClearNotifyState(SoundInstanceRecord* record);
  int32_t CheckInstanceAvailable(int32_t index, SoundInstanceRecord** record);
  int32_t AttachInterfaces(SoundInstanceRecord* record, uint32_t kind);
  int32_t LockBuffer(SoundInstanceRecord* buffer, uint32_t offset, uint32_t bytes, void** part1, uint32_t* bytes1,
                     void** part2, uint32_t* bytes2);
  int32_t CheckSoundFormat(int32_t bytes, int32_t rate, int32_t bits, int32_t channels);
  void FinishWatcher(SoundInstanceRecord* buffer);
  static bool ValidKind(uint32_t kind);

  const char* libraryName_ = nullptr;
  char* dsVersionText_ = nullptr;
  int32_t dsVersion_[4] = {0, 0, 0, 0};
  void* window_ = nullptr;
  int32_t opened_ = 0;
  int32_t debugMode_ = 0;
  std::atomic<uint64_t> lastError_{0};  // code in the high word, detail in the low one
  std::atomic<uint32_t> allocatedBytes_{0};
  int32_t coordinateSystem_ = 1;
  CoordinateConverter coordinateConverter_ = nullptr;
  uint32_t eaxSupport_ = 7;
  uint32_t openFlags_ = kOpen2D;
  int32_t eaxPending_ = 0;
  int32_t listenerPending_ = 0;
  int32_t invertPan_ = 0;
  int32_t masterVolume_ = 100;
  std::unique_ptr<audio::Device> directSound_;
  std::unique_ptr<audio::Buffer> primaryBuffer_;
  SoundListenerRecord listener_;
  std::vector<SoundDeviceInfo*> devices_;
  mutable std::recursive_mutex poolLock_;  // guards the table itself; records are used outside it
  std::vector<SoundInstanceRecord*> instances_;
  int32_t lastInstance_ = -1;
  int32_t playPan_ = 0, playVolume_ = 100, playFrequency_ = 0, playPosition_ = 0;
  int32_t streamSegmentSize_ = 8192, streamSegmentCount_ = 32;
  uint32_t memoryLimit_ = 0x200000;
  int32_t duplicateMode_ = 0;
};
