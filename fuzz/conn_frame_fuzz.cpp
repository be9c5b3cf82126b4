// Bytes from an engine connection's peer. The first byte picks what they
// are:
//   0  the hello and proof that open a connection, to a listener's side
//   1  bytes after a passed proof, as they come, to a sealed connection
//   2  frames the input describes (first word, type, key, a length byte and
//      that many body bytes, each), sealed as the peer would seal them, one
//      byte of the whole then flipped where the second input byte says
//      (0: none), to a sealed connection
//   3  bytes after the proof to a connection without a seal
// A connection's bytes are read through one request waiting for its
// answers and through RecvBuffer until the connection ends.
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "frame_seal.h"
#include "gx/bigendian.h"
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
    auto context = GXPtr<IGXContext>::Adopt(GXCreateContext());
    GXPtr<IGXEventMgr> events;
    GXCreateEventMgr(events.put());
    context->SetObject("IID_IGXEventMgr", 0, 0, 0, events.get(), 0, 0, 0);
    made->SetContext(context);
    return made;
  }();
  return env;
}

const SessionKeys& Keys() {
  static SessionKeys keys = [] {
    SessionKeys k;
    std::memset(k.connectorToAcceptor, 0x11, sizeof k.connectorToAcceptor);
    std::memset(k.acceptorToConnector, 0x22, sizeof k.acceptorToConnector);
    return k;
  }();
  return keys;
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

// The frames the input describes, sealed by the connector's end.
std::string SealedFrames(const uint8_t* data, size_t size) {
  auto seal = FrameSeal::Make(Keys(), Role::Connector);
  std::string out;
  uint64_t counter = 0;
  for (size_t at = 0; at + 13 <= size;) {
    uint32_t first = gx::be::get32(data + at), type = gx::be::get32(data + at + 4), key = gx::be::get32(data + at + 8);
    size_t length = std::min<size_t>(data[at + 12], size - at - 13);
    const uint8_t* body = data + at + 13;
    at += 13 + length;
    uint8_t header[kFrameHeaderBytes];
    EncodeFrameHeader({first, type, key, static_cast<uint32_t>(length)}, header);
    std::string sealed(length + kSealTagBytes, '\0');
    if (!seal || !seal->sendQueued.Seal(counter++, header, body, length, reinterpret_cast<uint8_t*>(sealed.data())))
      break;
    out.append(reinterpret_cast<char*>(header), sizeof header);
    out += sealed;
  }
  return out;
}

void Drive(GXTcpConn* conn) {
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
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > 60000) return 0;  // the socket buffer holds it whole
  const int mode = data[0] & 3;
  const size_t flip = data[1];
  data += 2;
  size -= 2;
  std::string bytes(reinterpret_cast<const char*>(data), size);
  if (mode == 2) {
    bytes = SealedFrames(data, size);
    if (flip != 0 && !bytes.empty()) bytes[flip % bytes.size()] ^= 0x20;
  }
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return 0;
  int sndbuf = 1 << 20;
  setsockopt(pair[1], SOL_SOCKET, SO_SNDBUF, &sndbuf, sizeof sndbuf);
  setsockopt(pair[0], SOL_SOCKET, SO_RCVBUF, &sndbuf, sizeof sndbuf);
  if (!PeerSends(pair[1], reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())) {
    ::close(pair[0]);
    ::close(pair[1]);
    return 0;
  }
  if (mode == 0) {
    KeyExchange exchange(Environment()->key, Role::Acceptor, {0x7F000001, 4000}, {},
                         [](const EngineIdentity& who) { return who.port % 2 == 0; });
    ProveKey(pair[0], exchange, std::chrono::steady_clock::now() + std::chrono::milliseconds(200));
    ::close(pair[0]);
    ::close(pair[1]);
    return 0;
  }
  std::unique_ptr<FrameSeal> seal = mode == 3 ? nullptr : FrameSeal::Make(Keys(), Role::Acceptor);
  GXTcpConn* conn = nullptr;
  if (GXTcpConn::Open(pair[0], "fuzz peer", Environment(), &conn, std::move(seal), {0x7F000001, 4002}) != GX_OK) {
    ::close(pair[1]);
    return 0;
  }
  Drive(conn);
  conn->Close();
  conn->Release();
  ::close(pair[1]);
  return 0;
}
