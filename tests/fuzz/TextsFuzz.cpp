// The game texts file on arbitrary bytes, read as a start-up does and asked for a few indices.
#include <string>

#include "FuzzTarget.h"
#include "frontend/TText.h"

std::vector<std::string> FuzzSeeds() {
  return {"# texts\r\n10\tFirst\r\n007\tInner\tTab\r\n12 note\tWith a note\r\n", std::string("404\tWrong way\0tail", 18)};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WriteInput(data, size, "TEXTES\\Textes.txt");
  TText text;
  text.LoadTexts();
  for (int32_t index : {0, 7, 10, 12, 404, -1})
    if (const char* found = text.GetTextAtIndex(index)) (void)std::string(found);
  return 0;
}
