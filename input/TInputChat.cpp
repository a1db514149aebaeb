/*
 * Stores recent chat lines in fixed slots and shows them oldest first through chatOrder_, which
 * lists slot numbers by age. An empty text marks a free slot, so adding and looking up both test
 * the first character. Each access takes chatMutex_, which guards the slots and their order
 * together.
 */
#include <cstring>

#include "input/TInputPC.h"

NetChatCallback gNetChatCallback = nullptr;

void TInputPC::ChatHook(const char* text, int32_t local) {
  if (gTInput) gTInput->AddChatLine(text, local);
}

void TInputPC::ResetChat() {
  std::lock_guard lock(chatMutex_);
  for (int32_t i = 0; i < kChatLines; ++i) {
    chat_[i].text[0] = '\0';
    chat_[i].local = 0;
    chatOrder_[i] = i;
  }
}

void TInputPC::AddChatLine(const char* text, int32_t local) {
  if (!text) return;
  std::lock_guard lock(chatMutex_);
  int32_t slot = -1;
  for (int32_t position = 0; position < kChatLines && slot < 0; ++position)
    if (chat_[chatOrder_[position]].text[0] == '\0') slot = chatOrder_[position];
  if (slot < 0) {
    // All full: the oldest line gives its slot to the new one, which becomes the newest.
    slot = chatOrder_[0];
    // With the order 0 1 2 3 4, the shift gives 1 2 3 4 4 and the next line makes it 1 2 3 4 0.
    // The ranges overlap, hence memmove.
    std::memmove(chatOrder_, chatOrder_ + 1, sizeof chatOrder_ - sizeof chatOrder_[0]);
    chatOrder_[kChatLines - 1] = slot;
  }
  std::strncpy(chat_[slot].text, text, sizeof chat_[slot].text - 1);
  chat_[slot].text[sizeof chat_[slot].text - 1] = '\0';
  chat_[slot].local = local;
}

int32_t TInputPC::GetLastChatLine() {
  std::lock_guard lock(chatMutex_);
  for (int32_t position = kChatLines - 1; position >= 0; --position)
    if (chat_[chatOrder_[position]].text[0] != '\0') return position;
  return -1;
}

std::string TInputPC::GetChatLineAt(int32_t position) {
  if (position < 0 || position >= kChatLines) return {};
  std::lock_guard lock(chatMutex_);
  // The string is built before the lock is released, so the caller holds its own copy.
  return chat_[chatOrder_[position]].text;
}

int32_t TInputPC::IsLocalChatLine(int32_t position) {
  if (position < 0 || position >= kChatLines) return 0;
  std::lock_guard lock(chatMutex_);
  return chat_[chatOrder_[position]].local ? 1 : 0;
}
