// conn_bench: round trips per second between two processes on loopback over
// an engine connection (a request with SendBufferRequest, its answer with
// GetNextBuffer, the other process answering from RecvBuffer), beside a plain
// TCP ping-pong of the same payloads in the same run. 1 and 16 requesters.
// "request connections": each round trip on the connection MakeRequestConn
// gives for it (a remote request takes its connection so), the one MakeConn
// gives while it is idle and otherwise one of the others requests share,
// each answered by its own thread on the other side. "one connection": every
// round trip on the one MakeConn hands every requester. The plain ping-pong
// gives each requester its own socket (and its own answering thread), as a
// plain client would. A second plain peer has the one connection's need:
// every requester on one socket, a request number in each message, one
// thread reading the answers and handing each to its requester, one thread
// answering on the other side. "client connections": each requester on a
// connection of its own from MakeClientConn to a listener of
// MakeClientAccept (a client hello instead of the key proof, frames in
// clear), as an administration client reaches its server.
//
// Each figure has its CPU time and its context switches per round trip
// beside it (both processes, every thread), which a busy machine changes
// less than the rate.
//
//   conn_bench [seconds per run [payload requesters [connection] [receiving]]]
//
// "connection" runs the engine connections alone (for a profiler or
// callgrind; the plain peers then print 0). "receiving" (or the environment
// variable GX_BENCH_RECEIVING) puts a receive thread in RecvBuffer on each
// connection of the requesting side, as an engine's protocol manager keeps
// one: an answer is then read by it or by its requester, whoever holds the
// reader's place, and handed over when it is not the requester. Without it
// each requester reads its own answers.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <linux/futex.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "conn_mgr.h"
#include "plain_socket.h"
#include "gx/context_functions.h"
#include "gx/eventmgr.h"
#include "gx/value.h"
#include "conn_engine.h"

using namespace gx::conn;
using benchconn::Engine;
using Clock = std::chrono::steady_clock;

