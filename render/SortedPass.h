#pragma once

// Draws the distance-sorted pass farthest first. The objects variant (race) leaves interface
// atomics out and knows the race's billboard forms; the menu variant draws every entry.
enum class SortedPassVariant { kMenu, kObjects };
void DrawSortedAtomics(SortedPassVariant variant);

// The race's interface pass: interface atomics nearest first, with the render states as they are.
void DrawSortedInterfaceAtomics();
