#pragma once
#include <cstddef>
#include <cstdint>

class CBigFile;

// How the WAVE reader reaches a sound file's bytes: through the game's file functions, or
// through an I/O procedure registered under a four-character code, which a path names by the
// form "name.CODE+ext" (the archive procedure is "OBFM"). Procedures are process-wide and
// counted: each install needs its remove.
struct SoundFileIO {
  // Null when the file cannot be opened; archive is the one in force when the sound was loaded.
  void* (*open)(const char* path, CBigFile* archive);
  size_t (*read)(void* buffer, size_t bytes, void* handle);
  // SEEK_SET or SEEK_CUR; 0 on success.
  int (*seek)(void* handle, long offset, int whence);
  long (*tell)(void* handle);
  uint32_t (*length)(void* handle);
  void (*close)(void* handle);
};

// The procedure the path names, or the file functions for a plain path; null when the path names
// a procedure that is not installed.
const SoundFileIO* SoundFileIOFor(const char* path);
bool InstallSoundIOProc(const char* code, const SoundFileIO* io);
bool RemoveSoundIOProc(const char* code);

// The archive sound files are read from, or none (process-wide).
CBigFile* CurrentSoundArchive();
void SetSoundArchive(CBigFile* archive);
