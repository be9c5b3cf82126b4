// Sessions through the session module on the state tree and the
// synchroniser (LOCAL mode): each iteration makes a session (the module's
// own getrandom id), finds it by its id, saves two values in it and
// destroys it, on 1 and 16 threads. Beside it, in the same run, a
// std::shared_mutex-guarded unordered_map from id to value list does the
// same with ids of the same source: insert, find, replace the list by a
// copy, erase. Items are sessions a second.
#include <benchmark/benchmark.h>

#include <memory>
#include <shared_mutex>
#include <string>
#include <unordered_map>

#include "dsync_module.h"
#include "gx/context_functions.h"
#include "gx/eventlog.h"
#include "gx/eventmgr.h"
#include "gx/thread.h"
#include "gx/value.h"
#include "session_ids.h"
#include "session_module.h"
#include "state_module.h"

namespace {

// The three modules started on a context of their own, as an engine
// without a cluster starts them.
struct World {
  World() {
    context = GXPtr<IGXContext>::Adopt(GXCreateContext());
    GXCreateModuleThread(threads.put());
    GXCreateEventMgr(events.put());
    log = GXPtr<GXEventLogCapture>::Adopt(new GXEventLogCapture());
    context->SetObject("IID_IGXModuleThread", 0, 0, 0, threads.get(), 0, 0, 0);
    context->SetObject("IID_IGXEventMgr", 0, 0, 0, events.get(), 0, 0, 0);
    context->SetObject("IID_IGXEventLog", 0, 0, 0, log.get(), 0, 0, 0);
    dsync = GXPtr<GXDSyncModule>::Adopt(new GXDSyncModule());
    dsync->Init(context.get());
    dsync->Startup();
    state = GXPtr<GXStateModule2>::Adopt(new GXStateModule2());
    state->Init(context.get());
    sessions = GXPtr<GXSessionModule>::Adopt(new GXSessionModule());
    sessions->Init(context.get());
    IGXSessionGroup* g = nullptr;
    sessions->GetSessionGroup("bench", &g);
    group = GXPtr<IGXSessionGroup>::Adopt(g);
  }
  ~World() {
    group.reset();
    sessions->Uninit(nullptr);
    state->Uninit(nullptr);
    dsync->Uninit(nullptr);
    for (const char* name : {GX_SESSION_MODULE_NAME, GX_MODULESTATE2_NAME, GX_MODULEDSYNC_NAME, GX_DSYNCPROT_NAME})
      context->RemoveObject(name);
  }
  GXPtr<IGXContext> context;
  GXPtr<IGXModuleThread> threads;
  GXPtr<IGXEventMgr> events;
  GXPtr<GXEventLogCapture> log;
  GXPtr<GXDSyncModule> dsync;
  GXPtr<GXStateModule2> state;
  GXPtr<GXSessionModule> sessions;
  GXPtr<IGXSessionGroup> group;
};

std::unique_ptr<World> g_world;

GXPtr<IGXValList> Values(int n) {
  auto list = GXPtr<IGXValList>::Adopt(GXCreateValList());
  GXSetValListString(list.get(), "user", "someone");
  GXSetValListInt(list.get(), "visits", n);
  return list;
}

void SetUpWorld(const benchmark::State&) { g_world = std::make_unique<World>(); }
void TearDownWorld(const benchmark::State&) { g_world.reset(); }

void BM_SessionModule(benchmark::State& state) {
  IGXSessionGroup* group = g_world->group.get();
  int n = 0;
  for (auto _ : state) {
    IGXSession* made = nullptr;
    if (group->CreateSession(0, 0, nullptr, nullptr, &made) != GX_OK || !made) {
      state.SkipWithError("CreateSession");
      break;
    }
    char id[40];
    made->GetSessionID(id, sizeof id);
    made->Release();
    IGXSession* found = nullptr;
    if (group->GetSession(id, nullptr, 0, &found) != GX_OK || !found) {
      state.SkipWithError("GetSession");
      break;
    }
    GXPtr<IGXValList> data = Values(++n);
    found->SetSessionData(data.get());
    found->SaveSession(0);
    found->Release();
    group->DestroySession(id, nullptr);
  }
  state.SetItemsProcessed(state.iterations());
}

std::shared_mutex g_mapMutex;
std::unordered_map<std::string, GXPtr<IGXValList>> g_map;

GXPtr<IGXValList> Copy(IGXValList* from) {
  auto to = GXPtr<IGXValList>::Adopt(GXCreateValList());
  from->ResetPosition();
  char key[256];
  while (from->GetNextKey(key, sizeof key) == GX_OK) {
    GXVAL value{};
    if (from->GetValByRef(key, &value) == GX_OK) to->SetVal(key, &value);
  }
  return to;
}

void BM_SharedMutexMap(benchmark::State& state) {
  int n = 0;
  for (auto _ : state) {
    char id[40];
    if (GXMakeSessionId(id) != GX_OK) {
      state.SkipWithError("getrandom");
      break;
    }
    const std::string key = id;
    auto fresh = GXPtr<IGXValList>::Adopt(GXCreateValList());
    {
      std::unique_lock<std::shared_mutex> hold(g_mapMutex);
      g_map.emplace(key, fresh);
    }
    GXPtr<IGXValList> found;
    {
      std::shared_lock<std::shared_mutex> hold(g_mapMutex);
      auto at = g_map.find(key);
      if (at != g_map.end()) found = at->second;
    }
    benchmark::DoNotOptimize(found.get());
    GXPtr<IGXValList> data = Values(++n);
    GXPtr<IGXValList> saved = Copy(data.get());
    {
      std::unique_lock<std::shared_mutex> hold(g_mapMutex);
      g_map[key] = saved;
    }
    std::unique_lock<std::shared_mutex> hold(g_mapMutex);
    g_map.erase(key);
  }
  state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(BM_SessionModule)->Setup(SetUpWorld)->Teardown(TearDownWorld)->Threads(1)->Threads(16)->UseRealTime();
BENCHMARK(BM_SharedMutexMap)->Threads(1)->Threads(16)->UseRealTime();

BENCHMARK_MAIN();
