#include "tas_client.h"

#include <arpa/inet.h>
#include <errno.h>
#include <netdb.h>
#include <poll.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "client_hello.h"
#include "conn_mgr.h"
#include "tcp_conn.h"
#include "gx/admin_wire.h"
#include "gx/bigendian.h"
#include "gx/file_checksum.h"
#include "tls_pump.h"
#include "gx/context_functions.h"
#include "gx/eventmgr.h"

namespace gx::tas::client {

struct TasClient::Impl {
  std::shared_ptr<gx::conn::ConnEnvironment> env;
  GXPtr<gx::conn::GXConnMgr> manager;
  GXPtr<IGXConn> conn;
  size_t maxReplyBytes;
  unsigned long replyWaitMs;
};

TasClient::TasClient(size_t maxReplyBytes, unsigned long replyWaitMs) : m_impl(new Impl) {
  m_impl->maxReplyBytes = maxReplyBytes;
  m_impl->replyWaitMs = replyWaitMs < 2 ? 2 : replyWaitMs;
  m_impl->env = gx::conn::MakeStandaloneEnvironment("", nullptr);
  m_impl->manager = GXPtr<gx::conn::GXConnMgr>::Adopt(new gx::conn::GXConnMgr(m_impl->env));
}

TasClient::~TasClient() {
  Close();
  m_impl->manager->Shutdown();
  m_impl->env->SetContext({});
}

void TasClient::Close() {
  if (m_impl->conn) m_impl->conn->Close();
  m_impl->conn.reset();
}

HRESULT TasClient::Connect(uint32_t address, uint16_t port) {
  Close();
  return m_impl->manager->MakeClientConn(address, port, m_impl->conn.put());
}

HRESULT TasClient::ConnectTls(uint32_t address, uint16_t port, const std::string& caFile, const std::string& host,
                              std::string* problem) {
  Close();
  std::string ignored;
  if (!problem) problem = &ignored;
  SSL_CTX* context = gx::tas::tls::NewClientContext(caFile, problem);
  if (!context) return GXE_CONN_PROOF;
  const int tcp = gx::tas::tls::ConnectTcp(address, port);
  SSL* ssl = nullptr;
  if (tcp < 0) {
    *problem = "cannot connect";
  } else {
    in_addr dotted{};
    dotted.s_addr = htonl(address);
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &dotted, text, sizeof text);
    ssl = gx::tas::tls::Connect(context, tcp, host.empty() ? text : host, 10, problem);
  }
  // The plain side: one end of a socket pair, the TLS session behind the
  // other. No other process can reach it (a loopback port could be taken
  // by any local process that connects first).
  int pair[2] = {-1, -1};
  if (!ssl || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
    if (ssl) SSL_free(ssl);
    if (tcp >= 0) ::close(tcp);
    SSL_CTX_free(context);
    return GXE_CONN_PROOF;
  }
  const int plain = pair[1];
  try {
    std::thread([context, ssl, tcp, plain] {
      gx::tas::tls::PumpTls(ssl, tcp, plain);
      ::close(plain);
      SSL_free(ssl);
      ::close(tcp);
      SSL_CTX_free(context);
    }).detach();
  } catch (const std::system_error&) {
    SSL_free(ssl);
    ::close(tcp);
    ::close(pair[0]);
    ::close(pair[1]);
    SSL_CTX_free(context);
    return GXE_OUTOFMEMORY;
  }
  return OpenOverTls(pair[0], address, port);
}

HRESULT TasClient::OpenOverTls(int fd, uint32_t address, uint16_t port) {
  // The client hello and its answer, as a client connection opens, within
  // the connection time-out.
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(m_impl->env->connectTimeoutSeconds.load());
  auto exchange = [&](uint8_t* bytes, size_t n, bool sending) {
    for (size_t done = 0; done < n;) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
      pollfd p{fd, static_cast<short>(sending ? POLLOUT : POLLIN), 0};
      if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) != 1) return false;
      const ssize_t got = sending ? ::send(fd, bytes + done, n - done, MSG_NOSIGNAL) : ::recv(fd, bytes + done, n - done, 0);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return false;
      done += static_cast<size_t>(got);
    }
    return true;
  };
  uint8_t hello[gx::conn::kClientHelloBytes], answer[gx::conn::kClientHelloBytes];
  std::memcpy(hello, gx::conn::kClientHelloMark, sizeof hello);
  if (!exchange(hello, sizeof hello, true) || !exchange(answer, sizeof answer, false) ||
      std::memcmp(answer, gx::conn::kClientHelloMark, sizeof answer) != 0) {
    ::close(fd);
    return GXE_CONN_PROOF;
  }
  in_addr dotted{};
  dotted.s_addr = htonl(address);
  char text[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &dotted, text, sizeof text);
  gx::conn::GXTcpConn* made = nullptr;
  if (HRESULT hr = gx::conn::GXTcpConn::Open(fd, std::string(text) + ":" + std::to_string(port), m_impl->env, &made);
      hr != GX_OK)
    return hr;
  m_impl->conn = GXPtr<IGXConn>::Adopt(made);
  return GX_OK;
}

