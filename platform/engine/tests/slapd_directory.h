// An LDAP directory for the tests: the system's slapd on an ephemeral port
// of 127.0.0.1 over an mdb database in a temporary directory, loaded by
// slapadd with people below ou=people (alice, bob and the backend's reader)
// and the groups "BAS Administration" (alice, bob) and "BAS Deployment"
// (alice) below ou=groups. Every password is made afresh for the run.
// slapd's log (connections and operations) is kept in the directory.
// Started with TLS, it has a certificate of its own for 127.0.0.1 and
// localhost (CaFile(), self-signed), speaks StartTLS on `port` and TLS
// from the start on `tlsPort`.
#pragma once

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "engine_process.h"
#include "engine_test_support.h"
#include "gx/ldap_backends.h"
#include "gx/test_support/server_guard.h"

namespace gx::test {

class SlapdDirectory {
 public:
  static constexpr char kSuffix[] = "dc=gx,dc=test";
  static constexpr char kUserPath[] = "ou=people,dc=gx,dc=test";
  static constexpr char kGroupPath[] = "ou=groups,dc=gx,dc=test";
  static constexpr char kReaderDn[] = "uid=reader,ou=people,dc=gx,dc=test";

  SlapdDirectory() : alicePassword(Fresh()), bobPassword(Fresh()), readerPassword(Fresh()) {}
  ~SlapdDirectory() { Stop(); }

  static std::string Dn(const std::string& uid) { return "uid=" + uid + "," + kUserPath; }

  // The one backend instance ("corp\main") of a directory at `directoryPort`
  // read as the reader, its password in the stored form `stored`, added to
  // `conf`.
  static engine::test::ConfText& Backend(engine::test::ConfText& conf, uint16_t directoryPort,
                                         const std::string& stored) {
    return conf.Key(std::string(kLdapBackendsKey) + "\\corp\\main")
        .Text(kLdapHost, "127.0.0.1")
        .Number(kLdapPort, directoryPort)
        .Text(kLdapUser, kReaderDn)
        .Text(kLdapPassword, stored)
        .Text(kLdapUserPath, kUserPath)
        .Text(kLdapGroupPath, kGroupPath);
  }

  // The certificate slapd shows when started with TLS.
  std::string CaFile() const { return m_dir.File("slapd.pem"); }

