// GXConnAcceptor: a listener on one TCP port. Its accept thread takes each
// client and runs the key proof on a short-lived thread of its own (at most
// kMaxProofsRunning at once), so a slow or silent client holds up nobody.
// A client that passes becomes a connection: the manager's clients are
// told (GXCONN_NOTIFY_CONN) and Accept hands it out. Transient accept
// failures (no descriptors, an aborted client) are logged and retried; any
// other failure ends the listener, and Accept then gives GXE_CONN_LISTEN.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

#include "conn_environment.h"
#include "gx/basic.h"
#include "gx/connmgr.h"
#include "gx/module_glue.h"
#include "gx/ptr.h"
#include "notify_hub.h"

namespace gx::conn {

inline constexpr int kMaxProofsRunning = 64;
// Connections Accept has not taken yet are kept up to this many; older ones
// are let go (they live on with the clients that were told of them).
inline constexpr size_t kMaxUntaken = 256;

class GXConnAcceptor final : public IGXConnAccept {
 public:
  // Listens on the port (0: a free one) and starts the accept thread.
  static HRESULT Listen(uint16_t port, std::shared_ptr<ConnEnvironment> env, std::shared_ptr<NotifyHub> hub,
                        IGXObject* source, GXConnAcceptor** out);

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override { return m_ref.IncrRefCount(); }
  unsigned long Release() override;
  HRESULT Close() override;
  HRESULT Accept(IGXConn** out) override;

  uint16_t Port() const { return m_port; }

 private:
  GXConnAcceptor(int fd, uint16_t port, std::shared_ptr<ConnEnvironment> env, std::shared_ptr<NotifyHub> hub,
                 IGXObject* source);
  ~GXConnAcceptor();
  void AcceptMain();
  void Prove(int fd, std::string peer);
  void End(bool dead);

  GXBasic m_ref;
  GXDllLock m_lock;
  const int m_fd;
  const uint16_t m_port;
  const std::shared_ptr<ConnEnvironment> m_env;
  const std::shared_ptr<NotifyHub> m_hub;
  const GXPtr<IGXObject> m_source;  // the manager, named in notices (Shutdown ends the cycle)

  std::mutex m_mutex;
  std::condition_variable m_ready;
  std::deque<GXPtr<IGXConn>> m_untaken;
  int m_proofsRunning = 0;
  bool m_closed = false;
  bool m_dead = false;
};

}  // namespace gx::conn
