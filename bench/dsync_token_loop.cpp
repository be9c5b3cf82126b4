// The bench module of dsync_token_bench, the AppLogic DSyncTokenLoop: its
// requests only start and collect a loop that runs on a thread of its own,
// with no HTTP in its path: Lock, SetData of one value, Unlock, on one node
// of this engine's synchroniser, each iteration timed.
//   op=start&path=<node>&seconds=<s>  starts the loop (at most 300 s; one
//                                     loop at a time), answers "started"
//   ...&kind=life&count=<n>            the loop is a session's life instead:
//                                     CreateChildNode of a new child of the
//                                     node, one SetData, RemoveNode; at most
//                                     <n> of them (at most 1,000,000)
//   ...&kind=append                    the loop appends instead: Lock, GetData
//                                     of "v", SetData of "v" with the
//                                     iteration's number and a dot added
//                                     (its last 1,024 bytes kept), Unlock
//   op=collect                         waits for the loop to end and answers
//                                     "result=0x<first failure or 0>" and
//                                     per iteration "<end> <duration> <lock>\n"
//                                     in nanoseconds of the monotonic clock
//                                     (<lock>: the Lock call's part)
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "gx/applogic_support.h"
#include "gx/context_functions.h"
#include "gx/dsync.h"
#include "gx/exec.h"
#include "gx/iids.h"
#include "gx/module_base.h"
#include "gx/module_glue.h"
#include "gx/ptr.h"
#include "gx/stream.h"
#include "gx/value.h"