namespace {

constexpr uint32_t kLoopback = 0x7F000001;



// Answers every message of every connection the listener takes, a thread
// per connection, as the protocol manager's receive thread would.
[[noreturn]] void AnswerAll(IGXConnAccept* from) {
  for (;;) {
    GXPtr<IGXConn> conn;
    if (from->Accept(conn.put()) != GX_OK) _exit(0);
    std::thread([conn] {
      for (;;) {
        unsigned long first, type, key;
        GXPtr<IGXBuffer> message;
        if (conn->RecvBuffer(&first, &type, &key, message.put()) != GX_OK) return;
        conn->SendBuffer(GXCONN_LAST_REPLY, 0, key, message.get(), 0);
      }
    }).detach();
  }
}

// The answering process: an engine connection listener whose every
// connection is answered by one thread, as the protocol manager's receive
// thread would, and a plain echo with a thread per socket.
//
// It tells its own resource use (CPU time and context switches of all its
// threads, ended ones included) for every byte that comes on `statsFd`.
[[noreturn]] void Serve(int reportFd, int statsFd) {
  std::thread([reportFd, statsFd] {
    char ask;
    while (ReadAll(statsFd, &ask, 1)) {
      rusage use{};
      getrusage(RUSAGE_SELF, &use);
      if (!WriteAll(reportFd, &use, sizeof use)) break;
    }
    _exit(0);  // the measuring process is done (an orderly end, so a profiler writes its counts)
  }).detach();
  Engine b;
  GXPtr<IGXConnAccept> listener;
  if (b.manager->MakeConnAccept(0, listener.put()) != GX_OK) _exit(2);
  GXPtr<IGXConnAccept> clients;
  if (b.manager->MakeClientAccept(kLoopback, 0, clients.put()) != GX_OK) _exit(2);
  uint16_t ports[4] = {static_cast<GXConnAcceptor*>(listener.get())->Port(), 0, 0,
                       static_cast<GXConnAcceptor*>(clients.get())->Port()};
  int plain = ListenPlain(&ports[1]);
  int shared = ListenPlain(&ports[2]);
  WriteAll(reportFd, ports, sizeof ports);
  std::thread([plain] {
    for (;;) {
      int fd = ::accept(plain, nullptr, nullptr);
      if (fd < 0) continue;
      int on = 1;
      setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
      std::thread([fd] {
        std::vector<uint8_t> buffer(1 << 20);
        uint32_t length;
        while (ReadAll(fd, &length, 4) && length <= buffer.size() && ReadAll(fd, buffer.data(), length))
          if (!WriteAll(fd, &length, 4) || !WriteAll(fd, buffer.data(), length)) break;
        ::close(fd);
      }).detach();
    }
  }).detach();
  std::thread([shared] {
    for (;;) {
      int fd = ::accept(shared, nullptr, nullptr);
      if (fd < 0) continue;
      int on = 1;
      setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
      std::thread([fd] {  // one thread answers everything on the socket
        std::vector<uint8_t> buffer(1 << 20);
        uint32_t header[2];  // length, request number
        while (ReadAll(fd, header, sizeof header) && header[0] <= buffer.size() &&
               ReadAll(fd, buffer.data(), header[0])) {
          iovec out[2] = {{header, sizeof header}, {buffer.data(), header[0]}};
          if (::writev(fd, out, 2) != static_cast<ssize_t>(sizeof header + header[0])) break;
        }
        ::close(fd);
      }).detach();
    }
  }).detach();
  std::thread([&] { AnswerAll(clients.get()); }).detach();
  AnswerAll(listener.get());
}

double RunPlain(uint16_t port, size_t payload, int requesters, double seconds) {
  std::atomic<long> trips{0};
  std::atomic<bool> stop{false};
  std::vector<std::thread> threads;
  for (int i = 0; i < requesters; ++i)
    threads.emplace_back([&] {
      int fd = ::socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_addr.s_addr = htonl(kLoopback);
      a.sin_port = htons(port);
      if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return;
      int on = 1;
      setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
      std::vector<uint8_t> data(payload, 'p');
      uint32_t length = static_cast<uint32_t>(payload);
      long n = 0;
      while (!stop.load(std::memory_order_relaxed)) {
        // one message as the connection sends it: a header, then the bytes
        uint8_t header[16] = {};
        std::memcpy(header, &length, 4);
        iovec out[2] = {{header, 4}, {data.data(), data.size()}};
        if (::writev(fd, out, 2) != static_cast<ssize_t>(4 + payload)) break;
        uint32_t back;
        if (!ReadAll(fd, &back, 4) || !ReadAll(fd, data.data(), back)) break;
        ++n;
      }
      trips += n;
      ::close(fd);
    });
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  stop = true;
  for (auto& t : threads) t.join();
  return trips / seconds;
}

// Every requester on one socket: writes under a lock, one reader thread
// hands each answer to the requester whose number it carries.
double RunShared(uint16_t port, size_t payload, int requesters, double seconds) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(kLoopback);
  a.sin_port = htons(port);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return 0;
  int on = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  struct Slot {
    std::atomic<uint32_t> answered{0};
  };
  std::vector<Slot> slots(static_cast<size_t>(requesters));
  std::mutex writeLock;
  std::atomic<long> trips{0};
  std::atomic<bool> stop{false};
  std::thread reader([&] {
    std::vector<uint8_t> data(payload);
    uint32_t header[2];
    while (ReadAll(fd, header, sizeof header) && ReadAll(fd, data.data(), header[0])) {
      Slot& slot = slots[header[1]];
      slot.answered.fetch_add(1);
      syscall(SYS_futex, &slot.answered, FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
    }
  });
  std::vector<std::thread> threads;
  for (int i = 0; i < requesters; ++i)
    threads.emplace_back([&, i] {
      std::vector<uint8_t> data(payload, 'p');
      uint32_t header[2] = {static_cast<uint32_t>(payload), static_cast<uint32_t>(i)};
      Slot& slot = slots[static_cast<size_t>(i)];
      long n = 0;
      while (!stop.load(std::memory_order_relaxed)) {
        uint32_t before = slot.answered.load();
        {
          std::lock_guard<std::mutex> hold(writeLock);
          iovec out[2] = {{header, sizeof header}, {data.data(), data.size()}};
          if (::writev(fd, out, 2) != static_cast<ssize_t>(sizeof header + payload)) break;
        }
        while (slot.answered.load() == before)
          syscall(SYS_futex, &slot.answered, FUTEX_WAIT_PRIVATE, before, nullptr, nullptr, 0);
        ++n;
      }
      trips += n;
    });
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  stop = true;
  for (auto& t : threads) t.join();
  ::shutdown(fd, SHUT_RDWR);
  reader.join();
  ::close(fd);
  return trips / seconds;
}

// How the requesters reach the answering process.
enum class Way {
  kOne,      // every round trip on the connection MakeConn hands every requester
  kRequest,  // each round trip on the connection MakeRequestConn gives for it, as a remote request takes one
  kClient,   // each requester on a client connection of its own, as an administration client holds one
};

double RunConn(Engine& a, uint16_t port, size_t payload, int requesters, double seconds, Way way) {
  std::atomic<long> trips{0};
  std::atomic<bool> stop{false};
  std::vector<std::thread> threads;
  for (int i = 0; i < requesters; ++i)
    threads.emplace_back([&] {
      GXPtr<IGXConn> conn;
      const HRESULT made = way == Way::kClient ? a.manager->MakeClientConn(kLoopback, port, conn.put())
                                               : a.manager->MakeConn(kLoopback, port, conn.put(), nullptr);
      if (made != GX_OK) return;
      auto request = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
      request->Alloc(payload);
      std::memset(request->GetAddress(), 'p', payload);
      long n = 0;
      while (!stop.load(std::memory_order_relaxed)) {
        if (way == Way::kRequest && a.manager->MakeRequestConn(kLoopback, port, conn.put(), nullptr) != GX_OK) break;
        GXPtr<IGXEvent> event;
        if (conn->SendBufferRequest(0x7F010001, request.get(), event.put()) != GX_OK) break;
        GXPtr<IGXBuffer> reply;
        if (conn->GetNextBuffer(event.get(), 1, reply.put(), nullptr) != GXCONN_S_LAST) break;
        ++n;
      }
      trips += n;
      if (way == Way::kClient) conn->Close();
    });
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  stop = true;
  for (auto& t : threads) t.join();
  return trips / seconds;
}

struct Use {
  double cpuSeconds = 0;
  double switches = 0;  // voluntary and involuntary
};

Use UseOf(const rusage& r) {
  return {static_cast<double>(r.ru_utime.tv_sec + r.ru_stime.tv_sec) +
              static_cast<double>(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6,
          static_cast<double>(r.ru_nvcsw + r.ru_nivcsw)};
}

// Resources used so far by this process and by the answering one.
Use UsedSoFar(int askFd, int answerFd) {
  rusage self{}, child{};
  getrusage(RUSAGE_SELF, &self);
  char ask = 1;
  if (!WriteAll(askFd, &ask, 1) || !ReadAll(answerFd, &child, sizeof child)) return {};
  Use a = UseOf(self), b = UseOf(child);
  return {a.cpuSeconds + b.cpuSeconds, a.switches + b.switches};
}

struct Figure {
  double rate;
  double cpuMicros;  // per round trip
  double switches;   // per round trip
};

template <class Run>
Figure Measure(int askFd, int answerFd, double seconds, Run run) {
  Use before = UsedSoFar(askFd, answerFd);
  double rate = run();
  Use after = UsedSoFar(askFd, answerFd);
  double trips = rate * seconds;
  if (trips <= 0) return {rate, 0, 0};
  return {rate, (after.cpuSeconds - before.cpuSeconds) * 1e6 / trips, (after.switches - before.switches) / trips};
}

}  // namespace

// New connections one after another: each by a manager of its own
// (MakeConn: the TCP connect, the key proof both ways, the session keys,
// the connection's reader started), beside a plain TCP connect to the
// echo's port. Microseconds at the 50th and 99th percentile.
void MeasureNewConnections(uint16_t port, uint16_t plainPort) {
  constexpr int kConnections = 300;
  Engine fresh;  // its own environment: a manager's Shutdown ends the connections of its environment
  std::vector<double> proved, plain;
  for (int i = 0; i < kConnections; ++i) {
    auto manager = GXPtr<GXConnMgr>::Adopt(new GXConnMgr(fresh.env));
    auto begun = Clock::now();
    GXPtr<IGXConn> conn;
    if (manager->MakeConn(kLoopback, port, conn.put(), nullptr) != GX_OK) {
      std::printf("new connection: MakeConn failed\n");
      return;
    }
    proved.push_back(std::chrono::duration<double, std::micro>(Clock::now() - begun).count());
    conn->Close();
    conn.reset();
    manager->Shutdown();
    begun = Clock::now();
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(kLoopback);
    a.sin_port = htons(plainPort);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0)
      plain.push_back(std::chrono::duration<double, std::micro>(Clock::now() - begun).count());
    ::close(fd);
  }
  auto at = [](std::vector<double>& v, double q) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size())))];
  };
  std::printf("new connection (connect and key proof), %d in a row: p50 %.0f us, p99 %.0f us; "
              "plain TCP connect p50 %.0f us, p99 %.0f us\n",
              kConnections, at(proved, 0.5), at(proved, 0.99), at(plain, 0.5), at(plain, 0.99));
}

