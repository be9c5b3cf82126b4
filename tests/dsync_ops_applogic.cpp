// The AppLogic of the synchroniser's cluster tests, DSyncOps: it drives this
// engine's tree through the module's own interfaces, one operation a
// request, from the query values op, path, name, value and hold:
//   get     the value `name` of the node at `path`
//   set     SetData of name = value
//   lock    Lock, `hold` milliseconds (at most 30 s), Unlock
//   append  under Lock: value appended to the text `name`
//   unlock  Unlock (for a Lock this thread holds)
//   create  CreateChildNode `name` below `path`, access-timed by `timeout`
//           seconds (0: none; at most a day); `local=1` makes it this
//           engine's own (GXDSYNC_OPT_LOCAL), `cb=1` gives it the callback
//           service DSyncOpsCallback for its time-out and its removal
//   callbacks  how often DSyncOpsCallback ran on this engine ("callbacks=")
//   remove  RemoveNode of `path`
//   count   GetChildCount of `path`
//   status  the synchroniser's report: role, lists, the receive-queue
//           monitor's counts, every node and its token bits
// It writes "result=0x<code>" and, per operation, "value=", "count=" and the
// node's line of the report ("node <path> status <bits> ...").
#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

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

// {5A3E0060-1111-2222-3344-5566778899D5}
constexpr GUID CLSID_DSyncOpsAppLogic =
    GX_GUID(0x5A3E0060, 0x1111, 0x2222, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xD5);
constexpr long kMaxHoldMs = 30000;
constexpr long kMaxTimeout = 86400;  // seconds

template <class T>
GXPtr<T> Query(IGXObject* object, const GUID& iid) {
  GXPtr<T> out;
  if (object) object->QueryInterface(iid, out.put_void());
  return out;
}

std::string Arg(IGXValList* in, const char* name) {
  const char* text = nullptr;
  return GXGetValListString(in, name, &text) == GX_OK && text ? std::string(text) : std::string();
}

std::string Hex(HRESULT hr) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08lx", static_cast<unsigned long>(hr));
  return text;
}

// The module's report, found in the library the module's code lives in.
std::string Report(IGXModuleDSync* module, const char* path) {
  using ReportFn = size_t (*)(IGXModuleDSync*, const char*, char*, size_t);
  static ReportFn report = [&]() -> ReportFn {
    Dl_info info{};
    void** vtable = *reinterpret_cast<void***>(module);
    if (!dladdr(vtable[0], &info) || !info.dli_fname) return nullptr;
    void* library = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
    return library ? reinterpret_cast<ReportFn>(dlsym(library, "DSync_Debug_Report")) : nullptr;
  }();
  if (!report) return "no report\n";
  std::string text(report(module, path, nullptr, 0) + 1, '\0');
  report(module, path, text.data(), text.size());
  text.resize(text.size() - 1);
  return text;
}

constexpr char kCallbackName[] = "DSyncOpsCallback";

// The callback service of the nodes made with cb=1: it counts its runs.
class DSyncOpsCallback final : public GXObjectBase<IGXDSyncCallback, IID_IGXDSyncCallback> {
 public:
  HRESULT Init(IGXObject*) override { return GX_OK; }
  HRESULT Uninit(IGXObject*) override { return GX_OK; }
  HRESULT Execute(IGXValList*) override {
    ++runs;
    return GX_OK;
  }
  static inline std::atomic<long> runs{0};
};

// Registered in the engine's context once, at the first request.
void RegisterCallback(IGXContext* context) {
  static std::once_flag once;
  std::call_once(once, [context] {
    auto* callback = new DSyncOpsCallback();
    context->SetObject(kCallbackName, 0, 0, 0, callback, 0, 0, 0);
    callback->Release();
  });
}

class DSyncOps final : public GXObjectBase<IGXExec, IID_IGXExec> {
 public:
  HRESULT Execute(unsigned long, IGXObject* input, IGXObject*, IGXObject*, unsigned long, unsigned long,
                  unsigned long, IGXObject* contextObject, IGXObject*) override {
    GXPtr<IGXValList> in = Query<IGXValList>(input, IID_IGXValList);
    GXPtr<IGXContext> context = Query<IGXContext>(contextObject, IID_IGXContext);
    if (!in || !context) return GXE_POINTER;
    GXPtr<IGXStream> stream;
    uint16_t type = 0;
    GXVALUE value{};
    if (GXGetValList(in.get(), "GX_stream", &type, &value) == GX_OK && value.punkVal)
      value.punkVal->QueryInterface(IID_IGXStream, stream.put_void());
    if (!stream) return GXE_POINTER;
    RegisterCallback(context.get());
    GXPtr<IGXModuleDSync> module;
    GXContextGetObject(context.get(), GX_MODULEDSYNC_NAME, IID_IGXModuleDSync, module.put_void());
    const std::string text = module ? Run(module.get(), in.get()) : "result=" + Hex(GXE_NOTAVAILABLE) + "\n";
    return stream->Send(0, text.data(), text.size());
  }

