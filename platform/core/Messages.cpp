#include "platform/core/Messages.h"

#include <atomic>

namespace velto {

namespace {

// Read by every thread that raises an error, set by the interface thread when a
// language loads.
std::atomic<MessageTextSource> textSource{nullptr};

}  // namespace

const char *LanguageText(int slot) {
  const MessageTextSource source = textSource.load(std::memory_order_acquire);
  return source ? source(slot) : nullptr;
}

const char *Message::Text() const {
  const char *text = LanguageText(slot);
  return text ? text : chinese;
}

void SetMessageTextSource(MessageTextSource source) { textSource.store(source, std::memory_order_release); }

}  // namespace velto
