/*
 * Builds the fixed-size client and server message structures and holds them until they are read by
 * index or cleared. The store keeps the two kinds in separate lists, each in order of arrival,
 * under one shared limit.
 */
#include "messages.h"

#include <algorithm>
#include <cstring>

namespace gxct {
namespace {

constexpr CS_INT kLayer = 1;   // this library's API layer
constexpr CS_INT kOrigin = 1;  // found by the library itself

// Copies text into a fixed message field, always terminated.
CS_INT CopyText(char* field, size_t size, const std::string& text) {
  // Leaves room for the terminator, so size must be at least 1: a field of 256 bytes keeps at most
  // 255 of the text. The stored length is returned, not the original one.
  size_t n = std::min(text.size(), size - 1);
  std::memcpy(field, text.data(), n);
  field[n] = '\0';
  return static_cast<CS_INT>(n);
}

}  // namespace

CS_CLIENTMSG MakeClientMessage(ClientError error, CS_INT severity, const std::string& text) {
  CS_CLIENTMSG m;
  // Fields not set below read as zero or empty text.
  std::memset(&m, 0, sizeof m);
  m.severity = severity;
  // One byte each for layer, origin, severity and error: severity 2 with error 5 gives 0x01010205.
  m.msgnumber = (kLayer << 24) | (kOrigin << 16) | ((severity & 0xFF) << 8) |
                (static_cast<CS_INT>(error) & 0xFF);
  m.msgstringlen = CopyText(m.msgstring, sizeof m.msgstring, text);
  m.osstringlen = 0;
  return m;
}

CS_SERVERMSG MakeServerMessage(CS_INT number, CS_INT severity, const std::string& text,
                               const std::string& server, CS_INT line) {
  CS_SERVERMSG m;
  std::memset(&m, 0, sizeof m);
  m.msgnumber = number;
  m.severity = severity;
  m.state = 1;
  m.line = line;
  m.textlen = CopyText(m.text, sizeof m.text, text);
  m.svrnlen = CopyText(m.svrname, sizeof m.svrname, server);
  return m;
}

void MessageStore::AddClient(const CS_CLIENTMSG& m) {
  // Once full, the store keeps the older messages and silently drops new ones.
  if (client_.size() + server_.size() < kLimit) client_.push_back(m);
}

void MessageStore::AddServer(const CS_SERVERMSG& m) {
  if (client_.size() + server_.size() < kLimit) server_.push_back(m);
}

CS_INT MessageStore::Count(CS_INT type) const {
  switch (type) {
    case CS_CLIENTMSG_TYPE: return static_cast<CS_INT>(client_.size());
    case CS_SERVERMSG_TYPE: return static_cast<CS_INT>(server_.size());
    default: return static_cast<CS_INT>(client_.size() + server_.size());
  }
}

// Indexes start at 1; past the last message the answer is CS_NOMSG. Unlike Count, a type that
// names neither list fails. The buffer must hold the whole structure, and the message stays
// stored.
CS_RETCODE MessageStore::Get(CS_INT type, CS_INT index, void* buffer) const {
  if (index < 1) return CS_FAIL;
  size_t i = static_cast<size_t>(index - 1);
  if (type == CS_CLIENTMSG_TYPE) {
    if (i >= client_.size()) return CS_NOMSG;
    std::memcpy(buffer, &client_[i], sizeof(CS_CLIENTMSG));
    return CS_SUCCEED;
  }
  if (type == CS_SERVERMSG_TYPE) {
    if (i >= server_.size()) return CS_NOMSG;
    std::memcpy(buffer, &server_[i], sizeof(CS_SERVERMSG));
    return CS_SUCCEED;
  }
  return CS_FAIL;
}

void MessageStore::Clear(CS_INT type) {
  // Each test spares a list only when the other kind was named, so any other type clears both.
  if (type != CS_SERVERMSG_TYPE) client_.clear();
  if (type != CS_CLIENTMSG_TYPE) server_.clear();
}

}  // namespace gxct
