// Fixtures of the synchroniser's tests: a context with an event manager, a
// thread service and a capturing event log, a configuration file of the
// test's own, the module started LOCAL on a clock the test drives, and a
// callback service that records its calls.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "dsync_messages.h"
#include "dsync_module.h"
#include "dsync_node.h"
#include "gx/context_functions.h"
#include "gx/engine_identity.h"
#include "gx/eventlog.h"
#include "gx/eventmgr.h"
#include "gx/gds.h"
#include "gx/iids.h"
#include "gx/object.h"
#include "gx/ptr.h"
#include "gx/thread.h"
#include "gx/value.h"

namespace dsynctest {

// A bound for waits that a broken build would never end.
constexpr auto kLiveness = std::chrono::seconds(20);

// Polls on the real steady clock, not on the clock the tests drive. The predicate is tested before
// the deadline, so it runs at least once and a condition that already holds returns true without a
// sleep. False means kLiveness passed while it stayed false.
template <class Pred>
bool Eventually(Pred pred) {
  const auto end = std::chrono::steady_clock::now() + kLiveness;
  while (!pred()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

class ConfigFile {
 public:
  explicit ConfigFile(const std::string& text = "") {
    // mkdtemp writes the generated name over the X's in place, so it needs a writable string and
    // not a literal.
    std::string pattern = (std::filesystem::temp_directory_path() / "dsync_test_XXXXXX").string();
    if (!mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp";
    m_dir = pattern;
    Write(text);
    // Write has already refreshed once, but before this path was set, so the constructor refreshes
    // again after setting it.
    GXGDSSetConfigFile((m_dir + "/gx.conf").c_str());
    GXGDSRefresh();
    GXSetEngineIdentity("CCS0", 0);
  }
  // Replaces the file (sections below the instance key CCS0 and others).
  void Write(const std::string& text) {
    // The stream is a temporary that is flushed and closed at the end of this statement, before
    // the rename. Renaming within one directory swaps the whole file, so a reader finds the old
    // text or the new one, never half of it. Lines at the start of the text fall under the CCS0
    // section until the text opens a section of its own.
    std::ofstream(m_dir + "/gx.conf.new", std::ios::trunc) << "[" GX_GDS_SERVER_ROOT "\\CCS0]\n" << text;
    std::filesystem::rename(m_dir + "/gx.conf.new", m_dir + "/gx.conf");
    GXGDSRefresh();
  }
  std::string Text() const {
    std::ifstream in(m_dir + "/gx.conf");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  ~ConfigFile() {
    // The configured path is cleared before the directory it points into is deleted.
    GXGDSSetConfigFile(nullptr);
    std::filesystem::remove_all(m_dir);
  }

 private:
  std::string m_dir;
};

// Records each call: the values of the list it was given.
class RecordingCallback final : public IGXDSyncCallback {
 public:
  // A number of -1 means that the list had no such key, which keeps it apart from a 0 that was
  // passed.
  struct Call {
    std::string path, name;
    long timeout = -1, timedOut = -1, flags = -1;
    bool hasDisable = false;
  };
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXDSyncCallback, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)
  HRESULT Init(IGXObject*) override { return GX_OK; }
  HRESULT Uninit(IGXObject*) override { return GX_OK; }
  HRESULT Execute(IGXValList* list) override {
    Call call;
    const char* text = nullptr;
    if (GXGetValListString(list, GX_CB_KEY_PATH, &text) == GX_OK) call.path = text;
    if (GXGetValListString(list, GX_CB_KEY_NODE_NAME, &text) == GX_OK) call.name = text;
    uint16_t type = 0;
    // Shared by the reads below. A value is taken from it only after GX_OK, so what an earlier key
    // left there is not recorded for a missing one.
    GXVALUE v{};
    if (GXGetValList(list, GX_CB_KEY_TIMEOUT, &type, &v) == GX_OK) call.timeout = v.lVal;
    if (GXGetValList(list, GX_CB_KEY_TIMEDOUT, &type, &v) == GX_OK) call.timedOut = v.lVal;
    if (GXGetValList(list, GX_CB_KEY_FLAGS, &type, &v) == GX_OK) call.flags = v.lVal;
    // Only the presence of the key is recorded, not its value.
    call.hasDisable = GXGetValList(list, GX_CB_KEY_DISABLE, &type, &v) == GX_OK;
    // The list is read before the lock is taken, so the mutex covers nothing but the append.
    std::lock_guard<std::mutex> hold(m_mutex);
    m_calls.push_back(call);
    return GX_OK;
  }
  // Returns a copy made under the lock, so a test can walk it while another thread is still adding
  // calls.
  std::vector<Call> Calls() {
    std::lock_guard<std::mutex> hold(m_mutex);
    return m_calls;
  }

 private:
  GXBasic m_ref;
  std::mutex m_mutex;
  std::vector<Call> m_calls;
};

// The returned pointer owns the list. Written as List(...).get() in an argument, the list lives
// until the end of that whole statement and no longer.
inline GXPtr<IGXValList> List(std::initializer_list<std::pair<const char*, const char*>> values) {
  auto list = GXPtr<IGXValList>::Adopt(GXCreateValList());
  for (const auto& [name, text] : values) GXSetValListString(list.get(), name, text);
  return list;
}

inline std::string Text(IGXValList* list, const char* name) {
  const char* text = nullptr;
  return list && GXGetValListString(list, name, &text) == GX_OK ? std::string(text) : std::string("<none>");
}

inline void SetNumber(IGXValList* list, const char* name, long number) {
  GXVALUE v{};
  v.lVal = static_cast<int32_t>(number);
  GXSetValList(list, name, GXVT_I4, v);
}

// The module on a context of its own, started as an engine without a
// cluster starts it: LOCAL, with the root node "/".
struct DSyncFixture : ::testing::Test {
  // By the time this body runs the config member has been built, so the configuration file and the
  // engine identity are in place before the first service is created.
  DSyncFixture() {
    context = GXPtr<IGXContext>::Adopt(GXCreateContext());
    // One clock is shared by the thread service, the event manager and the module, so a single
    // Advance moves time for all three.
    clock = std::make_shared<GXManualClock>();
    GXCreateModuleThread(threads.put(), clock);
    GXCreateEventMgr(events.put(), clock);
    log = GXPtr<GXEventLogCapture>::Adopt(new GXEventLogCapture());
    context->SetObject("IID_IGXModuleThread", 0, 0, 0, threads.get(), 0, 0, 0);
    context->SetObject("IID_IGXEventMgr", 0, 0, 0, events.get(), 0, 0, 0);
    context->SetObject("IID_IGXEventLog", 0, 0, 0, log.get(), 0, 0, 0);
    gds = GXPtr<IGXModuleGDS>::Adopt(GXCreateModuleGDS());
    gds->Init(context.get());
    callback = GXPtr<RecordingCallback>::Adopt(new RecordingCallback());
    context->SetObject("TestCallback", 0, 0, 0, callback.get(), 0, 0, 0);
    module = GXPtr<GXDSyncModule>::Adopt(new GXDSyncModule());
    // The clock is set before Init and Startup, so that neither runs without it.
    module->SetClock(clock);
    module->Init(context.get());
    module->Startup();
    IGXDSyncNode* r = nullptr;
    EXPECT_EQ(module->GetRootNode(nullptr, &r), GX_OK);
    root = GXPtr<IGXDSyncNode>::Adopt(r);
  }
  ~DSyncFixture() override {
    root.reset();
    // A test may already have ended the module and reset the pointer, as TheEndWaitsForTheWorkers
    // does.
    if (module) module->Uninit(nullptr);
    // Both names go before module.reset(), so that the context's entries do not keep the module in
    // use after it.
    context->RemoveObject(GX_MODULEDSYNC_NAME);
    context->RemoveObject(GX_DSYNCPROT_NAME);
    module.reset();
    gds->Uninit(context.get());
  }

  // A refused creation is recorded as a failure here, so tests that expect a refusal call
  // CreateChildNode themselves. The caller owns the returned reference.
  GXPtr<IGXDSyncNode> Child(IGXDSyncNode* parent, const char* name, IGXValList* attrs = nullptr,
                            unsigned long timeout = 0, uint16_t options = GXDSYNC_OPT_DISTRIB,
                            const char* service = nullptr, unsigned long when = 0) {
    IGXDSyncNode* made = nullptr;
    EXPECT_EQ(parent->CreateChildNodeWithCB(name, attrs, timeout, options, service, when, &made), GX_OK) << name;
    return GXPtr<IGXDSyncNode>::Adopt(made);
  }
  GXPtr<IGXDSyncNode> Find(const char* path) {
    IGXDSyncNode* found = nullptr;
    // The result code is dropped on purpose: a path that is not found shows as a null pointer,
    // which tests check with EXPECT_FALSE.
    module->GetNode(path, &found);
    return GXPtr<IGXDSyncNode>::Adopt(found);
  }
  void Advance(long seconds) { clock->Advance(std::chrono::seconds(seconds)); }

  // Declared first, hence built first and destroyed last: the file outlives the members below.
  ConfigFile config;
  GXPtr<IGXContext> context;
  std::shared_ptr<GXManualClock> clock;
  GXPtr<IGXModuleThread> threads;
  GXPtr<IGXEventMgr> events;
  GXPtr<GXEventLogCapture> log;
  GXPtr<IGXModuleGDS> gds;
  GXPtr<RecordingCallback> callback;
  GXPtr<GXDSyncModule> module;
  GXPtr<IGXDSyncNode> root;
};

}  // namespace dsynctest
