// A module for the HTTP front door's process tests. Until the request step
// module exists, its Init registers a "GXRequest_StepList_HTTP" of two
// steps: a preparation step (DoChore: the request text into the input list,
// "GX_stream" included) and a step that runs the test AppLogics of
// http_test_applogics.h by class id.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "gx/applogic.h"
#include "gx/context_functions.h"
#include "gx/iids.h"
#include "gx/module.h"
#include "gx/module_glue.h"
#include "gx/object.h"
#include "gx/ptr.h"
#include "gx/request.h"
#include "gx/request_step.h"
#include "gx/stream.h"
#include "gx/value.h"
#include "http_test_applogics.h"

namespace {

// The module's Init chains two steps and registers the first in the context, and a request then
// passes through them in order. PrepStep fills the request's input list, and AppLogicStep gathers
// input, stream and output into a Run, finds the body whose class id matches the request's and
// calls it. Hold, Release and Gone share one process-wide gate: Hold parks its thread there and
// leaves its request id behind, Release opens the gate, and Gone asks the request manager whether
// the recorded requests still exist. The order of the steps matters, because the bodies read
// values and a stream that exist only after the preparation.
constexpr GUID CLSID_TestHttpSteps =
    GX_GUID(0x5A3E0040, 0x1111, 0x2222, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0x40);
constexpr auto kHoldLimit = std::chrono::seconds(60);

GUID ClassIdOf(const TestAppLogic& logic) {
  GUID id{};
  GXStringToGUID(logic.classId, &id);
  return id;
}

// The low and high parts as "low.high", such as "7.0", the form ListedIds reads back.
std::string IdText(const tagGXRequestID& id) {
  return std::to_string(id.low) + "." + std::to_string(id.high);
}

// What the AppLogic step works with.
struct Run {
  // Borrowed from the step's caller and valid only during ExecStep; the other members hold
  // references of their own.
  IGXRequest* request;
  GXPtr<IGXValList> input;
  GXPtr<IGXStream> stream;
  GXPtr<IGXValList> output;

