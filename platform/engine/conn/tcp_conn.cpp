#include "tcp_conn.h"

#include <sys/socket.h>
#include <unistd.h>

#include <new>
#include <thread>
#include <vector>

#include "conn_stream.h"
#include "gx/connmgr.h"
#include "gx/iids.h"
#include "gx/object.h"
#include "gx/value.h"

namespace gx::conn {

HRESULT GXTcpConn::Open(int fd, std::string peer, std::shared_ptr<ConnEnvironment> env, GXTcpConn** out) {
  *out = nullptr;
  GXTcpConn* conn = new (std::nothrow) GXTcpConn(fd, std::move(peer), std::move(env));
  if (!conn) {
    ::close(fd);
    return GXE_OUTOFMEMORY;
  }
  conn->AddRef();  // the reader thread's
  try {
    std::thread([conn] {
      conn->ReaderMain();
      conn->Release();
    }).detach();
  } catch (...) {
    conn->Break(GXE_CONN_CLOSED);
    conn->Release();
    conn->Release();
    return GXE_OUTOFMEMORY;
  }
  *out = conn;
  return GX_OK;
}

GXTcpConn::GXTcpConn(int fd, std::string peer, std::shared_ptr<ConnEnvironment> env)
    : m_fd(fd), m_peer(std::move(peer)), m_env(std::move(env)) {
  std::lock_guard<std::mutex> hold(m_env->liveMutex);
  m_env->live.insert(this);
}

GXTcpConn::~GXTcpConn() {
  {
    std::lock_guard<std::mutex> hold(m_env->liveMutex);
    m_env->live.erase(this);
  }
  ::close(m_fd);
}

HRESULT GXTcpConn::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXConn, this}});
}

unsigned long GXTcpConn::Release() {
  unsigned long n = m_ref.DecrRefCount();
  if (n == 0) delete this;
  return n;
}

bool GXTcpConn::Broken() {
  std::lock_guard<std::mutex> hold(m_mutex);
  return m_broken;
}

void GXTcpConn::Interrupt() { ::shutdown(m_fd, SHUT_RDWR); }

HRESULT GXTcpConn::Close() {
  Break(GXE_CONN_CLOSED);
  return GX_OK;
}

// --- sending -----------------------------------------------------------------

HRESULT GXTcpConn::WriteFrame(uint32_t first, uint32_t type, uint32_t key, const uint8_t* data,
                              size_t length) {
  if (length > static_cast<size_t>(m_env->maxMessageBytes.load(std::memory_order_relaxed)))
    return GXE_CONN_TOOBIG;
  if (length && !data) return GXE_POINTER;
  uint8_t header[kFrameHeaderBytes];
  EncodeFrameHeader({first, type, key, static_cast<uint32_t>(length)}, header);
  iovec pieces[2] = {{header, sizeof header}, {const_cast<uint8_t*>(data), length}};
  HRESULT hr;
  {
    std::lock_guard<std::mutex> hold(m_writeMutex);
    if (Broken()) return GXE_CONN_CLOSED;
    hr = WriteFull(m_fd, pieces, 2);
  }
  if (hr != GX_OK) Break(GXE_CONN_CLOSED);
  return hr;
}

HRESULT GXTcpConn::Send(unsigned long first, unsigned long type, unsigned long requestKey,
                        const uint8_t* data, unsigned long length, unsigned long) {
  return WriteFrame(static_cast<uint32_t>(first), static_cast<uint32_t>(type),
                    static_cast<uint32_t>(requestKey), data, length);
}

HRESULT GXTcpConn::SendBuffer(unsigned long first, unsigned long type, unsigned long requestKey,
                              IGXBuffer* buffer, unsigned long) {
  if (!buffer) return GXE_POINTER;
  return WriteFrame(static_cast<uint32_t>(first), static_cast<uint32_t>(type),
                    static_cast<uint32_t>(requestKey), buffer->GetAddress(), buffer->GetSize());
}

uint32_t GXTcpConn::NewKeyLocked() {
  // Keys of requests still waiting are skipped when the counter wraps.
  for (;;) {
    uint32_t key = m_nextKey++;
    if (key != 0 && !m_pending.count(key)) return key;
  }
}

