#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "input/TBackupControlConfig.h"

class TBackup;
struct TPlayerSaveInfo;

// The two save files, field by field, little-endian, without header or padding.
inline constexpr size_t kGameFileSize = 8162;
inline constexpr size_t kPlayerSaveSize = 4416;
inline constexpr size_t kPlayerSaveSummarySize = 80;  // player name and the four counts

// Last game, options and the three tables of best values.
std::string EncodeGameFile(const TBackup& backup);
// Player info, control configuration and player game.
std::string EncodePlayerSave(const TBackup& backup);

// The players' control configurations, kept beside the game file: a version (1), a count, then
// per configuration its device's product and instance identities and its 18 action codes.
inline constexpr size_t kControlsRecordSize = 104;
inline constexpr size_t kMaxControlsRecords = 64;
inline constexpr size_t kMaxControlsFileSize = 8 + kMaxControlsRecords * kControlsRecordSize;
std::string EncodeControlsFile(const std::vector<TBackupControlConfig>& records);
int DecodeControlsFile(const uint8_t* bytes, size_t size, std::vector<TBackupControlConfig>& records,
                       const char** why);

// Each decoder takes a whole file. It refuses (0, with the reason in `why`) a file of another
// size or one whose fields hold what no game writes (a name without its NUL, an option out of
// its range), and then changes nothing; on success it replaces the fields the file holds.
int DecodeGameFile(const uint8_t* bytes, size_t size, TBackup& backup, const char** why);
int DecodePlayerSave(const uint8_t* bytes, size_t size, TBackup& backup, const char** why);
// The summary at the start of a player save (its first 80 bytes); the rest of the file must be
// there too, so that the list never shows a save that cannot load.
int DecodePlayerSaveSummary(const uint8_t* bytes, size_t size, TPlayerSaveInfo& info, const char** why);
