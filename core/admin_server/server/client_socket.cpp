#include "client_socket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "gx/bigendian.h"
#include "gx/connmgr.h"
#include "gx/iids.h"
#include "gx/object.h"
#include "gx/results.h"
#include "gx/value.h"

namespace gx::tas {

ClientSocket::ClientSocket(int fd, size_t maxMessage) : m_fd(fd), m_maxMessage(maxMessage) {}

ClientSocket::~ClientSocket() { CloseSocket(); }

HRESULT ClientSocket::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out,
                      {{&IID_IUnknown, static_cast<IGXConn*>(this)},
                       {&IID_IGXObject, static_cast<IGXConn*>(this)},
                       {&IID_IGXConn, static_cast<IGXConn*>(this)},
                       {&IID_IGXConnPeer, static_cast<IGXConnPeer*>(this)}});
}

unsigned long ClientSocket::Release() {
  const unsigned long n = m_ref.DecrRefCount();
  if (n == 0) delete this;
  return n;
}

HRESULT ClientSocket::Close() {
  std::lock_guard<std::mutex> hold(m_mutex);
  if (m_open) ::shutdown(m_fd, SHUT_RDWR);
  return GX_OK;
}

void ClientSocket::CloseSocket() {
  std::lock_guard<std::mutex> hold(m_mutex);
  if (!m_open) return;
  m_open = false;
  ::close(m_fd);
  m_out.clear();
  m_outStart = 0;
}

HRESULT ClientSocket::GetPeer(uint32_t* address, uint16_t* port, bool* keyProven) {
  if (!address || !port || !keyProven) return GXE_POINTER;
  sockaddr_in where{};
  socklen_t length = sizeof where;
  *address = 0;
  *port = 0;
  *keyProven = false;
  std::lock_guard<std::mutex> hold(m_mutex);
  if (!m_open || ::getpeername(m_fd, reinterpret_cast<sockaddr*>(&where), &length) != 0 || where.sin_family != AF_INET)
    return GXE_CONN_CLOSED;
  *address = ntohl(where.sin_addr.s_addr);
  *port = ntohs(where.sin_port);
  return GX_OK;
}

HRESULT ClientSocket::Send(unsigned long first, unsigned long type, unsigned long requestKey, const uint8_t* data,
                           unsigned long length, unsigned long) {
  if (length > m_maxMessage) return GXE_CONN_TOOBIG;
  if (length > 0 && !data) return GXE_POINTER;
  std::lock_guard<std::mutex> hold(m_mutex);
  if (!m_open) return GXE_CONN_CLOSED;
  uint8_t header[16];
  be::put32(header, static_cast<uint32_t>(first));
  be::put32(header + 4, static_cast<uint32_t>(type));
  be::put32(header + 8, static_cast<uint32_t>(requestKey));
  be::put32(header + 12, static_cast<uint32_t>(length));
  try {
    m_out.insert(m_out.end(), header, header + sizeof header);
    m_out.insert(m_out.end(), data, data + length);
  } catch (const std::bad_alloc&) { return GXE_OUTOFMEMORY; }
  return WriteLocked() ? GX_OK : GXE_CONN_CLOSED;
}

HRESULT ClientSocket::SendBuffer(unsigned long first, unsigned long type, unsigned long requestKey, IGXBuffer* buffer,
                                 unsigned long reserved) {
  const uint8_t* data = buffer ? buffer->GetAddress() : nullptr;
  const unsigned long length = buffer && data ? buffer->GetSize() : 0;
  return Send(first, type, requestKey, data, length, reserved);
}

bool ClientSocket::WriteLocked() {
  while (m_outStart < m_out.size()) {
    const ssize_t n = ::send(m_fd, m_out.data() + m_outStart, m_out.size() - m_outStart, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;  // the loop writes the rest
    if (n <= 0) {
      m_out.clear();
      m_outStart = 0;
      ::shutdown(m_fd, SHUT_RDWR);  // the loop sees it end
      return false;
    }
    m_outStart += static_cast<size_t>(n);
  }
  m_out.clear();
  m_outStart = 0;
  return true;
}

bool ClientSocket::WriteQueued() {
  std::lock_guard<std::mutex> hold(m_mutex);
  return m_open && WriteLocked();
}

bool ClientSocket::QueueEmpty() {
  std::lock_guard<std::mutex> hold(m_mutex);
  return m_outStart >= m_out.size();
}

ClientSocket::Read ClientSocket::ReadSome(Frame* frame) {
  // The body is read in chunks of at most this, its room grown as they come.
  constexpr size_t kChunk = 64 * 1024;
  for (;;) {
    uint8_t* into;
    size_t wanted;
    if (m_headerHave < sizeof m_header) {
      into = m_header + m_headerHave;
      wanted = sizeof m_header - m_headerHave;
    } else {
      wanted = std::min(m_bodyLength - m_bodyHave, kChunk);
      try {
        if (m_body.size() < m_bodyHave + wanted) m_body.resize(m_bodyHave + wanted);
      } catch (const std::bad_alloc&) { return Read::kEnded; }
      into = m_body.data() + m_bodyHave;
    }
    if (wanted > 0) {
      const ssize_t n = ::recv(m_fd, into, wanted, MSG_DONTWAIT);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return Read::kMore;
      if (n <= 0) return Read::kEnded;
      if (m_headerHave < sizeof m_header) {
        m_headerHave += static_cast<size_t>(n);
        if (m_headerHave < sizeof m_header) continue;
        m_bodyLength = be::get32(m_header + 12);
        m_bodyHave = 0;
        if (m_bodyLength > m_maxMessage) return Read::kTooLong;
        if (m_bodyLength > 0) continue;
      } else {
        m_bodyHave += static_cast<size_t>(n);
        if (m_bodyHave < m_bodyLength) continue;
      }
    }
    // A whole frame.
    frame->first = be::get32(m_header);
    frame->type = be::get32(m_header + 4);
    frame->key = be::get32(m_header + 8);
    frame->body = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
    if (!frame->body || frame->body->Alloc(static_cast<unsigned long>(m_bodyLength)) != GX_OK) return Read::kEnded;
    if (m_bodyLength > 0) std::memcpy(frame->body->GetAddress(), m_body.data(), m_bodyLength);
    m_headerHave = 0;
    m_bodyLength = m_bodyHave = 0;
    std::vector<uint8_t>().swap(m_body);
    return Read::kFrame;
  }
}

}  // namespace gx::tas
