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
//   appevent_forward_bench product|peer <count> [callers]   one side alone,
//                                                           for callgrind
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
#include "appevent_tick.h"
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
      requests = StartRequestManager(context.get());
      if (connections->MakeConnAccept(port, listener.put()) != GX_OK) _exit(2);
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
  const char ready = RegisterTick(b.manager.get()) ? 1 : 0;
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
  bool Peer(IGXRequestMgr* manager) { return RemoteRequestWaited(manager, kNoOp); }
};

// A loopback port free at this moment.
uint16_t FreePort() {
  uint16_t port = 0;
  ::close(ListenPlain(&port));
  return port;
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
    bool product = true;
    long count = 0;
    int callers = 1;
    if (AloneArguments(argc, argv, &product, &count, &callers)) {
      status = RunAlone(argv[1], count, callers, [&] { return product ? f.Product() : f.Peer(remote.get()); });
    } else {
      SideBySide("forwarded trigger/s", "remote request/s", {1, 8}, argc > 1 ? std::atof(argv[1]) : 1.0, 5,
                 [&] { return f.Product(); }, [&] { return f.Peer(remote.get()); });
    }
    a.module->Uninit(a.context.get());
  }
  kill(child, SIGTERM);
  waitpid(child, nullptr, 0);
  GXGDSSetConfigFile(nullptr);
  std::filesystem::remove_all(dir);
  return status;
}
