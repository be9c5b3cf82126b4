// snmpd answering a GetRequest of 50 scalars of a group served by the SMUX
// kit (each varbind goes from snmpd to the kit's session and back), beside
// the same request of 50 of snmpd's own scalars (sysUpTime.0 and sysName.0,
// 25 each), in one run. A third subtree is served by a bare SMUX peer: a
// blocking loop over the kit's codec with no session, lock or dispatch, the
// floor that snmpd's SMUX forwarding leaves. Two managers: a loop of SNMPv2c GetRequests over UDP
// (the kit's BER), which measures the agents, and the snmpget tool itself,
// whose own start dominates. Prints varbinds per second, the ratio, the CPU
// of snmpd and of this process (the kit's polling thread and the manager)
// per request, and the load average.
//   smux_bench [seconds per round]
//   smux_bench kit N    N requests of the bench group only, for
//                       valgrind --tool=callgrind --toggle-collect='mgmt_poll*'
//                       (the kit's instructions per varbind: total / (N * 50))
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "smux_kit.h"
#include "smux_pdu.h"
#include "snmp_agents.h"

using namespace gxsmux;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kVarbinds = 50;
const Oid kBenchBase{1, 3, 6, 1, 4, 1, 32473, 8};
const Oid kBareBase{1, 3, 6, 1, 4, 1, 32473, 7};

std::atomic<uint64_t> g_gets{0};
// Set by a measurement that failed; main then stops, so that the agents'
// fixture still stops snmpd and snmptrapd.
bool g_failed = false;

int GetScalar(void*, mgmt_index*, mgmt_value* v) {
  v->number = static_cast<int64_t>(++g_gets & 0x7FFFFFFF);
  return 0;
}

mgmt_group BenchGroup() {
  mgmt_group g;
  g.base = kBenchBase;
  for (uint32_t i = 1; i <= kVarbinds; ++i)
    g.objects.push_back({.subid = i, .type = MGMT_INTEGER, .access = MGMT_READ_ONLY, .get = GetScalar});
  return g;
}

std::vector<Oid> BenchNames(const Oid& base = kBenchBase) {
  std::vector<Oid> names;
  for (uint32_t i = 1; i <= kVarbinds; ++i) {
    Oid name = base;
    name.push_back(i);
    name.push_back(0);
    names.push_back(name);
  }
  return names;
}

std::vector<Oid> SnmpdNames() {
  std::vector<Oid> names;
  for (int i = 0; i < kVarbinds; ++i)
    names.push_back(i % 2 ? Oid{1, 3, 6, 1, 2, 1, 1, 5, 0} : Oid{1, 3, 6, 1, 2, 1, 1, 3, 0});
  return names;
}

std::string OidArgs(const std::vector<Oid>& names) {
  std::string args;
  for (const Oid& n : names) args += " " + OidText(n);
  return args;
}

// An SNMPv2c manager on one UDP socket.
class Manager {
 public:
  explicit Manager(int port) {
    m_fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connect(m_fd, reinterpret_cast<sockaddr*>(&to), sizeof to);
  }
  ~Manager() { close(m_fd); }

  // One GetRequest; the number of varbinds answered with a value, -1 on
  // time-out or error.
  int Get(const std::vector<Oid>& names) {
    BerWriter w;
    const size_t message = w.Begin(kTagSequence);
    w.Integer(1);  // SNMPv2c
    w.Octets("public");
    const size_t pdu = w.Begin(kTagGetRequest);
    std::vector<VarBind> vars;
    for (const Oid& n : names) vars.push_back({n, {}});
    EncodePduBody(w, ++m_id, 0, 0, vars);
    w.End(pdu);
    w.End(message);
    if (send(m_fd, w.Bytes().data(), w.Bytes().size(), 0) < 0) return -1;
    for (;;) {
      pollfd p{m_fd, POLLIN, 0};
      if (poll(&p, 1, 5000) != 1) return -1;
      uint8_t buffer[65536];
      const ssize_t n = recv(m_fd, buffer, sizeof buffer, 0);
      if (n <= 0) return -1;
      BerReader top(buffer, static_cast<size_t>(n), 0);
      BerReader body(nullptr, 0), response(nullptr, 0);
      int64_t version = 0;
      std::string community;
      SnmpPdu answer;
      const char* why = "";
      if (!top.Enter(kTagSequence, body) || !body.Integer(version) || !body.Octets(community) ||
          !body.Enter(kTagGetResponse, response) || !DecodePduBody(response, answer, why))
        return -1;
      if (answer.request_id != m_id) continue;  // a late answer to an earlier request
      if (answer.error_status != 0) return -1;
      int values = 0;
      for (const VarBind& vb : answer.vars) values += vb.value.type < 0x80 ? 1 : 0;
      return values;
    }
  }

