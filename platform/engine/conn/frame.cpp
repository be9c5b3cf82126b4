/*
 * Packs and unpacks the four-word frame header and moves whole runs of bytes over a socket.
 * ReadFull and WriteFull pass a deadline or null to the shared Read and Write loops, which carry
 * on after partial transfers and interrupted calls. An error can come after part of the data has
 * moved.
 */
#include "frame.h"

#include <sys/socket.h>

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "gx/bigendian.h"
#include "gx/connmgr.h"

namespace gx::conn {

void EncodeFrameHeader(const FrameHeader& header, uint8_t* out) {
  be::put32(out, header.first);
  be::put32(out + 4, header.type);
  be::put32(out + 8, header.key);
  be::put32(out + 12, header.length);
}

FrameHeader DecodeFrameHeader(const uint8_t* in) {
  return {be::get32(in), be::get32(in + 4), be::get32(in + 8), be::get32(in + 12)};
}

namespace {

// Waits until fd is ready for `events` or the deadline passes.
HRESULT WaitReady(int fd, short events, const Deadline* deadline) {
  if (!deadline) return GX_OK;
  for (;;) {
    // The cast drops fractions, so 0.9 ms left becomes 0 and counts as a timeout. The deadline is
    // a fixed point in time, so going round again does not extend it.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline -
                                                                      std::chrono::steady_clock::now());
    if (left.count() <= 0) return GXE_CONN_TIMEOUT;
    pollfd p{fd, events, 0};
    int n = poll(&p, 1, static_cast<int>(left.count()));
    // A hang-up or socket error also makes poll return above 0; the read or send that follows then
    // reports it.
    if (n > 0) return GX_OK;
    if (n < 0 && errno != EINTR) return GXE_CONN_CLOSED;
  }
}

HRESULT Read(int fd, uint8_t* data, size_t n, const Deadline* deadline) {
  while (n > 0) {
    if (HRESULT hr = WaitReady(fd, POLLIN, deadline); hr != GX_OK) return hr;
    ssize_t got = ::read(fd, data, n);
    if (got > 0) {
      data += got;
      n -= static_cast<size_t>(got);
    } else if (got == 0 || errno != EINTR) {
      // A read of 0 is the peer's end of stream, so a close before all n bytes came is an error,
      // not a short read.
      return GXE_CONN_CLOSED;
    }
  }
  return GX_OK;
}

HRESULT Write(int fd, iovec* pieces, int count, const Deadline* deadline) {
  while (count > 0) {
    if (pieces->iov_len == 0) {
      ++pieces;
      --count;
      continue;
    }
    if (HRESULT hr = WaitReady(fd, POLLOUT, deadline); hr != GX_OK) return hr;
    // sendmsg with MSG_NOSIGNAL: a peer that went away is a closed
    // connection, never a SIGPIPE that ends the process.
    msghdr message{};
    message.msg_iov = pieces;
    message.msg_iovlen = static_cast<size_t>(count);
    ssize_t put = ::sendmsg(fd, &message, MSG_NOSIGNAL);
    if (put < 0) {
      if (errno == EINTR) continue;
      return GXE_CONN_CLOSED;
    }
    size_t done = static_cast<size_t>(put);
    // With pieces of 16 and 100 bytes and 50 sent, the first is passed over and the second moves
    // on by 34, leaving 66. This changes the caller's iovec entries.
    while (count > 0 && done >= pieces->iov_len) {
      done -= pieces->iov_len;
      ++pieces;
      --count;
    }
    if (count > 0) {
      pieces->iov_base = static_cast<uint8_t*>(pieces->iov_base) + done;
      pieces->iov_len -= done;
    }
  }
  return GX_OK;
}

}  // namespace

HRESULT ReadFull(int fd, uint8_t* data, size_t n) { return Read(fd, data, n, nullptr); }
HRESULT ReadFull(int fd, uint8_t* data, size_t n, Deadline deadline) { return Read(fd, data, n, &deadline); }
HRESULT WriteFull(int fd, iovec* pieces, int count) { return Write(fd, pieces, count, nullptr); }
HRESULT WriteFull(int fd, iovec* pieces, int count, Deadline deadline) {
  return Write(fd, pieces, count, &deadline);
}

}  // namespace gx::conn
