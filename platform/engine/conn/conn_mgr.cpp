#include "conn_mgr.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "client_hello.h"
#include "frame_seal.h"
#include "gx/engine_identity.h"
#include "gx/gds.h"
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
  std::vector<GXPtr<GXTcpConn>> conns;  // let go at the end, outside the locks
  {
    std::lock_guard<std::shared_mutex> hold(m_mutex);
    listeners.swap(m_listeners);
    // The peers' slots stay until the manager goes, emptied (a caller's
    // thread may still know one: MakeRequestConn keeps its last), and
    // later callers get new ones. A caller choosing holds a slot for a
    // moment and is waited for; a slot busy with a connect (which may take
    // the connect time-out) keeps what it holds until the manager goes.
    for (auto& [where, slot] : m_peers) {
      std::unique_lock<std::shared_mutex> inSlot(slot->mutex, std::defer_lock);
      for (int tries = 0; tries < 100 && !inSlot.try_lock(); ++tries) std::this_thread::yield();
      if (inSlot) {
        if (slot->conn) conns.push_back(std::move(slot->conn));
        for (auto& more : slot->more) conns.push_back(std::move(more));
        slot->more.clear();
      }
      m_retired.push_back(std::move(slot));
    }
    m_peers.clear();
    m_generation.fetch_add(1, std::memory_order_relaxed);
  }
  for (auto& listener : listeners) listener->Close();
  m_env->StopSweeping();
  std::lock_guard<std::mutex> hold(m_env->liveMutex);
  for (GXTcpConn* conn : m_env->live) conn->Interrupt();
  return GX_OK;
}

uint32_t GXConnMgr::ListenAddress() {
  char text[64] = {};
  GXPtr<IGXGDSKey> engine = GXPtr<IGXGDSKey>::Adopt(GXGDSCurrentEngine(nullptr));
  if (!engine || GXGDSGetKeyValueString(engine.get(), "Address", text, sizeof text) != GX_OK || !text[0])
    return INADDR_LOOPBACK;
  in_addr parsed{};
  if (::inet_pton(AF_INET, text, &parsed) != 1) {
    m_env->Log(MSG_CONN_BAD_ADDRESS, GX_SEV_WARNING, text);
    return INADDR_LOOPBACK;
  }
  return ntohl(parsed.s_addr);
}

HRESULT GXConnMgr::MakeConnAccept(unsigned short port, IGXConnAccept** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  if (m_env->key.empty()) return GXE_CONN_NOKEY;
  // On this engine's own port the listener is the engine of its ENG entry;
  // on another, the address and port it takes.
  EngineIdentity self;
  if (port != 0 && port == GXGetThisEnginePort()) self = {GXGetThisEngineHost(), port};
  GXConnAcceptor* made = nullptr;
  if (HRESULT hr = GXConnAcceptor::Listen(ListenAddress(), port, self, m_env, m_hub, Self(), &made); hr != GX_OK)
    return hr;
  auto listener = GXPtr<GXConnAcceptor>::Adopt(made);
  // The first listener names this process in the hellos it sends from now on.
  // The connections dialled before it (a module's, while the engine starts)
  // named it a tool, and their peers take nothing an engine sends over them:
  // they are closed, and the next MakeConn dials again as the engine.
  if (m_env->Self().IsTool()) {
    m_env->SetSelf(made->Self());
    CloseDialled();
  }
  AddListener(listener);
  *out = listener.detach();
  return GX_OK;
}

void GXConnMgr::CloseDialled() {
  std::vector<GXPtr<GXTcpConn>> conns;
  {
    std::shared_lock<std::shared_mutex> hold(m_mutex);
    for (auto& [where, slot] : m_peers) {
      // A caller choosing holds a slot for a moment and is waited for; a
      // slot busy with a connect is passed over: Connect itself sees that
      // this process listens now.
      std::unique_lock<std::shared_mutex> inSlot(slot->mutex, std::defer_lock);
      for (int tries = 0; tries < 100 && !inSlot.try_lock(); ++tries) std::this_thread::yield();
      if (!inSlot) continue;
      if (slot->conn) conns.push_back(std::move(slot->conn));
      for (auto& more : slot->more) conns.push_back(std::move(more));
      slot->more.clear();
    }
  }
  for (auto& conn : conns) conn->Close();  // what each has queued is written first
}

