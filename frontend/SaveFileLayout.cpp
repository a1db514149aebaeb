/*
 * Converts the game's save data to and from fixed byte layouts. TSaveWriter and TSaveReader offer
 * the same field methods, so shared templates such as PlayerSaveFields and TrackBest state the
 * field order once for both directions. Decoders read into local records, collect the first
 * failure in the reader, and copy to the caller's data only when no check has failed. Player saves
 * pass through ReadPlayerSave, whether the whole save or just its summary is wanted.
 */
#include "frontend/SaveFileLayout.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "core/ByteReader.h"
#include "frontend/TBackup.h"

namespace {

// Appends fields to a string reserved at the expected size. Numbers are written byte by byte, so
// the layout does not depend on struct padding or the machine's byte order.
class TSaveWriter {
 public:
  explicit TSaveWriter(size_t size) { out_.reserve(size); }
  void U8(uint8_t v) { out_.push_back(static_cast<char>(v)); }
  void U32(uint32_t v) {
    // Lowest byte first: 0x01020304 is stored as 04 03 02 01.
    for (int i = 0; i < 4; ++i) U8(static_cast<uint8_t>(v >> (8 * i)));
  }
  void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
  void F32(float v) {
    uint32_t bits;
    // Copies the bit pattern, so a float comes back exactly as it was stored.
    std::memcpy(&bits, &v, sizeof bits);
    U32(bits);
  }
  void Bytes(const void* data, size_t n) { out_.append(static_cast<const char*>(data), n); }
  void Name(const char (&name)[kBackupNameSize]) { Bytes(name, kBackupNameSize); }
  template <size_t N>
  void I32s(const int32_t (&values)[N]) {
    for (int32_t v : values) I32(v);
  }
  std::string Take() { return std::move(out_); }

 private:
  std::string out_;
};

// Reads fields from a buffer that holds the whole file; a name must end within its field.
class TSaveReader {
 public:
  TSaveReader(const uint8_t* bytes, size_t size) : p_(bytes), size_(size) {}
  // Take has already moved pos_ past the field, so the data lies just before it. After a failed
  // Take the value is 0 and decoding can run on; the caller looks at Failure once at the end.
  uint8_t U8() { return Take(1) ? p_[pos_ - 1] : 0; }
  uint32_t U32() { return Take(4) ? ReadU32(p_ + pos_ - 4) : 0; }
  int32_t I32() { return static_cast<int32_t>(U32()); }
  float F32() {
    const uint32_t bits = U32();
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
  }
  void Bytes(void* out, size_t n) {
    if (Take(n)) std::memcpy(out, p_ + pos_ - n, n);
  }
  void Name(char (&name)[kBackupNameSize]) {
    Bytes(name, kBackupNameSize);
    if (!std::memchr(name, '\0', kBackupNameSize)) Fail("a name has no end");
    name[kBackupNameSize - 1] = '\0';
  }
  template <size_t N>
  void I32s(int32_t (&values)[N]) {
    for (int32_t& v : values) v = I32();
  }
  void Fail(const char* why) {
    // Keeps the first reason, since later failures may only follow from it.
    if (!why_) why_ = why;
  }
  const char* Failure() const { return why_; }

