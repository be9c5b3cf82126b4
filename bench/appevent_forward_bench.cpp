// appevent_forward_bench: a synchronous TriggerEvent made on a forwarding
// engine (A, "ID" 3000) and sent to the main engine (B, "ID" 0, a second
// process on loopback), whose event has one request action: a no-op
// AppLogic through B's request manager and its step list. Beside it, in the
// same run, rounds alternating: a remote request from A to B running the
// same AppLogic, waited for (SendAndWait). Both carry the same one-entry
// value list. 1 and 8 callers; calls a second (median of the rounds) and
// the ratio.
//
//   appevent_forward_bench [seconds per round]
//   appevent_forward_bench product|peer <count>   one side alone, one caller,
//                                                 for callgrind
// (GX_BUILD_DIR: the build tree, for libreqmanager.so)
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "appevent2_module.h"
#include "conn_mgr.h"
#include "gx/context_functions.h"
#include "gx/engine_identity.h"
#include "gx/eventmgr.h"
#include "gx/gds.h"
#include "gx/protmgr.h"
#include "gx/reqmgr.h"
#include "gx/reqremote.h"
#include "gx/request.h"
#include "gx/thread.h"
#include "plain_socket.h"
#include "prot_module.h"
#include "reqp_module.h"
#include "request_pipeline.h"

using namespace gx::conn;
using Clock = std::chrono::steady_clock;

namespace {

constexpr uint32_t kLoopback = 0x7F000001;
constexpr char kNoOpId[] = "{7E5A00FF-0000-4000-8000-0000000000FF}";
constexpr GUID kNoOp = GX_GUID(0x7E5A00FF, 0, 0x4000, 0x80, 0, 0, 0, 0, 0, 0, 0xFF);

// Both engines' configuration: B is ENG\0, A ENG\1.
void WriteConf(const std::string& dir, uint16_t portB, uint16_t portA) {
  const std::string instance = GX_GDS_SERVER_ROOT "\\CCS0";
  std::ofstream(dir + "/gx.conf") << "[" << instance << "]\n[" << instance << "\\ENG]\nMain = \"0\"\n[" << instance
                                  << "\\ENG\\0]\nHost = \"127.0.0.1\"\nPort = " << portB << "\nID = 0\n[" << instance
                                  << "\\ENG\\1]\nHost = \"127.0.0.1\"\nPort = " << portA << "\nID = 3000\n["
                                  << instance << "\\EVENTS2]\nMPATH = \"" << dir << "\"\nWorkers = 8\n["
                                  << GX_GDS_CLASSIMP_ROOT "\\" << kNoOpId << "\\1.0]\nName = \"NoOp\"\n";
}

// One engine of the two: connections, the protocol manager, the remote
// module and the event module; B also the request manager with the empty
// step list, and it listens on its port.
struct Engine {
  Engine(bool main, uint16_t port) {
    context = GXPtr<IGXContext>::Adopt(GXCreateContext());
    GXCreateEventMgr(events.put());
    Register("IID_IGXEventMgr", events.get());
    GXCreateModuleThread(threads.put());
    Register("IID_IGXModuleThread", threads.get());
    env = std::make_shared<ConnEnvironment>();
    env->key.assign(32, 0x5A);
    env->SetContext(context);
    env->SetSelf({kLoopback, port});
    connections = GXPtr<GXConnMgr>::Adopt(new GXConnMgr(env));
    Register(GX_CONNMGR_NAME, static_cast<IGXConnMgr*>(connections.get()));
    prot = GXPtr<GXProtMgrModule>::Adopt(new GXProtMgrModule());
    prot->Init(context.get());
    if (main) {
      Register("GXRequest_StepList_Basic", &step);
      Register("GXRequest_StepList_REQP", &step);
      requests = LoadRequestManager();
      if (!requests) {
        std::fprintf(stderr, "libreqmanager.so not found (set GX_BUILD_DIR)\n");
        _exit(3);
      }
      requests->Init(context.get());
      GXPtr<IGXRequestMgr> local;
      GXContextGetObject(context.get(), GX_REQUESTMGR_NAME, IID_IGXRequestMgr, local.put_void());
      if (local) local->Startup();
      if (main && connections->MakeConnAccept(port, listener.put()) != GX_OK) _exit(2);
    }
    reqp = GXPtr<GXReqPModule>::Adopt(new GXReqPModule());
    reqp->Init(context.get());
    module = GXPtr<GXAppEvent2Module>::Adopt(new GXAppEvent2Module());
    module->Init(context.get());
    manager = module->Manager();
  }
  void Register(const char* name, IGXObject* object) { context->SetObject(name, 0, 0, 0, object, 0, 0, 0); }

