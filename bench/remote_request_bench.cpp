// remote_request_bench: no-op remote requests from engine A to engine B (two
// processes on loopback) per second: a proxy from A's proxy manager, the
// request message, B's request manager running an empty step, the final
// reply, the proxy's notification. Beside it, in the same run, a plain TCP
// echo of the same request and reply bytes (one socket per caller). 1 and 16
// callers; p50 and p99 of each.
//
//   remote_request_bench [seconds per run] [callers notified|waits]
//     (GX_BUILD_DIR: the build tree, for libreqmanager.so). Given a caller
//     count and a form, only that remote run is made, without the echo, and
//     its request count printed: for instruction counts under a profiler.
#include <arpa/inet.h>
#include <dlfcn.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "conn_mgr.h"
#include "plain_socket.h"
#include "gx/context_functions.h"
#include "gx/eventmgr.h"
#include "gx/factory.h"
#include "gx/protmgr.h"
#include "gx/reqmgr.h"
#include "gx/reqremote.h"
#include "gx/request.h"
#include "gx/request_step.h"
#include "gx/thread.h"
#include "gx/value.h"
#include "prot_module.h"
#include "remote_messages.h"
#include "reqp_module.h"
#include "request_pipeline.h"

using namespace gx::conn;
using Clock = std::chrono::steady_clock;

namespace {

constexpr uint32_t kLoopback = 0x7F000001;
constexpr GUID kNoOp = GX_GUID(0x7E5A00FF, 0, 0x4000, 0x80, 0, 0, 0, 0, 0, 0, 0xFF);

// Counted for real: the proxy's notification may still hold it on A's
// reader thread after the caller has gone on (and, at the end, gone).
class Ended final : public IGXNotify {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXNotify, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)
  // The caller sleeps on the word itself: no mutex between it and the
  // thread that notifies, so neither waits for the other's unlock.
  HRESULT OnNotify(IGXObject*, unsigned long kind, unsigned long, unsigned long, unsigned long) override {
    this->kind.store(kind, std::memory_order_release);
    this->kind.notify_one();
    return GX_OK;
  }
  unsigned long Await() {
    kind.wait(0, std::memory_order_acquire);
    return kind.exchange(0, std::memory_order_acq_rel);
  }
  std::atomic<unsigned long> kind{0};

 private:
  ~Ended() = default;
  GXBasic m_ref;
};

struct Engine {
  explicit Engine(bool serving) {
    context = GXPtr<IGXContext>::Adopt(GXCreateContext());
    GXCreateEventMgr(events.put());
    Register("IID_IGXEventMgr", events.get());
    GXCreateModuleThread(threads.put());
    Register("IID_IGXModuleThread", threads.get());
    env = std::make_shared<ConnEnvironment>();
    env->key.assign(32, 0x5A);
    env->SetContext(context);
    manager = GXPtr<GXConnMgr>::Adopt(new GXConnMgr(env));
    Register(GX_CONNMGR_NAME, static_cast<IGXConnMgr*>(manager.get()));
    // Both engines have their protocol manager, as every engine of the
    // installation loads it: its receive thread on each connection reads
    // what comes, on A the replies too.
    prot = GXPtr<GXProtMgrModule>::Adopt(new GXProtMgrModule());
    prot->Init(context.get());
    if (serving) {
      Register("GXRequest_StepList_REQP", &step);
      requests = StartRequestManager(context.get());
    }
    module = GXPtr<GXReqPModule>::Adopt(new GXReqPModule());
    module->Init(context.get());
  }
  void Register(const char* name, IGXObject* object) { context->SetObject(name, 0, 0, 0, object, 0, 0, 0); }

  NoOpStep step;
  GXPtr<IGXContext> context;
  GXPtr<IGXEventMgr> events;
  GXPtr<IGXModuleThread> threads;
  std::shared_ptr<ConnEnvironment> env;
  GXPtr<GXConnMgr> manager;
  GXPtr<GXProtMgrModule> prot;
  GXPtr<IGXModule> requests;
  GXPtr<GXReqPModule> module;
};

