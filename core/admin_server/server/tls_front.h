// The TLS front of an administration port on an interface other than
// loopback: it listens on that address and port, ends TLS for each client
// and hands its bytes to the plain client listener on 127.0.0.1 at the same
// port. The connections it makes there are known by their source port, so
// that the server still sees each client's own address, and that it came
// over TLS.
//
// A connection that opens with the key proof's hello (an administration
// server of the cluster, a tool holding the installation key) is no TLS
// client: the proof and the sealed frames behind it protect it already.
// The front passes its bytes to the same listener as they come, and that
// listener's hellos name this address and port, the ones dialled.
//
// All of it runs on one thread: a poll loop over the listener and every
// client's socket, which peeks at a client's opening, runs its handshake,
// connects its inner connection and relays its bytes without blocking, so
// a client costs two sockets and its buffers, no thread.
//
// Clients still opening (before their first bytes, or in the TLS
// handshake) are at most kMaxOpening, and kMaxOpeningPerAddress of one
// address: a newcomer past either ends the oldest opening one (of its
// address, else of all). Once relayed, a client counts with the server's
// client connections, which bound it further.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace gx::tas {

class TlsFront {
 public:
  // Listens on address:port and starts the loop's thread; false (logged)
  // when the certificate, the key or the port cannot be used.
  bool Start(uint32_t address, uint16_t port, const std::string& certificateFile, const std::string& keyFile);
  // Stops listening, ends every client's connection and waits, at most
  // kStopSeconds (logged past that), until the loop's thread has ended, so
  // that nothing of it runs once the server's shared state goes.
  void Stop();
  // The client behind an inner connection from 127.0.0.1:sourcePort: its
  // own address and whether it came over TLS; false when no connection of
  // the front has that port.
  bool ClientOf(uint16_t sourcePort, uint32_t* address, bool* tls);

 private:
  static constexpr size_t kMaxOpening = 32;
  static constexpr size_t kMaxOpeningPerAddress = 8;
  static constexpr int kStopSeconds = 5;
  struct Session;

  void LoopMain();
  // Takes the clients waiting on the listening socket.
  void AcceptWaiting();
  // Moves the session on as far as it goes without waiting; false when it
  // is over.
  bool Advance(Session& session);
  bool Opening(Session& session);
  bool Handshake(Session& session);
  bool Connect(Session& session);
  bool Connected(Session& session);
  // Ends the session: its inner connection, its TLS session and its socket.
  void End(Session& session);

  void* m_context = nullptr;  // SSL_CTX
  int m_listener = -1;
  int m_wake = -1;  // an eventfd that Stop writes
  uint16_t m_port = 0;
  std::vector<std::unique_ptr<Session>> m_sessions;  // the loop's, oldest first

  std::mutex m_lock;
  struct Client {
    uint32_t address;
    bool tls;
  };
  std::map<uint16_t, Client> m_clients;  // inner source port -> client
  bool m_running = false;                // the loop's thread runs (under m_lock)
  bool m_stopping = false;
  std::condition_variable m_ended;
};

// The front of this server (started when its Host is not loopback).
TlsFront& ServerTlsFront();

}  // namespace gx::tas
