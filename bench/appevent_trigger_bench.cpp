// appevent_trigger_bench: synchronous TriggerEvent of an event with one
// request action (a no-op AppLogic through the request manager and its
// step list, as the engine runs it) on 1 and 8 callers, beside the same
// AppLogic started by IGXNewRequest::NewRequest directly, in the same run,
// rounds alternating; calls a second (median of the rounds) and the ratio.
//
//   appevent_trigger_bench [seconds per round]
//   appevent_trigger_bench product|peer <count> [callers]   one side alone,
//                                                           for callgrind
// (GX_BUILD_DIR: the build tree, for libreqmanager.so)
#include <dlfcn.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "appevent2_module.h"
#include "appevent_tick.h"
#include "gx/context_functions.h"
#include "gx/engine_identity.h"
#include "gx/eventlog.h"
#include "gx/eventmgr.h"
#include "gx/factory.h"
#include "gx/gds.h"
#include "gx/reqmgr.h"
#include "gx/reqremote.h"
#include "gx/request_step.h"
#include "gx/thread.h"
#include "reqp_module.h"
#include "request_pipeline.h"

namespace {

// The main engine of its own configuration, with the request pipeline and
// the event module loaded; one event "tick" whose action is the no-op.
struct Engine {
  Engine() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ae_bench_XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::exit(2);
    dir = pattern;
    const std::string instance = GX_GDS_SERVER_ROOT "\\CCS0";
    std::ofstream(dir + "/gx.conf") << "[" << instance << "]\n[" << instance << "\\ENG]\nMain = \"0\"\n[" << instance
                                    << "\\ENG\\0]\nHost = \"127.0.0.1\"\nPort = 9100\nID = 0\n[" << instance
                                    << "\\EVENTS2]\nMPATH = \"" << dir << "\"\n[" GX_GDS_CLASSIMP_ROOT "\\" << kNoOpId
                                    << "\\1.0]\nName = \"NoOp\"\n";
    GXGDSSetConfigFile((dir + "/gx.conf").c_str());
    GXSetEngineIdentity("CCS0", 0);
    context = GXPtr<IGXContext>::Adopt(GXCreateContext());
    GXCreateEventMgr(events.put());
    Register("IID_IGXEventMgr", events.get());
    GXCreateModuleThread(threads.put());
    Register("IID_IGXModuleThread", threads.get());
    Register("GXRequest_StepList_Basic", &step);
    requests = StartRequestManager(context.get());
    reqp = GXPtr<GXReqPModule>::Adopt(new GXReqPModule());
    reqp->Init(context.get());
    GXContextGetObject(context.get(), GX_NEWREQUEST_NAME, IID_IGXNewRequest, newRequest.put_void());
    module = GXPtr<GXAppEvent2Module>::Adopt(new GXAppEvent2Module());
    module->Init(context.get());
    manager = module->Manager();

    if (!RegisterTick(manager.get())) {
      std::fprintf(stderr, "the event could not be registered\n");
      std::exit(4);
    }
  }
  ~Engine() {
    module->Uninit(context.get());
    reqp->Uninit(context.get());
    requests->Uninit(context.get());
    GXGDSSetConfigFile(nullptr);
    std::filesystem::remove_all(dir);
  }
  void Register(const char* name, IGXObject* object) { context->SetObject(name, 0, 0, 0, object, 0, 0, 0); }

  bool Product() { return manager->TriggerEvent("tick", nullptr, 1) == GX_OK; }
  bool Peer() {
    auto in = GXPtr<IGXValList>::Adopt(GXCreateValList()), out = GXPtr<IGXValList>::Adopt(GXCreateValList());
    return newRequest->NewRequest(const_cast<char*>("NoOp"), in.get(), out.get(), GXGetMainEngineHost(),
                                  GXGetMainEnginePort(), 0) == GX_OK;
  }

  std::string dir;
  NoOpStep step;
  GXPtr<IGXContext> context;
  GXPtr<IGXEventMgr> events;
  GXPtr<IGXModuleThread> threads;
  GXPtr<IGXModule> requests;
  GXPtr<GXReqPModule> reqp;
  GXPtr<IGXNewRequest> newRequest;
  GXPtr<GXAppEvent2Module> module;
  GXPtr<gx::ae2::GXAppEventMgr> manager;
};

}  // namespace

int main(int argc, char** argv) {
  Engine engine;
  bool product = true;
  long count = 0;
  int callers = 1;
  if (AloneArguments(argc, argv, &product, &count, &callers))
    return RunAlone(argv[1], count, callers, [&] { return product ? engine.Product() : engine.Peer(); });
  SideBySide("TriggerEvent/s", "NewRequest/s", {1, 8}, argc > 1 ? std::atof(argv[1]) : 1.0, 5,
             [&] { return engine.Product(); }, [&] { return engine.Peer(); });
  return 0;
}
