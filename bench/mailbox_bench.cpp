// Retrieve of 100 messages of 10 KiB from dovecot on loopback through a
// mailbox, beside a minimal POP3 reader of the same commands (STAT, then
// RETR 1..100 read to their dot lines and un-stuffed) on a buffered plain
// socket, in the same run against the same server. Both sides keep their
// connection open and log in before the timing; the rounds alternate.
//   mailbox_bench [rounds]   (default 30; prints the medians and the ratio)
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "gx/context_functions.h"
#include "gx/engine_identity.h"
#include "gx/eventlog.h"
#include "gx/gds.h"
#include "gx/iids.h"
#include "gx/mailbox.h"
#include "gx/ptr.h"
#include "mail_servers.h"
#include "mailbox_module.h"
#include "plain_socket.h"

namespace {

// Times two POP3 clients in turn on the same mailbox contents and accepts a round only if both
// read the same number of bytes. The messages are delivered first, then both clients log in once,
// and each round fetches everything through one and then the other. Wall and CPU time are sampled
// around each fetch alone, with checking and freeing kept outside. The medians of the kept rounds
// give the printed ratio.
constexpr int kMessages = 100;
constexpr size_t kMessageBytes = 10 * 1024;

// A message of about 10 KiB in lines of 72 characters, some of them starting with a dot.
std::string Message(int n) {
  std::string text = "From: bench@example.com\nSubject: message " + std::to_string(n) + "\n\n";
  // Each line is 71 letters and a newline, and every 17th has a dot in front, so the server has
  // dots to stuff and both clients have dots to remove. Message 1 starts its body with a dot and
  // 71 times "b". The text ends up less than one line over the limit.
  for (int line = 0; text.size() < kMessageBytes; ++line)
    text += (line % 17 == 0 ? "." : "") + std::string(71, static_cast<char>('a' + (n + line) % 26)) + "\n";
  return text;
}

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

double CpuSeconds() {
  // Covers all threads of this process, but not the server's own processes.
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The plain reader: the same commands as the mailbox's Retrieve.
class PlainPop3 {
 public:
  bool Open(int port) {
    m_fd = socket(AF_INET, SOCK_STREAM, 0);
    const int on = 1;
    // Sends each short command at once instead of letting the kernel hold it back to join later
    // data.
    setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return false;
    m_lines = std::make_unique<PlainLineReader>(m_fd);
    // The server speaks first, so its greeting must be read before USER. Otherwise each later
    // reply would be matched to the wrong command.
    return Reply() && Command(std::string("USER ") + mailtest::kUser) &&
           Command(std::string("PASS ") + mailtest::kPassword);
  }
  // STAT, then every message; the texts' total size.
  size_t RetrieveAll() {
    std::string line;
    if (!Command("STAT", &line)) return 0;
    // Skips "+OK " and stops at the next space: "+OK 100 1024000" gives 100.
    const int count = std::atoi(line.c_str() + 4);
    size_t total = 0;
    for (int n = 1; n <= count; ++n) {
      if (!Command("RETR " + std::to_string(n))) return 0;
      std::string text;
      for (;;) {
        if (!m_lines->Line(line)) return 0;
        // Tested before the dots are removed. A message line holding a single dot arrives as "..",
        // so it cannot be taken for the end.
        if (line == ".\r\n") break;
        // Starts copying at the second character of a stuffed line: "..bbb" is stored as ".bbb",
        // with its line ending kept.
        text.append(line, line.compare(0, 2, "..") == 0 ? 1 : 0, std::string::npos);
      }
      total += text.size();
    }
    return total;
  }
  ~PlainPop3() {
    if (m_fd >= 0) {
      Command("QUIT");
      close(m_fd);
    }
  }

 private:
  bool Reply(std::string* line = nullptr) {
    std::string l;
    if (!m_lines->Line(l)) return false;
    if (line) *line = l;
    return l.compare(0, 3, "+OK") == 0;
  }
  // Sends one command and reads one reply line. The text that follows a RETR reply stays in the
  // reader for the caller to consume.
  bool Command(const std::string& command, std::string* line = nullptr) {
    const std::string text = command + "\r\n";
    return WriteAll(m_fd, text.data(), text.size()) && Reply(line);
  }
  int m_fd = -1;
  std::unique_ptr<PlainLineReader> m_lines;
};

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  // For an even count this is the upper of the two middle values: index 15 of 30. The vector must
  // not be empty.
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  // At least one round always runs, so Median never gets an empty vector; text that is not a
  // number also gives 1.
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
  mailtest::TempDir dir("mailbox_bench");
  mailtest::Dovecot server(dir);
  // Delivered before either client logs in, because a POP3 session works on the messages present
  // when it opened.
  for (int n = 1; n <= kMessages; ++n) server.Deliver(Message(n));

  mailtest::WriteFile(dir / "gx.conf", "[" + std::string(GX_GDS_SERVER_ROOT) + "\\BENCH\\MAILBOX]\nPOP3Port = " +
                                           std::to_string(server.Port()) + "\nPOP3TLS = 0\n");
  GXGDSSetConfigFile((dir / "gx.conf").c_str());
  GXSetEngineIdentity("BENCH", 1);
  GXPtr<IGXContext> context = GXPtr<IGXContext>::Adopt(GXCreateContext());
  GXPtr<IGXModuleMailbox> module = GXPtr<IGXModuleMailbox>::Adopt(new GXMailboxModule());
  module->Init(context.get());
  GXPtr<IGXObject> object;
  if (module->CreateMailbox("127.0.0.1", mailtest::kUser, mailtest::kPassword, nullptr, object.put()) != GX_OK) {
    std::fprintf(stderr, "mailbox_bench: no mailbox\n");
    return 1;
  }
  GXPtr<IGXMailbox> box = object.as<IGXMailbox>(IID_IGXMailbox);
  PlainPop3 plain;
  if (box->Open(GXMAILBOX_POP3) != GX_OK || !plain.Open(server.Port())) {
    std::fprintf(stderr, "mailbox_bench: cannot log in\n%s", server.Log().c_str());
    return 1;
  }

  std::vector<double> boxWall, boxCpu, plainWall, plainCpu;
  size_t boxBytes = 0, plainBytes = 0;
  for (int r = 0; r < rounds + 2; ++r) {  // the first two warm both up
    auto t0 = std::chrono::steady_clock::now();
    double c0 = CpuSeconds();
    GXPtr<IGXValList> read;
    if (box->Retrieve(0, 0, read.put()) != GX_OK || !read || read->GetCount() != kMessages) {
      std::fprintf(stderr, "mailbox_bench: Retrieve failed\n");
      return 1;
    }
    // Both clocks are read before the texts are measured, so the strlen pass below is not charged
    // to the mailbox.
    const double wall = Seconds(std::chrono::steady_clock::now() - t0), cpu = CpuSeconds() - c0;
    boxBytes = 0;
    for (int n = 1; n <= kMessages; ++n) {
      const char* text = nullptr;
      GXGetValListString(read.get(), std::to_string(n).c_str(), &text);
      boxBytes += text ? std::strlen(text) : 0;
    }
    // Frees the mailbox's texts now, so that the work does not fall into the plain reader's time.
    read.reset();
    t0 = std::chrono::steady_clock::now();
    c0 = CpuSeconds();
    plainBytes = plain.RetrieveAll();
    const double plainW = Seconds(std::chrono::steady_clock::now() - t0), plainC = CpuSeconds() - c0;
    // Both totals count texts with the dots removed, so they must match. A plain read that failed
    // returns 0 and ends the run here too.
    if (plainBytes != boxBytes) {
      std::fprintf(stderr, "mailbox_bench: the two sides read %zu and %zu bytes\n", boxBytes, plainBytes);
      return 1;
    }
    // Warm-up rounds pass the same checks but leave no sample: 30 rounds mean 32 passes and 30
    // values in each vector.
    if (r < 2) continue;
    boxWall.push_back(wall);
    boxCpu.push_back(cpu);
    plainWall.push_back(plainW);
    plainCpu.push_back(plainC);
  }
  box->Close();
  module->Uninit(context.get());

  double load[3] = {0, 0, 0};
  getloadavg(load, 3);
  const double bw = Median(boxWall), pw = Median(plainWall);
  std::printf("Retrieve of %d messages (%zu bytes) from dovecot on loopback, median of %d rounds\n", kMessages,
              boxBytes, rounds);
  std::printf("  mailbox       %8.2f ms  (%.0f MB/s), CPU in this process %.2f ms\n", bw * 1e3, boxBytes / bw / 1e6,
              Median(boxCpu) * 1e3);
  std::printf("  plain reader  %8.2f ms  (%.0f MB/s), CPU in this process %.2f ms\n", pw * 1e3, plainBytes / pw / 1e6,
              Median(plainCpu) * 1e3);
  // Both sides read the same bytes, so the ratio of rates is the inverse ratio of times: 8 ms
  // plain against 10 ms for the mailbox prints 0.80x.
  std::printf("  mailbox rate / plain rate: %.2fx (target: at least 0.8x); load average %.1f\n", pw / bw, load[0]);
  return 0;
}
