// The administration server's start-up (InitCommon) in a test process,
// once per program: a directory with gx.conf (BasePath, the Admin settings
// with a log file, the key file), the context, the connection manager, the
// event log and the message texts, the deployment registry.
#pragma once

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "engine_process.h"
#include "gx/gds.h"
#include "tas_startup.h"

namespace gx::tas::test {

inline constexpr char kRoot[] = "SOFTWARE\\Brevanta\\Application Server\\4.0";

// What the whole program shares: the key, the log, the start-up.
class TasProcessState {
 public:
  static TasProcessState& Get() {
    static TasProcessState state;
    return state;
  }
  const std::string& KeyFile() const { return m_keyFile; }
  const std::string& LogFile() const { return m_logFile; }
  bool Booted() const { return m_booted; }
  std::string ConfFile() const { return m_dir.File("gx.conf"); }
  std::string Dir() const { return m_dir.Path(); }

 private:
  TasProcessState() {
    m_keyFile = m_dir.File("gx.key");
    std::random_device random;
    std::string key(32, '\0');
    for (char& c : key) c = static_cast<char>('a' + random() % 26);
    std::ofstream(m_keyFile) << key;
    chmod(m_keyFile.c_str(), 0600);
    m_logFile = m_dir.File("tas.log");
    std::ostringstream conf;
    conf << "[" << kRoot << "]\nBasePath = \"" << m_dir.Path() << "\"\n"
         << "[" << kRoot << "\\Admin]\nHost = \"localhost\"\nPort = " << gx::engine::test::FreePort()
         << "\nLogFile = \"" << m_logFile << "\"\nReplyTimeoutSeconds = 3\n"
         << "[SOFTWARE\\Brevanta\\Application Server\\CONN]\nKeyFile = \"" << m_keyFile << "\"\n"
         << "[" << kRoot << "\\CCS0\\ENG]\nMain = \"0\"\n";
    std::ofstream(m_dir.File("gx.conf")) << conf.str();
    setenv("GX_CONF", m_dir.File("gx.conf").c_str(), 1);
    GXGDSSetConfigFile(m_dir.File("gx.conf").c_str());
    char name[] = "tas";
    char* argv[] = {name, nullptr};
    m_booted = InitCommon(1, argv);
  }
  gx::engine::test::TempDir m_dir;
  std::string m_keyFile, m_logFile;
  bool m_booted = false;
};

}  // namespace gx::tas::test
