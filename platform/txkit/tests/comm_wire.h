// The wire between the communication test and its peer process: frames of
// a kind byte and three counted byte strings (application id, address,
// payload) on a stream socket. Kit messages travel as kind kKit; a call and
// its reply as kCall and kReply; kAsk asks the peer for the XA entries its
// resource manager saw for a transaction, answered as kAnswer.
#pragma once

#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <mutex>
#include <string>

namespace commwire {

enum Kind : uint8_t { kKit = 1, kCall = 2, kReply = 3, kAsk = 4, kAnswer = 5, kStop = 6 };

// What the callee does with a call before it replies.
enum Script : uint8_t { kPlain = 0, kVoteNo = 1, kRollBackFirst = 2 };

struct Frame {
  Kind kind = kKit;
  std::string applId, address, payload;
};

inline bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

inline bool ReadAll(int fd, void* out, size_t size) {
  auto* p = static_cast<char*>(out);
  while (size) {
    ssize_t n = ::read(fd, p, size);
    if (n <= 0) return false;
    p += n, size -= static_cast<size_t>(n);
  }
  return true;
}

inline void PutText(std::string& out, const std::string& s) {
  uint32_t n = static_cast<uint32_t>(s.size());
  out.append(reinterpret_cast<const char*>(&n), 4);
  out += s;
}

inline bool Write(int fd, const Frame& f) {
  static std::mutex mutex;  // one frame at a time
  std::string bytes(1, static_cast<char>(f.kind));
  PutText(bytes, f.applId);
  PutText(bytes, f.address);
  PutText(bytes, f.payload);
  std::lock_guard lock(mutex);
  return WriteAll(fd, bytes);
}

inline bool ReadText(int fd, std::string* s) {
  uint32_t n = 0;
  if (!ReadAll(fd, &n, 4) || n > (1u << 20)) return false;
  s->resize(n);
  return n == 0 || ReadAll(fd, s->data(), n);
}

inline bool Read(int fd, Frame* f) {
  uint8_t kind = 0;
  if (!ReadAll(fd, &kind, 1)) return false;
  f->kind = static_cast<Kind>(kind);
  return ReadText(fd, &f->applId) && ReadText(fd, &f->address) && ReadText(fd, &f->payload);
}

}  // namespace commwire
