#pragma once
#include <memory>

#include "support/TempDir.h"

// A data folder holding the default font "AB16" (the kit's own glyphs) and the given texts,
// made the current folder for the lifetime of the object.
class FontData {
 public:
  explicit FontData(const char* texts = "") {
    dir_.Write("TEXTES/FONTS/AB16.met", "# the kit's glyphs\r\nimage builtin\r\n");
    dir_.Write("TEXTES/Textes.txt", texts);
    inside_ = std::make_unique<testsupport::ScopedCurrentDir>(dir_.Path());
  }
  const testsupport::TempDir& Dir() const { return dir_; }

 private:
  testsupport::TempDir dir_;
  std::unique_ptr<testsupport::ScopedCurrentDir> inside_;
};
