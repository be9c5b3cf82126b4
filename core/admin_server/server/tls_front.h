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
// Clients still opening (before their first bytes, or in the TLS
// handshake) are at most kMaxOpening, and kMaxOpeningPerAddress of one
// address: a newcomer past either ends the oldest opening one (of its
// address, else of all). Once relayed, a client counts with the server's
// client connections, which bound it further.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <list>
#include <map>
#include <mutex>
#include <set>
#include <string>

namespace gx::tas {

class TlsFront {
 public:
  // Listens on address:port and starts the accept thread; false (logged)
  // when the certificate, the key or the port cannot be used.
  bool Start(uint32_t address, uint16_t port, const std::string& certificateFile, const std::string& keyFile);
  // Stops listening, cuts every client's connection (shutdown wakes its
  // thread's poll, handshake or pump) and waits, at most kStopSeconds
  // (logged past that), until the accept thread and every client's thread
  // have ended, so that nothing of theirs runs once the server's shared
  // state goes.
  void Stop();
  // The client behind an inner connection from 127.0.0.1:sourcePort: its
  // own address and whether it came over TLS; false when no connection of
  // the front has that port.
  bool ClientOf(uint16_t sourcePort, uint32_t* address, bool* tls);

 private:
  static constexpr size_t kMaxOpening = 32;
  static constexpr size_t kMaxOpeningPerAddress = 8;
  static constexpr int kStopSeconds = 5;

  void AcceptLoop();
  // Counts the newcomer among the opening clients, ending the oldest one
  // when they are too many.
  void Opening(int fd, uint32_t client);
  // The client has opened (or failed to).
  void Opened(int fd);
  // A client's thread: serves it, then closes its socket and counts
  // itself out.
  void Session(int fd, uint32_t client);
  void Serve(int fd, uint32_t client);
  // The thread ends: wakes Stop when it was the last.
  void Ended();
  // Moves the bytes of the client on fd to and from a new inner connection
  // (through the TLS session when one is given).
  void Relay(int fd, uint32_t client, void* ssl);

  void* m_context = nullptr;  // SSL_CTX
  int m_listener = -1;
  uint16_t m_port = 0;
  std::mutex m_lock;
  struct Client {
    uint32_t address;
    bool tls;
  };
  std::map<uint16_t, Client> m_clients;  // inner source port -> client
  struct Opener {
    int fd;
    uint32_t address;
  };
  std::list<Opener> m_opening;  // oldest first
  // The threads that run (the accept loop, each client's), the sockets of
  // the clients, and whether Stop came; under m_lock.
  size_t m_threads = 0;
  std::set<int> m_sessions;
  bool m_stopping = false;
  std::condition_variable m_ended;
};

// The front of this server (started when its Host is not loopback).
TlsFront& ServerTlsFront();

}  // namespace gx::tas
