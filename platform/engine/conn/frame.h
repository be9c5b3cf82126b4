// The wire of an engine connection: frames of a 16-byte header {first word,
// type word, request key, length}, each big-endian, then `length` bytes; and
// the socket reads and writes under them.
#pragma once

#include <sys/uio.h>

#include <chrono>
#include <cstddef>
#include <cstdint>

#include "gx/types.h"

namespace gx::conn {

inline constexpr size_t kFrameHeaderBytes = 16;

struct FrameHeader {
  uint32_t first = 0;
  uint32_t type = 0;
  uint32_t key = 0;
  uint32_t length = 0;
};

void EncodeFrameHeader(const FrameHeader& header, uint8_t* out);
FrameHeader DecodeFrameHeader(const uint8_t* in);

using Deadline = std::chrono::steady_clock::time_point;

// Reads exactly n bytes. Without a deadline it blocks; with one it gives
// GXE_CONN_TIMEOUT when the time passes first. GXE_CONN_CLOSED at the end of
// the stream or on an error.
HRESULT ReadFull(int fd, uint8_t* data, size_t n);
HRESULT ReadFull(int fd, uint8_t* data, size_t n, Deadline deadline);
// Writes every byte of the pieces (the array is consumed). GXE_CONN_CLOSED
// on an error; with a deadline, GXE_CONN_TIMEOUT when it passes.
HRESULT WriteFull(int fd, iovec* pieces, int count);
HRESULT WriteFull(int fd, iovec* pieces, int count, Deadline deadline);

}  // namespace gx::conn