 private:
  bool Take(size_t n) {
    // pos_ never exceeds size_, so the subtraction cannot wrap, as pos_ + n might. A failed Take
    // leaves pos_ where it was.
    if (size_ - pos_ < n) {
      Fail("the file is too short");
      return false;
    }
    pos_ += n;
    return true;
  }
  const uint8_t* p_;
  size_t size_;
  size_t pos_ = 0;
  const char* why_ = nullptr;
};

// One record: the track name, then a player name and a value for each slot. The order here is the
// file format, so changing it makes existing files unreadable.
template <class IO, class Record>
void TrackBest(IO& io, Record& r) {
  io.Name(r.trackName);
  for (auto& slot : r.slots) {
    io.Name(slot.playerName);
    if constexpr (std::is_same_v<IO, TSaveWriter>)
      io.I32(slot.value);
    else
      slot.value = io.I32();
  }
}

// The fields of a player save in their order, for both directions.
template <class IO, class Info, class Config, class Game>
void PlayerSaveFields(IO& io, Info& info, Config& config, Game& game) {
  // Chooses the direction at compile time. When writing, the records are const and I32 returns
  // nothing, so the reading branch must be discarded rather than merely skipped.
  constexpr bool kWrite = std::is_same_v<IO, TSaveWriter>;
  auto i32 = [&io](auto& v) {
    if constexpr (kWrite)
      io.I32(v);
    else
      v = io.I32();
  };
  io.Name(info.playerName);
  i32(info.podsAvailable);
  i32(info.attackModulesAvailable);
  i32(info.speedModulesAvailable);
  i32(info.defenceModulesAvailable);
  io.Bytes(config.productGuid, sizeof config.productGuid);
  io.Bytes(config.instanceGuid, sizeof config.instanceGuid);
  io.I32s(config.actions);
  for (auto& level : game.practice) {
    io.I32s(level.trackResults);
    i32(level.levelDone);
  }
  io.I32s(game.trackState);
  io.I32s(game.modeAvailable);
  i32(game.catastropheLosses);
  i32(game.catastrophePreviousWin);
  for (auto& a : game.catastropheAudience) {
    io.Name(a.trackName);
    i32(a.bestAudience);
  }
  for (auto& c : game.competitors) {
    io.Name(c.podName);
    i32(c.score);
    i32(c.oldScore);
  }
}

// The rest of a player save, which must directly follow PlayerSaveFields. The two flags are passed
// separately because they are not part of the game record.
template <class IO, class Game>
void PlayerSaveTail(IO& io, Game& game, int32_t& csFlag, int32_t& csMode) {
  if constexpr (std::is_same_v<IO, TSaveWriter>) {
    io.I32(csFlag);
    io.I32(csMode);
  } else {
    csFlag = io.I32();
    csMode = io.I32();
  }
  for (auto& record : game.careerRecords) TrackBest(io, record);
  io.I32s(game.reserved);
  io.Name(game.customPod);
  io.Name(game.customAttack);
  io.Name(game.customDefence);
  io.Name(game.customSpeed);
  io.I32s(game.podUnlocks);
  io.I32s(game.attackUnlocks);
  io.I32s(game.defenceUnlocks);
  io.I32s(game.speedUnlocks);
}

bool IsFlag(uint32_t v) { return v <= 1; }

// Always returns 0, so a decoder can store the reason and fail in one statement; why may be null.
int Refuse(const char* reason, const char** why) {
  if (why) *why = reason;
  return 0;
}

// Every field of a player save into the given records; 0 with the reason when the file is not one
// the game wrote. The game writes the summary's counts from the save's own unlocks, so counts that
// disagree with them tell bytes that are no save (or a save overwritten in part).
int ReadPlayerSave(const uint8_t* bytes, size_t size, TPlayerInfo& info, TBackupControlConfig& config,
                   TPlayerGame& game, int32_t& csFlag, int32_t& csMode, const char** why) {
  // With the exact size settled here, the field reads that follow are expected to use up the file.
  if (size != kPlayerSaveSize)
    return Refuse(size < kPlayerSaveSize ? "the file is too short" : "the file is too long", why);
  TSaveReader r(bytes, size);
  PlayerSaveFields(r, info, config, game);
  PlayerSaveTail(r, game, csFlag, csMode);
  // Starts as a copy of info, so the comparison turns on what ComputePlayerCounts puts into it.
  TPlayerInfo counted = info;
  ComputePlayerCounts(game, counted);
  if (std::memcmp(&counted, &info, sizeof info) != 0) r.Fail("its counts of pods and modules are not its unlocks'");
  if (r.Failure()) return Refuse(r.Failure(), why);
  return 1;
}

}  // namespace

// The order of writes must match the reads in DecodeGameFile, including the three tables: arcade,
// catastrophe, career. Only the low byte of each volume is written.
std::string EncodeGameFile(const TBackup& b) {
  TSaveWriter w(kGameFileSize);
  w.Name(b.lastGame);
  w.U8(static_cast<uint8_t>(b.soundVolume));
  w.U8(static_cast<uint8_t>(b.musicVolume));
  w.U32(static_cast<uint32_t>(b.voiceOn));
  w.U32(static_cast<uint32_t>(b.videoTextsOn));
  w.U32(static_cast<uint32_t>(b.videosOn));
  w.F32(b.clippingRatio);
  for (const auto& record : b.bestArcade) TrackBest(w, record);
  for (const auto& record : b.bestCatastrophe) TrackBest(w, record);
  for (const auto& record : b.bestCareer) TrackBest(w, record);
  return w.Take();
}