// The request and reply bytes of one no-op request, as the module writes them.
void MessageSizes(uint32_t* request, uint32_t* reply) {
  auto input = GXPtr<IGXValList>::Adopt(GXCreateValList());
  GXSetValListString(input.get(), "bench", "x");
  GXPtr<IGXBuffer> message;
  gx::reqp::WriteRequest({kLoopback, 1, 1, {0, 0}}, kNoOp, input.get(), message.put());
  *request = static_cast<uint32_t>(message->GetSize());
  auto output = GXPtr<IGXValList>::Adopt(GXCreateValList());
  uint8_t header[gx::reqp::kHeaderBytes] = {};
  GXPtr<IGXBuffer> answer;
  gx::reqp::WriteReply(header, gx::reqp::kStatusDone, output.get(), answer.put());
  *reply = static_cast<uint32_t>(answer->GetSize());
}

[[noreturn]] void Serve(int reportFd) {
  // Ended by its parent; a plain exit, so that a profiler it runs under
  // (valgrind --tool=callgrind) writes its counts.
  signal(SIGTERM, [](int) { _exit(0); });
  Engine b(true);
  GXPtr<IGXConnAccept> listener;
  if (b.manager->MakeConnAccept(0, listener.put()) != GX_OK) _exit(2);
  // The protocol manager accepts on the listener through its notice.
  uint16_t ports[2] = {static_cast<GXConnAcceptor*>(listener.get())->Port(), 0};
  int plain = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(kLoopback);
  socklen_t len = sizeof a;
  ::bind(plain, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::listen(plain, 64);
  ::getsockname(plain, reinterpret_cast<sockaddr*>(&a), &len);
  ports[1] = ntohs(a.sin_port);
  WriteAll(reportFd, ports, sizeof ports);
  uint32_t requestBytes, replyBytes;
  MessageSizes(&requestBytes, &replyBytes);
  for (;;) {
    int fd = ::accept(plain, nullptr, nullptr);
    if (fd < 0) continue;
    int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    std::thread([fd, requestBytes, replyBytes] {
      std::vector<uint8_t> in(requestBytes + 16), out(replyBytes + 16, 'r');
      while (ReadAll(fd, in.data(), requestBytes + 16))
        if (!WriteAll(fd, out.data(), replyBytes + 16)) break;
      ::close(fd);
    }).detach();
  }
}

struct Figures {
  double rate;
  double p50us, p99us;
};

Figures Summarise(std::vector<std::vector<double>>& perThread, double seconds) {
  std::vector<double> all;
  for (auto& v : perThread) all.insert(all.end(), v.begin(), v.end());
  if (all.empty()) return {0, 0, 0};
  std::sort(all.begin(), all.end());
  return {all.size() / seconds, all[all.size() / 2], all[std::min(all.size() - 1, all.size() * 99 / 100)]};
}

template <class Trip>
Figures Run(int callers, double seconds, Trip trip) {
  std::atomic<bool> stop{false};
  std::vector<std::vector<double>> latencies(callers);
  std::vector<std::thread> threads;
  for (int i = 0; i < callers; ++i)
    threads.emplace_back([&, i] {
      auto state = trip.Open();
      while (!stop.load(std::memory_order_relaxed)) {
        auto start = Clock::now();
        if (!trip.Once(state)) break;
        latencies[i].push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
      }
      trip.Close(state);
    });
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  stop = true;
  for (auto& t : threads) t.join();
  return Summarise(latencies, seconds);
}

struct PlainEcho {
  uint16_t port;
  uint32_t requestBytes, replyBytes;
  struct State {
    int fd;
    std::vector<uint8_t> in, out;
  };
  State Open() {
    State s{::socket(AF_INET, SOCK_STREAM, 0), std::vector<uint8_t>(replyBytes + 16),
            std::vector<uint8_t>(requestBytes + 16, 'q')};
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(kLoopback);
    a.sin_port = htons(port);
    ::connect(s.fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    int on = 1;
    setsockopt(s.fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return s;
  }
  // The same bytes as the connection's frames: a 16-byte header and the body.
  bool Once(State& s) { return WriteAll(s.fd, s.out.data(), s.out.size()) && ReadAll(s.fd, s.in.data(), s.in.size()); }
  void Close(State& s) { ::close(s.fd); }
};

// waits: the caller waits in SendAndWait, reading its own answers, rather
// than for the notification sent from the connection's thread.
struct RemoteRequests {
  Engine* a;
  uint16_t port;
  bool waits = false;
  struct State {
    GXPtr<IGXRequestMgr> manager;
    GXPtr<Ended> ended = GXPtr<Ended>::Adopt(new Ended());
  };
  std::unique_ptr<State> Open() {
    auto s = std::make_unique<State>();
    GXPtr<IGXObject> found;
    a->module->FindReqMgr(kLoopback, port, found.put());
    s->manager = found.as<IGXRequestMgr>(IID_IGXRequestMgr);
    return s;
  }
  bool Once(std::unique_ptr<State>& s) {
    if (waits) return RemoteRequestWaited(s->manager.get(), kNoOp);
    auto input = GXPtr<IGXValList>::Adopt(GXCreateValList());
    auto output = GXPtr<IGXValList>::Adopt(GXCreateValList());
    GXSetValListString(input.get(), "bench", "x");
    GXPtr<IGXRequestAdmin> proxy;
    if (!s->manager || s->manager->NewRequest(kNoOp, 0, 0, nullptr, input.get(), output.get(), nullptr, 0, 0,
                                              proxy.put()) != GX_OK)
      return false;
    GXPtr<IGXNotifySource> source = proxy.as<IGXNotifySource>(IID_IGXNotifySource);
    source->AddNotify(s->ended.get(), 0, 0, 0, nullptr);
    if (proxy->SetState(GXREQ_STATE_QUEUED) != GX_OK) return false;
    bool done = s->ended->Await() == (GXREQ_NOTIFY | GXREQ_END_DONE);
    proxy->Kill(0);
    return done;
  }
  void Close(std::unique_ptr<State>&) {}
};

}  // namespace

int main(int argc, char** argv) {
  double seconds = argc > 1 ? std::atof(argv[1]) : 2.0;
  int report[2];
  if (pipe(report) != 0) return 1;
  pid_t child = fork();
  if (child == 0) {
    close(report[0]);
    Serve(report[1]);
  }
  close(report[1]);
  uint16_t ports[2];
  if (!ReadAll(report[0], ports, sizeof ports)) return 1;
  uint32_t requestBytes, replyBytes;
  MessageSizes(&requestBytes, &replyBytes);

  Engine a(false);
  if (argc > 3) {
    int callers = std::atoi(argv[2]);
    bool waits = std::strcmp(argv[3], "waits") == 0;
    Figures remote = Run(callers, seconds, RemoteRequests{&a, ports[0], waits});
    std::printf("%d callers %s: %.0f requests (%.0f/s, p50 %.1f us, p99 %.1f us)\n", callers, argv[3],
                remote.rate * seconds, remote.rate, remote.p50us, remote.p99us);
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    return 0;
  }
  std::printf("request %u bytes, reply %u bytes (each with a 16-byte frame header)\n", requestBytes, replyBytes);
  std::fflush(stdout);
  std::printf("%-8s %-9s %12s %9s %9s %12s %9s %9s %7s\n", "callers", "caller", "echo/s", "p50 us", "p99 us",
              "remote/s", "p50 us", "p99 us", "ratio");
  for (int callers : {1, 16}) {
    for (bool waits : {false, true}) {
      Figures plain = Run(callers, seconds, PlainEcho{ports[1], requestBytes, replyBytes});
      Figures remote = Run(callers, seconds, RemoteRequests{&a, ports[0], waits});
      std::printf("%-8d %-9s %12.0f %9.1f %9.1f %12.0f %9.1f %9.1f %7.2f\n", callers, waits ? "waits" : "notified",
                  plain.rate, plain.p50us, plain.p99us, remote.rate, remote.p50us, remote.p99us,
                  remote.rate / plain.rate);
      std::fflush(stdout);
    }
  }
  kill(child, SIGTERM);
  waitpid(child, nullptr, 0);
  return 0;
}