HRESULT GXTcpConn::StartRequest(uint32_t first, uint32_t type, IGXBuffer* buffer, IGXEvent** event) {
  if (!event) return GXE_POINTER;
  *event = nullptr;
  if (!buffer) return GXE_POINTER;
  GXPtr<IGXEvent> made;
  if (HRESULT hr = GXContextCreateEvent(m_env->context.get(), made.put()); hr != GX_OK) return hr;
  auto pending = std::make_shared<Pending>();
  pending->event = made;
  uint32_t key;
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    if (m_broken) return GXE_CONN_CLOSED;
    key = NewKeyLocked();
    m_pending.emplace(key, pending);
    m_keyOfEvent.emplace(made.get(), key);
  }
  HRESULT hr = WriteFrame(first, type, key, buffer->GetAddress(), buffer->GetSize());
  if (hr != GX_OK) {
    std::lock_guard<std::mutex> hold(m_mutex);
    m_pending.erase(key);
    m_keyOfEvent.erase(made.get());
    return hr;
  }
  *event = made.detach();
  return GX_OK;
}

HRESULT GXTcpConn::SendBufferRequest(unsigned long type, IGXBuffer* buffer, IGXEvent** event) {
  return StartRequest(GXCONN_ONEWAY, static_cast<uint32_t>(type), buffer, event);
}

HRESULT GXTcpConn::SendBufferWithEvent(unsigned long first, unsigned long type, unsigned long requestKey,
                                       unsigned long reserved, IGXBuffer* buffer, IGXEvent** event) {
  if (!event) return SendBuffer(first, type, requestKey, buffer, reserved);
  return StartRequest(static_cast<uint32_t>(first), static_cast<uint32_t>(type), buffer, event);
}

HRESULT GXTcpConn::SendBufferRequestCallback(unsigned long type, IGXBuffer* buffer,
                                             IGXConnCallback* callback, unsigned long) {
  if (!buffer || !callback) return GXE_POINTER;
  auto pending = std::make_shared<Pending>();
  pending->callback = GXPtr<IGXConnCallback>::Share(callback);
  uint32_t key;
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    if (m_broken) return GXE_CONN_CLOSED;
    key = NewKeyLocked();
    m_pending.emplace(key, pending);
  }
  callback->AddReq();
  HRESULT hr = WriteFrame(GXCONN_ONEWAY, static_cast<uint32_t>(type), key, buffer->GetAddress(),
                          buffer->GetSize());
  if (hr != GX_OK) {
    // The caller hears of the failure from the result; Cancel comes only
    // when the break took the request first.
    bool mine;
    {
      std::lock_guard<std::mutex> hold(m_mutex);
      mine = m_pending.erase(key) != 0;
    }
    if (mine) callback->RemoveReq();
  }
  return hr;
}

HRESULT GXTcpConn::CreateStream(unsigned long kind, unsigned long requestKey, IGXStream** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  if (kind != 16) return GXE_NOTAVAILABLE;
  GXConnStream* stream = new (std::nothrow) GXConnStream(this, static_cast<uint32_t>(requestKey));
  if (!stream) return GXE_OUTOFMEMORY;
  *out = stream;
  return GX_OK;
}

HRESULT GXTcpConn::ConnBreakDetection(unsigned long) {
  // Every break is seen by the reader and reported through RecvBuffer.
  return GX_OK;
}

// --- receiving ---------------------------------------------------------------

HRESULT GXTcpConn::GetNextBuffer(IGXEvent* event, unsigned long wait, IGXBuffer** out,
                                 unsigned long* value) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  if (value) *value = 0;
  std::unique_lock<std::mutex> hold(m_mutex);
  auto found = m_keyOfEvent.find(event);
  if (found == m_keyOfEvent.end()) return GXE_CONN_UNKNOWN;
  uint32_t key = found->second;
  std::shared_ptr<Pending> pending = m_pending[key];
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait);
  while (pending->replies.empty() && !m_broken) {
    if (wait == 0) return GXE_CONN_NOREPLY;
    if (wait == 1) {
      pending->arrived.wait(hold);
    } else if (pending->arrived.wait_until(hold, until) == std::cv_status::timeout &&
               pending->replies.empty() && !m_broken) {
      return GXE_CONN_TIMEOUT;
    }
  }
  if (pending->replies.empty()) {  // broken
    m_pending.erase(key);
    m_keyOfEvent.erase(event);
    return GXE_CONN_CLOSED;
  }
  Reply reply = std::move(pending->replies.front());
  pending->replies.pop_front();
  bool last = reply.first == GXCONN_LAST_REPLY;
  if (last) {
    m_pending.erase(key);
    m_keyOfEvent.erase(event);
  }
  *out = reply.buffer.detach();
  if (value) *value = reply.type;
  return last ? GXCONN_S_LAST : GX_OK;
}

