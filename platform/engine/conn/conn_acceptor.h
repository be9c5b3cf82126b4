// GXConnAcceptor: a listener on one TCP address and port. One thread
// accepts clients and runs their key proofs side by side in one poll loop,
// so a slow or silent client holds up nobody and costs no thread. At most
// kMaxProofsRunning proofs are pending, and at most CONN\MaxProofsPerAddress
// of one source address; a newcomer beyond either closes the oldest pending
// proof (of its address, else of all), so clients that never prove cannot
// keep a key holder out. A proof must finish within
// CONN\ProofTimeoutSeconds. A client that passes becomes a connection: the
// manager's clients are told (GXCONN_NOTIFY_CONN) and Accept hands it out.
// Transient accept failures (no descriptors, an aborted client) are logged
// and retried; any other failure ends the listener, and Accept then gives
// GXE_CONN_LISTEN.
//
// A listener that takes clients (MakeClientAccept) also takes a connection
// that opens with the client hello (client_hello.h) instead of a key proof:
// it answers the mark and hands the connection out with its frames in
// clear. Any other listener refuses the mark.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "conn_environment.h"
#include "frame_seal.h"
#include "gx/basic.h"
#include "gx/connmgr.h"
#include "gx/module_glue.h"
#include "gx/ptr.h"
#include "key_proof.h"
#include "notify_hub.h"

namespace gx::conn {

inline constexpr int kMaxProofsRunning = 64;
// Connections Accept has not taken yet are kept up to this many; older ones
// are let go: a key holder's lives on with the clients that were told of it,
// a client's (which no such client serves) is closed.
inline constexpr size_t kMaxUntaken = 256;

class GXConnAcceptor final : public IGXConnAccept {
 public:
  // Listens on the address (IPv4, host order) and port (0: a free one) and
  // starts the accept thread; the proofs say this end is `self` (its port 0:
  // the port taken).
  static HRESULT Listen(uint32_t address, uint16_t port, EngineIdentity self, std::shared_ptr<ConnEnvironment> env,
                        std::shared_ptr<NotifyHub> hub, IGXObject* source, GXConnAcceptor** out,
                        bool takesClients = false);

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override { return m_ref.IncrRefCount(); }
  unsigned long Release() override;
  HRESULT Close() override;
  HRESULT Accept(IGXConn** out) override;
  HRESULT HandClientSockets(IGXClientSocketSink* sink) override;

  uint16_t Port() const { return m_port; }
  EngineIdentity Self() const { return m_self; }

 private:
  using Clock = std::chrono::steady_clock;
  // A client proving the key.
  struct Proving {
    int fd;
    uint32_t address;
    std::string name;
    Clock::time_point deadline;
    std::unique_ptr<KeyExchange> exchange;
    uint8_t message[kHelloBytes];
    size_t have = 0;
    bool opened = false;  // its first 4 bytes came: a client hello or the start of a key holder's
  };

  GXConnAcceptor(int fd, int wake, uint16_t port, EngineIdentity self, std::shared_ptr<ConnEnvironment> env,
                 std::shared_ptr<NotifyHub> hub, IGXObject* source, bool takesClients);
  ~GXConnAcceptor();
  void LoopMain();
  // Takes the clients waiting on the listening socket; false when it failed for good.
  bool AcceptWaiting();
  void Admit(int fd, uint32_t address, uint16_t port);
  // Moves on the pending proofs whose bytes have come already.
  void AdvanceReady();
  // Reads what came; true when the proof is over (passed or failed).
  bool Advance(Proving& p);
  // The connection's first 4 bytes came; true when that ends the proof.
  bool Opened(Proving& p);
  void Passed(Proving& p);
  // Hands out a connection that passed (sealed or, for a client, in clear).
  void HandOut(int fd, const std::string& name, std::unique_ptr<FrameSeal> seal, EngineIdentity peer);
  void Drop(size_t at);
  void End(bool dead);
  bool Ending();

  GXBasic m_ref;
  GXDllLock m_lock;
  const int m_fd;
  const int m_wake;  // an eventfd that Close writes
  const uint16_t m_port;
  const EngineIdentity m_self;
  const bool m_takesClients;
  const std::shared_ptr<ConnEnvironment> m_env;
  const std::shared_ptr<NotifyHub> m_hub;
  const GXPtr<IGXObject> m_source;  // the manager, named in notices (Shutdown ends the cycle)
  std::atomic<IGXClientSocketSink*> m_clientSink{nullptr};

  std::vector<Proving> m_proving;  // the accept thread's, oldest first
  Clock::time_point m_acceptPausedUntil{};

  std::mutex m_mutex;
  std::condition_variable m_ready;
  std::deque<GXPtr<IGXConn>> m_untaken;
  bool m_closed = false;
  bool m_dead = false;
};

}  // namespace gx::conn
