// What the event manager tests share: a configuration of this process as
// the main engine (engine 0, "ID" 0) of instance CCS0 in a temporary
// directory, with a class table of test AppLogics; a context with a driven
// clock under the event manager, the thread service, a capturing event log
// and a recording new-request service; and the module started on it.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "appevent2_module.h"
#include "gx/context_functions.h"
#include "gx/engine_identity.h"
#include "gx/eventlog.h"
#include "gx/eventmgr.h"
#include "gx/gds.h"
#include "gx/iids.h"
#include "gx/order.h"
#include "gx/ptr.h"
#include "gx/reqremote.h"
#include "gx/thread.h"
#include "mail_servers.h"

namespace aetest {

using mailtest::ReadFile;
using mailtest::TempDir;
using mailtest::WriteFile;

inline constexpr char kInstance[] = "SOFTWARE\\Brevanta\\Application Server\\4.0\\CCS0";
// Test AppLogics of the class table: id and name.
inline constexpr char kPingId[] = "{11111111-2222-3333-4444-555555555555}";
inline constexpr char kFailId[] = "{11111111-2222-3333-4444-666666666666}";
inline constexpr char kCartId[] = "{11111111-2222-3333-4444-777777777777}";
inline constexpr char kUnlistedId[] = "{99999999-2222-3333-4444-555555555555}";

// The entries of a list as "name=text" (numbers as #n), sorted by name.
inline std::string Entries(IGXValList* list) {
  if (!list) return "(none)";
  std::map<std::string, std::string> sorted;
  char name[256];
  list->ResetPosition();
  while (list->GetNextKey(name, sizeof name) == GX_OK) {
    const char* text = nullptr;
    if (GXGetValListString(list, name, &text) == GX_OK && text) sorted[name] = text;
    else sorted[name] = "#" + std::to_string(GXGetValListInt(list, name));
  }
  std::string out;
  for (const auto& [n, v] : sorted) out += (out.empty() ? "" : " ") + n + "=" + v;
  return out;
}

// The new-request service, recording each request: its name and input.
// Held, a request stays running (a waited one blocks, an order stays
// pending) until Release lets it end.
class FakeNewRequest final : public IGXNewRequest {
 public:
  struct Call {
    std::string name;
    std::string input;
    bool waited;
  };

  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXNewRequest, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)

  HRESULT NewRequest(char* name, IGXObject* in, IGXObject*, unsigned long, unsigned long, unsigned long) override {
    std::function<void()> during;
    std::unique_lock<std::mutex> lock(m_mutex);
    Record(name, in, true);
    during = m_during[name];
    if (during) {
      lock.unlock();
      during();
      lock.lock();
    }
    m_changed.wait(lock, [&] { return !m_hold || m_releases > 0; });
    if (m_hold) --m_releases;
    --m_inFlight;
    m_changed.notify_all();
    return m_results.count(name) ? m_results[name] : GX_OK;
  }

  HRESULT NewRequestAsync(char* name, IGXObject* in, IGXObject*, unsigned long, unsigned long, unsigned long,
                          IGXOrder** order) override {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_results.count(name) && m_results[name] != GX_OK) {
      Record(name, in, false);
      --m_inFlight;
      return m_results[name];
    }
    Record(name, in, false);
    auto o = GXPtr<GXOrder>::Adopt(new GXOrder());
    if (m_hold) {
      m_pending.push_back(o);
    } else {
      o->Done(0);
      --m_inFlight;
    }
    *order = o.detach();
    return GX_OK;
  }

  void Hold() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_hold = true;
  }
  // Lets every held request end, and those that come after.
  void ReleaseAll() {
    std::vector<GXPtr<GXOrder>> pending;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_hold = false;
      pending.swap(m_pending);
      m_inFlight -= static_cast<int>(pending.size());
      m_changed.notify_all();
    }
    for (auto& o : pending) o->Done(0);
  }
  void FailWith(const std::string& name, HRESULT result) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_results[name] = result;
  }
  // Runs `what` inside each waited request of that name (as its AppLogic would).
  void During(const std::string& name, std::function<void()> what) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_during[name] = std::move(what);
  }
  std::vector<Call> Calls() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_calls;
  }
  int MaxInFlight() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_maxInFlight;
  }
  int InFlight() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_inFlight;
  }
  // True once `count` requests were made, within five seconds.
  bool AwaitCalls(size_t count) {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::seconds(5), [&] { return m_calls.size() >= count; });
  }

 private:
  void Record(const char* name, IGXObject* in, bool waited) {
    GXPtr<IGXValList> list;
    if (in) in->QueryInterface(IID_IGXValList, list.put_void());
    m_calls.push_back({name, Entries(list.get()), waited});
    m_maxInFlight = std::max(m_maxInFlight, ++m_inFlight);
    m_changed.notify_all();
  }

  GXBasic m_ref;
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::vector<Call> m_calls;
  std::map<std::string, HRESULT> m_results;
  std::map<std::string, std::function<void()>> m_during;
  std::vector<GXPtr<GXOrder>> m_pending;
  bool m_hold = false;
  int m_releases = 0;
  int m_inFlight = 0, m_maxInFlight = 0;
};