namespace {

std::vector<uint8_t> Message(const std::vector<uint8_t>& payload) {
  std::vector<uint8_t> message(GXADMIN_HEADER_BYTES + payload.size());
  unsigned char* cursor = message.data();
  const unsigned char record[8] = {0, 0, 0, 1, 0, 0, 0, 0};
  GXSetInPrefix(&cursor, record, 1);
  if (!payload.empty()) memcpy(message.data() + GXADMIN_HEADER_BYTES, payload.data(), payload.size());
  return message;
}

// The status prefix and what follows it.
HRESULT TakeReply(IGXBuffer* answer, size_t maxBytes, Reply* reply) {
  const uint8_t* bytes = answer ? static_cast<const uint8_t*>(answer->GetAddress()) : nullptr;
  const size_t length = bytes ? answer->GetSize() : 0;
  if (length > maxBytes) return GXE_OUTOFMEMORY;
  char text[GXADMIN_TEXT_MAX + 1] = {};
  const unsigned long prefix =
      bytes ? GXCheckOutPrefix(bytes, static_cast<unsigned long>(length), &reply->status, text, sizeof text) : 0;
  if (prefix == 0) return GXE_NOTAVAILABLE;
  reply->text = text;
  reply->data.assign(bytes + prefix, bytes + length);
  return GX_OK;
}

}  // namespace

HRESULT TasClient::CallRaw(uint32_t type, const std::vector<uint8_t>& message, Reply* reply) {
  *reply = Reply{};
  if (!m_impl->conn) return GXE_NOTAVAILABLE;
  auto buffer = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
  if (!buffer || buffer->Alloc(message.size()) != GX_OK) return GXE_OUTOFMEMORY;
  if (!message.empty()) memcpy(buffer->GetAddress(), message.data(), message.size());
  GXPtr<IGXEvent> event;
  HRESULT hr = m_impl->conn->SendBufferRequest(type, buffer.get(), event.put());
  if (hr != GX_OK) return hr;
  GXPtr<IGXBuffer> answer;
  hr = m_impl->conn->GetNextBuffer(event.get(), m_impl->replyWaitMs, answer.put(), nullptr);
  if (hr == GXE_CONN_TIMEOUT) m_impl->conn->ForgetRequest(event.get());
  if (hr != GXCONN_S_LAST) return hr == GX_OK ? GXE_NOTAVAILABLE : hr;
  return TakeReply(answer.get(), m_impl->maxReplyBytes, reply);
}

HRESULT TasClient::CallUnkeyed(uint16_t command, const std::vector<uint8_t>& payload, Reply* reply) {
  *reply = Reply{};
  if (!m_impl->conn) return GXE_NOTAVAILABLE;
  const std::vector<uint8_t> message = Message(payload);
  HRESULT hr = m_impl->conn->Send(GXCONN_ONEWAY, 0x04000000u | command, 0, message.data(),
                                  static_cast<unsigned long>(message.size()), 0);
  if (hr != GX_OK) return hr;
  // RecvBuffer has no time bound of its own: a watch closes the
  // connection when no reply came within the reply wait.
  std::mutex lock;
  std::condition_variable changed;
  bool answered = false, closed = false;
  GXPtr<IGXConn> conn = m_impl->conn;
  std::thread watch([&] {
    std::unique_lock<std::mutex> hold(lock);
    if (!changed.wait_for(hold, std::chrono::milliseconds(m_impl->replyWaitMs), [&] { return answered; })) {
      closed = true;
      conn->Close();
    }
  });
  unsigned long first = 0, type = 0, key = 0;
  GXPtr<IGXBuffer> answer;
  hr = m_impl->conn->RecvBuffer(&first, &type, &key, answer.put());
  {
    std::lock_guard<std::mutex> hold(lock);
    answered = true;
  }
  changed.notify_all();
  watch.join();
  if (closed) {
    m_impl->conn.reset();
    return GXE_CONN_TIMEOUT;
  }
  if (hr != GX_OK) return hr;
  return TakeReply(answer.get(), m_impl->maxReplyBytes, reply);
}

HRESULT TasClient::Call(uint16_t command, const std::vector<uint8_t>& payload, Reply* reply) {
  return CallRaw(0x04000000u | command, Message(payload), reply);
}

