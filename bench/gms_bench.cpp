// Group messaging: 256-byte unicast datagrams from 1 and 4 sending groups
// to one receiving group, taken by a client with GetNextBuffer, on
// loopback; beside it, the same traffic over plain UDP sockets (sendto,
// recvfrom) in the same run. The senders send as fast as they can, so the
// figure is what the receiving side can take per second (what an overrun
// socket buffer drops is counted as lost); the CPU time per datagram taken
// is printed beside it. Prints both sides' figures and the ratios.
//   gms_bench                      three rounds of each
//   gms_bench product|plain N S    N datagrams from S senders, once (for callgrind)
#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "free_udp_port.h"
#include "gms_module.h"
#include "gx/context_functions.h"
#include "gx/engine_identity.h"
#include "gx/eventmgr.h"
#include "gx/gds.h"
#include "gx/thread.h"

namespace {

constexpr size_t kPayload = 256;
constexpr uint32_t kType = 0x05010001;
constexpr char kInstance[] = "SOFTWARE\\Brevanta\\Application Server\\4.0\\CCS0";

using Clock = std::chrono::steady_clock;

// A payload that differs from the one before (a receiver refuses the very
// same datagram twice as a replay).
struct Payload {
  uint8_t bytes[kPayload];
  Payload() {
    static thread_local uint64_t count = 0;
    std::memset(bytes, 0x5A, sizeof bytes);
    const uint64_t n = ++count;
    std::memcpy(bytes, &n, sizeof n);
  }
};

uint32_t Loopback(int n) { return 0x7F000001 + static_cast<uint32_t>(n); }

struct Figure {
  double perSecond;   // datagrams taken by the receiver per second
  long lost;          // sent but never taken (an overrun socket buffer drops them)
  double cpuMicros;   // CPU time of the process (every thread) per datagram taken
};

double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Runs `senders` threads each sending `perSender` datagrams as fast as they
// can through send(i), while receive() takes them one at a time. The rate
// is what the receiving side took, up to the last datagram it took.
template <class Send, class Receive>
Figure Run(int senders, long perSender, Send send, Receive receive) {
  const long total = senders * perSender;
  std::atomic<long> received{0};
  std::atomic<int64_t> lastTaken{0};
  std::atomic<bool> stop{false}, done{false};
  const auto start = Clock::now();
  const double cpuStart = CpuSeconds();
  std::thread receiver([&] {
    while (!stop) {
      if (receive() < 0 || stop) break;
      ++received;
      lastTaken = (Clock::now() - start).count();
    }
    done = true;
  });
  std::vector<std::thread> threads;
  for (int s = 0; s < senders; ++s)
    threads.emplace_back([&, s] {
      for (long i = 0; i < perSender; ++i) send(s);
    });
  for (auto& t : threads) t.join();
  // The receiver takes what is still queued; it is done once nothing came for 200 ms.
  long seen = -1;
  while (received < total && received != seen) {
    seen = received;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  const double cpu = CpuSeconds() - cpuStart;
  const long got = received;
  const double seconds = std::chrono::duration<double>(Clock::duration(lastTaken.load())).count();
  stop = true;
  while (!done) {
    send(0);  // wakes a receiver that waits for one more
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  receiver.join();
  return {seconds > 0 ? static_cast<double>(got) / seconds : 0, total - got,
          got ? cpu * 1e6 / static_cast<double>(got) : 0};
}

struct Product {
  std::string dir;
  GXPtr<IGXContext> context;
  GXPtr<GXGMSModule> module;
  GXPtr<IGXGMSGroup> rx;
  std::vector<GXPtr<IGXGMSGroup>> tx;
  uint32_t client = 0;

  Product() {
    std::string pattern = (std::filesystem::temp_directory_path() / "gms_bench_XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    dir = pattern;
    std::ofstream conf(dir + "/gx.conf");
    conf << "[" << kInstance << "]\n[" << kInstance << "\\ENG]\nMain = \"0\"\n[" << kInstance
         << "\\ENG\\0]\nHost = \"127.0.0.1\"\nPort = 9100\n";
    for (const char* g : {"R", "S0", "S1", "S2", "S3"}) conf << "[" << kInstance << "\\GMS\\" << g << "]\nUDPEchoPort = 0\n";
    conf.close();
    GXGDSSetConfigFile((dir + "/gx.conf").c_str());
    GXSetEngineIdentity("CCS0", 0);
    context = GXPtr<IGXContext>::Adopt(GXCreateContext());
    GXPtr<IGXModuleThread> threads;
    GXCreateModuleThread(threads.put());
    context->SetObject("IID_IGXModuleThread", 0, 0, 0, threads.get(), 0, 0, 0);
    GXPtr<IGXEventMgr> events;
    GXCreateEventMgr(events.put());
    context->SetObject("IID_IGXEventMgr", 0, 0, 0, events.get(), 0, 0, 0);
    module = GXPtr<GXGMSModule>::Adopt(new GXGMSModule());
    module->Init(context.get());
    const uint16_t port = FreeUdpPort();
    if (module->JoinGMSGroup("R", 0, 0, port, 0, 0, Loopback(0), 1, rx.put()) != GX_OK) std::abort();
    rx->RegisterClient(4, &client);
    for (int s = 0; s < 4; ++s) {
      GXPtr<IGXGMSGroup> g;
      const std::string name = "S" + std::to_string(s);
      if (module->JoinGMSGroup(name.c_str(), 0, 0, port, 0, 0, Loopback(1 + s), static_cast<uint32_t>(10 + s),
                               g.put()) != GX_OK)
        std::abort();
      tx.push_back(g);
    }
  }
  ~Product() {
    tx.clear();
    rx.reset();
    module->Uninit(context.get());
    module.reset();
    context.reset();
    GXGDSSetConfigFile(nullptr);
    std::filesystem::remove_all(dir);
  }

  Figure Measure(int senders, long perSender) {
    const uint32_t to = Loopback(0);
    return Run(
        senders, perSender,
        [&](int s) {
          Payload p;
          tx[static_cast<size_t>(s < 0 ? 0 : s)]->Send(4, kType, p.bytes, kPayload, &to, 1);
        },
        [&]() {
          GXPtr<IGXBuffer> buffer;
          uint32_t host = 0, port = 0, mask = 0, type = 0;
          if (HRESULT hr = rx->GetNextBuffer(client, GX_GMS_WAIT, buffer.put(), &host, &port, &mask, &type); hr != GX_OK) {
            std::fprintf(stderr, "GetNextBuffer: 0x%08X\n", hr);
            return -1;
          }
          return static_cast<int>(port) - 10;
        });
  }
};

struct Plain {
  int rx = -1;
  std::vector<int> tx;
  sockaddr_in to{};

  Plain() {
    rx = socket(AF_INET, SOCK_DGRAM, 0);
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(Loopback(0));
    to.sin_port = htons(FreeUdpPort());
    bind(rx, reinterpret_cast<sockaddr*>(&to), sizeof to);
    for (int s = 0; s < 4; ++s) {
      int fd = socket(AF_INET, SOCK_DGRAM, 0);
      sockaddr_in own{};
      own.sin_family = AF_INET;
      own.sin_addr.s_addr = htonl(Loopback(1 + s));
      bind(fd, reinterpret_cast<sockaddr*>(&own), sizeof own);
      tx.push_back(fd);
    }
  }
  ~Plain() {
    close(rx);
    for (int fd : tx) close(fd);
  }

  Figure Measure(int senders, long perSender) {
    return Run(
        senders, perSender,
        [&](int s) {
          Payload p;
          sendto(tx[static_cast<size_t>(s < 0 ? 0 : s)], p.bytes, sizeof p.bytes, 0,
                 reinterpret_cast<sockaddr*>(&to), sizeof to);
        },
        [&]() {
          uint8_t bytes[1024];
          sockaddr_in from{};
          socklen_t size = sizeof from;
          if (recvfrom(rx, bytes, sizeof bytes, 0, reinterpret_cast<sockaddr*>(&from), &size) < 0) return -1;
          return static_cast<int>(ntohl(from.sin_addr.s_addr) - Loopback(1));
        });
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4) {
    const long n = std::atol(argv[2]);
    const int senders = std::atoi(argv[3]);
    Figure f{};
    if (std::strcmp(argv[1], "product") == 0) {
      Product p;
      f = p.Measure(senders, n / senders);
    } else {
      Plain p;
      f = p.Measure(senders, n / senders);
    }
    std::printf("%s: %.0f datagrams/s, %ld lost, %.2f us CPU each\n", argv[1], f.perSecond, f.lost, f.cpuMicros);
    return 0;
  }
  Product product;
  Plain plain;
  for (int senders : {1, 4}) {
    const long perSender = 200000 / senders;
    for (int round = 0; round < 3; ++round) {
      const Figure p = product.Measure(senders, perSender);
      const Figure q = plain.Measure(senders, perSender);
      std::printf(
          "%d sender(s), round %d: group %.0f/s (%ld lost, %.2f us CPU each), plain UDP %.0f/s (%ld lost, %.2f us), "
          "ratio %.2f, CPU ratio %.2f\n",
          senders, round + 1, p.perSecond, p.lost, p.cpuMicros, q.perSecond, q.lost, q.cpuMicros,
          p.perSecond / q.perSecond, q.cpuMicros / p.cpuMicros);
    }
  }
  return 0;
}
