#pragma once
#include <memory>

namespace gfx {

// Owning pointer to a kit object that is released by its class's Destroy.
template <class T>
struct KitDeleter {
  void operator()(T* object) const { T::Destroy(object); }
};
template <class T>
using KitPtr = std::unique_ptr<T, KitDeleter<T>>;

}  // namespace gfx
