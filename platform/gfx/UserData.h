#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace gfx {

// Element type of a user-data array, numbered as the kit's streams number them.
enum class UserDataFormat : int32_t { Int = 1, Float = 2, String = 3 };

// One named array of user data that an exporter attached to a frame: only the vector of the
// array's format holds elements.
struct UserDataArray {
  std::string name;
  UserDataFormat format = UserDataFormat::String;
  std::vector<int32_t> ints;
  std::vector<float> floats;
  std::vector<std::string> strings;

  int32_t Count() const;
};

}  // namespace gfx
