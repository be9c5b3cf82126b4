// The TLS front of an administration port on an interface other than
// loopback: it listens on that address and port, ends TLS for each client
// and hands its bytes to the plain client listener on 127.0.0.1 at the same
// port. The connections it makes there are known by their source port, so
// that the server still sees each client's own address, and that it came
// over TLS.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace gx::tas {

class TlsFront {
 public:
  // Listens on address:port and starts the accept thread; false (logged)
  // when the certificate, the key or the port cannot be used.
  bool Start(uint32_t address, uint16_t port, const std::string& certificateFile, const std::string& keyFile);
  // Stops listening; connections that run go on until they end.
  void Stop();
  // The client behind an inner connection from 127.0.0.1:sourcePort: its
  // own address; false when no connection of the front has that port.
  bool ClientOf(uint16_t sourcePort, uint32_t* address);

 private:
  void AcceptLoop();
  void Serve(int fd, uint32_t client);

  void* m_context = nullptr;  // SSL_CTX
  int m_listener = -1;
  uint16_t m_port = 0;
  std::mutex m_lock;
  std::map<uint16_t, uint32_t> m_clients;  // inner source port -> client address
};

// The front of this server (started when its Host is not loopback).
TlsFront& ServerTlsFront();

}  // namespace gx::tas
