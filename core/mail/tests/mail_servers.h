// Real mail servers for the mailbox tests and benchmark, each started on a
// free loopback port in a temporary directory of its own and stopped with
// its owner:
// dovecot for POP3 (over a Maildir, optionally with TLS required), aiosmtpd
// delivering into the same Maildir, and a scripted Python peer
// (mail_peer.py) for what the servers will not do, which also relays and
// records. Run as root (CI), dovecot's own users run its processes and the
// mail belongs to nobody; otherwise everything runs as the test's user.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <functional>
#include <memory>
#include <vector>

#include "gx/test_support/free_port.h"
#include "gx/test_support/server_guard.h"

namespace mailtest {

// Where a server that does not start, or a tool that fails, is reported:
// standard error unless the tests route it to a test failure.
inline std::function<void(const std::string&)>& MailServerProblem() {
  static std::function<void(const std::string&)> report = [](const std::string& what) {
    std::fprintf(stderr, "%s\n", what.c_str());
  };
  return report;
}
inline void Check(bool ok, const std::string& what) {
  if (!ok) MailServerProblem()(what);
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

class TempDir {
 public:
  explicit TempDir(const char* prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "_XXXXXX")).string();
    Check(mkdtemp(pattern.data()) != nullptr, "mkdtemp " + pattern);
    m_path = pattern;
    std::filesystem::permissions(m_path, std::filesystem::perms::all);  // reachable for dovecot's users
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
  }
  const std::string& Path() const { return m_path; }
  std::string operator/(const std::string& name) const { return m_path + "/" + name; }

 private:
  std::string m_path;
};

inline int FreePort() { return gx::test_support::FreePort(); }

inline bool Accepts(int port) {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool ok = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  close(s);
  return ok;
}