 private:
  int m_fd = -1;
  int64_t m_id = 0;
};

// The bare peer: Open and RReq, then every request answered with INTEGER 1
// for each variable, read and written with blocking calls on its own thread.
class BarePeer {
 public:
  bool Start(int smux_port) {
    m_fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(smux_port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(m_fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) return false;
    // snmpd takes one session per peer identity: the second one of its configuration.
    Write(EncodeOpen({1, 3, 6, 1, 4, 1, 32473, 3}, "smux bench bare peer", "secret"));
    Write(EncodeRegisterRequest(kBareBase, -1, 2));
    m_thread = std::thread([this] { Serve(); });
    return true;
  }
  ~BarePeer() {
    if (m_fd >= 0) shutdown(m_fd, SHUT_RDWR);
    if (m_thread.joinable()) m_thread.join();
    if (m_fd >= 0) close(m_fd);
  }

 private:
  void Write(const std::vector<uint8_t>& bytes) const {
    if (send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) < 0) std::perror("smux_bench: bare peer");
  }
  void Serve() {
    std::vector<uint8_t> inbox;
    uint8_t chunk[16384];
    for (;;) {
      const ssize_t n = recv(m_fd, chunk, sizeof chunk, 0);
      if (n <= 0) return;
      inbox.insert(inbox.end(), chunk, chunk + n);
      for (;;) {
        size_t total = 0;
        const char* why = "";
        if (MasterPduSize(inbox.data(), inbox.size(), total, why) != HeaderState::kReady || inbox.size() < total)
          break;
        MasterPdu pdu;
        if (DecodeMasterPdu(inbox.data(), total, pdu, why) && pdu.kind == MasterPdu::kRequest) {
          for (VarBind& vb : pdu.request.vars) {
            if (pdu.request.tag == kTagGetNextRequest) {  // the one next instance: .1.0
              vb.name = kBareBase;
              vb.name.push_back(1);
              vb.name.push_back(0);
            }
            vb.value.type = MGMT_INTEGER;
            vb.value.number = 1;
          }
          Write(EncodeResponse(pdu.request.request_id, 0, 0, pdu.request.vars));
        }
        inbox.erase(inbox.begin(), inbox.begin() + static_cast<std::ptrdiff_t>(total));
      }
    }
  }

  int m_fd = -1;
  std::thread m_thread;
};

double CpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  double ticks = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i)
    if (i == 14 || i == 15) ticks += std::stod(field);
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double OwnCpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

struct Figure {
  double varbinds_per_second = 0;
  double snmpd_cpu_us = 0;   // per request
  double own_cpu_us = 0;     // per request: the manager, and the kit's thread for the bench group
  long requests = 0;
};

Figure Measure(Manager& manager, const std::vector<Oid>& names, double seconds, pid_t snmpd) {
  Figure f;
  long varbinds = 0;
  const double snmpd0 = CpuSeconds(snmpd), own0 = OwnCpuSeconds();
  const Clock::time_point start = Clock::now();
  const auto end = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  while (Clock::now() < end) {
    const int got = manager.Get(names);
    if (got != kVarbinds) {
      std::fprintf(stderr, "smux_bench: a request got %d of %d values\n", got, kVarbinds);
      g_failed = true;
      return f;
    }
    varbinds += got;
    ++f.requests;
  }
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  f.varbinds_per_second = static_cast<double>(varbinds) / elapsed;
  f.snmpd_cpu_us = (CpuSeconds(snmpd) - snmpd0) * 1e6 / static_cast<double>(f.requests);
  f.own_cpu_us = (OwnCpuSeconds() - own0) * 1e6 / static_cast<double>(f.requests);
  return f;
}

// snmpget runs of the names: varbinds per second of wall time.
double MeasureTool(const smuxtest::SnmpAgents& agents, const std::vector<Oid>& names, int runs) {
  const std::string args = OidArgs(names);
  const Clock::time_point start = Clock::now();
  for (int i = 0; i < runs; ++i) {
    std::string out;
    if (agents.Run("snmpget -v2c -c public", args, out) != 0) {
      std::fprintf(stderr, "smux_bench: snmpget failed: %s\n", out.c_str());
      g_failed = true;
      return 0;
    }
  }
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  return static_cast<double>(runs) * kVarbinds / elapsed;
}

std::string LoadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

// The bench group alone, for callgrind.
int KitOnly(Manager& manager, int n) {
  const std::vector<Oid> names = BenchNames();
  for (int i = 0; i < n; ++i)
    if (manager.Get(names) != kVarbinds) return 1;
  std::printf("%d requests of %d scalars\n", n, kVarbinds);
  return 0;
}