int main(int argc, char** argv) {
  double seconds = argc > 1 ? std::atof(argv[1]) : 2.0;
  size_t onlyPayload = argc > 3 ? std::strtoul(argv[2], nullptr, 10) : 0;
  int onlyRequesters = argc > 3 ? std::atoi(argv[3]) : 0;
  bool connOnly = false, receiving = std::getenv("GX_BENCH_RECEIVING") != nullptr;
  for (int i = 4; i < argc; ++i) {
    connOnly = connOnly || std::strcmp(argv[i], "connection") == 0;
    receiving = receiving || std::strcmp(argv[i], "receiving") == 0;
  }
  int report[2], stats[2];
  if (pipe(report) != 0 || pipe(stats) != 0) return 1;
  pid_t child = fork();
  if (child == 0) {
    close(report[0]);
    close(stats[1]);
    Serve(report[1], stats[0]);
  }
  close(report[1]);
  close(stats[0]);
  uint16_t ports[4];
  if (!ReadAll(report[0], ports, sizeof ports)) return 1;

  Engine a;
  if (receiving) a.ReceiveOnEach();
  double load[3] = {};
  if (getloadavg(load, 3) > 0) std::printf("load average %.1f %.1f %.1f\n", load[0], load[1], load[2]);
  std::printf("requesting side: %s\n", receiving ? "a receive thread in RecvBuffer on each connection"
                                                 : "each requester reads its own answers");
  std::printf("round trips/s (CPU us, context switches per round trip, both processes)\n");
  std::printf("%-8s %-10s %26s %26s %26s %26s %26s %7s %7s %7s\n", "payload", "requesters", "plain, socket each",
              "plain, one socket", "one connection", "request connections", "client connections", "ratio", "ratio1",
              "ratioC");
  for (size_t payload : {size_t{64}, size_t{16384}})
    for (int requesters : {1, 16}) {
      if (onlyPayload && (payload != onlyPayload || requesters != onlyRequesters)) continue;
      Figure plain{}, shared{};
      if (!connOnly) {
        plain = Measure(stats[1], report[0], seconds, [&] { return RunPlain(ports[1], payload, requesters, seconds); });
        shared = Measure(stats[1], report[0], seconds, [&] { return RunShared(ports[2], payload, requesters, seconds); });
      }
      Figure one = Measure(stats[1], report[0], seconds,
                           [&] { return RunConn(a, ports[0], payload, requesters, seconds, Way::kOne); });
      Figure conn = Measure(stats[1], report[0], seconds,
                            [&] { return RunConn(a, ports[0], payload, requesters, seconds, Way::kRequest); });
      Figure client = Measure(stats[1], report[0], seconds,
                              [&] { return RunConn(a, ports[3], payload, requesters, seconds, Way::kClient); });
      auto cell = [](const Figure& f) {
        char text[48];
        std::snprintf(text, sizeof text, "%.0f (%.1f, %.2f)", f.rate, f.cpuMicros, f.switches);
        return std::string(text);
      };
      std::printf("%-8zu %-10d %26s %26s %26s %26s %26s %7.2f %7.2f %7.2f\n", payload, requesters,
                  cell(plain).c_str(), cell(shared).c_str(), cell(one).c_str(), cell(conn).c_str(),
                  cell(client).c_str(), plain.rate > 0 ? conn.rate / plain.rate : 0,
                  shared.rate > 0 ? one.rate / shared.rate : 0, plain.rate > 0 ? client.rate / plain.rate : 0);
      std::fflush(stdout);
    }
  std::printf("ratio: request connections / plain, socket each; ratio1: one connection / plain, one socket; "
              "ratioC: client connections / plain, socket each\n");
  if (!onlyPayload) MeasureNewConnections(ports[0], ports[1]);
  close(stats[1]);
  waitpid(child, nullptr, 0);
  return 0;
}
