#pragma once
#include <cstddef>
#include <cwchar>

// The middleware's texts are narrow: to and from its own type is a copy; the wide forms go through the
// locale's multibyte conversion. Each copies the whole text with its NUL.
namespace StringConversion {

// Bytes copied, NUL included; 0 on null arguments.
std::size_t NarrowToOwn(const char* szSource, char* szDestination);
std::size_t OwnToNarrow(const char* szSource, char* szDestination);
// Characters (or bytes) written, NUL included; 0 when the text does not convert or does not fit.
std::size_t OwnToWide(const char* szSource, wchar_t* szDestination, std::size_t uiCapacity);
std::size_t WideToOwn(const wchar_t* szSource, char* szDestination, std::size_t uiCapacity);

}  // namespace StringConversion
