#pragma once
// Writer of placement files (.MGR): a record count, then one 224-byte record per placed thing.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace placementwriter {

// What a record places: a trigger, a bonus, an object or a pod's start position.
enum class RecordKind : int32_t { Trigger = 0, Bonus = 1, Object = 2, StartPosition = 3 };

struct PlacementRecord {
  int32_t kind = 0;     // RecordKind, or any other value for a bad file
  int32_t subtype = 0;  // triggers: 0 box, 1 sphere; bonuses: 2 to 16
  std::string name;
  std::array<float, 3> position{};
  std::array<float, 3> right{1, 0, 0};
  std::array<float, 3> up{0, 1, 0};
  std::array<float, 3> at{0, 0, 1};
  int32_t startNumber = 0;
  std::array<float, 3> triggerSize{};
  int32_t respawnMode = 0;
  std::array<int32_t, 4> respawnValues{};
  int32_t bonusValue = 0;
  std::string model;  // objects: model file name without extension

  static PlacementRecord Trigger(const std::string& name, int32_t subtype, std::array<float, 3> position,
                                 std::array<float, 3> size);
  static PlacementRecord Bonus(const std::string& name, int32_t subtype, std::array<float, 3> position);
  static PlacementRecord Object(const std::string& name, const std::string& model, std::array<float, 3> position);
  static PlacementRecord Start(int32_t number, std::array<float, 3> position);
};

constexpr size_t kRecordSize = 224;

// The bytes of a placement file holding the records, its count field saying how many.
std::string PlacementFile(const std::vector<PlacementRecord>& records);
// The same with any count in the count field, for bad files.
std::string PlacementFile(const std::vector<PlacementRecord>& records, int32_t count);

}  // namespace placementwriter
