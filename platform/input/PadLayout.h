#pragma once
#include <cstdint>

namespace input {

// The standard layout in which a pad with a known mapping reports itself, whatever its make:
// its buttons in this order, its left stick as the X and Y axes, its right stick as Rx and Ry,
// and its left and right triggers as Z and Rz, each trigger reading from the centre of the range
// at rest to its maximum fully pressed.
enum PadButton : int32_t {
  kPadA, kPadB, kPadX, kPadY, kPadBack, kPadGuide, kPadStart, kPadLeftStick, kPadRightStick,
  kPadLeftShoulder, kPadRightShoulder, kPadUp, kPadDown, kPadLeft, kPadRight,
  kPadMisc, kPadPaddle1, kPadPaddle2, kPadPaddle3, kPadPaddle4, kPadTouchpad,
  kPadButtonCount
};

}  // namespace input