 private:
  static std::string Run(IGXModuleDSync* module, IGXValList* in) {
    const std::string op = Arg(in, "op"), path = Arg(in, "path"), name = Arg(in, "name"), val = Arg(in, "value");
    if (op == "status") return "result=0x00000000\n" + Report(module, nullptr);
    if (op == "callbacks") return "result=0x00000000\ncallbacks=" + std::to_string(DSyncOpsCallback::runs.load()) + "\n";
    GXPtr<IGXDSyncNode> node;
    HRESULT hr = module->GetNode(path.c_str(), node.put());
    std::string extra;
    if (hr == GX_OK) {
      if (op == "get") {
        GXPtr<IGXValList> got;
        const char* keys[] = {name.c_str(), nullptr};
        hr = node->GetData(name.empty() ? nullptr : keys, got.put());
        const char* text = nullptr;
        if (hr == GX_OK && got && GXGetValListString(got.get(), name.c_str(), &text) == GX_OK && text)
          extra = std::string("value=") + text + "\n";
      } else if (op == "set") {
        auto list = GXPtr<IGXValList>::Adopt(GXCreateValList());
        GXSetValListString(list.get(), name.c_str(), val.c_str());
        hr = node->SetData(list.get(), 0);
      } else if (op == "lock" || op == "append") {
        hr = node->Lock(1, nullptr, 0);
        if (hr == GX_OK && op == "append") {
          // A read that fails fails the append: the text must not be
          // written over with the value alone. (All values are read: a
          // read of a name the node does not hold yet fails.)
          GXPtr<IGXValList> got;
          std::string now;
          const char* text = nullptr;
          hr = node->GetData(nullptr, got.put());
          if (hr == GX_OK && got && GXGetValListString(got.get(), name.c_str(), &text) == GX_OK && text) now = text;
          if (hr == GX_OK) {
            auto list = GXPtr<IGXValList>::Adopt(GXCreateValList());
            GXSetValListString(list.get(), name.c_str(), (now + val).c_str());
            hr = node->SetData(list.get(), 0);
          }
        }
        const long hold = std::clamp(std::atol(Arg(in, "hold").c_str()), 0L, kMaxHoldMs);
        if (hold) std::this_thread::sleep_for(std::chrono::milliseconds(hold));
        node->Unlock(1, nullptr, 0);
      } else if (op == "unlock") {
        hr = node->Unlock(1, nullptr, 0);
      } else if (op == "create") {
        GXPtr<IGXDSyncNode> child;
        const unsigned long timeout = std::clamp(std::atol(Arg(in, "timeout").c_str()), 0L, kMaxTimeout);
        const uint16_t options = Arg(in, "local") == "1" ? GXDSYNC_OPT_LOCAL : GXDSYNC_OPT_DISTRIB;
        const bool cb = Arg(in, "cb") == "1";
        hr = node->CreateChildNodeWithCB(name.c_str(), nullptr, timeout, options, cb ? kCallbackName : nullptr,
                                         cb ? GXDSYNC_CB_WHEN_TIMEOUT | GXDSYNC_CB_WHEN_REMOVE : 0, child.put());
      } else if (op == "remove") {
        hr = node->RemoveNode();
      } else if (op == "count") {
        unsigned long count = 0;
        hr = node->GetChildCount(0, &count);
        if (hr == GX_OK) extra = "count=" + std::to_string(count) + "\n";
      } else {
        hr = GXE_NOTAVAILABLE;
      }
    }
    const std::string subject = op == "create" && hr == GX_OK ? (path == "/" ? "/" : path + "/") + name : path;
    return "result=" + Hex(hr) + "\n" + extra + Report(module, subject.c_str());
  }
};

}  // namespace

GX_MODULE_ENTRY_INLINE(CLSID_DSyncOpsAppLogic, GXInlineFactory<DSyncOps>)