// The directory, the configuration file and a context with its services.
class EventsWorld {
 public:
  // Extra lines below EVENTS2 ("Workers = 2" ...) and after the keys.
  explicit EventsWorld(const std::string& eventsLines = "", const std::string& moreKeys = "")
      : dir("events_mgr") {
    setenv("TZ", "UTC", 1);
    tzset();
    mailDir = dir / "mail";
    std::filesystem::create_directories(mailDir);
    const std::string classes = std::string("[") + GX_GDS_CLASSIMP_ROOT;
    WriteFile(dir / "gx.conf",
              std::string("[") + kInstance + "]\n[" + kInstance + "\\ENG]\nMain = \"0\"\n[" + kInstance +
                  "\\ENG\\0]\nHost = \"127.0.0.1\"\nPort = 9100\nID = 0\n[" + kInstance + "\\EVENTS2]\nMPATH = \"" +
                  mailDir + "\"\n" + eventsLines + "\n" + classes + "\\" + kPingId + "\\1.0]\nName = \"Ping\"\n" +
                  classes + "\\" + kFailId + "\\1.0]\nName = \"Fail\"\n" + classes + "\\" + kCartId +
                  "\\1.0]\nName = \"AppLogic Servlet shop_cart\"\n" + moreKeys);
    GXGDSSetConfigFile((dir / "gx.conf").c_str());
    GXGDSRefresh();
    GXSetEngineIdentity("CCS0", 0);
    clock = std::make_shared<GXManualClock>(1'700'000'000'000ULL);  // 2023-11-14 22:13:20 UTC
    context = GXPtr<IGXContext>::Adopt(GXCreateContext());
    log = GXPtr<GXEventLogCapture>::Adopt(new GXEventLogCapture());
    context->SetObject("IID_IGXEventLog", 0, 0, 0, log.get(), 0, 0, 0);
    GXPtr<IGXModuleThread> threads;
    GXCreateModuleThread(threads.put());
    context->SetObject("IID_IGXModuleThread", 0, 0, 0, threads.get(), 0, 0, 0);
    GXCreateEventMgr(events.put(), clock);
    context->SetObject("IID_IGXEventMgr", 0, 0, 0, events.get(), 0, 0, 0);
    requests = GXPtr<FakeNewRequest>::Adopt(new FakeNewRequest());
    context->SetObject(GX_NEWREQUEST_NAME, 0, 0, 0, requests.get(), 0, 0, 0);
  }
  ~EventsWorld() {
    Stop();
    requests->ReleaseAll();
    context.reset();
    events.reset();
    GXGDSSetConfigFile(nullptr);
  }

  // Starts (or starts again, as a new module on the same file) the module.
  void Start() {
    Stop();
    module = GXPtr<GXAppEvent2Module>::Adopt(new GXAppEvent2Module());
    module->SetClock(clock);
    module->Init(context.get());
    manager = module->Manager();
    ASSERT_TRUE(manager);
  }
  void Stop() {
    if (!module) return;
    requests->ReleaseAll();
    module->Uninit(context.get());
    manager.reset();
    module.reset();
  }

  // The value of the event's key (or of the action's subkey) as text, or "-".
  std::string Stored(const std::string& path, const char* value) {
    GXPtr<IGXGDSKey> key;
    if (GXGDSOpenKey((std::string(kInstance) + "\\EVENTS2\\" + path).c_str(), key.put()) != GX_OK) return "-";
    unsigned long number = 0;
    if (GXGDSGetKeyValueLong(key.get(), value, &number) == GX_OK) return "#" + std::to_string(number);
    std::string text;
    if (GXGDSGetKeyValueText(key.get(), value, &text) == GX_OK) return text;
    return "-";
  }
  size_t Logged(unsigned long id) { return log->RecordsOf(id).size(); }
  std::string LogText() {
    std::string text;
    for (const GXLogRecord& r : log->Records()) text += r.text + "\n";
    return text;
  }

  TempDir dir;
  std::string mailDir;
  std::shared_ptr<GXManualClock> clock;
  GXPtr<IGXContext> context;
  GXPtr<GXEventLogCapture> log;
  GXPtr<IGXEventMgr> events;
  GXPtr<FakeNewRequest> requests;
  GXPtr<GXAppEvent2Module> module;
  GXPtr<gx::ae2::GXAppEventMgr> manager;
};

// Builds an event: attributes (numbers for Enable and ActionMode, text for
// Time; a negative number leaves it out) and actions of name=text entries.
struct EventSpec {
  std::string name;
  int enable = 1;
  int actionMode = -1;
  std::string time;
  std::vector<std::vector<std::pair<std::string, std::string>>> actions;
};

inline GXPtr<IGXAppEventObj> MakeEvent(const EventSpec& spec) {
  GXPtr<IGXAppEventObj> event = GXPtr<IGXAppEventObj>::Adopt(GXAppEventObj::Create(spec.name.c_str()));
  GXPtr<IGXValList> attributes;
  event->GetAttributes(attributes.put());
  if (spec.enable >= 0) GXSetValListInt(attributes.get(), GXAE_ATTR_ENABLE, spec.enable);
  if (spec.actionMode >= 0) GXSetValListInt(attributes.get(), GXAE_ATTR_ACTIONMODE, spec.actionMode);
  if (!spec.time.empty()) GXSetValListString(attributes.get(), GXAE_ATTR_TIME, spec.time.c_str());
  for (const auto& entries : spec.actions) {
    GXPtr<IGXValList> action = GXPtr<IGXValList>::Adopt(GXCreateValList());
    for (const auto& [n, v] : entries) GXSetValListString(action.get(), n.c_str(), v.c_str());
    event->AddAction(action.get());
  }
  return event;
}

inline std::vector<std::pair<std::string, std::string>> Req(const std::string& rest) {
  return {{"NewReq", "GUIDGX-" + rest}};
}

}  // namespace aetest
