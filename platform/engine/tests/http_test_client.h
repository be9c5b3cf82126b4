// A small HTTP/1.1 client over a plain socket for the front door's tests:
// it sends exactly the bytes it is given (malformed ones included) and reads
// replies framed by Content-Length, with generous bounds on every wait.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>

namespace gx::engine::test {

struct HttpResponse {
  int status = 0;                              // 0: no complete reply came
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;

  std::string Header(const std::string& lowerName) const {
    auto it = headers.find(lowerName);
    return it == headers.end() ? "" : it->second;
  }
};

class TestHttpClient {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::seconds kWait{30};

  TestHttpClient() = default;
  explicit TestHttpClient(uint16_t port) { Connect(port); }
  ~TestHttpClient() { Close(); }
  TestHttpClient(const TestHttpClient&) = delete;
  TestHttpClient& operator=(const TestHttpClient&) = delete;

  // `from` is the loopback address the client connects from (127.0.0.1
  // unless given), so that tests can be several peers.
  bool Connect(uint16_t port, const char* from = nullptr) {
    Close();
    m_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_fd >= 0 && from) {
      sockaddr_in source{};
      source.sin_family = AF_INET;
      inet_pton(AF_INET, from, &source.sin_addr);
      if (bind(m_fd, reinterpret_cast<sockaddr*>(&source), sizeof(source)) != 0) Close();
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (m_fd >= 0 && connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0)
      return true;
    Close();
    return false;
  }
  bool Connected() const { return m_fd >= 0; }

  bool Send(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t n = send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n <= 0) return false;
      bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
  }

  // One reply; for a reply to HEAD the body is not read. Nothing (status 0)
  // when it has not come within `within`.
  HttpResponse Read(bool head = false, Clock::duration within = kWait) {
    const auto deadline = Clock::now() + within;
    size_t end;
    while ((end = m_buffer.find("\r\n\r\n")) == std::string::npos)
      if (!Fill(deadline)) return {};
    HttpResponse response = ParseHead(m_buffer.substr(0, end));
    m_buffer.erase(0, end + 4);
    if (head || response.status == 100) return response;
    const size_t length = std::stoul("0" + response.Header("content-length"));
    while (m_buffer.size() < length)
      if (!Fill(deadline)) return {};
    response.body = m_buffer.substr(0, length);
    m_buffer.erase(0, length);
    return response;
  }

  // True when the server ends the connection without sending anything more.
  bool ClosedByPeer() {
    const auto deadline = Clock::now() + kWait;
    const size_t before = m_buffer.size();
    while (Fill(deadline)) {
    }
    return m_eof && m_buffer.size() == before;
  }

  void Close() {
    if (m_fd >= 0) close(m_fd);
    m_fd = -1;
    m_buffer.clear();
    m_eof = false;
  }

 private:
  static HttpResponse ParseHead(const std::string& head) {
    HttpResponse response;
    size_t lineEnd = head.find("\r\n");
    const std::string statusLine = head.substr(0, lineEnd);
    if (statusLine.size() >= 12) response.status = std::atoi(statusLine.c_str() + 9);
    while (lineEnd != std::string::npos) {
      const size_t start = lineEnd + 2;
      lineEnd = head.find("\r\n", start);
      const std::string line =
          head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
      const size_t colon = line.find(':');
      if (colon == std::string::npos) continue;
      std::string name = line.substr(0, colon);
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      response.headers[name] = line.substr(line.find_first_not_of(' ', colon + 1));
    }
    return response;
  }

  // Reads more; false at the end of the stream, on an error or at the deadline.
  bool Fill(Clock::time_point deadline) {
    if (m_fd < 0 || m_eof) return false;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    pollfd ready{m_fd, POLLIN, 0};
    if (poll(&ready, 1, static_cast<int>(left.count())) <= 0) return false;
    char chunk[65536];
    const ssize_t n = recv(m_fd, chunk, sizeof(chunk), 0);
    if (n <= 0) {
      m_eof = true;  // an orderly end or a reset: the server is gone either way
      return false;
    }
    m_buffer.append(chunk, static_cast<size_t>(n));
    return true;
  }

  int m_fd = -1;
  std::string m_buffer;
  bool m_eof = false;
};

// "METHOD target HTTP/1.1" with a Host header, the extra header lines given
// (each ending in CRLF) and the body with its Content-Length.
inline std::string HttpRequestText(const std::string& method, const std::string& target,
                                   const std::string& headers = "", const std::string& body = "") {
  std::string text = method + " " + target + " HTTP/1.1\r\nHost: test.example\r\n" + headers;
  if (!body.empty()) text += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  return text + "\r\n" + body;
}

}  // namespace gx::engine::test
