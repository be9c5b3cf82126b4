// The frames a client of the administration port sends, read by the client
// loop's connection: the input arrives in chunks whose size its first byte
// chooses, under a message bound its second byte chooses, and every whole
// frame, end or refusal is taken as the loop takes it.
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

#include "client_socket.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t chunk = 1 + data[0] % 64;
  const size_t bound = size_t{1} << (4 + data[1] % 12);
  data += 2;
  size -= 2;
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return 0;
  auto* socket = new gx::tas::ClientSocket(ends[0], bound);
  bool over = false;
  for (size_t at = 0; at < size && !over; at += chunk) {
    const size_t n = size - at < chunk ? size - at : chunk;
    if (::send(ends[1], data + at, n, MSG_NOSIGNAL) != static_cast<ssize_t>(n)) break;
    for (;;) {
      gx::tas::ClientSocket::Frame frame;
      const auto read = socket->ReadSome(&frame);
      if (read == gx::tas::ClientSocket::Read::kMore) break;
      if (read != gx::tas::ClientSocket::Read::kFrame) {
        over = true;
        break;
      }
      if (!frame.body || frame.body->GetSize() > bound) __builtin_trap();
    }
  }
  ::close(ends[1]);
  socket->Release();
  return 0;
}
