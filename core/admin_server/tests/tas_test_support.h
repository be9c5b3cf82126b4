// What the administration server's tests share: a directory with gx.conf
// (an instance CCS0 with one engine entry, the Admin settings, a key file
// and a password file), the server run as a process, and its log.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "engine_process.h"
#include "gx/admin_wire.h"
#include "engine_test_support.h"
#include "password_update.h"
#include "tas_client.h"

namespace gx::tas::test {

using gx::engine::test::ConfText;
using gx::engine::test::EngineProcess;
using gx::engine::test::FreePort;
using gx::engine::test::ReadFile;
using gx::engine::test::TempDir;
using gx::engine::test::WaitFor;

inline constexpr char kVersion[] = "SOFTWARE\\Brevanta\\Application Server\\4.0";
inline constexpr char kAdmin[] = "SOFTWARE\\Brevanta\\Application Server\\4.0\\Admin";
inline constexpr uint32_t kLoopback = 0x7F000001;

struct TasOptions {
  bool basePath = true;
  std::string host = "localhost";
  bool port = true;
  bool instance = true;
  std::vector<std::pair<std::string, unsigned long>> adminNumbers;  // more numbers of the Admin key
  std::vector<std::pair<std::string, std::string>> adminTexts;      // more texts of the Admin key
  std::vector<std::pair<std::string, unsigned long>> connNumbers;   // more numbers of the CONN key
  std::vector<std::pair<std::string, std::string>> authTexts;       // more texts of the AUTH key
  std::vector<std::pair<std::string, unsigned long>> authNumbers;   // more numbers of the AUTH key
  std::string moreSections;                                         // written behind the rest as it stands
};

class TasRun {
 public:
  TasRun() : m_port(FreePort()) {
    std::ofstream(m_dir.File("gx.key")) << std::string(32, 'k');
    chmod(m_dir.File("gx.key").c_str(), 0600);
    std::string problem;
    gx::auth::SetUserPassword(m_dir.File("tas.passwd"), "admin", "admin secret", 3, &problem);
    gx::auth::SetUserPassword(m_dir.File("tas.passwd"), "olga", "only admin", 1, &problem);
  }

  void Write(const TasOptions& o) {
    ConfText conf;
    const std::string build = std::getenv("GX_BUILD_DIR") ? std::getenv("GX_BUILD_DIR") : ".";
    conf.Key(kVersion);
    if (o.basePath) conf.Text("BasePath", m_dir.Path());
    conf.Key(kAdmin).Text("Host", o.host);
    if (o.port) conf.Number("Port", m_port);
    for (const auto& [name, value] : o.adminNumbers) conf.Number(name, value);
    for (const auto& [name, value] : o.adminTexts) conf.Text(name, value);
    std::string text;
    if (o.instance) {
      conf.Key(std::string(kVersion) + "\\CCS0\\ENG").Text("Main", "0");
      conf.Key(std::string(kVersion) + "\\CCS0\\ENG\\0").Text("Host", "127.0.0.1").Number("Port", 47001)
          .Number("Disable", 1).Number("ID", 0);
      conf.Key(std::string(kVersion) + "\\CCS0\\ENGINE")
          .Text("ModuleRegistry", build + "/share/gx/modules.txt")
          .Text("LibraryDir", build + "/lib");
    }
    conf.Key("SOFTWARE\\Brevanta\\Application Server\\AUTH").Text("PasswordFile", m_dir.File("tas.passwd"));
    for (const auto& [name, value] : o.authTexts) conf.Text(name, value);
    for (const auto& [name, value] : o.authNumbers) conf.Number(name, value);
    // A cluster group of its own: its announcements reach no other test's servers.
    conf.Key(std::string(kAdmin) + "\\GMS\\TAS")
        .Text("MulticastAddress", "239.79." + std::to_string(m_port % 250 + 1) + "." + std::to_string(m_port / 250 % 250 + 1))
        .Number("MulticastPort", FreePort())
        .Number("UDPEchoPort", 0);
    conf.Key("SOFTWARE\\Brevanta\\Application Server\\CONN").Text("KeyFile", m_dir.File("gx.key"));
    for (const auto& [name, value] : o.connNumbers) conf.Number(name, value);
    conf.WriteTo(m_dir.File("gx.conf"));
    if (!o.moreSections.empty()) std::ofstream(m_dir.File("gx.conf"), std::ios::app) << o.moreSections;
  }

  void Start(const std::vector<std::string>& args = {}, const std::vector<std::string>& env = {}) {
    std::vector<std::string> settings = {"GX_CONF=" + m_dir.File("gx.conf")};
    settings.insert(settings.end(), env.begin(), env.end());
    m_process.Start(m_dir.Path(), settings, TAS_PATH, args);
  }
  // Starts and waits until it listens (0x801F001E).
  bool StartListening(const TasOptions& o = {}, const std::vector<std::string>& env = {}) {
    Write(o);
    Start({}, env);
    return WaitLogged("0x801F001E");
  }
  bool WaitLogged(const std::string& text, int seconds = 30) {
    return WaitFor([&] { return Log().find(text) != std::string::npos; }, std::chrono::seconds(seconds));
  }
  std::string Log() const { return m_process.Console(); }
  // SIGINT, then the exit status.
  int Stop(int signal = SIGINT) {
    m_process.Signal(signal);
    return m_process.WaitForExit();
  }

  uint16_t Port() const { return m_port; }
  // Connects `client` and logs in as the user with both rights.
  HRESULT LogIn(gx::tas::client::TasClient& client) const {
    const HRESULT hr = client.Connect(kLoopback, m_port);
    return hr != GX_OK ? hr : client.Login("admin", "admin secret");
  }
  const TempDir& Dir() const { return m_dir; }
  EngineProcess& Process() { return m_process; }

 private:
  TempDir m_dir;
  uint16_t m_port;
  EngineProcess m_process;
};

// A request message as the client sends it: header, then payload.
// A header that GXCheckAuth refuses with `forged`.
inline std::vector<uint8_t> Message(const std::vector<uint8_t>& payload, bool forged = false) {
  std::vector<uint8_t> message(24, 0);
  unsigned char* cursor = message.data();
  const unsigned char record[8] = {0, 0, 0, 1, 0, 0, 0, 0};
  GXSetInPrefix(&cursor, record, 1);
  if (forged) message[0] ^= 0x55, message[3] ^= 0x55;
  message.insert(message.end(), payload.begin(), payload.end());
  return message;
}

}  // namespace gx::tas::test