HRESULT GXTcpConn::RecvBuffer(unsigned long* first, unsigned long* type, unsigned long* requestKey,
                              IGXBuffer** out) {
  if (!first || !type || !requestKey || !out) return GXE_POINTER;
  *out = nullptr;
  std::unique_lock<std::mutex> hold(m_mutex);
  m_incomingReady.wait(hold, [this] { return !m_incoming.empty() || m_broken; });
  if (m_incoming.empty()) return GXE_CONN_CLOSED;
  Incoming message = std::move(m_incoming.front());
  m_incoming.pop_front();
  hold.unlock();
  m_incomingRoom.notify_one();
  *first = message.first;
  *type = message.type;
  *requestKey = message.key;
  *out = message.buffer.detach();
  return GX_OK;
}

HRESULT GXTcpConn::ReadFrame(FrameHeader* header, GXPtr<IGXBuffer>* body) {
  uint8_t bytes[kFrameHeaderBytes];
  if (HRESULT hr = ReadFull(m_fd, bytes, sizeof bytes); hr != GX_OK) return hr;
  *header = DecodeFrameHeader(bytes);
  int32_t max = m_env->maxMessageBytes.load(std::memory_order_relaxed);
  if (header->length > static_cast<uint32_t>(max)) {
    m_env->Log(MSG_CONN_BAD_FRAME, GX_SEV_ERROR, m_peer.c_str(),
               ("a message of " + std::to_string(header->length) + " bytes, over CONN\\MaxMessageBytes").c_str());
    return GXE_CONN_TOOBIG;
  }
  *body = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
  if (!*body || (*body)->Alloc(header->length) != GX_OK) return GXE_OUTOFMEMORY;
  if (header->length == 0) return GX_OK;
  return ReadFull(m_fd, (*body)->GetAddress(), header->length);
}

void GXTcpConn::ReaderMain() {
  for (;;) {
    FrameHeader header;
    GXPtr<IGXBuffer> body;
    HRESULT hr = ReadFrame(&header, &body);
    if (hr != GX_OK) {
      Break(hr == GXE_CONN_TOOBIG ? hr : GXE_CONN_CLOSED);
      return;
    }
    Deliver(header, std::move(body));
  }
}

void GXTcpConn::Deliver(const FrameHeader& header, GXPtr<IGXBuffer> body) {
  bool answer = (header.first == GXCONN_LAST_REPLY || header.first == GXCONN_MORE_REPLY) && header.key != 0;
  std::unique_lock<std::mutex> hold(m_mutex);
  if (answer) {
    auto found = m_pending.find(header.key);
    if (found == m_pending.end()) return;  // its request has ended
    std::shared_ptr<Pending> pending = found->second;
    bool last = header.first == GXCONN_LAST_REPLY;
    if (pending->callback) {
      if (last) m_pending.erase(found);
      hold.unlock();
      pending->callback->Execute(body.get(), 0, header.first, header.key, header.type);
      if (last) pending->callback->RemoveReq();
      return;
    }
    pending->replies.push_back({header.first, header.type, std::move(body)});
    hold.unlock();
    pending->arrived.notify_all();
    pending->event->Set();
    return;
  }
  m_incomingRoom.wait(hold, [this] { return m_incoming.size() < kMaxQueuedMessages || m_broken; });
  if (m_broken) return;
  m_incoming.push_back({header.first, header.type, header.key, std::move(body)});
  hold.unlock();
  m_incomingReady.notify_one();
}

void GXTcpConn::Break(HRESULT reason) {
  std::vector<std::shared_ptr<Pending>> lost;
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    if (m_broken) return;
    m_broken = true;
    for (auto it = m_pending.begin(); it != m_pending.end();) {
      lost.push_back(it->second);
      if (it->second->callback)
        it = m_pending.erase(it);
      else
        ++it;  // its waiter takes GXE_CONN_CLOSED and removes it
    }
  }
  ::shutdown(m_fd, SHUT_RDWR);
  m_incomingReady.notify_all();
  m_incomingRoom.notify_all();
  for (const std::shared_ptr<Pending>& pending : lost) {
    if (pending->callback) {
      pending->callback->Cancel(reason);
      pending->callback->RemoveReq();
    } else {
      pending->arrived.notify_all();
      pending->event->Set();
    }
  }
}

}  // namespace gx::conn