  std::string Field(const char* name) const {
    const char* text = nullptr;
    return GXGetValListString(input.get(), name, &text) == GX_OK ? text : "";
  }
  void Write(const std::string& text) const {
    // Without a stream the text is dropped silently, and the body still returns its normal result.
    if (stream) stream->Send(0, text.data(), text.size());
  }
  tagGXRequestID Id() const {
    tagGXRequestID id{};
    // GetID belongs to the admin interface, so a temporary reference to the request is taken and
    // converted for this one call.
    GXPtr<IGXRequest>::Share(request).as<IGXRequestAdmin>(IID_IGXRequestAdmin)->GetID(&id);
    return id;
  }
};

// --- The test AppLogics ------------------------------------------------------

std::string ValueLine(IGXValList* input, const char* name) {
  // The mark after the name tells the type: a string gives "a=x", a number "a#5", an object "a@",
  // and a blob of three bytes "a%3:abc", with the length first because the bytes may hold
  // anything, line ends included. For other types the whole type word follows "?", flag bits
  // included.
  uint16_t type = 0;
  GXVALUE value{};
  GXGetValList(input, name, &type, &value);
  switch (type & GXVT_TYPEMASK) {
    case GXVT_STR: return std::string(name) + "=" + (value.pstrVal ? value.pstrVal : "");
    case GXVT_UI4: return std::string(name) + "#" + std::to_string(value.ulVal);
    case GXVT_I4: return std::string(name) + "#" + std::to_string(value.lVal);
    case GXVT_UNKNOWN: return std::string(name) + "@";
    case GXVT_BLOB: {
      const uint8_t* bytes = nullptr;
      unsigned long length = 0;
      GXGetValListBLOB(input, name, &bytes, &length);
      return std::string(name) + "%" + std::to_string(length) + ":" +
             std::string(reinterpret_cast<const char*>(bytes), length);
    }
    default: return std::string(name) + "?" + std::to_string(type);
  }
}

HRESULT Echo(const Run& run) {
  std::string text;
  char name[1024];
  // The list keeps its own reading position, so an earlier walk would otherwise make this one
  // start in the middle.
  run.input->ResetPosition();
  while (run.input->GetNextKey(name, sizeof(name)) == GX_OK)
    text += ValueLine(run.input.get(), name) + "\n";
  run.Write(text + "request=" + IdText(run.Id()) + "\n");
  if (const std::string type = run.Field("type"); !type.empty())
    GXSetValListString(run.output.get(), GX_CONTENT_TYPE_VALUE, type.c_str());
  return GX_OK;
}

struct HoldGate {
  std::mutex mutex;
  std::condition_variable released;
  bool open = false;
  std::vector<tagGXRequestID> held;
};

HoldGate& Gate() {
  static HoldGate* gate = new HoldGate();  // lives as long as the process
  return *gate;
}

HRESULT Hold(const Run& run) {
  HoldGate& gate = Gate();
  std::unique_lock<std::mutex> lock(gate.mutex);
  // Recorded before the wait, so Gone can look up this request while it is still held and after it
  // has ended.
  gate.held.push_back(run.Id());
  // The predicate is tested under the lock, so a gate opened earlier lets the call through at once
  // and a spurious wakeup does not. A timeout is not told apart: the answer is "held" either way.
  gate.released.wait_for(lock, kHoldLimit, [&] { return gate.open; });
  lock.unlock();
  run.Write("held");
  return GX_OK;
}

HRESULT Release(const Run& run) {
  {
    std::lock_guard<std::mutex> hold(Gate().mutex);
    // Nothing closes the gate again, so every later Hold in this process passes without waiting.
    Gate().open = true;
  }
  Gate().released.notify_all();
  run.Write("released");
  return GX_OK;
}

HRESULT Fail(const Run& run) {
  const std::string text = run.Field("text"), code = run.Field("code");
  // The code is read as hexadecimal without needing a prefix: "10" gives 16.
  const HRESULT failure = code.empty() ? GXE_NOTAVAILABLE : static_cast<HRESULT>(std::strtoul(code.c_str(), nullptr, 16));
  GXReqError(run.request, failure, text.empty() ? kDefaultFailText : text.c_str());
  return failure;
}

std::vector<tagGXRequestID> ListedIds(const std::string& list) {
  std::vector<tagGXRequestID> ids;
  size_t start = 0;
  while (start < list.size()) {
    // For "3.0,4.1" the first comma is at 3, so "3.0" is read and start becomes 4; no comma
    // follows, so the end, 7, stands in and start becomes 8, which ends the loop. Pieces that are
    // not two numbers with a dot are skipped.
    size_t comma = list.find(',', start);
    if (comma == std::string::npos) comma = list.size();
    unsigned low = 0, high = 0;
    if (std::sscanf(list.substr(start, comma - start).c_str(), "%u.%u", &low, &high) == 2)
      ids.push_back({low, high});
    start = comma + 1;
  }
  return ids;
}

HRESULT Gone(const Run& run) {
  GXPtr<IGXObject> object;
  run.request->GetManager(object.put());
  auto manager = object.as<IGXRequestMgr>(IID_IGXRequestMgr);
  if (!manager) return GXE_NOTAVAILABLE;
  std::vector<tagGXRequestID> ids = ListedIds(run.Field("ids"));
  {
    // The ids are copied under the lock, and the manager is asked only after it is released.
    std::lock_guard<std::mutex> hold(Gate().mutex);
    ids.insert(ids.end(), Gate().held.begin(), Gate().held.end());
  }
  size_t live = 0;
  for (tagGXRequestID id : ids) {
    GXPtr<IGXRequestAdmin> found;
    // Each hit adds one, and the reference is dropped at the end of the pass, so the check itself
    // keeps no request alive.
    live += manager->GetRequest(nullptr, &id, found.put()) == GX_OK;
  }
  run.Write(live ? "live " + std::to_string(live) : "gone");
  return GX_OK;
}

HRESULT Big(const Run& run) {
  // The "0" in front turns a missing field into zero; the number stays decimal, so "010" is ten.
  run.Write(std::string(std::stoul("0" + run.Field("size")), 'x'));
  if (const unsigned long keep = std::stoul("0" + run.Field("keep")); keep > 0)
    std::thread([held = GXPtr<IGXValList>::Share(run.input.get()), keep]() mutable {
      std::this_thread::sleep_for(std::chrono::milliseconds(keep));
      held.reset();
    }).detach();
  return GX_OK;
}

struct AppLogicRow {
  const TestAppLogic& logic;
  HRESULT (*body)(const Run&);
};

const AppLogicRow kAppLogics[] = {
    {kEchoAppLogic, Echo}, {kHoldAppLogic, Hold}, {kReleaseAppLogic, Release},
    {kFailAppLogic, Fail}, {kGoneAppLogic, Gone}, {kBigAppLogic, Big},
};

// --- Steps -----------------------------------------------------------------

class TestStep : public IGXRequestStep {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(
        iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXRequestStep, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)

