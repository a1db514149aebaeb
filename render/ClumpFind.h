#pragma once

namespace gfx {
class Atomic;
class Clump;
class Frame;
}  // namespace gfx

// The first atomic of the clump, in the kit's order, whose atomic name equals the text exactly;
// null when none does (or either argument is null).
gfx::Atomic* ClumpFindAtomicByName(const gfx::Clump* clump, const char* name);
// The frame of that atomic, or null.
gfx::Frame* ClumpFindFrameByAtomicName(const gfx::Clump* clump, const char* name);