// A child process, ended (SIGTERM, then SIGKILL) with its owner, and sent
// SIGTERM should the test process die first.
class Child {
 public:
  Child() = default;
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() { Stop(); }
  void Start(const std::vector<std::string>& argv, const std::string& logFile) {
    const pid_t parent = getpid();
    m_pid = fork();
    if (m_pid == 0) {
      // A test that dies takes its servers with it (SIGTERM: dovecot's
      // master then ends its own processes).
      gx::test_support::EndWithParent(parent, SIGTERM);
      int log = open(logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
      dup2(log, 1);
      dup2(log, 2);
      std::vector<char*> args;
      for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      execv(args[0], args.data());
      _exit(127);
    }
  }
  void Stop() {
    if (m_pid <= 0) return;
    kill(m_pid, SIGTERM);
    for (int i = 0; i < 300; ++i) {
      if (waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
        m_pid = 0;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
    m_pid = 0;
  }

 private:
  pid_t m_pid = 0;
};

inline bool WaitUntil(const std::function<bool()>& ready, int seconds = 20) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (ready()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

inline int Run(const std::string& command) { return std::system(command.c_str()); }

// A CA of the test's own and a server certificate it signed for localhost
// and 127.0.0.1, and a second CA that signed nothing of the server's.
struct Certificates {
  explicit Certificates(const TempDir& dir) : ca(dir / "ca.pem"), otherCa(dir / "other-ca.pem"),
                                               cert(dir / "server.pem"), key(dir / "server.key") {
    const std::string d = dir.Path();
    const std::string q = " >>" + d + "/openssl.log 2>&1";
    bool ok = Run("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=gx-test-ca -keyout " + d +
                  "/ca.key -out " + ca + q) == 0;
    ok = ok && Run("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=gx-other-ca -keyout " + d +
                   "/other-ca.key -out " + otherCa + q) == 0;
    ok = ok && Run("openssl req -newkey rsa:2048 -nodes -subj /CN=localhost -keyout " + key + " -out " + d +
                   "/server.csr" + q) == 0;
    WriteFile(d + "/san.ext", "subjectAltName=DNS:localhost,IP:127.0.0.1\n");
    ok = ok && Run("openssl x509 -req -in " + d + "/server.csr -CA " + ca + " -CAkey " + d +
                   "/ca.key -CAcreateserial -days 2 -extfile " + d + "/san.ext -out " + cert + q) == 0;
    Check(ok, "openssl: " + ReadFile(d + "/openssl.log"));
    chmod(key.c_str(), 0644);  // dovecot's master reads it as root, its users need not
  }
  std::string ca, otherCa, cert, key;
};

inline const char* kUser = "gxuser";
inline const char* kPassword = "gx-secret-7731";

// dovecot serving POP3 for kUser over Maildir <dir>/Maildir.
class Dovecot {
 public:
  Dovecot(const TempDir& dir, const Certificates* tls = nullptr) : m_dir(dir), m_port(FreePort()) {
    const std::string d = dir.Path();
    for (const char* sub : {"run", "state", "home", "Maildir", "Maildir/cur", "Maildir/new", "Maildir/tmp"})
      std::filesystem::create_directories(d + "/" + sub);
    const bool root = geteuid() == 0;
    const passwd* me = getpwuid(getuid());
    const std::string mine = me ? me->pw_name : "root";
    const std::string uid = root ? "65534" : std::to_string(getuid()), gid = root ? "65534" : std::to_string(getgid());
    if (root) Run("chown -R 65534:65534 " + d + "/Maildir " + d + "/home");
    WriteFile(d + "/passwd", std::string(kUser) + ":{PLAIN}" + kPassword + "\n");
    std::string conf =
        "protocols = pop3\nlisten = 127.0.0.1\nbase_dir = " + d + "/run\nstate_dir = " + d + "/state\n"
        "log_path = " + d + "/dovecot.log\nauth_mechanisms = plain\n"
        "default_internal_user = " + (root ? std::string("dovecot") : mine) + "\n"
        "default_internal_group = " + (root ? std::string("dovecot") : mine) + "\n"
        "default_login_user = " + (root ? std::string("dovenull") : mine) + "\n"
        "first_valid_uid = 0\nmail_location = maildir:" + d + "/Maildir\n"
        "pop3_uidl_format = %08Xu%08Xv\nauth_failure_delay = 0\n"
        "passdb {\n  driver = passwd-file\n  args = scheme=PLAIN username_format=%u " + d + "/passwd\n}\n"
        "userdb {\n  driver = static\n  args = uid=" + uid + " gid=" + gid + " home=" + d + "/home\n}\n"
        "service pop3-login {\n  inet_listener pop3 {\n    address = 127.0.0.1\n    port = " +
        std::to_string(m_port) + "\n  }\n  inet_listener pop3s {\n    port = 0\n  }\n}\n";
    if (tls)
      conf += "ssl = required\nssl_cert = <" + tls->cert + "\nssl_key = <" + tls->key + "\n"
              "disable_plaintext_auth = yes\n";
    else
      conf += "ssl = no\ndisable_plaintext_auth = no\n";
    WriteFile(d + "/dovecot.conf", conf);
    m_process.Start({"/usr/sbin/dovecot", "-F", "-c", d + "/dovecot.conf"}, d + "/dovecot.out");
    Check(WaitUntil([&] { return Accepts(m_port); }),
          "dovecot did not start: " + ReadFile(d + "/dovecot.log") + ReadFile(d + "/dovecot.out"));
  }
  int Port() const { return m_port; }
  // Puts a message into the mailbox as a delivery agent would.
  void Deliver(const std::string& text) {
    static int delivered = 0;
    const int n = ++delivered;
    const std::string name = "/Maildir/new/" + std::to_string(1700000000 + n) + ".M" + std::to_string(n) + "P" +
                             std::to_string(getpid()) + ".gxtest";
    WriteFile(m_dir.Path() + name, text);
    if (geteuid() == 0) Run("chown 65534:65534 " + m_dir.Path() + name);
  }
  std::string Log() const { return ReadFile(m_dir / "dovecot.log"); }

 private:
  const TempDir& m_dir;
  int m_port;
  Child m_process;
};

// aiosmtpd delivering into the same Maildir as a Dovecot in the directory.
class SmtpSink {
 public:
  explicit SmtpSink(const TempDir& dir) : m_port(FreePort()) {
    const std::string d = dir.Path();
    for (const char* sub : {"/Maildir/cur", "/Maildir/new", "/Maildir/tmp"}) std::filesystem::create_directories(d + sub);
    m_process.Start({"/usr/bin/python3", "-m", "aiosmtpd", "-n", "-l", "127.0.0.1:" + std::to_string(m_port), "-c",
                     "aiosmtpd.handlers.Mailbox", d + "/Maildir"},
                    d + "/aiosmtpd.log");
    Check(WaitUntil([&] { return Accepts(m_port); }), "aiosmtpd did not start: " + ReadFile(d + "/aiosmtpd.log"));
  }
  int Port() const { return m_port; }

 private:
  int m_port;
  Child m_process;
};

// mail_peer.py beside this header (its folder is given to the compiler as GX_MAIL_TEST_DIR).
inline std::string PeerScript() { return std::string(GX_MAIL_TEST_DIR) + "/mail_peer.py"; }

// mail_peer.py: a script (JSON) served on a port of its own, or a relay.
class Peer {
 public:
  static Peer Script(const TempDir& dir, const std::string& json) {
    WriteFile(dir / "script.json", json);
    return Peer(dir, {"script", dir / "script.json"});
  }
  static Peer Relay(const TempDir& dir, int targetPort) { return Peer(dir, {"relay", std::to_string(targetPort)}); }
  Peer(Peer&&) = default;

  int Port() const { return m_port; }
  // What clients sent: the lines (script) or the bytes (relay).
  std::string Transcript() const { return ReadFile(m_transcript); }
  std::string Data() const { return ReadFile(m_transcript + ".data"); }

 private:
  Peer(const TempDir& dir, std::vector<std::string> mode)
      : m_transcript(dir / "transcript"), m_process(std::make_unique<Child>()) {
    const std::string portFile = dir / "peer.port";
    std::remove(portFile.c_str());
    m_process->Start({"/usr/bin/python3", PeerScript(), mode[0], mode[1], portFile,
                      m_transcript},
                     dir / "peer.log");
    Check(WaitUntil([&] { return std::filesystem::exists(portFile); }),
          "mail_peer.py did not start: " + ReadFile(dir / "peer.log"));
    m_port = std::atoi(ReadFile(portFile).c_str());
  }
  std::string m_transcript;
  std::unique_ptr<Child> m_process;
  int m_port = 0;
};

}  // namespace mailtest
