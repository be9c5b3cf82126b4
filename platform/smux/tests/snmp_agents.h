// net-snmp's snmpd and snmptrapd of a test's own: their configuration in a
// temporary directory, free loopback ports (snmpd's UDP port, its SMUX
// socket, snmptrapd's port), started as child processes and stopped by their
// pids. The client tools (snmpget, snmpwalk, ...) run against them with
// numeric OIDs and no MIB files. Shared by the tests and the benchmark.
#pragma once

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "gx/test_support/free_port.h"
#include "gx/test_support/server_guard.h"

namespace smuxtest {

inline int FreePort() { return gx::test_support::FreePort(); }

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class SnmpAgents {
 public:
  // `peers`: the smuxpeer lines of snmpd's configuration.
  explicit SnmpAgents(std::string peers = "smuxpeer .0.0\nsmuxpeer .1.3.6.1.4.1.32473.3 secret\n")
      : m_peers(std::move(peers)) {
    std::string pattern = (std::filesystem::temp_directory_path() / "smux_XXXXXX").string();
    if (mkdtemp(pattern.data())) m_dir = pattern;
    snmp_port = FreePort();
    smux_port = FreePort();
    trap_port = FreePort();
  }
  ~SnmpAgents() {
    StopSnmpd();
    Stop(m_trapd);
    std::error_code ec;
    if (!m_dir.empty()) std::filesystem::remove_all(m_dir, ec);
  }

  // Starts snmptrapd, then snmpd; false (with the logs in `error`) when one
  // does not come up within 10 s.
  bool Start(std::string& error) {
    if (m_dir.empty()) {
      error = "no temporary directory";
      return false;
    }
    Write("trapd.conf", "disableAuthorization yes\n");
    Write("snmpd.conf", "rocommunity public 127.0.0.1\nrwcommunity private 127.0.0.1\nsmuxsocket 127.0.0.1:" +
                            std::to_string(smux_port) + "\n" + m_peers + "trapsink 127.0.0.1:" +
                            std::to_string(trap_port) + "\n");
    m_trapd = Spawn("trapd", {"snmptrapd", "-f", "-Lo", "-C", "-c", m_dir + "/trapd.conf", "-m", "", "-On",
                              "udp:127.0.0.1:" + std::to_string(trap_port)});
    if (!WaitForLog("trapd", "NET-SNMP version", 10000)) {
      error = "snmptrapd did not start:\n" + TrapLog();
      return false;
    }
    return StartSnmpd(error);
  }

  bool StartSnmpd(std::string& error) {
    const size_t from = SnmpdLog().size();
    m_snmpd = Spawn("snmpd", {"snmpd", "-f", "-Lo", "-C", "-c", m_dir + "/snmpd.conf", "-m", "",
                              "udp:127.0.0.1:" + std::to_string(snmp_port)});
    if (!WaitForLog("snmpd", "NET-SNMP version", 10000, from)) {
      error = "snmpd did not start:\n" + SnmpdLog();
      return false;
    }
    return true;
  }

  void StopSnmpd() { Stop(m_snmpd); }
  pid_t SnmpdPid() const { return m_snmpd; }

  // Runs a client tool of the snmp package ("snmpget -v2c -c public") on the
  // agent with the arguments that follow; its exit status, its output in `out`.
  // The tool keeps its state in the test's directory and reads no
  // configuration of the machine's, so what it prints does not depend on what
  // ran here before; the notes it prints about its own state directories are
  // not part of the answer and are left out.
  int Run(const std::string& tool, const std::string& args, std::string& out) const {
    const std::string state = m_dir + "/client.state";
    std::error_code ec;
    std::filesystem::create_directories(state + "/cert_indexes", ec);
    const std::string command = "SNMP_PERSISTENT_DIR='" + state + "' SNMPCONFPATH='" + state + "' " + tool +
                                " -m '' -On -t 3 -r 1 127.0.0.1:" + std::to_string(snmp_port) + " " + args + " 2>&1";
    out.clear();
    FILE* p = popen(command.c_str(), "r");
    if (!p) return -1;
    char buffer[4096];
    size_t n;
    std::string raw;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) raw.append(buffer, n);
    const int status = pclose(p);
    out = WithoutStateNotes(raw);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // `text` without the "Created directory: ..." lines net-snmp's tools print
  // the first time they find a state directory missing.
  static std::string WithoutStateNotes(const std::string& text) {
    std::string kept;
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find('\n', start);
      end = end == std::string::npos ? text.size() : end + 1;
      if (text.compare(start, 19, "Created directory: ") != 0) kept.append(text, start, end - start);
      start = end;
    }
    return kept;
  }

  std::string SnmpdLog() const { return ReadFile(m_dir + "/snmpd.log"); }
  std::string TrapLog() const { return ReadFile(m_dir + "/trapd.log"); }

  // Waits until the log holds `text` (after `from` bytes); true when it does.
  bool WaitForLog(const std::string& name, const std::string& text, int timeout_ms, size_t from = 0) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    do {
      const std::string log = ReadFile(m_dir + "/" + name + ".log");
      if (log.size() > from && log.find(text, from) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
  }

  int snmp_port = 0;
  int smux_port = 0;
  int trap_port = 0;

 private:
  void Write(const std::string& name, const std::string& text) const { std::ofstream(m_dir + "/" + name) << text; }

  pid_t Spawn(const std::string& name, const std::vector<std::string>& argv) const {
    const std::string log = m_dir + "/" + name + ".log";
    const std::string persistent = m_dir + "/" + name + ".state";
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
      gx::test_support::EndWithParent(parent);  // a test that dies takes its agents with it
      setenv("SNMP_PERSISTENT_DIR", persistent.c_str(), 1);
      const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
      dup2(fd, 1);
      dup2(fd, 2);
      std::vector<char*> args;
      for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      execvp(args[0], args.data());
      _exit(127);
    }
    return pid;
  }

  static void Stop(pid_t& pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    int status = 0;
    for (int i = 0; i < 250 && waitpid(pid, &status, WNOHANG) == 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (waitpid(pid, &status, WNOHANG) == 0) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
    }
    pid = 0;
  }

  std::string m_peers;
  std::string m_dir;
  pid_t m_snmpd = 0;
  pid_t m_trapd = 0;
};

}  // namespace smuxtest
