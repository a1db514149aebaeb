#include "os/MessageBox.h"

#include <SDL.h>

#include <cstdio>
#include <mutex>
#include <string>

#include "os/Path.h"

namespace os {
namespace {
std::mutex gHandlerMutex;
MessageBoxHandler gHandler;

Uint32 Flags(MessageBoxKind kind) {
  switch (kind) {
    case MessageBoxKind::Warning: return SDL_MESSAGEBOX_WARNING;
    case MessageBoxKind::Error: return SDL_MESSAGEBOX_ERROR;
    default: return SDL_MESSAGEBOX_INFORMATION;
  }
}
}  // namespace

void ShowMessageBox(std::string_view caption, std::string_view text, MessageBoxKind kind) {
  MessageBoxHandler handler;
  {
    std::lock_guard lock(gHandlerMutex);
    handler = gHandler;
  }
  if (handler) {
    handler(caption, text);
    return;
  }
  const std::string title = Cp1252ToUtf8(caption);
  const std::string message = Cp1252ToUtf8(text);
  if (SDL_ShowSimpleMessageBox(Flags(kind), title.c_str(), message.c_str(), nullptr) != 0)
    std::fprintf(stderr, "%s: %s\n", title.c_str(), message.c_str());
}

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
  std::lock_guard lock(gHandlerMutex);
  std::swap(gHandler, handler);
  return handler;
}

}  // namespace os
