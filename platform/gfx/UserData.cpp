/*
 * Counts a user-data array's elements in the vector its format selects, ignoring the other two.
 */
#include "gfx/UserData.h"

namespace gfx {

int32_t UserDataArray::Count() const {
  switch (format) {
    case UserDataFormat::Int:
      return static_cast<int32_t>(ints.size());
    case UserDataFormat::Float:
      return static_cast<int32_t>(floats.size());
    case UserDataFormat::String:
      return static_cast<int32_t>(strings.size());
  }
  // Reached only for a format value outside the three.
  return 0;
}

}  // namespace gfx
