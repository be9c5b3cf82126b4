// The synchronisers' request round trip between two engines in one process,
// each with its connection manager, protocol manager and synchroniser
// module over loopback: A asks B for its status (SENDSTATUS) with SendRecv;
// B's handler queues the message for its receive worker, which answers.
// With B's receive-queue monitor off and on (SyncDebug_RecvQ 3600: every
// message counted). Beside it, in the same run and on the same connection,
// a plain SendBufferRequest/GetNextBuffer ping-pong of the same size that a
// kind-9 protocol on B answers on its connection thread.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "conn_mgr.h"
#include "dsync_module.h"
#include "dsync_wire.h"
#include "gx/context_functions.h"
#include "gx/engine_identity.h"
#include "gx/eventmgr.h"
#include "gx/gds.h"
#include "gx/protmgr.h"
#include "gx/thread.h"
#include "gx/value.h"
#include "prot_module.h"

namespace {

using namespace gx::conn;
constexpr uint32_t kLoopback = 0x7F000001;

// Answers each kind-9 request with six bytes, at once.
class Echo final : public IGXProt {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    if (iid != IID_IUnknown && iid != IID_IGXObject && iid != IID_IGXProt) return GXE_NOINTERFACE;
    *out = this;
    return GX_OK;
  }
  unsigned long AddRef() override { return 2; }
  unsigned long Release() override { return 1; }
  HRESULT OnRecvBuffer(IGXConn* conn, unsigned long, unsigned long type, unsigned long key, IGXBuffer*,
                       unsigned long) override {
    if (GXProtKindOf(type) != GXPROT_KIND_APPEVENT) return GXE_PROT_NOTMINE;
    static const uint8_t reply[6] = {0, 0, 1, 0, 0, 1};
    return conn->Send(GXCONN_LAST_REPLY, 0, key, reply, sizeof reply, 0);
  }
};

struct Engine {
  Engine() {
    context = GXPtr<IGXContext>::Adopt(GXCreateContext());
    GXCreateEventMgr(events.put());
    Register("IID_IGXEventMgr", events.get());
    GXCreateModuleThread(threads.put());
    Register("IID_IGXModuleThread", threads.get());
    gds = GXPtr<IGXModuleGDS>::Adopt(GXCreateModuleGDS());
    gds->Init(context.get());
    env = std::make_shared<ConnEnvironment>();
    env->key.assign(32, 0x5A);
    env->SetContext(context);
    manager = GXPtr<GXConnMgr>::Adopt(new GXConnMgr(env));
    Register(GX_CONNMGR_NAME, static_cast<IGXConnMgr*>(manager.get()));
    prot = GXPtr<GXProtMgrModule>::Adopt(new GXProtMgrModule());
    prot->Init(context.get());
    GXContextGetObject(context.get(), GX_PROTMGR_NAME, IID_IGXProtMgr, protocols.put_void());
    module = GXPtr<GXDSyncModule>::Adopt(new GXDSyncModule());
    module->Init(context.get());
    module->Startup();
  }
  ~Engine() {
    if (cookie) protocols->DelProt(cookie);
    module->Uninit(nullptr);
    context->RemoveObject(GX_MODULEDSYNC_NAME);
    context->RemoveObject(GX_DSYNCPROT_NAME);
    module.reset();
    prot->Uninit(context.get());
    manager->Shutdown();
    env->SetContext({});
    gds->Uninit(context.get());
  }
  void Register(const char* name, IGXObject* object) { context->SetObject(name, 0, 0, 0, object, 0, 0, 0); }
  uint16_t Listen() {
    protocols->AddProt(&echo, GXPROT_KIND_APPEVENT, 0, 0, &cookie);
    manager->MakeConnAccept(0, listener.put());
    return static_cast<GXConnAcceptor*>(listener.get())->Port();
  }

  Echo echo;
  unsigned long cookie = 0;
  GXPtr<IGXContext> context;
  GXPtr<IGXEventMgr> events;
  GXPtr<IGXModuleThread> threads;
  GXPtr<IGXModuleGDS> gds;
  std::shared_ptr<ConnEnvironment> env;
  GXPtr<GXConnMgr> manager;
  GXPtr<GXProtMgrModule> prot;
  GXPtr<IGXProtMgr> protocols;
  GXPtr<GXDSyncModule> module;
  GXPtr<IGXConnAccept> listener;
};