void GXConnMgr::AddListener(const GXPtr<GXConnAcceptor>& listener) {
  {
    std::lock_guard<std::shared_mutex> hold(m_mutex);
    m_listeners.push_back(listener);
  }
  m_hub->Notify(Self(), GXCONN_NOTIFY_LISTENER, static_cast<IGXConnAccept*>(listener.get()), false);
}

HRESULT GXConnMgr::MakeClientAccept(unsigned long address, unsigned short port, IGXConnAccept** out) {
  return MakeClientAcceptNamed(address, port, 0, 0, out);
}

HRESULT GXConnMgr::MakeClientAcceptNamed(unsigned long address, unsigned short port, unsigned long nameAddress,
                                         unsigned short namePort, IGXConnAccept** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  if (address > 0xFFFFFFFFul || nameAddress > 0xFFFFFFFFul) return GXE_CONN_LISTEN;
  // Its hellos to key holders name the address and port dialled (without a
  // name: those it listens on); it does not name this process in the hellos
  // of its own connections: an administration port is no engine the
  // installation lists.
  GXConnAcceptor* made = nullptr;
  if (HRESULT hr = GXConnAcceptor::Listen(static_cast<uint32_t>(address), port,
                                          {static_cast<uint32_t>(nameAddress), namePort}, m_env, m_hub, Self(), &made,
                                          true);
      hr != GX_OK)
    return hr;
  auto listener = GXPtr<GXConnAcceptor>::Adopt(made);
  AddListener(listener);
  *out = listener.detach();
  return GX_OK;
}

HRESULT GXConnMgr::MakeConn(unsigned long address, unsigned short port, IGXConn** out,
                            unsigned short* made) {
  return MakeConnWithin(address, port, 0, out, made);
}

