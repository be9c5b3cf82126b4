// How fast the administration server brings a killed engine back: the
// demo's two engines (gxengine as txs and tcs) under tas_core's objects in
// this process, EngineRestartDelayMs 0 and EngineBackoffStepMs 50; engine 1
// is killed with SIGKILL again and again, and each round times the loss
// noticed (the engine's launch id cleared by the monitor's restart) and the
// engine connected again (its connect time renewed). Beside it, in the same
// run, a plain supervisor does the same for the same engine: fork/exec of
// gxengine, a blocking waitpid, the relaunch, and a TCP connect every 50 ms
// until the port accepts.
//   tas_restart_bench [rounds]   (default 20)
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "demo_conf.h"
#include "gx/gds.h"
#include "plain_socket.h"
#include "port_probe.h"
#include "proc_mon.h"
#include "tas_engine.h"
#include "tas_instance.h"
#include "tas_startup.h"
#include "tas_state.h"

using namespace std::chrono;
using namespace gx::tas;

namespace {

const std::string kRoot = "SOFTWARE\\Brevanta\\Application Server\\4.0";

uint16_t FreePort() {
  uint16_t port = 0;
  ::close(ListenPlain(&port));
  return port;
}

// The demo's gx.conf with its own ports and log files, and the settings of
// the administration server.
std::string DemoConf(const std::string& dir, uint16_t port0, uint16_t port1) {
  std::ostringstream out;
  out << DemoEnginesConf(dir, {port0, port1});
  out << "[" << kRoot << "]\nBasePath = \"" << dir << "\"\n"
      << "[" << kRoot << "\\Admin]\nHost = \"localhost\"\nPort = " << FreePort() << "\nLogFile = \"" << dir
      << "/tas.log\"\nRedirectLogBaseDir = \"" << dir << "/logs\"\nEngineRestartDelayMs = 0\n"
      << "EngineBackoffStepMs = 50\nEngineMaxRestarts = 1000000\n"
      << "[SOFTWARE\\Brevanta\\Application Server\\CONN]\nKeyFile = \"" << dir << "/gx.key\"\n";
  return out.str();
}

struct Figures {
  std::vector<double> noticed, connected;  // milliseconds from the kill
};

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5))];
}
double Median(const std::vector<double>& v) { return Percentile(v, 0.5); }

void Print(const char* who, const Figures& f) {
  std::printf("%-11s loss noticed  p50 %7.2f ms  p99 %7.2f ms   connected again p50 %7.1f ms  p99 %7.1f ms\n", who,
              Median(f.noticed), Percentile(f.noticed, 0.99), Median(f.connected), Percentile(f.connected, 0.99));
}

double Since(steady_clock::time_point t) { return duration<double, std::milli>(steady_clock::now() - t).count(); }

// tas: kill engine 1, watch its launch id and connect time without its lock.
Figures TasRounds(GXEng* engine, int rounds) {
  Figures f;
  for (int i = 0; i < rounds; ++i) {
    std::this_thread::sleep_for(300ms);  // the engine settles after its restart
    const pid_t pid = engine->LaunchPid();
    const int64_t connected = engine->ConnectTime();
    const auto killed = steady_clock::now();
    ::kill(pid, SIGKILL);
    while (engine->LaunchPid() == pid) std::this_thread::sleep_for(100us);
    f.noticed.push_back(Since(killed));
    const auto limit = killed + 60s;
    while (engine->ConnectTime() == connected && steady_clock::now() < limit) std::this_thread::sleep_for(100us);
    f.connected.push_back(Since(killed));
  }
  return f;
}

// The plain supervisor over the same engine program and configuration.
Figures SupervisorRounds(const std::string& dir, uint16_t port, int rounds) {
  auto launch = [&] {
    const pid_t pid = fork();
    if (pid == 0) {
      setpgid(0, 0);
      const int log = ::open((dir + "/logs/plain_1").c_str(), O_WRONLY | O_APPEND | O_CREAT, 0640);
      dup2(log, 1);
      dup2(log, 2);
      execlp("tcs", "tcs", "-cset", "CCS0", "-eng", "1", static_cast<char*>(nullptr));
      _exit(127);
    }
    return pid;
  };
  auto connectEvery50 = [&] {
    while (!PortAccepts(0x7F000001, port, 1000)) std::this_thread::sleep_for(50ms);
  };
  Figures f;
  pid_t pid = launch();
  connectEvery50();
  for (int i = 0; i < rounds; ++i) {
    std::this_thread::sleep_for(300ms);
    const auto killed = steady_clock::now();
    ::kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    f.noticed.push_back(Since(killed));
    pid = launch();
    connectEvery50();
    f.connected.push_back(Since(killed));
  }
  ::kill(-pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  char pattern[] = "/tmp/tas-restart-XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  const std::string dir = pattern;
  std::filesystem::create_directories(dir + "/bin");
  std::filesystem::create_directories(dir + "/logs");
  for (const char* exe : {"txs", "tcs"})
    std::filesystem::create_symlink(std::string(GX_ENGINE_BIN_DIR) + "/gxengine", dir + "/bin/" + exe);
  setenv("PATH", (dir + "/bin:/usr/bin:/bin").c_str(), 1);
  {
    std::ofstream key(dir + "/gx.key");
    for (int i = 0; i < 32; ++i) key << static_cast<char>('a' + (std::rand() % 26));
  }
  chmod((dir + "/gx.key").c_str(), 0600);
  const uint16_t port0 = FreePort(), port1 = FreePort();
  std::ofstream(dir + "/gx.conf") << DemoConf(dir, port0, port1);
  setenv("GX_CONF", (dir + "/gx.conf").c_str(), 1);
  GXGDSSetConfigFile((dir + "/gx.conf").c_str());

  char a0[] = "tas", a1[] = "-cset", a2[] = "CCS0";
  char* args[] = {a0, a1, a2, nullptr};
  int rc = 1;
  if (InitCommon(3, args) && InitLocal(3, args)) {
    GXEng* engine = g_tas.instances[0]->GetEngine(1);
    if (engine && engine->Connected()) {
      std::printf("tas_restart_bench: kill -9 of the demo's engine 1, %d rounds, load %s\n", rounds,
                  [] {
                    std::ifstream l("/proc/loadavg");
                    static std::string s;
                    std::getline(l, s);
                    return s.c_str();
                  }());
      const Figures tas = TasRounds(engine, rounds);
      char text[64];
      engine->RunStatus(kRunStop, text, sizeof text);  // the supervisor takes it over
      const Figures plain = SupervisorRounds(dir, port1, rounds);
      Print("tas", tas);
      Print("supervisor", plain);
      std::printf("ratio tas / supervisor, connected again p50: %.2f\n", Median(tas.connected) / Median(plain.connected));
      rc = 0;
    } else {
      std::fprintf(stderr, "engine 1 did not start; see %s\n", dir.c_str());
    }
    if (engine) engine->Release();
  }
  ShutLocal();
  if (rc == 0) std::filesystem::remove_all(dir);
  std::fflush(stdout);
  _exit(rc);
}