  HRESULT NextStep(IGXRequest*, IGXRequestStep** next) override {
    if (!next) return GXE_POINTER;
    *next = GXPtr<IGXRequestStep>(m_next).detach();
    return GX_OK;
  }
  // The step shares ownership of its successor, so holding the first step keeps the whole chain
  // alive.
  HRESULT NextStepInit(IGXRequestStep* next) override {
    m_next = GXPtr<IGXRequestStep>::Share(next);
    return GX_OK;
  }

 protected:
  // Virtual because the reference count lives in this base class, while the objects it ends are
  // the derived steps.
  virtual ~TestStep() = default;

 private:
  GXDllLock m_lock;
  GXBasic m_ref;
  GXPtr<IGXRequestStep> m_next;
};

class PrepStep final : public TestStep {
 public:
  HRESULT ExecStep(IGXRequest* request) override {
    auto admin = GXPtr<IGXRequest>::Share(request).as<IGXRequestAdmin>(IID_IGXRequestAdmin);
    return admin ? admin->DoChore() : GXE_NOTAVAILABLE;
  }
};

class AppLogicStep final : public TestStep {
 public:
  HRESULT ExecStep(IGXRequest* request) override {
    GUID classId = IID_INULL;
    request->GetCLSID(&classId);
    GXPtr<IGXObject> in, out;
    request->GetDataIn(in.put());
    request->GetDataOut(out.put());
    Run run{request, in.as<IGXValList>(IID_IGXValList), {}, out.as<IGXValList>(IID_IGXValList)};
    uint16_t type = 0;
    GXVALUE stream{};
    // The type must match exactly and the pointer be set before it is used; QueryInterface then
    // gives the Run its own reference to the stream.
    if (GXGetValList(run.input.get(), "GX_stream", &type, &stream) == GX_OK &&
        type == GXVT_UNKNOWN && stream.punkVal)
      stream.punkVal->QueryInterface(IID_IGXStream, run.stream.put_void());
    // The first row with the request's class id decides, and its result becomes the step's. An id
    // outside the table ends in GXE_NOTAVAILABLE.
    for (const AppLogicRow& row : kAppLogics)
      if (ClassIdOf(row.logic) == classId) return row.body(run);
    return GXE_NOTAVAILABLE;
  }
};

class TestHttpStepsModule final : public IGXModule {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out,
                        {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXModule, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)

  HRESULT Init(IGXObject* argument) override {
    auto context = GXPtr<IGXContext>::Adopt(GXGetContext(argument));
    // Without a context there is nowhere to register the steps, yet the module still counts as
    // started.
    if (!context) return GX_OK;
    auto prep = GXPtr<IGXRequestStep>::Adopt(new PrepStep());
    auto run = GXPtr<IGXRequestStep>::Adopt(new AppLogicStep());
    // The link is made before the list is registered, so no request can meet a preparation step
    // without its successor.
    prep->NextStepInit(run.get());
    context->SetObject("GXRequest_StepList_HTTP", 0, 0, 0, prep.get(), 0, 0, 0);
    return GX_OK;
  }
  HRESULT Uninit(IGXObject*) override { return GX_OK; }

 private:
  ~TestHttpStepsModule() = default;
  GXDllLock m_lock;
  GXBasic m_ref;
};

using GXCFTestHttpStepsModule = GXInlineFactory<TestHttpStepsModule>;

}  // namespace

GX_MODULE_ENTRY_INLINE(CLSID_TestHttpSteps, GXCFTestHttpStepsModule)
