// TLS for the administration port on an interface other than loopback: the
// connection framing stays what it is on a plain connection, and a TLS 1.3
// connection carries its bytes. The server ends TLS in front of its plain
// client listener; a client starts TLS behind a plain local port. Between
// the two, PumpTls moves the bytes both ways until either side ends.
#pragma once

#include <openssl/ssl.h>

#include <sys/types.h>

#include <string>
#include <vector>

namespace gx::tas::tls {

// A server context (TLS 1.3 only) with the certificate chain and key in
// PEM files; null with the reason in *problem.
SSL_CTX* NewServerContext(const std::string& certificateFile, const std::string& keyFile, std::string* problem);
// A client context (TLS 1.3 only) that verifies the server against the CA
// certificates in the PEM file; null with the reason in *problem.
SSL_CTX* NewClientContext(const std::string& caFile, std::string* problem);

// The handshake on the connected socket fd within `timeoutSeconds`: the
// session, or null with the reason. `host` (client side) is the name or
// dotted address the server's certificate must hold.
SSL* Accept(SSL_CTX* context, int fd, int timeoutSeconds, std::string* problem);
SSL* Connect(SSL_CTX* context, int fd, const std::string& host, int timeoutSeconds, std::string* problem);

// Moves bytes between a client's socket (through the TLS session on it, or
// in clear when there is none) and a plain socket, both made non-blocking,
// as far as they move without waiting: the steps of a relay that a poll
// loop drives. Each way holds at most 64 KiB that the other side has not
// taken. Frees neither the session nor the sockets.
class Pipe {
 public:
  Pipe(SSL* ssl, int clientFd, int plainFd);
  // Moves what can move now; false once the relay is over (either side
  // ended or failed: the TLS session is shut down when the plain side
  // ended and all it sent went out).
  bool Step();
  // What to wait for on each socket before the next Step.
  short ClientEvents() const;
  short PlainEvents() const;

 private:
  ssize_t ReadClient(char* into, size_t n);
  ssize_t WriteClient(const char* from, size_t n);

  SSL* m_ssl;
  int m_client, m_plain;
  std::vector<char> m_toClient, m_toPlain;
  bool m_plainOpen = true, m_clientOpen = true, m_clientWantsWrite = false;
};

// Moves bytes between the TLS session on tlsFd and the plain socket
// plainFd until one side ends or fails; then shuts the session down. Frees
// neither the session nor the sockets.
void PumpTls(SSL* ssl, int tlsFd, int plainFd);

// A plain TCP connection to the IPv4 address (host order) and port; -1
// when it cannot be made.
int ConnectTcp(uint32_t address, uint16_t port);

}  // namespace gx::tas::tls