// The three sources in alternated rounds, then through snmpget.
int Rounds(Manager& manager, const smuxtest::SnmpAgents& agents, double seconds) {
  std::printf("load average before: %s\n", LoadAverage().c_str());
  const std::vector<Oid> bench = BenchNames(), own = SnmpdNames();
  Measure(manager, bench, 0.3, agents.SnmpdPid());  // warm-up
  Measure(manager, own, 0.3, agents.SnmpdPid());
  const std::vector<Oid> bare_names = BenchNames(kBareBase);
  Measure(manager, bare_names, 0.3, agents.SnmpdPid());
  if (g_failed) return 1;
  std::printf("GetRequest of %d scalars over UDP, %g s a round, rounds alternated; CPU per request\n", kVarbinds,
              seconds);
  std::printf("%-6s %14s %14s %14s %8s %8s %24s %24s\n", "round", "kit vb/s", "bare peer vb/s", "snmpd own vb/s",
              "kit/own", "bare/own", "snmpd CPU kit|bare|own", "bench CPU kit|bare|own");
  double kit_sum = 0, bare_sum = 0, own_sum = 0;
  for (int round = 1; round <= 3; ++round) {
    const Figure k = Measure(manager, bench, seconds, agents.SnmpdPid());
    const Figure b = Measure(manager, bare_names, seconds, agents.SnmpdPid());
    const Figure s = Measure(manager, own, seconds, agents.SnmpdPid());
    if (g_failed) return 1;
    kit_sum += k.varbinds_per_second;
    bare_sum += b.varbinds_per_second;
    own_sum += s.varbinds_per_second;
    std::printf("%-6d %14.0f %14.0f %14.0f %7.2fx %7.2fx %8.0f|%5.0f|%5.0f us %8.0f|%5.0f|%5.0f us\n", round,
                k.varbinds_per_second, b.varbinds_per_second, s.varbinds_per_second,
                k.varbinds_per_second / s.varbinds_per_second, b.varbinds_per_second / s.varbinds_per_second,
                k.snmpd_cpu_us, b.snmpd_cpu_us, s.snmpd_cpu_us, k.own_cpu_us, b.own_cpu_us, s.own_cpu_us);
  }
  std::printf("mean: kit %.0f varbinds/s, bare peer %.0f, snmpd's own %.0f; kit/own %.2fx (target >= 0.5x), "
              "bare/own %.2fx, kit/bare %.2fx\n",
              kit_sum / 3, bare_sum / 3, own_sum / 3, kit_sum / own_sum, bare_sum / own_sum, kit_sum / bare_sum);

  const int runs = 20;
  const double tool_kit = MeasureTool(agents, bench, runs);
  const double tool_own = MeasureTool(agents, own, runs);
  if (g_failed) return 1;
  std::printf("snmpget, %d runs of %d scalars each: kit %.0f varbinds/s, snmpd's own %.0f varbinds/s, ratio %.2fx\n",
              runs, kVarbinds, tool_kit, tool_own, tool_kit / tool_own);
  std::printf("load average after: %s\n", LoadAverage().c_str());
  return 0;
}


}  // namespace

int main(int argc, char** argv) {
  const bool kit_only = argc > 2 && std::string(argv[1]) == "kit";
  const double seconds = argc > 1 && !kit_only ? std::atof(argv[1]) : 2.0;
  smuxtest::SnmpAgents agents;
  std::string error;
  if (!agents.Start(error)) {
    std::fprintf(stderr, "smux_bench: %s\n", error.c_str());
    return 1;
  }
  mgmt_session* session = mgmt_init_env(nullptr, nullptr, "smux bench", nullptr, 0, agents.smux_port);
  const mgmt_group group = BenchGroup();
  if (!session || !mgmt_new_instance(session, &group, nullptr)) {
    std::fprintf(stderr, "smux_bench: the bench group is not registered\n%s\n", agents.SnmpdLog().c_str());
    mgmt_term_env(session);
    return 1;
  }
  BarePeer bare;
  if (!bare.Start(agents.smux_port)) {
    std::fprintf(stderr, "smux_bench: the bare peer cannot connect\n");
    mgmt_term_env(session);
    return 1;
  }
  std::atomic<bool> stop{false};
  std::thread poller([&] {
    while (!stop && mgmt_poll(session, 20) >= 0) {
    }
  });

  Manager manager(agents.snmp_port);
  const int status = kit_only ? KitOnly(manager, std::atoi(argv[2])) : Rounds(manager, agents, seconds);
  stop = true;
  poller.join();
  mgmt_term_env(session);
  return status;
}
