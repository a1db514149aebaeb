#pragma once
#include <functional>
#include <string_view>

namespace os {

enum class MessageBoxKind { Information, Warning, Error };

// Shows a modal message box and returns once it is closed. Caption and text are the game's
// Windows-1252 bytes. Where no display can show it, one line "caption: text" goes to standard
// error instead.
void ShowMessageBox(std::string_view caption, std::string_view text, MessageBoxKind kind);

// Tests take the boxes instead of a display; an empty handler restores the real boxes. Returns
// the previous handler.
using MessageBoxHandler = std::function<void(std::string_view caption, std::string_view text)>;
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

}  // namespace os