namespace {

// {5A3E0060-1111-2222-3344-5566778899D6}
constexpr GUID CLSID_DSyncTokenLoopAppLogic =
    GX_GUID(0x5A3E0060, 0x1111, 0x2222, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xD6);
constexpr long kMaxSeconds = 300;
constexpr long kMaxLives = 1000000;

using Clock = std::chrono::steady_clock;

long long Nanos(Clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

// The one loop of this engine: its thread and what it measured.
struct Loop {
  std::mutex mutex;  // guards thread
  std::thread thread;
  struct Sample {
    long long end, took, lock;
  };
  std::vector<Sample> samples;  // written by the loop thread only
  HRESULT failure = GX_OK;

  // Lives of children of `parent`: create, one SetData, remove.
  void RunLives(GXPtr<IGXDSyncNode> parent, Clock::time_point end, long count) {
    samples.clear();
    failure = GX_OK;
    samples.reserve(static_cast<size_t>(std::min(count, 1L << 20)));
    auto list = GXPtr<IGXValList>::Adopt(GXCreateValList());
    static std::atomic<long> round{0};
    const long r = ++round;
    for (long i = 0; i < count && Clock::now() < end; ++i) {
      const Clock::time_point began = Clock::now();
      GXPtr<IGXDSyncNode> child;
      const std::string name = "s" + std::to_string(r) + "_" + std::to_string(i);
      HRESULT hr = parent->CreateChildNode(name.c_str(), nullptr, 0, GXDSYNC_OPT_DISTRIB, child.put());
      const Clock::time_point made = Clock::now();
      if (hr == GX_OK) {
        GXSetValListString(list.get(), "v", name.c_str());
        hr = child->SetData(list.get(), 0);
        const HRESULT removed = child->RemoveNode();
        if (hr == GX_OK) hr = removed;
      }
      if (hr != GX_OK) {
        failure = hr;
        return;
      }
      const Clock::time_point ended = Clock::now();
      samples.push_back({Nanos(ended), Nanos(ended) - Nanos(began), Nanos(made) - Nanos(began)});
    }
  }

  // Lock, SetData of "v", Unlock; with `append` the value is the text "v"
  // as GetData finds it with the iteration's number and a dot added (its
  // last 1,024 bytes kept).
  void Run(GXPtr<IGXDSyncNode> node, Clock::time_point end, bool append) {
    samples.clear();
    failure = GX_OK;
    samples.reserve(1 << 16);
    auto list = GXPtr<IGXValList>::Adopt(GXCreateValList());
    for (long i = 0; Clock::now() < end; ++i) {
      const Clock::time_point began = Clock::now();
      HRESULT hr = node->Lock(1, nullptr, 0);
      const Clock::time_point locked = Clock::now();
      if (hr == GX_OK) {
        std::string value = std::to_string(i);
        if (append) {
          GXPtr<IGXValList> got;
          hr = node->GetData(nullptr, got.put());
          const char* text = nullptr;
          std::string now;
          if (hr == GX_OK && got && GXGetValListString(got.get(), "v", &text) == GX_OK && text) now = text;
          value = now + value + ".";
          if (value.size() > 1024) value.erase(0, value.size() - 1024);
        }
        if (hr == GX_OK) {
          GXSetValListString(list.get(), "v", value.c_str());
          hr = node->SetData(list.get(), 0);
        }
        const HRESULT unlocked = node->Unlock(1, nullptr, 0);
        if (hr == GX_OK) hr = unlocked;
      }
      if (hr != GX_OK) {
        failure = hr;
        return;
      }
      const Clock::time_point ended = Clock::now();
      samples.push_back({Nanos(ended), Nanos(ended) - Nanos(began), Nanos(locked) - Nanos(began)});
    }
  }
};

Loop& TheLoop() {
  static Loop* loop = new Loop();  // never destroyed: a loop still running keeps it
  return *loop;
}

using gx::applogic::Field;
using gx::applogic::Query;

class DSyncTokenLoop final : public GXObjectBase<IGXExec, IID_IGXExec> {
 public:
  HRESULT Execute(unsigned long, IGXObject* input, IGXObject*, IGXObject*, unsigned long, unsigned long,
                  unsigned long, IGXObject* contextObject, IGXObject*) override {
    auto in = Query<IGXValList>(input, IID_IGXValList);
    auto stream = GXPtr<IGXStream>::Adopt(in ? gx::applogic::OutputStream(in.get()) : nullptr);
    auto context = Query<IGXContext>(contextObject, IID_IGXContext);
    if (!stream || !context) return GXE_POINTER;
    const std::string text = Run(context.get(), in.get());
    return stream->Send(0, text.data(), text.size());
  }

 private:
  static std::string Run(IGXContext* context, IGXValList* in) {
    Loop& loop = TheLoop();
    std::lock_guard<std::mutex> hold(loop.mutex);
    const std::string op = Field(in, "op", "");
    if (op == "start") {
      if (loop.thread.joinable()) return "busy\n";
      GXPtr<IGXModuleDSync> module;
      GXContextGetObject(context, GX_MODULEDSYNC_NAME, IID_IGXModuleDSync, module.put_void());
      GXPtr<IGXDSyncNode> node;
      if (!module || module->GetNode(Field(in, "path", "").c_str(), node.put()) != GX_OK || !node) return "no node\n";
      const long seconds = std::clamp(std::atol(Field(in, "seconds", "").c_str()), 1L, kMaxSeconds);
      const Clock::time_point end = Clock::now() + std::chrono::seconds(seconds);
      if (Field(in, "kind", "") == "life") {
        const long count = std::clamp(std::atol(Field(in, "count", "").c_str()), 1L, kMaxLives);
        loop.thread = std::thread(&Loop::RunLives, &loop, node, end, count);
      } else {
        loop.thread = std::thread(&Loop::Run, &loop, node, end, Field(in, "kind", "") == "append");
      }
      return "started\n";
    }
    if (op == "collect") {
      if (!loop.thread.joinable()) return "no loop\n";
      loop.thread.join();
      char line[64];
      std::snprintf(line, sizeof line, "result=0x%08lx\n", static_cast<unsigned long>(loop.failure));
      std::string text = line;
      text.reserve(loop.samples.size() * 24);
      for (const Loop::Sample& sample : loop.samples) {
        std::snprintf(line, sizeof line, "%lld %lld %lld\n", sample.end, sample.took, sample.lock);
        text += line;
      }
      return text;
    }
    return "unknown op\n";
  }
};

}  // namespace

GX_MODULE_ENTRY_INLINE(CLSID_DSyncTokenLoopAppLogic, GXInlineFactory<DSyncTokenLoop>)
