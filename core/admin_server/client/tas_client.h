// libtasclient: a client of the administration server. It holds no
// installation key: it opens with the client hello, logs in, and calls
// commands, each answered by one bounded reply.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gx/results.h"
#include "gx/types.h"

namespace gx::tas::client {

// One reply: the status (0 success, 1 failure), the prefix's text and the
// command's data behind it.
struct Reply {
  uint8_t status = 1;
  std::string text;
  std::vector<uint8_t> data;
};

class TasClient {
 public:
  // `maxReplyBytes` bounds every reply taken, `replyWaitMs` the wait for it.
  explicit TasClient(size_t maxReplyBytes = 16u << 20, unsigned long replyWaitMs = 600000);
  ~TasClient();
  TasClient(const TasClient&) = delete;
  TasClient& operator=(const TasClient&) = delete;

  // Connects to the administration server at the IPv4 address (host order)
  // and port; a connection open before is closed.
  HRESULT Connect(uint32_t address, uint16_t port);
  // The same over TLS 1.3 (an administration port on another interface
  // than loopback): the server's certificate must verify against the CA
  // certificates of `caFile` and hold `host` (empty: the dotted address).
  // GXE_CONN_PROOF, with the reason in *problem, when TLS fails.
  HRESULT ConnectTls(uint32_t address, uint16_t port, const std::string& caFile, const std::string& host = "",
                     std::string* problem = nullptr);
  // LOGIN: 0 when the server took it (reply status 0 and the numbers 1, 0).
  HRESULT Login(const std::string& user, const std::string& password, Reply* reply = nullptr);
  // One command with its payload (the 24-byte header goes in front): 0 and
  // the reply, or the connection's code.
  HRESULT Call(uint16_t command, const std::vector<uint8_t>& payload, Reply* reply);
  // As Call for the commands whose reply carries request id 0 (250, 260):
  // the request is sent on its own and the next message that comes is its
  // reply, taken within the reply wait.
  HRESULT CallUnkeyed(uint16_t command, const std::vector<uint8_t>& payload, Reply* reply);
  // As Call, with a whole message of its own (header included) and type word.
  HRESULT CallRaw(uint32_t type, const std::vector<uint8_t>& message, Reply* reply);
  void Close();

 private:
  // The client connection over `fd`, one end of the socket pair whose
  // other end carries the TLS session to address:port.
  HRESULT OpenOverTls(int fd, uint32_t address, uint16_t port);

  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

// Payloads of the file and registration commands, and what their replies
// hold.
// Texts, each with its zero, one after the other.
std::vector<uint8_t> TextsPayload(const std::vector<std::string>& texts);
// PUTFILE: the remote path's text, then the bytes.
std::vector<uint8_t> PutFilePayload(const std::string& remote, const std::vector<uint8_t>& bytes);
// PUTTEXTFILE: the path, the client's line break ("\r\n" or "\n"), the
// 32-bit length and the bytes.
std::vector<uint8_t> PutTextPayload(const std::string& remote, const std::string& lineBreak,
                                    const std::vector<uint8_t>& bytes);
// A CHECKFILES entry "tag!remote#checksum" of the local bytes.
std::string CheckEntry(const std::string& tag, const std::string& remote, const std::vector<uint8_t>& local);
// The result text at the start of a reply's data (up to its zero).
std::string ResultText(const Reply& reply);
// GETFILE and GETTEXTFILE: the 32-bit size and the bytes; false when the
// data holds fewer.
bool ReplyFile(const Reply& reply, std::vector<uint8_t>* bytes);
// DEPLOY, DEPLOYSTATUS, DEPLOYRESULT and LISTJARS: the texts before the
// closing 32-bit 0; false when the data does not end so.
bool ReplyDeployLines(const Reply& reply, std::vector<std::string>* lines);
// LISTPROJECTS: the projects' texts; false when the data is malformed.
bool ReplyProjects(const Reply& reply, std::vector<std::string>* projects);

// "host:port" (a name or dotted address, the port optional) as an IPv4
// address and port; false when it names none.
bool ParseServer(const std::string& text, uint32_t* address, uint16_t* port);

}  // namespace gx::tas::client
