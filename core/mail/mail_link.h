// GXMailLink: one TCP connection to a mail server, plain or under TLS, with
// the connect and every read and write bounded by a time-out, and a read
// buffer that hands out whole lines (never one recv per byte).
//
// TLS runs over memory buffers: the link moves the bytes between OpenSSL
// and the socket itself, so the same time-outs hold for the handshake and
// the records, and a peer that goes away never raises SIGPIPE.
#pragma once

#include <openssl/ssl.h>

#include <cstddef>
#include <cstdint>
#include <string>

class GXMailLink {
 public:
  enum class Got { Line, TooLong, Closed, TimedOut, Failed };
  enum class Connected { Yes, NoSocket, No };

  GXMailLink() = default;
  GXMailLink(const GXMailLink&) = delete;
  GXMailLink& operator=(const GXMailLink&) = delete;
  ~GXMailLink() { Close(); }

  // Connects to the IPv4 address (host order) and port; an open link is closed first.
  Connected Connect(uint32_t address, uint16_t port, int timeoutMs);
  // Takes over a connected stream socket (closed with the link), blocking
  // with the same time-outs as one Connect made.
  bool Adopt(int fd, int timeoutMs);
  bool IsOpen() const { return m_fd >= 0; }
  bool IsTls() const { return m_ssl != nullptr; }

  // Sends every byte; false when the connection fails or stalls past the time-out.
  bool Write(const char* data, size_t size);
  bool Write(const std::string& text) { return Write(text.data(), text.size()); }

  // The next line, with its line feed, into `line` (replaced). TooLong: no
  // line feed within maxBytes; the line is then not taken and the link is
  // to be closed. The whole line must come within the time-out.
  Got ReadLine(std::string& line, size_t maxBytes);
  // The same, appending the line to `out` (a message read line by line
  // without a copy of each line on the way).
  Got AppendLine(std::string& out, size_t maxBytes);

  // Puts the connection under TLS: the server's certificate must chain to a
  // certificate of caFile (empty: the system's store) and name serverName
  // (a host name or an IP address). False with the reason, and the link is
  // then to be closed; a byte received before the handshake is refused
  // (nothing the server sent in the clear may pass for protected data).
  bool StartTls(const std::string& caFile, const std::string& serverName, std::string& why);

  void Close();

 private:
  using Clock = long long;  // milliseconds of the monotonic clock
  static Clock Now();
  // Waits until the socket is ready for `events` or the deadline passes
  // (the connect; afterwards the socket blocks with its own time-outs).
  bool Wait(short events, Clock deadline);
  bool SendRaw(const char* data, size_t size);
  // Some bytes from the socket into `out`: >0 bytes, 0 closed, -1 timed
  // out, -2 failed.
  long RecvRaw(char* out, size_t size);
  // More bytes into the line buffer; false with m_fault set.
  bool Fill();
  bool FlushTls();
  bool FeedTls();

  static constexpr size_t kBuffer = 16384;
  int m_fd = -1;
  SSL_CTX* m_ctx = nullptr;
  SSL* m_ssl = nullptr;
  BIO* m_in = nullptr;   // bytes from the server, for OpenSSL (owned by m_ssl)
  BIO* m_out = nullptr;  // bytes OpenSSL has for the server (owned by m_ssl)
  std::string m_buffer;  // received and not yet handed out: m_buffer[m_begin, end)
  size_t m_begin = 0;
  Got m_fault = Got::Failed;
};
