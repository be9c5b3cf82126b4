/*
 * Delivers one mail over a single IPv4 connection, one command at a time. SendMail checks its
 * arguments, resolves the server, connects and then runs the dialogue through CmdSMTP, which sends
 * a command and waits for the whole reply before the next may go out. The socket is non-blocking
 * and poll supplies the time-out, which bounds each single wait and not the mail as a whole.
 * Low-level failures come up as reply code 0, which SendMail turns into a problem text.
 */
#include "smtp_client.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "gx/engine_identity.h"
#include "gx/results.h"

namespace gx::tas {
namespace {

// Bounds one reply over all its lines, so a server that keeps sending continuation lines cannot
// hold the caller forever.
inline constexpr size_t kMaxReplyBytes = 65536;

// Hang-up and error count as ready, so that the caller's next socket call reports the actual
// failure. An interrupted poll starts again with the full time-out.
bool Wait(int fd, short events, unsigned timeoutSeconds) {
  pollfd p{fd, events, 0};
  int rc;
  do {
    rc = ::poll(&p, 1, static_cast<int>(timeoutSeconds * 1000));
  } while (rc < 0 && errno == EINTR);
  return rc == 1 && (p.revents & (events | POLLHUP | POLLERR));
}

bool SendAll(int fd, const std::string& bytes, unsigned timeoutSeconds) {
  size_t at = 0;
  while (at < bytes.size()) {
    if (!Wait(fd, POLLOUT, timeoutSeconds)) return false;
    // send may take only part of the bytes, so `at` moves on by what was taken. MSG_NOSIGNAL turns
    // a closed connection into an error return instead of a SIGPIPE that could end the process.
    const ssize_t put = ::send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
    if (put < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    if (put <= 0) return false;
    at += static_cast<size_t>(put);
  }
  return true;
}

// One reply: lines until one whose fourth byte is not "-". Its code, or 0.
int ReadReply(int fd, unsigned timeoutSeconds) {
  std::string line;
  size_t total = 0;
  for (;;) {
    // Reading byte by byte takes nothing beyond the reply's last line feed, so no buffer has to be
    // carried to the next call.
    char c;
    if (!Wait(fd, POLLIN, timeoutSeconds)) return 0;
    const ssize_t got = ::recv(fd, &c, 1, 0);
    if (got < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    if (got <= 0 || ++total > kMaxReplyBytes) return 0;
    if (c != '\n') {
      // Longer lines are still read to their end, but only the first four characters matter, so
      // the rest need not be kept.
      if (line.size() < 512) line.push_back(c);
      continue;
    }
    if (line.size() < 3 || line[0] < '0' || line[0] > '9' || line[1] < '0' || line[1] > '9' || line[2] < '0' ||
        line[2] > '9')
      return 0;
    // For "250-one" followed by "250 two" the first line is discarded and the second returns 2*100
    // + 5*10 + 0 = 250. A bare "250" ends the reply as well, its fourth byte being the CR.
    if (line.size() > 3 && line[3] == '-') {
      line.clear();
      continue;
    }
    return (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
  }
}

int Connect(uint32_t address, uint16_t port, unsigned timeoutSeconds) {
  // Returns a connected socket the caller must close, or -1. Non-blocking mode lets connect return
  // at once so that Wait can bound it; close-on-exec keeps the socket out of programs started
  // meanwhile.
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(address);
  at.sin_port = htons(port);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) {
    int error = 0;
    socklen_t length = sizeof error;
    // Writable only means that the attempt has ended; SO_ERROR tells whether it succeeded.
    if (errno != EINPROGRESS || !Wait(fd, POLLOUT, timeoutSeconds) ||
        ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
      ::close(fd);
      return -1;
    }
  }
  return fd;
}

std::string LocalHost() {
  char name[128] = {};
  if (::gethostname(name, sizeof name - 1) != 0 || !name[0]) return {};
  return name;
}

}  // namespace

bool UsableMailHost(const std::string& host) {
  // 253 characters is the longest host name DNS allows. The character set below has no colon, so
  // "host:25" and IPv6 addresses are refused.
  if (host.empty() || host.size() > 253 || host.front() == '.' || host.front() == '-') return false;
  for (char c : host)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-'))
      return false;
  return true;
}

std::string MailMessage(const std::string& sender, const std::string& text) {
  char date[64] = {};
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::strftime(date, sizeof date, "%a, %d %b %Y %H:%M:%S %z", &local);
  // "Subject: A\nbody" is split at the first line feed, and the empty line that ends the headers
  // goes between the halves. A text without a line feed becomes a subject with an empty body.
  const size_t subjectEnd = text.find('\n');
  const std::string subject = text.substr(0, subjectEnd);
  const std::string body = subjectEnd == std::string::npos ? "" : text.substr(subjectEnd + 1);
  return "From: " + sender + "\nDate: " + date + "\n" + subject + "\n\n" + body;
}

// An empty command just reads, which is how the greeting is fetched. The mail text also passes
// through here, and the added CR LF completes its closing "." line.
int CmdSMTP(int fd, const std::string& command, unsigned timeoutSeconds) {
  if (!command.empty() && !SendAll(fd, command + "\r\n", timeoutSeconds)) return 0;
  return ReadReply(fd, timeoutSeconds);
}

HRESULT SendMail(const std::string& server, const std::string& sender, const std::vector<std::string>& recipients,
                 const std::string& message, uint16_t port, unsigned timeoutSeconds, MailOutcome* outcome) {
  MailOutcome ignored;
  if (!outcome) outcome = &ignored;
  *outcome = MailOutcome{};
  if (server.empty() || sender.empty() || recipients.empty()) {
    outcome->problem = "no mail server, sender or recipient";
    return GXE_POINTER;
  }
  if (!UsableMailHost(server)) {
    outcome->problem = "the mail server is no host name or address";
    return GXE_NOTAVAILABLE;
  }
  const uint32_t address = GXHostStringToINET(server.c_str());
  if (address == 0) {
    outcome->problem = "the mail server's address is unknown";
    return GXE_NOTAVAILABLE;
  }
  std::string local = LocalHost();
  if (local.empty()) local = server.substr(0, 127);
  const int fd = Connect(address, port, timeoutSeconds);
  if (fd < 0) {
    outcome->problem = "no connection";
    return GXE_NOTAVAILABLE;
  }
  // Once connected, an error return has to go through here, or the socket would stay open.
  auto fail = [&](const char* what) {
    outcome->problem = what;
    ::close(fd);
    return GXE_NOTAVAILABLE;
  };
  if (CmdSMTP(fd, "", timeoutSeconds) != 220) return fail("no greeting");
  if (CmdSMTP(fd, "HELO " + local, timeoutSeconds) != 250) return fail("HELO refused");
  if (CmdSMTP(fd, "MAIL FROM:<" + sender + ">", timeoutSeconds) != 250) return fail("MAIL refused");
  size_t accepted = 0;
  for (const std::string& recipient : recipients) {
    // Code 0 means the connection failed and ends the mail, whereas a code such as 550 concerns
    // this recipient alone.
    const int code = CmdSMTP(fd, "RCPT TO:<" + recipient + ">", timeoutSeconds);
    if (code == 250 || code == 251) ++accepted;
    else if (code == 0) return fail("no reply to RCPT");
    else outcome->refused.push_back(recipient);
  }
  if (accepted == 0) {
    CmdSMTP(fd, "QUIT", timeoutSeconds);
    return fail("no recipient accepted");
  }
  if (CmdSMTP(fd, "DATA", timeoutSeconds) != 354) return fail("DATA refused");
  std::string data;
  for (size_t at = 0; at < message.size();) {
    size_t end = message.find('\n', at);
    if (end == std::string::npos) end = message.size();
    std::string line = message.substr(at, end - at);
    // A CR already before the line feed is removed, since CR LF is added below and would double
    // it.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // A line holding only "." would end the mail early. "a\n.b\n" goes out as "a", "..b" and the
    // closing ".", each with CR LF.
    if (!line.empty() && line[0] == '.') data += '.';
    data += line + "\r\n";
    at = end + 1;
  }
  data += ".";
  if (CmdSMTP(fd, data, timeoutSeconds) != 250) return fail("the mail was not taken");
  // The server has already taken the mail, so a failed QUIT does not change the result.
  CmdSMTP(fd, "QUIT", timeoutSeconds);
  ::close(fd);
  return GX_OK;
}

}  // namespace gx::tas