HRESULT TasClient::Login(const std::string& user, const std::string& password, Reply* out) {
  std::vector<uint8_t> payload;
  payload.reserve(user.size() + password.size() + 2);
  payload.insert(payload.end(), user.begin(), user.end());
  payload.push_back(0);
  payload.insert(payload.end(), password.begin(), password.end());
  payload.push_back(0);
  Reply reply;
  const HRESULT hr = Call(10, payload, &reply);
  explicit_bzero(payload.data(), payload.size());
  if (out) *out = reply;
  if (hr != GX_OK) return hr;
  const bool ok = reply.status == 0 && reply.data.size() >= 8 && reply.data[3] == 1;
  return ok ? GX_OK : GXE_NOTAVAILABLE;
}

bool ParseServer(const std::string& text, uint32_t* address, uint16_t* port) {
  std::string host = text;
  const size_t colon = text.rfind(':');
  if (colon != std::string::npos) {
    host = text.substr(0, colon);
    char* end = nullptr;
    const unsigned long number = strtoul(text.c_str() + colon + 1, &end, 10);
    if (!end || *end || number == 0 || number > 65535) return false;
    *port = static_cast<uint16_t>(number);
  }
  in_addr parsed{};
  if (inet_pton(AF_INET, host.c_str(), &parsed) == 1) {
    *address = ntohl(parsed.s_addr);
    return true;
  }
  addrinfo hints{};
  hints.ai_family = AF_INET;
  addrinfo* found = nullptr;
  if (host.empty() || getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) return false;
  *address = ntohl(reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr.s_addr);
  freeaddrinfo(found);
  return true;
}

std::vector<uint8_t> TextsPayload(const std::vector<std::string>& texts) {
  std::vector<uint8_t> payload;
  for (const std::string& text : texts) {
    payload.insert(payload.end(), text.begin(), text.end());
    payload.push_back(0);
  }
  return payload;
}

std::vector<uint8_t> PutFilePayload(const std::string& remote, const std::vector<uint8_t>& bytes) {
  std::vector<uint8_t> payload = TextsPayload({remote});
  payload.insert(payload.end(), bytes.begin(), bytes.end());
  return payload;
}

std::vector<uint8_t> PutTextPayload(const std::string& remote, const std::string& lineBreak,
                                    const std::vector<uint8_t>& bytes) {
  std::vector<uint8_t> payload = TextsPayload({remote, lineBreak});
  payload.resize(payload.size() + 4);
  gx::be::put32(payload.data() + payload.size() - 4, static_cast<uint32_t>(bytes.size()));
  payload.insert(payload.end(), bytes.begin(), bytes.end());
  return payload;
}

std::string CheckEntry(const std::string& tag, const std::string& remote, const std::vector<uint8_t>& local) {
  return tag + "!" + remote + "#" + std::to_string(GXChecksumBytes(local.data(), local.size()));
}

std::string ResultText(const Reply& reply) {
  const auto zero = std::find(reply.data.begin(), reply.data.end(), 0);
  return std::string(reply.data.begin(), zero);
}

bool ReplyDeployLines(const Reply& reply, std::vector<std::string>* lines) {
  lines->clear();
  const std::vector<uint8_t>& d = reply.data;
  if (d.size() < 4 || d[d.size() - 4] || d[d.size() - 3] || d[d.size() - 2] || d[d.size() - 1]) return false;
  const auto end = d.end() - 4;
  for (auto at = d.begin(); at != end;) {
    const auto zero = std::find(at, end, 0);
    if (zero == end) return false;
    lines->emplace_back(at, zero);
    at = zero + 1;
  }
  return true;
}

bool ReplyFile(const Reply& reply, std::vector<uint8_t>* bytes) {
  if (reply.data.size() < 4) return false;
  const uint32_t size = gx::be::get32(reply.data.data());
  if (reply.data.size() - 4 < size) return false;
  bytes->assign(reply.data.begin() + 4, reply.data.begin() + 4 + size);
  return true;
}

bool ReplyProjects(const Reply& reply, std::vector<std::string>* projects) {
  projects->clear();
  if (reply.data.size() < 4) return false;
  const uint32_t count = gx::be::get32(reply.data.data());
  size_t at = 4;
  for (uint32_t i = 0; i < count; ++i) {
    const auto begin = reply.data.begin() + static_cast<long>(at);
    const auto zero = std::find(begin, reply.data.end(), 0);
    if (zero == reply.data.end()) return false;
    projects->emplace_back(begin, zero);
    at += projects->back().size() + 1;
  }
  return true;
}

}  // namespace gx::tas::client
