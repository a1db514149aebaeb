/*
 * Loads a file into memory and hands out read and seek functions over it that share one position.
 */
#pragma once
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "video/Media.h"

// A file's bytes served from memory through the media's input functions.
struct MemoryInput {
  std::string bytes;
  int64_t at = 0;

  static MemoryInput FromFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>())};
  }

  video::Input Functions() {
    video::Input input;
    // The functions work on this very object, so it must stay in place and outlive the input.
    input.handle = this;
    input.size = static_cast<int64_t>(bytes.size());
    input.read = [](void* handle, uint8_t* buffer, int size) {
      auto& self = *static_cast<MemoryInput*>(handle);
      // With 10 bytes and the position at 8, a read of 4 gives 2 and the next gives 0, as does a
      // position past the end.
      const int64_t n = std::clamp<int64_t>(static_cast<int64_t>(self.bytes.size()) - self.at, 0, size);
      std::copy_n(self.bytes.data() + self.at, n, buffer);
      self.at += n;
      return static_cast<int>(n);
    };
    input.seek = [](void* handle, int64_t offset, int whence) -> int64_t {
      auto& self = *static_cast<MemoryInput*>(handle);
      const int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? self.at : static_cast<int64_t>(self.bytes.size());
      // Only a target before the start is refused, and the position then stays as it was.
      if (base + offset < 0) return -1;
      return self.at = base + offset;
    };
    return input;
  }
};