  // Loads the database and starts slapd; false with the reason.
  bool Start(std::string* problem, bool tls = false) {
    const std::string dir = m_dir.Path();
    if (access("/usr/sbin/slapd", X_OK) != 0 || access("/usr/sbin/slapadd", X_OK) != 0) {
      *problem = "slapd and slapadd are missing (scripts/deps installs them)";
      return false;
    }
    std::string tlsLines;
    if (tls) {
      const std::string command = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=slapd -addext "
                                  "subjectAltName=IP:127.0.0.1,DNS:localhost -keyout '" + dir + "/slapd.key' -out '" +
                                  CaFile() + "' > '" + dir + "/openssl.log' 2>&1";
      if (Run(command) != 0) {
        *problem = "openssl cannot make slapd's certificate: " + Log("openssl.log");
        return false;
      }
      tlsLines = "TLSCertificateFile " + CaFile() + "\nTLSCertificateKeyFile " + dir + "/slapd.key\n";
    }
    std::ofstream(dir + "/slapd.conf") << "include /etc/ldap/schema/core.schema\n"
                                          "include /etc/ldap/schema/cosine.schema\n"
                                          "include /etc/ldap/schema/inetorgperson.schema\n"
                                          "modulepath /usr/lib/ldap\nmoduleload back_mdb\n"
                                          "pidfile " << dir << "/slapd.pid\n"
                                       << tlsLines << "database mdb\nmaxsize 10485760\n"
                                          "suffix \"" << kSuffix << "\"\n"
                                          "directory " << dir << "/db\n"
                                          "access to attrs=userPassword by anonymous auth by * none\n"
                                          "access to * by users read by * none\n";
    std::filesystem::create_directories(dir + "/db");
    std::ofstream(dir + "/data.ldif") << Ldif();
    if (Run("/usr/sbin/slapadd -q -f '" + dir + "/slapd.conf' -l '" + dir + "/data.ldif' > '" + dir +
            "/slapadd.log' 2>&1") != 0) {
      *problem = "slapadd failed: " + Log("slapadd.log");
      return false;
    }
    // A free port can be taken by another test between its probe and
    // slapd's bind: a few tries.
    for (int attempt = 0; attempt < 5; ++attempt) {
      port = engine::test::FreePort();
      tlsPort = tls ? engine::test::FreePort() : 0;
      const pid_t parent = getpid();
      m_pid = fork();
      if (m_pid == 0) {
        gx::test_support::EndWithParent(parent);  // a test that dies takes slapd with it
        const int out = ::open((dir + "/slapd.log").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (out >= 0) {
          dup2(out, 1);
          dup2(out, 2);
        }
        std::string url = "ldap://127.0.0.1:" + std::to_string(port) + "/";
        if (tlsPort) url += " ldaps://127.0.0.1:" + std::to_string(tlsPort) + "/";
        const std::string conf = dir + "/slapd.conf";
        // -d 256: the connections and operations go to the log.
        execl("/usr/sbin/slapd", "slapd", "-h", url.c_str(), "-f", conf.c_str(), "-d", "256",
              static_cast<char*>(nullptr));
        _exit(127);
      }
      if (m_pid < 0) break;
      if (WaitUntilServing()) return true;
      Stop();
    }
    *problem = "slapd did not start: " + Log("slapd.log");
    return false;
  }

  void Stop() {
    if (m_pid <= 0) return;
    kill(m_pid, SIGTERM);
    int status = 0;
    waitpid(m_pid, &status, 0);
    m_pid = -1;
  }

  // slapd's log so far.
  std::string Log(const char* name = "slapd.log") const { return engine::test::ReadFile(m_dir.File(name)); }
  // How many binds slapd was asked for as `dn`.
  size_t Binds(const std::string& dn) const {
    const std::string log = Log(), needle = "BIND dn=\"" + dn + "\" method=";
    size_t n = 0;
    for (size_t at = log.find(needle); at != std::string::npos; at = log.find(needle, at + 1)) ++n;
    return n;
  }

  uint16_t port = 0;
  uint16_t tlsPort = 0;  // with TLS: TLS from the start
  const std::string alicePassword, bobPassword, readerPassword;

 private:
  static std::string Fresh() {
    unsigned char bytes[12] = {};
    std::ifstream("/dev/urandom", std::ios::binary).read(reinterpret_cast<char*>(bytes), sizeof bytes);
    std::string text;
    char two[3];
    for (unsigned char b : bytes) {
      std::snprintf(two, sizeof two, "%02x", b);
      text += two;
    }
    return text;
  }
  static int Run(const std::string& command) { return std::system(command.c_str()); }
  bool WaitUntilServing() {
    for (int i = 0; i < 200; ++i) {
      int status = 0;
      if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
        m_pid = -1;
        return false;
      }
      const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      a.sin_port = htons(port);
      const bool up = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
      ::close(fd);
      if (up) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  std::string Ldif() const {
    std::ostringstream t;
    t << "dn: " << kSuffix << "\nobjectClass: dcObject\nobjectClass: organization\no: gx\ndc: gx\n\n"
      << "dn: " << kUserPath << "\nobjectClass: organizationalUnit\nou: people\n\n"
      << "dn: " << kGroupPath << "\nobjectClass: organizationalUnit\nou: groups\n\n";
    for (auto [uid, password] : {std::pair<const char*, const std::string*>{"alice", &alicePassword},
                                 {"bob", &bobPassword}, {"reader", &readerPassword}})
      t << "dn: " << Dn(uid) << "\nobjectClass: inetOrgPerson\nuid: " << uid << "\ncn: " << uid << "\nsn: " << uid
        << "\nuserPassword: " << *password << "\n\n";
    t << "dn: cn=BAS Administration," << kGroupPath << "\nobjectClass: groupOfNames\ncn: BAS Administration\n"
      << "member: " << Dn("alice") << "\nmember: " << Dn("bob") << "\n\n"
      << "dn: cn=BAS Deployment," << kGroupPath << "\nobjectClass: groupOfNames\ncn: BAS Deployment\n"
      << "member: " << Dn("alice") << "\n\n";
    return t.str();
  }

  engine::test::TempDir m_dir;
  pid_t m_pid = -1;
};

}  // namespace gx::test