  NoOpStep step;
  GXPtr<IGXContext> context;
  GXPtr<IGXEventMgr> events;
  GXPtr<IGXModuleThread> threads;
  std::shared_ptr<ConnEnvironment> env;
  GXPtr<GXConnMgr> connections;
  GXPtr<IGXConnAccept> listener;
  GXPtr<GXProtMgrModule> prot;
  GXPtr<IGXModule> requests;
  GXPtr<GXReqPModule> reqp;
  GXPtr<GXAppEvent2Module> module;
  GXPtr<gx::ae2::GXAppEventMgr> manager;
};

[[noreturn]] void ServeMain(uint16_t port, int readyFd) {
  signal(SIGTERM, [](int) { _exit(0); });  // a plain exit: a profiler writes its counts
  GXSetEngineIdentity("CCS0", 0);
  Engine b(true, port);
  GXPtr<IGXAppEventObj> event;
  b.manager->CreateEvent("tick", event.put());
  GXPtr<IGXValList> attributes;
  event->GetAttributes(attributes.put());
  GXSetValListInt(attributes.get(), "Enable", 1);
  auto action = GXPtr<IGXValList>::Adopt(GXCreateValList());
  GXSetValListString(action.get(), "NewReq", (std::string("GUIDGX-") + kNoOpId).c_str());
  event->AddAction(action.get());
  const char ready = b.manager->RegisterEvent(event.get()) == GX_OK ? 1 : 0;
  WriteAll(readyFd, &ready, 1);
  for (;;) pause();
}

struct Forwarding {
  Engine* a;
  uint16_t portB;

  bool Product() {
    auto values = GXPtr<IGXValList>::Adopt(GXCreateValList());
    GXSetValListString(values.get(), "bench", "x");
    return a->manager->TriggerEvent("tick", values.get(), 1) == GX_OK;
  }
  // The same AppLogic run on B as a remote request from A's proxy manager
  // for B, waited for.
  bool Peer(IGXRequestMgr* manager) {
    auto input = GXPtr<IGXValList>::Adopt(GXCreateValList()), output = GXPtr<IGXValList>::Adopt(GXCreateValList());
    GXSetValListString(input.get(), "bench", "x");
    GXPtr<IGXRequestAdmin> proxy;
    if (!manager ||
        manager->NewRequest(kNoOp, 0, 0, nullptr, input.get(), output.get(), nullptr, 0, 0, proxy.put()) != GX_OK)
      return false;
    unsigned long status = 0;
    GXPtr<IGXRequestWait> wait = proxy.as<IGXRequestWait>(IID_IGXRequestWait);
    const bool done = wait && wait->SendAndWait(&status) == GX_OK && status == GXREQ_END_DONE;
    proxy->Kill(0);
    return done;
  }
};

uint16_t FreePort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(kLoopback);
  socklen_t len = sizeof a;
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  return ntohs(a.sin_port);
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir = (std::filesystem::temp_directory_path() / "ae_forward_bench_XXXXXX").string();
  if (!mkdtemp(dir.data())) return 2;
  const uint16_t portB = FreePort(), portA = FreePort();
  WriteConf(dir, portB, portA);
  GXGDSSetConfigFile((dir + "/gx.conf").c_str());
  int ready[2];
  if (pipe(ready) != 0) return 1;
  const pid_t child = fork();
  if (child == 0) {
    close(ready[0]);
    ServeMain(portB, ready[1]);
  }
  close(ready[1]);
  char up = 0;
  int status = 0;
  if (!ReadAll(ready[0], &up, 1) || !up) {
    std::fprintf(stderr, "the main engine did not start\n");
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    std::filesystem::remove_all(dir);
    return 4;
  }
  {
    GXSetEngineIdentity("CCS0", 1);
    Engine a(false, portA);
    GXPtr<IGXObject> found;
    a.reqp->FindReqMgr(kLoopback, portB, found.put());
    GXPtr<IGXRequestMgr> remote = found.as<IGXRequestMgr>(IID_IGXRequestMgr);
    Forwarding f{&a, portB};
    if (argc == 3 && (std::strcmp(argv[1], "product") == 0 || std::strcmp(argv[1], "peer") == 0)) {
      const long count = std::atol(argv[2]);
      const bool product = std::strcmp(argv[1], "product") == 0;
      long ok = 0;
      for (long i = 0; i < count; ++i) ok += product ? f.Product() : f.Peer(remote.get());
      std::printf("%s: %ld of %ld calls\n", argv[1], ok, count);
      status = ok == count ? 0 : 1;
    } else {
      const double seconds = argc > 1 ? std::atof(argv[1]) : 1.0;
      double load[3] = {};
      getloadavg(load, 3);
      std::printf("load average %.1f; %.1f s a round, 5 rounds a side, alternating\n", load[0], seconds);
      std::printf("%-8s %20s %18s %8s\n", "callers", "forwarded trigger/s", "remote request/s", "ratio");
      for (int callers : {1, 8}) {
        std::vector<double> product, peer;
        for (int round = 0; round < 5; ++round) {
          product.push_back(Rate(callers, seconds, [&] { return f.Product(); }));
          peer.push_back(Rate(callers, seconds, [&] { return f.Peer(remote.get()); }));
        }
        const double p = Median(product), q = Median(peer);
        std::printf("%-8d %20.0f %18.0f %8.2f\n", callers, p, q, p / q);
        std::fflush(stdout);
      }
    }
    a.module->Uninit(a.context.get());
  }
  kill(child, SIGTERM);
  waitpid(child, nullptr, 0);
  GXGDSSetConfigFile(nullptr);
  std::filesystem::remove_all(dir);
  return status;
}
