#include "conn_acceptor.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <thread>

#include "gx/iids.h"
#include "gx/object.h"
#include "key_proof.h"
#include "socket_options.h"
#include "tcp_conn.h"

namespace gx::conn {

HRESULT GXConnAcceptor::Listen(uint16_t port, std::shared_ptr<ConnEnvironment> env,
                               std::shared_ptr<NotifyHub> hub, IGXObject* source, GXConnAcceptor** out) {
  *out = nullptr;
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return GXE_CONN_LISTEN;
  int on = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  address.sin_port = htons(port);
  socklen_t length = sizeof address;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 128) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(fd);
    return GXE_CONN_LISTEN;
  }
  auto* acceptor = new (std::nothrow)
      GXConnAcceptor(fd, ntohs(address.sin_port), std::move(env), std::move(hub), source);
  if (!acceptor) {
    ::close(fd);
    return GXE_OUTOFMEMORY;
  }
  acceptor->AddRef();  // the accept thread's
  try {
    std::thread([acceptor] {
      acceptor->AcceptMain();
      acceptor->Release();
    }).detach();
  } catch (...) {
    acceptor->Release();
    acceptor->Release();
    return GXE_OUTOFMEMORY;
  }
  acceptor->m_env->Log(MSG_CONN_LISTENING, GX_SEV_INFO, acceptor->m_port);
  *out = acceptor;
  return GX_OK;
}

GXConnAcceptor::GXConnAcceptor(int fd, uint16_t port, std::shared_ptr<ConnEnvironment> env,
                               std::shared_ptr<NotifyHub> hub, IGXObject* source)
    : m_fd(fd), m_port(port), m_env(std::move(env)), m_hub(std::move(hub)), m_source(GXPtr<IGXObject>::Share(source)) {}

GXConnAcceptor::~GXConnAcceptor() { ::close(m_fd); }

HRESULT GXConnAcceptor::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXConnAccept, this}});
}

unsigned long GXConnAcceptor::Release() {
  unsigned long n = m_ref.DecrRefCount();
  if (n == 0) delete this;
  return n;
}

HRESULT GXConnAcceptor::Close() {
  End(false);
  return GX_OK;
}

void GXConnAcceptor::End(bool dead) {
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    if (m_closed || m_dead) return;
    (dead ? m_dead : m_closed) = true;
  }
  ::shutdown(m_fd, SHUT_RDWR);  // wakes the accept thread
  m_ready.notify_all();
}

HRESULT GXConnAcceptor::Accept(IGXConn** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  std::unique_lock<std::mutex> hold(m_mutex);
  m_ready.wait(hold, [this] { return !m_untaken.empty() || m_closed || m_dead; });
  if (m_closed) return GXE_CONN_CLOSED;
  if (m_untaken.empty()) return GXE_CONN_LISTEN;
  *out = m_untaken.front().detach();
  m_untaken.pop_front();
  return GX_OK;
}

namespace {

bool Transient(int error) {
  switch (error) {
    case EMFILE: case ENFILE: case ENOBUFS: case ENOMEM: case ECONNABORTED: case EPROTO:
    case EPERM: case ENETDOWN: case ENOPROTOOPT: case EHOSTDOWN: case ENONET: case EHOSTUNREACH:
    case EOPNOTSUPP: case ENETUNREACH: case ETIMEDOUT:
      return true;
    default:
      return false;
  }
}

}  // namespace

void GXConnAcceptor::AcceptMain() {
  for (;;) {
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    int fd = ::accept4(m_fd, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
    {
      std::lock_guard<std::mutex> hold(m_mutex);
      if (m_closed || m_dead) {
        if (fd >= 0) ::close(fd);
        return;
      }
    }
    if (fd < 0) {
      int error = errno;
      if (error == EINTR) continue;
      if (!Transient(error)) {
        m_env->Log(MSG_CONN_LISTENER_DEAD, GX_SEV_ERROR, m_port, std::strerror(error));
        End(true);
        return;
      }
      m_env->Log(MSG_CONN_ACCEPT_RETRY, GX_SEV_WARNING, m_port, std::strerror(error));
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      continue;
    }
    std::string name = PeerName(ntohl(peer.sin_addr.s_addr), ntohs(peer.sin_port));
    {
      std::lock_guard<std::mutex> hold(m_mutex);
      if (m_proofsRunning >= kMaxProofsRunning) {
        ::close(fd);  // too many clients proving at once: this one may try again
        continue;
      }
      ++m_proofsRunning;
    }
    AddRef();  // the proof thread's
    try {
      std::thread([this, fd, name] {
        Prove(fd, name);
        Release();
      }).detach();
    } catch (...) {
      ::close(fd);
      std::lock_guard<std::mutex> hold(m_mutex);
      --m_proofsRunning;
      Release();
    }
  }
}

void GXConnAcceptor::Prove(int fd, std::string peer) {
  SetLowDelay(fd);
  auto deadline = std::chrono::steady_clock::now() +
                  std::chrono::seconds(m_env->connectTimeoutSeconds.load(std::memory_order_relaxed));
  HRESULT hr = ProveKey(fd, m_env->key, Role::Acceptor, deadline);
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    --m_proofsRunning;
  }
  if (hr != GX_OK) {
    m_env->Log(MSG_CONN_PROOF_FAILED, GX_SEV_WARNING, peer, hr);
    ::close(fd);
    return;
  }
  GXTcpConn* made = nullptr;
  if (GXTcpConn::Open(fd, peer, m_env, &made) != GX_OK) return;
  auto conn = GXPtr<IGXConn>::Adopt(made);
  m_hub->Notify(m_source.get(), GXCONN_NOTIFY_CONN, conn.get(), true);
  GXPtr<IGXConn> dropped;
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    if (m_closed || m_dead) return;
    if (m_untaken.size() >= kMaxUntaken) {
      dropped = std::move(m_untaken.front());
      m_untaken.pop_front();
    }
    m_untaken.push_back(std::move(conn));
  }
  m_ready.notify_one();
}

}  // namespace gx::conn