HRESULT GXConnMgr::MakeConnWithin(unsigned long address, unsigned short port, unsigned long withinMs, IGXConn** out,
                                  unsigned short* made) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  if (made) *made = 0;
  if (m_env->key.empty()) return GXE_CONN_NOKEY;
  if (address == 0 || address > 0xFFFFFFFFul || port == 0) return GXE_CONN_UNREACHABLE;
  PeerSlot* slot = SlotOf(static_cast<uint32_t>(address), port);
  GXPtr<GXTcpConn> conn;
  bool fresh = false;
  {
    std::lock_guard<std::shared_mutex> hold(slot->mutex);
    // As for request connections: one a thread reads is broken by that
    // thread once the peer's close comes, without a look at the socket here.
    if (!slot->conn || slot->conn->Gone() || (!slot->conn->Watched() && !slot->conn->Alive())) {
      slot->conn.reset();
      GXTcpConn* made = nullptr;
      HRESULT hr = Connect(static_cast<uint32_t>(address), port, &made, withinMs);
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

std::atomic<uint64_t> g_nextSerial{1};

// The peer slot this thread used last in MakeRequestConn, of which manager
// (its serial, and its generation: Shutdown begins a new one) and peer, and
// the place of the connection it took there. The slot lives as long as its
// manager, which the caller holds.
struct LastUsed {
  uint64_t serial = 0;
  uint64_t generation = 0;
  uint32_t address = 0;
  uint16_t port = 0;
  void* slot = nullptr;
  size_t at = 0;
};
thread_local LastUsed t_lastUsed;

}  // namespace

uint64_t GXConnMgr::NextSerial() { return g_nextSerial.fetch_add(1, std::memory_order_relaxed); }

GXConnMgr::PeerSlot* GXConnMgr::SlotOf(uint32_t address, uint16_t port) {
  {
    std::shared_lock<std::shared_mutex> hold(m_mutex);
    if (auto found = m_peers.find({address, port}); found != m_peers.end()) return found->second.get();
  }
  std::lock_guard<std::shared_mutex> hold(m_mutex);
  auto& entry = m_peers[{address, port}];
  if (!entry) entry = std::make_unique<PeerSlot>();
  return entry.get();
}

GXConnMgr::PeerSlot* GXConnMgr::RequestSlotOf(uint32_t address, uint16_t port) {
  // The same peer as last time on this thread, as a caller's requests
  // mostly are: no look at the shared table (its lock's word is written by
  // every caller).
  const uint64_t generation = m_generation.load(std::memory_order_relaxed);
  LastUsed& last = t_lastUsed;
  if (last.serial == m_serial && last.generation == generation && last.address == address && last.port == port)
    return static_cast<PeerSlot*>(last.slot);
  PeerSlot* slot = SlotOf(address, port);
  last = {m_serial, generation, address, port, slot, 0};
  return slot;
}

HRESULT GXConnMgr::MakeRequestConn(unsigned long address, unsigned short port, IGXConn** out,
                                   unsigned short* made) {
  return MakeRequestConnWithin(address, port, 0, out, made);
}

HRESULT GXConnMgr::ProbeConn(unsigned long address, unsigned short port, unsigned long withinMs) {
  if (m_env->key.empty()) return GXE_CONN_NOKEY;
  if (address == 0 || address > 0xFFFFFFFFul || port == 0) return GXE_CONN_UNREACHABLE;
  GXTcpConn* made = nullptr;
  HRESULT hr = Connect(static_cast<uint32_t>(address), port, &made, withinMs);
  if (hr != GX_OK) return hr;
  made->Close();
  made->Release();
  return GX_OK;
}

HRESULT GXConnMgr::MakeRequestConnWithin(unsigned long address, unsigned short port, unsigned long withinMs,
                                         IGXConn** out, unsigned short* made) {
  size_t most = static_cast<size_t>(m_env->maxRequestConnections.load(std::memory_order_relaxed));
  if (!out || most <= 1 || address == 0 || address > 0xFFFFFFFFul || port == 0 || m_env->key.empty())
    return MakeConnWithin(address, port, withinMs, out, made);  // its checks and answers
  *out = nullptr;
  if (made) *made = 0;
  PeerSlot* slot = RequestSlotOf(static_cast<uint32_t>(address), port);
  GXPtr<GXTcpConn> chosen;
  bool grow = false, gone = false;
  {
    // Callers choose side by side: the choice only reads the list (and
    // counts read without the connections' locks); changing it takes the
    // mutex alone.
    std::shared_lock<std::shared_mutex> hold(slot->mutex);
    if (slot->conn && !slot->conn->Gone()) {
      // The one this thread used last while it is idle (its requests stay
      // on one connection, answered by one thread over there); else the
      // least busy, looking from a different one each time, so that callers
      // coming at once take different idle connections.
      const size_t count = 1 + slot->more.size();
      size_t fewest = SIZE_MAX;
      size_t start = slot->turn.fetch_add(1, std::memory_order_relaxed);
      if (t_lastUsed.at < count) start = t_lastUsed.at;
      for (size_t i = 0; i < count && fewest > 0; ++i) {
        size_t at = (start + i) % count;
        GXTcpConn* conn = at == 0 ? slot->conn.get() : slot->more[at - 1].get();
        if (conn->Gone()) {
          gone = true;
          continue;
        }
        if (size_t busy = conn->RequestsInFlight(); busy < fewest) {
          fewest = busy;
          chosen = GXPtr<GXTcpConn>::Share(conn);
          t_lastUsed.at = at;
        }
      }
      if (fewest > 0 && count < most && std::chrono::steady_clock::now() >= slot->retryAfter &&
          !slot->connecting.exchange(true))
        grow = true;
    }
  }
  if (gone) {
    std::lock_guard<std::shared_mutex> hold(slot->mutex);
    std::erase_if(slot->more, [](const GXPtr<GXTcpConn>& conn) { return conn->Gone(); });
  }
  // No connection to the peer yet (or it went): MakeConn makes it.
  if (!chosen) return MakeConnWithin(address, port, withinMs, out, made);
  if (grow) {
    // Outside the peer's mutex: meanwhile the others use what there is.
    GXTcpConn* fresh = nullptr;
    HRESULT hr = Connect(static_cast<uint32_t>(address), port, &fresh, withinMs);
    {
      std::lock_guard<std::shared_mutex> hold(slot->mutex);
      slot->connecting = false;
      if (hr == GX_OK) {
        fresh->MarkRequestConn();
        slot->more.push_back(GXPtr<GXTcpConn>::Share(fresh));
        t_lastUsed.at = slot->more.size();
      } else {
        slot->retryAfter = std::chrono::steady_clock::now() + std::chrono::seconds(1);
      }
    }
    if (hr == GX_OK) {
      ConnEnvironment::StartSweeping(m_env);
      chosen = GXPtr<GXTcpConn>::Adopt(fresh);
      m_hub->Notify(Self(), GXCONN_NOTIFY_CONN, static_cast<IGXConn*>(chosen.get()), true);
    } else {
      m_env->Log(MSG_CONN_UNREACHABLE, GX_SEV_WARNING, PeerName(address, port), hr);
    }
  }
  // A connection whose peer closed it is seen here, as MakeConn sees it,
  // also one that a thread reads (which may not have met the close yet): a
  // request is never sent to a peer that has gone, since a request that went
  // out is not sent again elsewhere.
  if (chosen->Gone() || !chosen->Alive())
    return MakeConnWithin(address, port, withinMs, out, made);
  *out = chosen.detach();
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

HRESULT GXConnMgr::MakeClientConn(unsigned long address, unsigned short port, IGXConn** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  if (address == 0 || address > 0xFFFFFFFFul || port == 0) return GXE_CONN_UNREACHABLE;
  auto deadline = std::chrono::steady_clock::now() +
                  std::chrono::seconds(m_env->connectTimeoutSeconds.load(std::memory_order_relaxed));
  int fd = -1;
  if (HRESULT hr = ConnectSocket(static_cast<uint32_t>(address), port, deadline, &fd); hr != GX_OK) return hr;
  SetLowDelay(fd);
  iovec hello{const_cast<uint8_t*>(kClientHelloMark), kClientHelloBytes};
  uint8_t answer[kClientHelloBytes];
  HRESULT hr = WriteFull(fd, &hello, 1, deadline);
  if (hr == GX_OK) hr = ReadFull(fd, answer, sizeof answer, deadline);
  // A listener that takes no clients closes without a word.
  if (hr == GXE_CONN_CLOSED || (hr == GX_OK && std::memcmp(answer, kClientHelloMark, sizeof answer) != 0))
    hr = GXE_CONN_PROOF;
  if (hr != GX_OK) {
    ::close(fd);
    return hr;
  }
  GXTcpConn* made = nullptr;
  if (hr = GXTcpConn::Open(fd, PeerName(address, port), m_env, &made); hr != GX_OK) return hr;
  *out = made;
  return GX_OK;
}

HRESULT GXConnMgr::Connect(uint32_t address, uint16_t port, GXTcpConn** out, unsigned long withinMs) {
  const auto now = std::chrono::steady_clock::now();
  auto deadline = now + std::chrono::seconds(m_env->connectTimeoutSeconds.load(std::memory_order_relaxed));
  if (withinMs > 0) deadline = std::min(deadline, now + std::chrono::milliseconds(withinMs));
  int fd = -1;
  if (HRESULT hr = ConnectSocket(address, port, deadline, &fd); hr != GX_OK) return hr;
  SetLowDelay(fd);
  const EngineIdentity dialled{address, port};
  const EngineIdentity self = m_env->Self();
  KeyExchange exchange(m_env->key, Role::Connector, self, dialled);
  if (HRESULT hr = ProveKey(fd, exchange, deadline); hr != GX_OK) {
    ::close(fd);
    if (hr == GXE_CONN_PROOF) m_env->LogProofFailed(PeerName(address, port), hr, exchange.Problem());
    return hr;
  }
  // This process began to listen meanwhile: the hello named it a tool (see
  // MakeConnAccept), so it dials again as the engine.
  if (self.IsTool() && !m_env->Self().IsTool()) {
    ::close(fd);
    return Connect(address, port, out, withinMs);
  }
  std::unique_ptr<FrameSeal> seal = FrameSeal::Make(exchange.Keys(), Role::Connector);
  if (!seal) {
    ::close(fd);
    return GXE_OUTOFMEMORY;
  }
  return GXTcpConn::Open(fd, PeerName(address, port), m_env, out, std::move(seal), exchange.Peer());
}

}  // namespace gx::conn