// A configuration of the test instance with SyncDebug_RecvQ (0: none).
struct Config {
  explicit Config(unsigned interval) {
    std::string pattern = (std::filesystem::temp_directory_path() / "dsync_bench_XXXXXX").string();
    if (!mkdtemp(pattern.data())) return;
    dir = pattern;
    std::ofstream(dir + "/gx.conf") << "[" GX_GDS_SERVER_ROOT "\\CCS0\\ENG\\0]\nSyncDebug_RecvQ = " << interval
                                    << "\n";
    GXGDSSetConfigFile((dir + "/gx.conf").c_str());
    GXGDSRefresh();
    GXSetEngineIdentity("CCS0", 0);
  }
  ~Config() {
    GXGDSSetConfigFile(nullptr);
    if (!dir.empty()) std::filesystem::remove_all(dir);
  }
  std::string dir;
};

// One SENDSTATUS round trip from A to B through the module.
bool StatusRoundTrip(Engine& a, uint16_t port) {
  auto request = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
  request->Alloc(0);
  GXPtr<IGXConn> conn;
  GXPtr<IGXEvent> event;
  IGXBuffer* inOut = request.detach();
  if (a.module->SendRecv(kLoopback, port, conn.put(), &inOut, GXDSYNC_MSG_SENDSTATUS, event.put()) != GX_OK ||
      !inOut || inOut->GetSize() != GXDSYNC_STATUS_REPLY_SIZE)
    return false;
  inOut->Release();
  return true;
}

// One plain request and reply on the connection.
bool PlainRoundTrip(IGXConn* conn) {
  auto request = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
  request->Alloc(0);
  GXPtr<IGXEvent> event;
  GXPtr<IGXBuffer> reply;
  unsigned long value = 0;
  return conn && conn->SendBufferRequest(GXProtType(GXPROT_KIND_APPEVENT, 1), request.get(), event.put()) == GX_OK &&
         conn->GetNextBuffer(event.get(), 60000, reply.put(), &value) == GXCONN_S_LAST && reply;
}

void BM_SendStatusThroughTheModule(benchmark::State& state) {
  Config config(static_cast<unsigned>(state.range(0)));
  Engine a, b;
  const uint16_t port = b.Listen();
  for (auto _ : state) {
    if (!StatusRoundTrip(a, port)) {
      state.SkipWithError("no status");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_PlainPingPong(benchmark::State& state) {
  Config config(0);
  Engine a, b;
  const uint16_t port = b.Listen();
  GXPtr<IGXConn> conn;
  a.manager->MakeConn(kLoopback, port, conn.put(), nullptr);
  for (auto _ : state) {
    if (!PlainRoundTrip(conn.get())) {
      state.SkipWithError("no reply");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations());
}

// `module|monitor|plain <count>`: one side alone for a fixed count of round
// trips, for callgrind (the difference of two counts gives a round trip).
int RunOneSide(const std::string& side, long count) {
  Config config(side == "monitor" ? 3600 : 0);
  Engine a, b;
  const uint16_t port = b.Listen();
  GXPtr<IGXConn> conn;
  if (side == "plain") a.manager->MakeConn(kLoopback, port, conn.put(), nullptr);
  for (long i = 0; i < count; ++i) {
    if (side == "plain" ? !PlainRoundTrip(conn.get()) : !StatusRoundTrip(a, port)) {
      std::fprintf(stderr, "round trip %ld failed\n", i);
      return 1;
    }
  }
  std::printf("%ld %s round trips\n", count, side.c_str());
  return 0;
}

}  // namespace

BENCHMARK(BM_SendStatusThroughTheModule)->Arg(0)->Arg(3600)->UseRealTime();
BENCHMARK(BM_PlainPingPong)->UseRealTime();

int main(int argc, char** argv) {
  if (argc == 3 && (std::strcmp(argv[1], "module") == 0 || std::strcmp(argv[1], "monitor") == 0 ||
                    std::strcmp(argv[1], "plain") == 0))
    return RunOneSide(argv[1], std::atol(argv[2]));
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
