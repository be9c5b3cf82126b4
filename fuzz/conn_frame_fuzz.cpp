// Bytes from an engine connection's peer: first as the hello and proof
// that open a connection, then as the frames after a passed proof, read
// through one request waiting for its answers and through RecvBuffer until
// the connection ends. The first byte picks which.
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <memory>

#include "gx/connmgr.h"
#include "gx/context_functions.h"
#include "gx/eventmgr.h"
#include "gx/value.h"
#include "key_proof.h"
#include "tcp_conn.h"

using namespace gx::conn;

namespace {

std::shared_ptr<ConnEnvironment> Environment() {
  static std::shared_ptr<ConnEnvironment> env = [] {
    auto made = std::make_shared<ConnEnvironment>();
    made->key.assign(32, 0x5A);
    made->maxMessageBytes = 4096;  // keeps a claimed length from costing memory
    made->context = GXPtr<IGXContext>::Adopt(GXCreateContext());
    GXPtr<IGXEventMgr> events;
    GXCreateEventMgr(events.put());
    made->context->SetObject("IID_IGXEventMgr", 0, 0, 0, events.get(), 0, 0, 0);
    return made;
  }();
  return env;
}

// The peer's bytes wait in the socket, then its end closes.
bool PeerSends(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    ssize_t put = ::write(fd, data, size);
    if (put <= 0) return false;
    data += put;
    size -= static_cast<size_t>(put);
  }
  ::shutdown(fd, SHUT_WR);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 60000) return 0;  // the socket buffer holds it whole
  bool hello = data[0] & 1;
  ++data;
  --size;
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return 0;
  int sndbuf = 1 << 20;
  setsockopt(pair[1], SOL_SOCKET, SO_SNDBUF, &sndbuf, sizeof sndbuf);
  setsockopt(pair[0], SOL_SOCKET, SO_RCVBUF, &sndbuf, sizeof sndbuf);
  if (!PeerSends(pair[1], data, size)) {
    ::close(pair[0]);
    ::close(pair[1]);
    return 0;
  }
  if (hello) {
    ProveKey(pair[0], Environment()->key, Role::Acceptor,
             std::chrono::steady_clock::now() + std::chrono::milliseconds(200));
    ::close(pair[0]);
    ::close(pair[1]);
    return 0;
  }
  GXTcpConn* conn = nullptr;
  if (GXTcpConn::Open(pair[0], "fuzz peer", Environment(), &conn) != GX_OK) {
    ::close(pair[1]);
    return 0;
  }
  // Request key 1 is the first this side gives out: answers under it reach
  // the request.
  auto request = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
  request->Alloc(4);
  GXPtr<IGXEvent> event;
  if (conn->SendBufferRequest(0x06010001, request.get(), event.put()) == GX_OK) {
    GXPtr<IGXBuffer> answer;
    while (conn->GetNextBuffer(event.get(), 1, answer.put(), nullptr) == GX_OK) answer.reset();
  }
  for (;;) {
    unsigned long first, type, key;
    GXPtr<IGXBuffer> message;
    if (conn->RecvBuffer(&first, &type, &key, message.put()) != GX_OK) break;
  }
  conn->Close();
  conn->Release();
  ::close(pair[1]);
  return 0;
}
