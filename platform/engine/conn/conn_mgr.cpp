#include "conn_mgr.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "gx/iids.h"
#include "gx/object.h"
#include "key_proof.h"
#include "socket_options.h"

namespace gx::conn {

GXConnMgr::GXConnMgr(std::shared_ptr<ConnEnvironment> env) : m_env(std::move(env)) {}

GXConnMgr::~GXConnMgr() = default;

HRESULT GXConnMgr::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out,
                      {{&IID_IUnknown, static_cast<IGXConnMgr*>(this)},
                       {&IID_IGXObject, static_cast<IGXConnMgr*>(this)},
                       {&IID_IGXConnMgr, static_cast<IGXConnMgr*>(this)},
                       {&IID_IGXNotifySource, static_cast<IGXNotifySource*>(this)}});
}

unsigned long GXConnMgr::Release() {
  unsigned long n = m_ref.DecrRefCount();
  if (n == 0) delete this;
  return n;
}

HRESULT GXConnMgr::AddNotify(IGXNotify* client, unsigned long, unsigned long, unsigned long value,
                             unsigned long* cookie) {
  return m_hub->Add(client, value, cookie);
}

HRESULT GXConnMgr::DelNotify(unsigned long cookie) { return m_hub->Remove(cookie); }

HRESULT GXConnMgr::Shutdown() {
  std::vector<GXPtr<GXConnAcceptor>> listeners;
  std::map<std::pair<uint32_t, uint16_t>, std::shared_ptr<PeerSlot>> peers;
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    listeners.swap(m_listeners);
    peers.swap(m_peers);
  }
  for (auto& listener : listeners) listener->Close();
  std::lock_guard<std::mutex> hold(m_env->liveMutex);
  for (GXTcpConn* conn : m_env->live) conn->Interrupt();
  return GX_OK;
}

HRESULT GXConnMgr::MakeConnAccept(unsigned short port, IGXConnAccept** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  if (m_env->key.empty()) return GXE_CONN_NOKEY;
  GXConnAcceptor* made = nullptr;
  if (HRESULT hr = GXConnAcceptor::Listen(port, m_env, m_hub, Self(), &made); hr != GX_OK) return hr;
  auto listener = GXPtr<GXConnAcceptor>::Adopt(made);
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    m_listeners.push_back(listener);
  }
  m_hub->Notify(Self(), GXCONN_NOTIFY_LISTENER, static_cast<IGXConnAccept*>(made), false);
  *out = listener.detach();
  return GX_OK;
}

HRESULT GXConnMgr::MakeConn(unsigned long address, unsigned short port, IGXConn** out,
                            unsigned short* made) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  if (made) *made = 0;
  if (m_env->key.empty()) return GXE_CONN_NOKEY;
  if (address == 0 || address > 0xFFFFFFFFul || port == 0) return GXE_CONN_UNREACHABLE;
  std::shared_ptr<PeerSlot> slot;
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    auto& entry = m_peers[{static_cast<uint32_t>(address), port}];
    if (!entry) entry = std::make_shared<PeerSlot>();
    slot = entry;
  }
  GXPtr<GXTcpConn> conn;
  bool fresh = false;
  {
    std::lock_guard<std::mutex> hold(slot->mutex);
    if (!slot->conn || !slot->conn->Alive()) {
      slot->conn.reset();
      GXTcpConn* made = nullptr;
      HRESULT hr = Connect(static_cast<uint32_t>(address), port, &made);
      if (hr != GX_OK) {
        m_env->Log(MSG_CONN_UNREACHABLE, GX_SEV_WARNING, PeerName(address, port), hr);
        return hr;
      }
      slot->conn = GXPtr<GXTcpConn>::Adopt(made);
      fresh = true;
    }
    conn = slot->conn;
  }
  // Told outside the peer's mutex, so a client may call MakeConn itself.
  if (fresh) m_hub->Notify(Self(), GXCONN_NOTIFY_CONN, static_cast<IGXConn*>(conn.get()), true);
  *out = conn.detach();
  if (made) *made = 1;
  return GX_OK;
}

namespace {

// A TCP connection within the deadline.
HRESULT ConnectSocket(uint32_t address, uint16_t port, Deadline deadline, int* out) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return GXE_CONN_UNREACHABLE;
  sockaddr_in peer{};
  peer.sin_family = AF_INET;
  peer.sin_addr.s_addr = htonl(address);
  peer.sin_port = htons(port);
  int rc = ::connect(fd, reinterpret_cast<sockaddr*>(&peer), sizeof peer);
  if (rc != 0 && errno != EINPROGRESS) {
    ::close(fd);
    return GXE_CONN_UNREACHABLE;
  }
  if (rc != 0) {
    int left = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
            .count());
    pollfd p{fd, POLLOUT, 0};
    int n;
    do n = ::poll(&p, 1, left > 0 ? left : 0);
    while (n < 0 && errno == EINTR);
    int error = 0;
    socklen_t length = sizeof error;
    if (n == 0) {
      ::close(fd);
      return GXE_CONN_TIMEOUT;
    }
    if (n < 0 || getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
      ::close(fd);
      return GXE_CONN_UNREACHABLE;
    }
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  *out = fd;
  return GX_OK;
}

}  // namespace

HRESULT GXConnMgr::Connect(uint32_t address, uint16_t port, GXTcpConn** out) {
  auto deadline = std::chrono::steady_clock::now() +
                  std::chrono::seconds(m_env->connectTimeoutSeconds.load(std::memory_order_relaxed));
  int fd = -1;
  if (HRESULT hr = ConnectSocket(address, port, deadline, &fd); hr != GX_OK) return hr;
  SetLowDelay(fd);
  if (HRESULT hr = ProveKey(fd, m_env->key, Role::Connector, deadline); hr != GX_OK) {
    ::close(fd);
    if (hr == GXE_CONN_PROOF)
      m_env->Log(MSG_CONN_PROOF_FAILED, GX_SEV_WARNING, PeerName(address, port), hr);
    return hr;
  }
  return GXTcpConn::Open(fd, PeerName(address, port), m_env, out);
}

}  // namespace gx::conn