int DecodeGameFile(const uint8_t* bytes, size_t size, TBackup& b, const char** why) {
  if (size != kGameFileSize) return Refuse(size < kGameFileSize ? "the file is too short" : "the file is too long", why);
  TSaveReader r(bytes, size);
  // Everything is decoded into locals first, so a refused file leaves b untouched.
  char lastGame[kBackupNameSize];
  r.Name(lastGame);
  const uint8_t sound = r.U8();
  const uint8_t music = r.U8();
  const uint32_t voice = r.U32();
  const uint32_t videoTexts = r.U32();
  const uint32_t videos = r.U32();
  const float clipping = r.F32();
  TTrackBest arcade[kArcadeTracks], catastrophe[kCatastropheTracks], career[kCareerTracks];
  for (auto& record : arcade) TrackBest(r, record);
  for (auto& record : catastrophe) TrackBest(r, record);
  for (auto& record : career) TrackBest(r, record);
  if (sound > 100 || music > 100) r.Fail("a volume is out of range");
  if (!IsFlag(voice) || !IsFlag(videoTexts) || !IsFlag(videos)) r.Fail("an option is neither 0 nor 1");
  // Written as a negated range test so that NaN, for which both comparisons are false, is refused
  // too.
  if (!(clipping >= 0.0f && clipping <= 1.0f)) r.Fail("the clipping ratio is out of range");
  if (r.Failure()) return Refuse(r.Failure(), why);
  // All checks have passed; from here on nothing can fail, so b is never left half replaced.
  std::memcpy(b.lastGame, lastGame, sizeof lastGame);
  // Only the low byte of a volume is stored.
  b.soundVolume = (b.soundVolume & ~0xFF) | sound;
  b.musicVolume = (b.musicVolume & ~0xFF) | music;
  b.voiceOn = static_cast<int32_t>(voice);
  b.videoTextsOn = static_cast<int32_t>(videoTexts);
  b.videosOn = static_cast<int32_t>(videos);
  b.clippingRatio = clipping;
  std::memcpy(b.bestArcade, arcade, sizeof arcade);
  std::memcpy(b.bestCatastrophe, catastrophe, sizeof catastrophe);
  std::memcpy(b.bestCareer, career, sizeof career);
  return 1;
}

std::string EncodePlayerSave(const TBackup& b) {
  TSaveWriter w(kPlayerSaveSize);
  // Copies, because PlayerSaveTail takes both flags by non-const reference for the reading
  // direction and b is const here.
  int32_t csFlag = b.csFlag, csMode = b.csMode;
  PlayerSaveFields(w, b.playerInfo, b.controlConfig, b.game);
  PlayerSaveTail(w, b.game, csFlag, csMode);
  return w.Take();
}

int DecodePlayerSave(const uint8_t* bytes, size_t size, TBackup& b, const char** why) {
  // The working records start from b's present contents, so anything in them that the file does
  // not hold survives the copy back.
  TPlayerInfo info = b.playerInfo;
  TBackupControlConfig config = b.controlConfig;
  TPlayerGame game = b.game;
  int32_t csFlag = 0, csMode = 0;
  if (!ReadPlayerSave(bytes, size, info, config, game, csFlag, csMode, why)) return 0;
  b.playerInfo = info;
  b.controlConfig = config;
  b.game = game;
  b.csFlag = csFlag;
  b.csMode = csMode;
  return 1;
}

// Decodes and checks the whole save, then keeps only the player info. The zeroed control and game
// records are needed just for the checks and are dropped afterwards.
int DecodePlayerSaveSummary(const uint8_t* bytes, size_t size, TPlayerSaveInfo& out, const char** why) {
  TPlayerInfo info{};
  TBackupControlConfig config{};
  TPlayerGame game{};
  int32_t csFlag = 0, csMode = 0;
  if (!ReadPlayerSave(bytes, size, info, config, game, csFlag, csMode, why)) return 0;
  out.info = info;
  out.notLoadable = 0;
  return 1;
}

std::string EncodeControlsFile(const std::vector<TBackupControlConfig>& records) {
  // Records beyond the limit are left out, because DecodeControlsFile refuses a larger count. Two
  // records take 8 + 2 * 104 = 216 bytes.
  const size_t count = std::min(records.size(), kMaxControlsRecords);
  TSaveWriter w(8 + count * kControlsRecordSize);
  w.U32(1);
  w.U32(static_cast<uint32_t>(count));
  for (size_t i = 0; i < count; ++i) {
    w.Bytes(records[i].productGuid, sizeof records[i].productGuid);
    w.Bytes(records[i].instanceGuid, sizeof records[i].instanceGuid);
    w.I32s(records[i].actions);
  }
  return w.Take();
}

int DecodeControlsFile(const uint8_t* bytes, size_t size, std::vector<TBackupControlConfig>& out, const char** why) {
  TSaveReader r(bytes, size);
  // A file shorter than four bytes reads as version 0 and lands here too; the reader's own reason
  // then takes precedence over the version message.
  if (r.U32() != 1) return Refuse(r.Failure() ? r.Failure() : "unknown version", why);
  const uint32_t count = r.U32();
  // The count is bounded before the vector is allocated, and the size must match exactly. A file
  // cut within the count reads it as 0 and fails here, being shorter than 8 bytes.
  if (count > kMaxControlsRecords || size != 8 + count * kControlsRecordSize)
    return Refuse("its size is not that of its records", why);
  std::vector<TBackupControlConfig> records(count);
  for (TBackupControlConfig& record : records) {
    r.Bytes(record.productGuid, sizeof record.productGuid);
    r.Bytes(record.instanceGuid, sizeof record.instanceGuid);
    r.I32s(record.actions);
  }
  if (r.Failure()) return Refuse(r.Failure(), why);
  // out is replaced as a whole, and only after every record has been read; earlier contents are
  // not merged.
  out = std::move(records);
  return 1;
}
