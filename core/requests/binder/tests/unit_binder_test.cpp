// The unit binder with a fake next binder and a fake remote module: which
// engine each bind chooses (round robin, sticky clients and tokens, dropped
// and enabled engines, the configuration's limits), what goes to the next
// binder, what the executor does with the local and the peer request, and
// the administration bytes.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <thread>
#include <utility>

#include "bind_executor.h"
#include "gx/admin_codec.h"
#include "gx/bigendian.h"
#include "gx/binderu.h"
#include "gx/class_table.h"
#include "gx/connmgr.h"
#include "gx/context_functions.h"
#include "gx/eventlog.h"
#include "gx/engine_identity.h"
#include "gx/gds.h"
#include "gx/reqstep.h"
#include "gx/request_step.h"
#include "unit_binder.h"

namespace gx::bindu::test {
namespace {

using namespace std::chrono_literals;

// The test configuration gives a type to the Java class only; this one has no settings entry, and
// the tests expect it on the table of the 3000 engines.
constexpr GUID kCppClass = GX_GUID(0x7E5B0001, 0, 0x4000, 0x80, 0, 0, 0, 0, 0, 0, 1);
constexpr GUID kJavaClass = GX_GUID(0x7E5B0002, 0, 0x4000, 0x80, 0, 0, 0, 0, 0, 0, 2);
constexpr char kJavaClassText[] = "{7E5B0002-0000-4000-8000-000000000002}";
constexpr uint32_t kLoopback = 0x7F000001;
constexpr uint16_t kFirstPort = 9001;  // entry i of a test table listens on 9001 + i

GXPtr<IGXValList> NewList() { return GXPtr<IGXValList>::Adopt(GXCreateValList()); }

// --- configuration ---------------------------------------------------------------

struct EngineConf {
  // 3000 puts the engine in the C++ table and 1000 in the Java table; the tests use other values
  // to see an engine left out.
  int id;
  uint16_t port;
  const char* host = "127.0.0.1";
  int disable = 0;
};

// Sections are numbered from 1 in the order of the vector, so the second engine is ENG\2, the
// number a test gives GXSetEngineIdentity to make that engine its own. A negative maxEngines
// leaves the setting out, which differs from writing 0. The Java class is always given type 1000.
std::string EngineSections(const std::vector<EngineConf>& engines, int maxEngines = -1) {
  std::string text = "[" GX_GDS_SERVER_ROOT "\\CCS0\\ENG]\n";
  if (maxEngines >= 0) text += "MaxEngines = " + std::to_string(maxEngines) + "\n";
  int n = 1;
  for (const EngineConf& e : engines) {
    text += "[" GX_GDS_SERVER_ROOT "\\CCS0\\ENG\\" + std::to_string(n++) + "]\nHost = \"" + e.host +
            "\"\nID = " + std::to_string(e.id) + "\nPort = " + std::to_string(e.port) +
            "\nDisable = " + std::to_string(e.disable) + "\n";
  }
  text += std::string("[" GX_GDS_CLASSIMP_ROOT "\\") + kJavaClassText + "\\1.0]\nName = \"JavaLogic\"\nType = 1000\n";
  return text;
}

class ConfigFile {
 public:
  // The settings belong to the whole process: the newest ConfigFile decides what is read, and
  // destroying it leaves no file set, even while an older one is still alive.
  explicit ConfigFile(const std::string& text) {
    std::string pattern = (std::filesystem::temp_directory_path() / "bindu_test_XXXXXX").string();
    // mkdtemp writes the real name over the X's in place, so the string must be writable and holds
    // the directory's path afterwards.
    if (!mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp";
    m_dir = pattern;
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // settings are pointed at it.
    std::ofstream(m_dir + "/gx.conf") << text;
    GXGDSSetConfigFile((m_dir + "/gx.conf").c_str());
    GXGDSRefresh();
    GXSetEngineIdentity("CCS0", 0);  // the executive engine: in no table
  }
  // The settings let go of the file before its directory is removed.
  ~ConfigFile() {
    GXGDSSetConfigFile(nullptr);
    std::filesystem::remove_all(m_dir);
  }

 private:
  std::string m_dir;
};

// --- fakes -----------------------------------------------------------------------

class Marker final : public IGXExec {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXExec, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)
  HRESULT Execute(unsigned long, IGXObject*, IGXObject*, IGXObject*, unsigned long, unsigned long, unsigned long,
                  IGXObject*, IGXObject*) override {
    // Success with nothing done, so a request run through the next binder ends with GX_OK.
    return GX_OK;
  }

 private:
  ~Marker() = default;
  GXBasic m_ref;
};

// The engine's default binder as the unit binder sees it.
class NextBinder final : public IGXBinder, public IGXMallocClient {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    // Both bases bring their own IGXObject, so the casts name one path; IUnknown and IGXObject
    // give the same pointer, which keeps the object's identity single.
    return GXQueryTable(iid, out,
                        {{&IID_IUnknown, static_cast<IGXBinder*>(this)},
                         {&IID_IGXObject, static_cast<IGXBinder*>(this)},
                         {&IID_IGXBinder, static_cast<IGXBinder*>(this)},
                         {&IID_IGXMallocClient, static_cast<IGXMallocClient*>(this)}});
  }
  unsigned long AddRef() override { return m_ref.IncrRefCount(); }
  unsigned long Release() override {
    unsigned long n = m_ref.DecrRefCount();
    if (n == 0) delete this;
    return n;
  }
  // Counts the call and notes the input as a bare pointer without a reference: tests compare it
  // with null and do not read through it.
  HRESULT Bind(const GUID&, unsigned long, unsigned long, IGXObject* input, IGXObject** out) override {
    ++binds;
    inputSeen = input;
    *out = new Marker();
    return GX_OK;
  }
  HRESULT BindData(const GUID&, unsigned long, unsigned long, unsigned long, IGXObject*, unsigned char** data,
                   unsigned long* length) override {
    // The second text is the answer for a class that cannot be had; the binder then passes the
    // bind on to Bind above instead of choosing an engine.
    const char* text = available ? "libtest.so" : ";none";
    *length = std::strlen(text);
    *data = new unsigned char[*length];
    // Copied without a terminating zero; the reader has only the length to go by.
    std::memcpy(*data, text, *length);
    ++outstanding;
    return GX_OK;
  }
  // Must match the array new in BindData. The count falls with each block returned, so a balance
  // of 0 at the end of a test shows that none was kept.
  HRESULT Free(void* block) override {
    delete[] static_cast<unsigned char*>(block);
    --outstanding;
    return GX_OK;
  }
  int binds = 0;
  // A value that is not null and is never read through: a later null then proves that Bind ran and
  // was given no input, which a null start could not show.
  IGXObject* inputSeen = reinterpret_cast<IGXObject*>(1);
  bool available = true;
  int outstanding = 0;

 private:
  ~NextBinder() = default;
  GXBasic m_ref;
};

// A request of a peer engine (the remote module's proxy) or the local one.
class FakeRequest final : public IGXRequestAdmin, public IGXRequest, public IGXNotifySource, public IGXRequestWait {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    // Four interfaces share one object and one count; the identity pointer is the IGXRequestAdmin
    // one, which is also what End names as the source.
    return GXQueryTable(iid, out,
                        {{&IID_IUnknown, static_cast<IGXRequestAdmin*>(this)},
                         {&IID_IGXObject, static_cast<IGXRequestAdmin*>(this)},
                         {&IID_IGXRequestAdmin, static_cast<IGXRequestAdmin*>(this)},
                         {&IID_IGXRequest, static_cast<IGXRequest*>(this)},
                         {&IID_IGXNotifySource, static_cast<IGXNotifySource*>(this)},
                         {&IID_IGXRequestWait, static_cast<IGXRequestWait*>(this)}});
  }
  unsigned long AddRef() override { return m_ref.IncrRefCount(); }
  unsigned long Release() override {
    unsigned long n = m_ref.DecrRefCount();
    if (n == 0) delete this;
    return n;
  }
  HRESULT GetID(tagGXRequestID* out) override { *out = {0, 0}; return GX_OK; }
  // The last state set, or 1 before the first SetState.
  HRESULT GetState(unsigned long* out) override { *out = states.empty() ? 1 : states.back(); return GX_OK; }
  // Keeps the whole history, so tests can check how often and in which order states were set. Only
  // queueing can fail, with queueResult.
  HRESULT SetState(unsigned long state) override {
    states.push_back(state);
    // The hook runs before the result is returned, which lets a test end the peer request while
    // the executor is still inside its queueing call. It is taken out first, so it cannot run a
    // second time.
    if (state == GXREQ_STATE_QUEUED && whileQueued) std::exchange(whileQueued, nullptr)(this);
    return state == GXREQ_STATE_QUEUED ? queueResult : GX_OK;
  }
  HRESULT SendAndWait(unsigned long*) override { return GXE_NOTAVAILABLE; }
  // The loss of the connection as the proxy reports it, kept apart from any error code in the
  // output; GX_OK means the peer was not lost.
  HRESULT LostBy(HRESULT* why) override {
    *why = lostBy;
    return GX_OK;
  }
  // Only counted: killing changes no state here and tells the client nothing.
  HRESULT Kill(unsigned long) override { ++kills; return GX_OK; }
  HRESULT PrepRequest(unsigned long, unsigned long, IGXConn*, IGXStream*, IGXBuffer*) override { return GX_OK; }
  HRESULT DoChore() override { return GX_OK; }
  HRESULT GetThread(IGXObject** out) override { *out = nullptr; return GX_OK; }
  HRESULT GetManager(IGXObject** out) override { *out = nullptr; return GX_OK; }
  HRESULT GetCLSID(GUID* out) override { *out = IID_INULL; return GX_OK; }
  HRESULT SetCLSID(const GUID&) override { return GX_OK; }
  // Copying the pointer adds a reference and detach hands that one to the caller, so the request
  // keeps its own. GetDataOut and the fake managers do the same.
  HRESULT GetStep(IGXObject** out) override { *out = GXPtr<IGXObject>(step).detach(); return GX_OK; }
  HRESULT SetStep(IGXObject* s) override { step = GXPtr<IGXObject>::Share(s); return GX_OK; }
  HRESULT GetDataOut(IGXObject** out) override { *out = GXPtr<IGXValList>(output).detach(); return GX_OK; }
  HRESULT SetDataOut(IGXObject*) override { return GX_OK; }
  HRESULT GetDataIn(IGXObject** out) override { *out = nullptr; return GX_OK; }
  HRESULT SetDataIn(IGXObject*) override { return GX_OK; }
  // Room for one client: a second call would replace the first. The value is kept because End must
  // give it back to the client as its cookie.
  HRESULT AddNotify(IGXNotify* c, unsigned long, unsigned long, unsigned long value, unsigned long* cookie) override {
    client = GXPtr<IGXNotify>::Share(c);
    clientValue = value;
    if (cookie) *cookie = 1;
    return GX_OK;
  }
  HRESULT DelNotify(unsigned long) override { client.reset(); return GX_OK; }
  // The peer request ends: its client hears it once and is let go (it holds
  // the executor, which holds the binder that holds this request).
  void End(unsigned long how) {
    // This reference keeps the client alive through its callback, even if the callback calls
    // DelNotify. As the member is already empty, ending the request twice notifies once.
    GXPtr<IGXNotify> heard = client;
    client.reset();
    if (heard) heard->OnNotify(static_cast<IGXRequestAdmin*>(this), GXREQ_NOTIFY | how, 0, 0, clientValue);
  }

  std::vector<unsigned long> states;
  HRESULT queueResult = GX_OK;
  std::function<void(FakeRequest*)> whileQueued;  // runs inside SetState(3), once
  HRESULT lostBy = GX_OK;
  int kills = 0;
  GXPtr<IGXObject> step;
  GXPtr<IGXValList> output = NewList();
  GXPtr<IGXNotify> client;
  unsigned long clientValue = 0;

 private:
  ~FakeRequest() = default;
  GXBasic m_ref;
};

// A proxy request manager of one engine.
class FakeMgr final : public IGXRequestMgr {
 public:
  explicit FakeMgr(uint16_t port) : port(port) {}
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXRequestMgr, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)
  HRESULT NewRequest(const GUID&, unsigned long, unsigned long, IGXObject*, IGXObject*, IGXObject*, IGXObject*,
                     unsigned long, unsigned long, IGXRequestAdmin** out) override {
    // The manager keeps a reference of its own, so a test can end and inspect the peer request
    // after the executor has let go of it.
    last = GXPtr<FakeRequest>::Adopt(new FakeRequest());
    // Copied when the request is made, so a test must set the manager's result before the executor
    // runs.
    last->queueResult = queueResult;
    last->whileQueued = std::exchange(whileQueued, nullptr);
    *out = GXPtr<FakeRequest>(last).detach();
    return GX_OK;
  }
  HRESULT GetRequest(IGXObject*, tagGXRequestID*, IGXRequestAdmin**) override { return GXE_NOTAVAILABLE; }
  HRESULT Startup() override { return GX_OK; }
  HRESULT Shutdown() override { return GX_OK; }
  uint16_t port;
  HRESULT queueResult = GX_OK;
  std::function<void(FakeRequest*)> whileQueued;  // given to the next request made
  GXPtr<FakeRequest> last;

 private:
  ~FakeMgr() = default;
  GXBasic m_ref;
};

class FakeRemote final : public IGXModuleReqRemote {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out,
                        {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXModule, this},
                         {&IID_IGXModuleReqRemote, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)
  HRESULT Init(IGXObject*) override { return GX_OK; }
  HRESULT Uninit(IGXObject*) override { return GX_OK; }
  HRESULT FindReqMgr(unsigned long, unsigned short port, IGXObject** out) override {
    // One manager for each port, made at the first call and handed out again later; the host is
    // ignored because the test engines differ by port.
    auto& m = managers[port];
    if (!m) m = GXPtr<FakeMgr>::Adopt(new FakeMgr(port));
    // This is how Rig::Bind learns which engine was chosen.
    lastPort = port;
    *out = static_cast<IGXRequestMgr*>(GXPtr<FakeMgr>(m).detach());
    return GX_OK;
  }
  std::map<uint16_t, GXPtr<FakeMgr>> managers;
  int lastPort = -1;

 private:
  ~FakeRemote() = default;
  GXBasic m_ref;
};

// --- the binder under test ----------------------------------------------------------

struct Rig {
  // The config member is built before this body runs, so the settings are in place when the binder
  // is made.
  explicit Rig(const std::string& configuration) : config(configuration) {
    context = GXPtr<IGXContext>::Adopt(GXCreateContext());
    log = GXPtr<GXEventLogCapture>::Adopt(new GXEventLogCapture());
    BinderEnvironment env;
    env.context = context;
    env.log = GXPtr<IGXEventLog>::Share(log.get());
    // The context fills the module's place, since the tests run without a library module.
    env.module = context.as<IGXObject>(IID_IGXObject);
    binder = GXPtr<GXBinderU>::Adopt(new GXBinderU(env));
    // The binder needs both neighbours: without a next binder each bind is refused, and the remote
    // module is where it gets an engine's request manager.
    binder->SetBinder(static_cast<IGXBinder*>(next.get()));
    binder->SetMRR(remote.get());
  }
  // The entry the bind chose (its port - 9001), -1 when it went to the next binder.
  int Bind(IGXValList* input, const GUID& classId = kCppClass) {
    int before = next->binds;
    // If a bind reached neither the next binder nor the remote module, the result would be -1 -
    // 9001 = -9002, which no test expects.
    remote->lastPort = -1;
    // Released before the new bind: an executor that did not run gives its pending bind back now,
    // so at most one bind made through this helper is outstanding.
    executor.reset();
    EXPECT_EQ(binder->Bind(classId, GX_BIND_VERSION_1_0, 0, input, executor.put()), GX_OK);
    if (next->binds != before) return -1;
    // Port 9003 gives 2. The number follows the port and not the slot in the engine's own table.
    return remote->lastPort - kFirstPort;
  }
  // Declared first and so destroyed last: the executor, declared at the end, goes before the
  // binder, and the settings outlive both.
  ConfigFile config;
  GXPtr<IGXContext> context;
  GXPtr<GXEventLogCapture> log;
  GXPtr<NextBinder> next = GXPtr<NextBinder>::Adopt(new NextBinder());
  GXPtr<FakeRemote> remote = GXPtr<FakeRemote>::Adopt(new FakeRemote());
  GXPtr<GXBinderU> binder;
  GXPtr<IGXObject> executor;
};

std::vector<EngineConf> ThreeCpp() { return {{3000, 9001}, {3000, 9002}, {3000, 9003}}; }

// Without a token this is a client new to the binder, which must be placed; with one it asks for
// the engine it had. The name can be changed to store the token under another key.
GXPtr<IGXValList> Sticky(const char* token = nullptr, const char* name = GX_REQ_CST) {
  auto list = NewList();
  GXSetValListInt(list.get(), GX_REQ_STICKY, 1);
  if (token) GXSetValListString(list.get(), name, token);
  return list;
}

std::string TokenFor(uint16_t index) {
  char text[17];
  // 8 + 4 + 4 digits make the 16 that TokenIndex asks for, and the buffer adds the closing zero.
  // Only the last four carry the index, masked here and unmasked there; the first twelve are
  // arbitrary hexadecimal.
  std::snprintf(text, sizeof text, "%08x%04x%04x", 0x1234ABCDu, 0xBEEFu, static_cast<unsigned>(index ^ GX_STICKY_TOKEN_MASK));
  return text;
}

int32_t EngOf(IGXValList* list) {
  uint16_t type = 0;
  GXVALUE v{};
  // An absent value gives -1, which is how the steps below say that the binder left no engine
  // index in the input.
  if (GXGetValList(list, GX_REQ_ENG, &type, &v) != GX_OK) return -1;
  return static_cast<int32_t>(v.ulVal);
}

// Asks only whether the name is there, whatever its type, to see if the binder took a token out.
bool Holds(IGXValList* list, const char* name) {
  uint16_t type = 0;
  GXVALUE v{};
  return GXGetValList(list, name, &type, &v) == GX_OK;
}

TEST(UnitBinder, ChoosesEnginesRoundRobinAndBySticky) {
  struct Step {
    const char* what;
    std::function<GXPtr<IGXValList>()> input;
    // What Rig::Bind returns: the port less 9001, or -1 for the next binder.
    int chosen;
    int eng;  // "GX_eng" left in the input, -1 none
  };
  auto plain = [] { return NewList(); };
  struct Scenario {
    const char* what;
    std::vector<EngineConf> engines;
    std::vector<Step> steps;
  } scenarios[] = {
      {"round robin", ThreeCpp(), {{"1st", plain, 0, -1}, {"2nd", plain, 1, -1}, {"3rd", plain, 2, -1}, {"4th", plain, 0, -1}}},
      {"new sticky clients spread by fewest", ThreeCpp(),
       {{"a", [] { return Sticky(); }, 0, 0}, {"b", [] { return Sticky(); }, 1, 1}, {"c", [] { return Sticky(); }, 2, 2},
        {"d", [] { return Sticky(); }, 0, 0}}},
      {"a token keeps its engine", ThreeCpp(),
       {{"token 2", [] { return Sticky(TokenFor(2).c_str()); }, 2, -1},
        {"token 2 again", [] { return Sticky(TokenFor(2).c_str()); }, 2, -1}}},
      {"stale tokens place a new sticky client", ThreeCpp(),
       {{"index beyond the table", [] { return Sticky(TokenFor(7).c_str()); }, 0, 0},
        {"not 16 hex digits", [] { return Sticky("12345678zzzz0000"); }, 1, 1},
        {"too short", [] { return Sticky("1234"); }, 2, 2}}},
      {"a token without GX_sticky is not read", ThreeCpp(),
       {{"plain with token", [] {
           // Built by hand because Sticky would also set the flag. The token names entry 2, so the
           // expected 0, the first in round robin, shows that it was not consulted.
           auto l = NewList();
           GXSetValListString(l.get(), GX_REQ_CST, TokenFor(2).c_str());
           return l;
         }, 0, -1}}},
      {"disabled, hostless and ID-less engines are left out",
       {{3000, 9001, "127.0.0.1", 1}, {3000, 9002, ""}, {0, 9003}, {3000, 9004}},
       {{"only 9004", plain, 3, -1}, {"again", plain, 3, -1}}},
      {"no engine of the type", {{1000, 9001}}, {{"C++ class", plain, -1, -1}}},
      {"Java class on the Java table", {{3000, 9001}, {1000, 9002}},
       {{"java", plain, 1, -1}}},
      {"requests from a peer stay here", ThreeCpp(),
       {{"from peer", [] {
           // Marks a request that a peer sent. It must go to the next binder although three
           // engines are free, or engines could hand a request round among themselves.
           auto l = NewList();
           GXVALUE yes{};
           yes.boolVal = 1;
           GXSetValList(l.get(), GX_FROMPEER, GXVT_BOOL, yes);
           return l;
         }, -1, -1}}},
  };
  for (const Scenario& s : scenarios) {
    SCOPED_TRACE(s.what);
    // A new rig for each scenario but not for each step: the steps build on the round-robin
    // position and the client counts left by those before them.
    Rig rig(EngineSections(s.engines));
    for (const Step& step : s.steps) {
      SCOPED_TRACE(step.what);
      GXPtr<IGXValList> input = step.input();
      // The title picks the class: one that contains "Java" binds the Java class, so that word
      // must not appear in the title of a C++ scenario.
      const GUID& cls = std::string(s.what).find("Java") != std::string::npos ? kJavaClass : kCppClass;
      int chosen = rig.Bind(input.get(), cls);
      // Compared by port: the Java engine on 9002 is expected as 1 though it is the first of its
      // table, and 9004 as 3 though the three before it are left out.
      EXPECT_EQ(chosen, step.chosen);
      // An index is left only for a sticky client that was newly placed; one whose token still
      // holds gets none, and neither does a plain bind.
      EXPECT_EQ(EngOf(input.get()), step.eng);
      if (chosen == -1) {
        EXPECT_EQ(rig.next->inputSeen, nullptr) << "the input is not passed on";
      }
    }
    // BindData blocks must go back through the next binder's Free, whichever way the bind went.
    EXPECT_EQ(rig.next->outstanding, 0) << "every BindData block given back";
  }
}

TEST(UnitBinder, StaleAndFailingTokensAreDroppedFromTheInput) {
  Rig rig(EngineSections(ThreeCpp()));
  auto beyond = Sticky(TokenFor(9).c_str());
  // Index 9 lies beyond the three entries, so the client counts as new and goes to entry 0, which
  // now has one client.
  EXPECT_EQ(rig.Bind(beyond.get()), 0);
  EXPECT_FALSE(Holds(beyond.get(), GX_REQ_CST));
  // Entry 1 is dropped, so the token below names a slot that exists but may not be used.
  rig.binder->DropPeer(true, GXBINDU_TYPE_CPP, 9002, kLoopback);
  auto dropped = Sticky(TokenFor(1).c_str());
  // Entry 0 has the client from the first bind and entry 2 has none, so 2 wins.
  EXPECT_EQ(rig.Bind(dropped.get()), 2) << "the dropped engine's client goes to the one with fewest clients";
  EXPECT_FALSE(Holds(dropped.get(), GX_REQ_CST));
  EXPECT_EQ(EngOf(dropped.get()), 2);
  rig.next->available = false;  // the class is not available for C++ engines
  auto unavailable = Sticky(TokenFor(0).c_str());
  // Entry 0 is up and the token is well formed, so the missing class is what sends this bind on;
  // the token must go in that case as well.
  EXPECT_EQ(rig.Bind(unavailable.get()), -1);
  EXPECT_FALSE(Holds(unavailable.get(), GX_REQ_CST));
}

// Each thread keeps the class types it read until the settings change: a
// type written since, or taken away, is what the next bind goes by.
TEST(UnitBinder, AClassTypeChangedInTheSettingsDecidesTheNextBind) {
  // One engine of each type, so the result tells which table served the bind: 0 for C++, 1 for
  // Java, -1 for neither.
  Rig rig(EngineSections({{3000, 9001}, {1000, 9002}}));
  // The same key that EngineSections writes for the Java class.
  const std::string path = std::string(GX_GDS_CLASSIMP_ROOT "\\") + kJavaClassText + "\\1.0";
  // Changes the live settings and not the file. A failed ASSERT leaves only this lambda; the test
  // itself goes on.
  auto setType = [&](unsigned long type) {
    GXPtr<IGXGDSKey> key;
    ASSERT_EQ(GXGDSOpenKey(path.c_str(), key.put()), GX_OK);
    // The value is stored in four bytes, while unsigned long has eight on 64-bit Linux, so it is
    // narrowed before its address is passed.
    uint32_t value = static_cast<uint32_t>(type);
    ASSERT_EQ(key->SetValue(GX_CLASSIMP_TYPE, 4, &value, sizeof value), GX_OK);
  };
  auto plain = NewList();
  struct Step {
    const char* what;
    unsigned long type;  // written before the bind, 0 for none
    int chosen;
  } steps[] = {
      {"Java as configured", 0, 1},
      {"Java again, from what the thread kept", 0, 1},
      {"made a C++ class", GXBINDU_TYPE_CPP, 0},
      {"made a Java class again", GXBINDU_TYPE_JAVA, 1},
      {"a type neither table serves", 2000, -1},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    // The second step writes nothing on purpose: it repeats the bind with the settings unchanged,
    // before the later steps change the type.
    if (step.type) setType(step.type);
    EXPECT_EQ(rig.Bind(plain.get(), kJavaClass), step.chosen);
  }
}

TEST(UnitBinder, DropAndEnable) {
  Rig rig(EngineSections({{3000, 9001}, {3000, 9002}, {1000, 9003}}));
  // Unforced, a drop must leave the last enabled engine of a type in place; the forced one below
  // takes it out.
  rig.binder->DropPeer(false, GXBINDU_TYPE_JAVA, 9003, kLoopback);
  // Entry counts within one table: the third configured engine is entry 0 of the Java table.
  EXPECT_EQ(rig.binder->Entry(GXBINDU_TYPE_JAVA, 0).enabled, 1) << "the only Java engine stays without force";
  rig.binder->DropPeer(true, GXBINDU_TYPE_JAVA, 9003, kLoopback);
  EXPECT_EQ(rig.binder->Entry(GXBINDU_TYPE_JAVA, 0).enabled, -1);
  // No force is needed here because 9002 still serves the C++ classes.
  rig.binder->DropPeer(false, GXBINDU_TYPE_CPP, 9001, kLoopback);
  EXPECT_EQ(rig.binder->Entry(GXBINDU_TYPE_CPP, 0).enabled, -1);
  auto plain = NewList();
  EXPECT_EQ(rig.Bind(plain.get()), 1);
  EXPECT_EQ(rig.Bind(plain.get()), 1) << "round robin skips the dropped engine";

  // Two binds still pending on 9002: EnablePeer waits for both executors.
  rig.binder->DropPeer(true, GXBINDU_TYPE_CPP, 9002, kLoopback);
  // 9002 was dropped just above, so 9001 is the one C++ engine left and both binds below must fall
  // on entry 0.
  rig.binder->EnablePeer(GXBINDU_TYPE_CPP, 9001, kLoopback);
  // Held outside the rig, whose Bind would release the first executor before making the second.
  GXPtr<IGXObject> first, second;
  ASSERT_EQ(rig.binder->Bind(kCppClass, GX_BIND_VERSION_1_0, 0, plain.get(), first.put()), GX_OK);
  ASSERT_EQ(rig.binder->Bind(kCppClass, GX_BIND_VERSION_1_0, 0, plain.get(), second.put()), GX_OK);
  // This executor came from the binds to 9002, so releasing it does not touch the two binds
  // counted on entry 0.
  rig.executor.reset();
  EXPECT_EQ(rig.binder->Entry(GXBINDU_TYPE_CPP, 0).pending, 2u);
  rig.binder->DropPeer(true, GXBINDU_TYPE_CPP, 9001, kLoopback);
  // Atomic because the thread sets it while this one reads it.
  std::atomic<bool> enabled{false};
  std::thread enabler([&] {
    rig.binder->EnablePeer(GXBINDU_TYPE_CPP, 9001, kLoopback);
    enabled = true;
  });
  // The flag is set only after EnablePeer returns, so false after this pause fits a call still
  // waiting for the two executors.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(enabled.load());
  first.reset();  // an executor released without Execute gives its bind back
  second.reset();
  // Joined before the entry is read, so EnablePeer has finished with it.
  enabler.join();
  EXPECT_EQ(rig.binder->Entry(GXBINDU_TYPE_CPP, 0).enabled, 1);
  EXPECT_EQ(rig.binder->Entry(GXBINDU_TYPE_CPP, 0).pending, 0u);

  rig.binder->EnablePeer(GXBINDU_TYPE_JAVA, 9999, kLoopback);  // unknown: takes the dropped Java entry
  // Port 9999 replaced 9003 in the same slot; the table did not grow.
  EXPECT_EQ(rig.binder->Entry(GXBINDU_TYPE_JAVA, 0).port, 9999);
  EXPECT_EQ(rig.binder->Entry(GXBINDU_TYPE_JAVA, 0).enabled, 1);
}

TEST(UnitBinder, ConfigurationLimitsAreLogged) {
  struct Case {
    const char* what;
    std::vector<EngineConf> engines;
    int maxEngines;
    // Engines in both tables together after the configuration was read.
    size_t taken;
    // Records of the one message that serves both a full table and an engine whose ID fits no
    // table.
    size_t logged;
  } cases[] = {
      {"MaxEngines 2 of three", ThreeCpp(), 2, 2, 1},
      {"an ID other than 1000 and 3000", {{3000, 9001}, {2000, 9002}, {3000, 9003}}, -1, 2, 1},
      {"MaxEngines 0 means 34", ThreeCpp(), 0, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The -1 in the second row leaves MaxEngines out of the file, while the 0 in the third writes
    // it and must not be taken as room for no engine.
    Rig rig(EngineSections(c.engines, c.maxEngines));
    EXPECT_EQ(rig.binder->EngineCount(), c.taken);
    EXPECT_EQ(rig.log->RecordsOf(GXMSG_BINDU_TABLEFULL).size(), c.logged);
  }
  // This engine's own entry is never in a table.
  Rig rig(EngineSections({{3000, 9001}, {3000, 9002}}));
  // Set after the rig, because ConfigFile sets the number to 0. The 2 names the second section,
  // port 9002, and the tables must be read again before it counts.
  GXSetEngineIdentity("CCS0", 2);
  EXPECT_EQ(rig.binder->FindPeers(), GX_OK);
  EXPECT_EQ(rig.binder->EngineCount(), 1u);
  EXPECT_EQ(rig.binder->Entry(GXBINDU_TYPE_CPP, 0).port, 9001);
}

TEST(UnitBinder, WithoutANextBinderEveryBindFails) {
  Rig rig(EngineSections(ThreeCpp()));
  // Takes away the next binder that the rig had set.
  rig.binder->SetBinder(nullptr);
  GXPtr<IGXObject> out;
  EXPECT_EQ(rig.binder->Bind(kCppClass, 0, 0, nullptr, out.put()), GXE_BINDU_NOBINDER);
  // There is no next binder here either, so this also shows that the missing out pointer is
  // reported first.
  EXPECT_EQ(rig.binder->Bind(kCppClass, 0, 0, nullptr, nullptr), GXE_POINTER);
}

// --- the executor ----------------------------------------------------------------------

struct Executed {
  GXPtr<FakeRequest> local = GXPtr<FakeRequest>::Adopt(new FakeRequest());
  // Starts as a failure, so a run that did not happen cannot pass for success.
  HRESULT result = GXE_NOTAVAILABLE;
};

Executed Execute(Rig& rig, HRESULT peerQueue = GX_OK, std::function<void(FakeRequest*)> whileQueued = nullptr) {
  Executed e;
  auto plain = NewList();
  // Old managers go, so that `last` and the results set below belong to this run alone.
  rig.remote->managers.clear();
  GXPtr<IGXRequestMgr> manager;
  GXPtr<IGXObject> m;
  // Called for its side effect: it makes the manager of 9001, without which the next two lines
  // would go through a null pointer. The bind below then gets this same manager.
  rig.remote->FindReqMgr(kLoopback, kFirstPort, m.put());
  rig.remote->managers[kFirstPort]->queueResult = peerQueue;
  rig.remote->managers[kFirstPort]->whileQueued = std::move(whileQueued);
  // Only the first engine's manager was prepared, so the round robin must stand at entry 0: a new
  // rig, or one with a single engine.
  EXPECT_EQ(rig.Bind(plain.get()), 0);
  GXPtr<IGXExec> exec = rig.executor.as<IGXExec>(IID_IGXExec);
  auto input = NewList(), output = NewList();
  // The local request's own output list is passed, so whatever the executor or a test writes there
  // is what FailureOf reads.
  e.result = exec->Execute(0, input.get(), e.local->output.get(), nullptr, 0, 0, 0, rig.context.get(),
                           static_cast<IGXRequestAdmin*>(e.local.get()));
  return e;
}

// The local request's failure: the code recorded on it (0: none) and the
// code its failing step ends it with.
struct Failure {
  HRESULT recorded;
  HRESULT ended;
};
// Runs the step as well as reading the code, so a caller checks afterwards whether that run caused
// a bind.
Failure FailureOf(FakeRequest& local) {
  GXPtr<IGXRequestStep> fail = local.step.as<IGXRequestStep>(IID_IGXRequestStep);
  EXPECT_TRUE(fail) << "the local request is queued onto a failing step";
  // Braces are evaluated from left to right, so the recorded code is read before the step runs and
  // cannot be something the step wrote.
  return {static_cast<HRESULT>(GXGetValListInt(local.output.get(), GX_REQ_ERRCODE)),
          fail ? fail->ExecStep(static_cast<IGXRequest*>(&local)) : GX_OK};
}

TEST(UnitBinder, TheLocalRequestWaitsForThePeerAndNeverEndsAsSuccessWhenThePeerFailed) {
  // Kept to the end of the test: the refusals at the bottom use its executor again.
  Rig rig(EngineSections({{3000, 9001}}));
  {
    Executed e = Execute(rig);
    ASSERT_EQ(e.result, GX_OK);
    // Stays valid because the manager's `last` owns the request.
    FakeRequest& peer = *rig.remote->managers[kFirstPort]->last.get();
    // The whole history is compared: Execute returns with the local request suspended once and not
    // yet queued again.
    EXPECT_EQ(e.local->states, (std::vector<unsigned long>{GXREQ_STATE_SUSPENDED}));
    EXPECT_EQ(peer.states, (std::vector<unsigned long>{GXREQ_STATE_QUEUED}));
    EXPECT_EQ(rig.binder->Entry(GXBINDU_TYPE_CPP, 0).pending, 0u) << "Execute gives its bind back";
    // Calls the executor's OnNotify on this thread, so its effects can be checked on the next
    // line.
    peer.End(GXREQ_END_DONE);
    EXPECT_EQ(e.local->states.back(), GXREQ_STATE_QUEUED) << "done: the local request goes on";
    EXPECT_FALSE(e.local->step) << "with its own next step";
    // The peer request is killed once even when it ended well, and likewise after a failure or a
    // send that did not go through.
    EXPECT_EQ(peer.kills, 1);
  }
  constexpr HRESULT kBadInput = 0x80240006;
  // How the peer's request ended failed: the peer's own failure reaches the
  // local request as it is; a lost peer is marked down. Nothing runs again.
  struct PeerEnd {
    const char* what;
    HRESULT lostBy;    // the proxy's loss
    HRESULT recorded;  // what the output brought back (0: nothing)
    int32_t execres;   // the AppLogic's result there (0: none)
    HRESULT ended;     // the local request's failure
    bool errorRecorded;  // an error is recorded on the local request (else only the result)
    // Follows lostBy alone. Two rows record GXE_CONN_CLOSED: where the AppLogic met it on a
    // connection of its own the engine stays up, and where the proxy lost the peer the engine is
    // marked down.
    bool down;
  } peerEnds[] = {
      {"the AppLogic recorded its error", GX_OK, 0x80161234, 0, 0x80161234, true, false},
      {"the AppLogic gave only its result", GX_OK, 0, static_cast<int32_t>(kBadInput), kBadInput, false, false},
      {"the AppLogic met a broken connection of its own", GX_OK, GXE_CONN_CLOSED, 0, GXE_CONN_CLOSED, true, false},
      {"the peer said nothing", GX_OK, 0, 0, GXE_NOTAVAILABLE, true, false},
      {"the connection broke before the answer", GXE_CONN_CLOSED, GXE_CONN_CLOSED, 0, GXE_CONN_CLOSED, true, true},
      {"no answer within the reply time-out", GXE_CONN_TIMEOUT, GXE_CONN_TIMEOUT, 0, GXE_CONN_TIMEOUT, true, true},
  };
  for (const PeerEnd& c : peerEnds) {
    SCOPED_TRACE(c.what);
    // A new rig for each row, since a marked-down engine would change the next row's bind.
    Rig fresh(EngineSections({{3000, 9001}}));
    Executed e = Execute(fresh);
    FakeRequest& peer = *fresh.remote->managers[kFirstPort]->last.get();
    // Set before End, because the executor decides about the loss while it is being notified.
    peer.lostBy = c.lostBy;
    // The local request's output is the peer's: the final reply fills it.
    if (c.recorded) GXSetValListInt(e.local->output.get(), GX_REQ_ERRCODE, static_cast<int32_t>(c.recorded));
    // Zeros are not written, so the row where the peer said nothing leaves the output empty, and
    // the executor has to supply GXE_NOTAVAILABLE itself.
    if (c.execres) GXSetValListInt(e.local->output.get(), GXREQ_VALUE_EXECRES, c.execres);
    // Taken after Execute, so the check below counts only binds caused by the peer's end or by the
    // failing step.
    const int nextBinds = fresh.next->binds;
    peer.End(GXREQ_END_FAILED);
    EXPECT_EQ(e.local->states.back(), GXREQ_STATE_QUEUED);
    const Failure failure = FailureOf(*e.local.get());
    EXPECT_EQ(failure.ended, c.ended);
    // Where only the result came back, the step ends with that result and the output still has no
    // error code; where the peer said nothing, the code the step ends with is recorded too.
    EXPECT_EQ(failure.recorded, c.errorRecorded ? c.ended : GX_OK) << "0x8024000D replaces no code of the peer's";
    EXPECT_EQ(fresh.binder->Entry(GXBINDU_TYPE_CPP, 0).down, c.down);
    // Down and dropped are separate marks: the first goes when the peer proves again, while
    // enabled stays 1 throughout.
    EXPECT_EQ(fresh.binder->Entry(GXBINDU_TYPE_CPP, 0).enabled, 1) << "not dropped for good";
    EXPECT_EQ(fresh.next->binds, nextBinds) << "the request is not run here";
    EXPECT_EQ(fresh.log->RecordsOf(GXMSG_BINDU_PEERFAILED).size(), 1u) << "the failure is logged here too";
    EXPECT_EQ(peer.kills, 1);
  }
  // A peer that is marked down is used again once it proves its key.
  {
    Rig fresh(EngineSections({{3000, 9001}}));
    Executed e = Execute(fresh);
    fresh.remote->managers[kFirstPort]->last->lostBy = GXE_CONN_CLOSED;
    fresh.remote->managers[kFirstPort]->last->End(GXREQ_END_FAILED);
    ASSERT_TRUE(fresh.binder->Entry(GXBINDU_TYPE_CPP, 0).down);
    // Enabled by hand here, as this rig has no connection manager to probe through; the prober's
    // own way back has a test further down.
    fresh.binder->EnablePeer(GXBINDU_TYPE_CPP, kFirstPort, kLoopback);
    EXPECT_FALSE(fresh.binder->Entry(GXBINDU_TYPE_CPP, 0).down);
  }
  // The request could not be sent: it never reached the peer, so it runs
  // here when the connection failed (the peer is marked down), and ends
  // failed for any other failure.
  struct NotSent {
    const char* what;
    // What queueing the peer's request returns, which stands for the attempt to send it.
    HRESULT queued;
    bool runsHere;
  } notSent[] = {
      {"no connection", GXE_CONN_UNREACHABLE, true},
      {"the connection took too long", GXE_CONN_TIMEOUT, true},
      {"the message could not be written", GXE_CONN_CLOSED, true},
      {"the message could not be made", GXE_CF_FAIL, false},
  };
  for (const NotSent& c : notSent) {
    SCOPED_TRACE(c.what);
    Rig fresh(EngineSections({{3000, 9001}}));
    Executed e = Execute(fresh, c.queued);
    EXPECT_EQ(e.local->states.back(), GXREQ_STATE_QUEUED) << "never left suspended";
    EXPECT_EQ(fresh.remote->managers[kFirstPort]->last->kills, 1);
    // The same decision answers both questions: a connection failure marks the peer down and lets
    // the request run here, any other failure does neither.
    EXPECT_EQ(fresh.binder->Entry(GXBINDU_TYPE_CPP, 0).down, c.runsHere);
    EXPECT_EQ(fresh.binder->Entry(GXBINDU_TYPE_CPP, 0).enabled, 1);
    GXPtr<IGXRequestStep> step = e.local->step.as<IGXRequestStep>(IID_IGXRequestStep);
    ASSERT_TRUE(step);
    if (c.runsHere) {
      EXPECT_EQ(e.result, GX_OK);
      // Read after Execute, so the single bind counted below comes from the step: Execute prepares
      // the run here, and the step carries it out when the local request goes on.
      const int before = fresh.next->binds;
      EXPECT_EQ(step->ExecStep(static_cast<IGXRequest*>(e.local.get())), GX_OK) << "its step runs it here";
      EXPECT_EQ(fresh.next->binds, before + 1) << "through the next binder";
      EXPECT_EQ(fresh.binder->RanHereCount(), 1u);
    } else {
      // The caller gets the failure at once, and the queued local request ends with the same code
      // when its step runs.
      EXPECT_EQ(e.result, c.queued);
      EXPECT_EQ(FailureOf(*e.local.get()).ended, c.queued);
      EXPECT_EQ(fresh.binder->RanHereCount(), 0u);
    }
  }
  // The send failed because the connection broke under it, and the break
  // ended the peer's request first: the local request is settled once.
  {
    Rig fresh(EngineSections({{3000, 9001}}));
    // The hook ends the peer request inside the queueing call, so OnNotify settles the local
    // request first. The GXE_CONN_CLOSED that the call then returns must find it settled and leave
    // it alone.
    Executed e = Execute(fresh, GXE_CONN_CLOSED, [](FakeRequest* peer) {
      peer->lostBy = GXE_CONN_CLOSED;
      peer->End(GXREQ_END_FAILED);
    });
    // A second entry here would mean that the request was queued once for the loss and once more
    // for the failed send.
    EXPECT_EQ(std::count(e.local->states.begin(), e.local->states.end(), GXREQ_STATE_QUEUED), 1);
    EXPECT_TRUE(e.local->step);
    EXPECT_EQ(fresh.binder->RanHereCount(), 0u);
  }
  GXPtr<IGXExec> exec = rig.executor.as<IGXExec>(IID_IGXExec);
  struct Case {
    // Each row leaves out one argument and gives the others, so the code returned can only be
    // about the missing one.
    bool in, out, context, request;
    HRESULT result;
  } refusals[] = {
      {false, true, true, true, GXE_BINDU_NODATA},
      {true, true, false, true, GXE_BINDU_NOCONTEXT},
      {true, true, true, false, GXE_BINDU_NOREQUEST},
  };
  for (const Case& c : refusals) {
    auto l = NewList();
    auto local = GXPtr<FakeRequest>::Adopt(new FakeRequest());
    EXPECT_EQ(exec->Execute(0, c.in ? l.get() : nullptr, c.out ? l.get() : nullptr, nullptr, 0, 0, 0,
                            c.context ? rig.context.get() : nullptr,
                            c.request ? static_cast<IGXRequestAdmin*>(local.get()) : nullptr),
              c.result);
  }
}

// The connection manager as the binder's prober uses it: engines that
// prove (MakeConn succeeds) once `up` says so.
class FakeConnMgr final : public IGXConnMgr {
 public:
  // The prober wants a connection to exist and does nothing more with it, so sending and receiving
  // are refused.
  class Conn final : public IGXConn {
   public:
    HRESULT QueryInterface(const GUID& iid, void** out) override {
      return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXConn, this}});
    }
    GX_REFCOUNTED_IMPL(m_ref)
    HRESULT Close() override { return GX_OK; }
    HRESULT Send(unsigned long, unsigned long, unsigned long, const uint8_t*, unsigned long, unsigned long) override {
      return GXE_NOTAVAILABLE;
    }
    HRESULT SendBuffer(unsigned long, unsigned long, unsigned long, IGXBuffer*, unsigned long) override {
      return GXE_NOTAVAILABLE;
    }
    HRESULT SendBufferRequest(unsigned long, IGXBuffer*, IGXEvent**) override { return GXE_NOTAVAILABLE; }
    HRESULT SendBufferRequestCallback(unsigned long, IGXBuffer*, IGXConnCallback*, unsigned long) override {
      return GXE_NOTAVAILABLE;
    }
    HRESULT GetNextBuffer(IGXEvent*, unsigned long, IGXBuffer**, unsigned long*) override { return GXE_NOTAVAILABLE; }
    HRESULT RecvBuffer(unsigned long*, unsigned long*, unsigned long*, IGXBuffer**) override { return GXE_NOTAVAILABLE; }
    HRESULT CreateStream(unsigned long, unsigned long, IGXStream**) override { return GXE_NOTAVAILABLE; }
    HRESULT SendBufferWithEvent(unsigned long, unsigned long, unsigned long, unsigned long, IGXBuffer*,
                                IGXEvent**) override {
      return GXE_NOTAVAILABLE;
    }
    HRESULT ConnBreakDetection(unsigned long) override { return GX_OK; }

   private:
    ~Conn() = default;
    GXBasic m_ref;
  };
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXConnMgr, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)
  HRESULT Shutdown() override { return GX_OK; }
  HRESULT MakeConnAccept(unsigned short, IGXConnAccept**) override { return GXE_NOTAVAILABLE; }
  // The prober turns to MakeConn when ProbeConn answers GXE_NOTAVAILABLE, and this class does not
  // override ProbeConn; these are the tries the test counts. A refused try counts as well.
  HRESULT MakeConn(unsigned long, unsigned short port, IGXConn** out, unsigned short*) override {
    ++tries[port];
    if (!up) return GXE_CONN_UNREACHABLE;
    *out = new Conn();
    return GX_OK;
  }
  // Switched by the test while the prober's thread reads it.
  std::atomic<bool> up{false};
  // The counters are atomic but the map is not, so a port must be in it before the prober's thread
  // starts.
  std::map<unsigned short, std::atomic<int>> tries;

 private:
  ~FakeConnMgr() = default;
  GXBasic m_ref;
};

// Checks before the first sleep and every five milliseconds after that, so the limit bounds a
// failing test without slowing a passing one. The condition runs on the caller's thread.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// A connect that is refused or times out (load or a restart look the
// same) leaves the engine out until the binder's prober sees it prove its
// key again; then binds reach it again without an administrator.
TEST(UnitBinder, AnEngineMarkedDownIsTriedAgainAndUsedOnceItProves) {
  Rig rig(EngineSections({{3000, 9001}, {3000, 9002}}));
  auto connections = GXPtr<FakeConnMgr>::Adopt(new FakeConnMgr());
  // Must be in the context before the engine is marked down, because the prober's Watch does
  // nothing without a connection manager.
  rig.context->SetObject(GX_CONNMGR_NAME, 0, 0, 0, static_cast<IGXConnMgr*>(connections.get()), 0, 0, 0);
  connections->tries[9001] = 0;  // both there before the prober's thread counts
  connections->tries[9002] = 0;
  // The first bind of a new rig goes to entry 0, so 9001 is the engine marked down.
  Executed e = Execute(rig, GXE_CONN_TIMEOUT);
  EXPECT_EQ(e.result, GX_OK) << "it never reached the engine: it runs here";
  EXPECT_TRUE(rig.binder->Entry(GXBINDU_TYPE_CPP, 0).down);
  EXPECT_EQ(rig.log->RecordsOf(GXMSG_BINDU_DOWN).size(), 1u);
  auto plain = NewList();
  // Four binds in a row would alternate between the engines if the round robin did not pass over
  // the one that is down.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(rig.Bind(plain.get()), 1) << "only the engine that is up";
  // The first try comes after a pause and fails; the engine stays out.
  ASSERT_TRUE(WaitFor([&] { return connections->tries[9001] >= 1; }, 5s));
  EXPECT_TRUE(rig.binder->Entry(GXBINDU_TYPE_CPP, 0).down);
  // Changed only after a refused try, so the pause has doubled from one second to two; the six
  // seconds allowed below leave room for that.
  connections->up = true;
  // The next try (two seconds later) proves it.
  ASSERT_TRUE(WaitFor([&] { return !rig.binder->Entry(GXBINDU_TYPE_CPP, 0).down; }, 6s));
  // The entry was made with 0 above, so this reads a counter that stayed untouched.
  EXPECT_EQ(connections->tries[9002], 0) << "an engine that is up is not probed";
  EXPECT_EQ(rig.log->RecordsOf(GXMSG_BINDU_UP).size(), 1u);
  std::set<int> chosen;
  // A set and not a sequence, since the test does not depend on where the round robin stands: four
  // binds over two usable engines must reach both.
  for (int i = 0; i < 4; ++i) chosen.insert(rig.Bind(plain.get()));
  EXPECT_EQ(chosen, (std::set<int>{0, 1}));
  // Still 1, as going down and coming back do not touch it.
  EXPECT_EQ(rig.binder->Entry(GXBINDU_TYPE_CPP, 0).enabled, 1);
}

// --- administration ------------------------------------------------------------------------

HRESULT Admin(GXBinderU* binder, unsigned long command, bool specific, IGXBuffer* inbuf, IGXBuffer* outbuf,
              IGXContext* context) {
  // The administration object is reached through the binder's own QueryInterface, as a caller
  // holding only the binder would reach it.
  GXPtr<IGXAdmin> admin;
  EXPECT_EQ(binder->QueryInterface(IID_IGXAdmin, admin.put_void()), GX_OK);
  auto in = NewList(), out = NewList();
  if (inbuf) GXAdminSetBuffer(in.get(), GXADMIN_INBUF, inbuf);
  // The output buffer also travels in the input list: the caller owns it, the handler fills it in
  // place, and the output list stays unread.
  if (outbuf) GXAdminSetBuffer(in.get(), GXADMIN_OUTBUF, outbuf);
  // The name under which the number is stored says whether it is a general or a specific command;
  // the handler table marks statistics as general and 510 to 540 as specific.
  GXSetValListInt(in.get(), specific ? GXADMIN_SPECCMD : GXADMIN_GENCMD, static_cast<int32_t>(command));
  return admin->Execute(0, in.get(), out.get(), nullptr, 0, 0, 0, context, nullptr);
}

// Copies the bytes, so the vector may go once this returns.
GXPtr<IGXBuffer> Buffer(const std::vector<uint8_t>& bytes) {
  auto b = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
  b->Alloc(bytes.size());
  std::memcpy(b->GetAddress(), bytes.data(), bytes.size());
  return b;
}

TEST(UnitBinder, AdministrationBytes) {
  // Configured as C++, Java, C++, so the list below, which puts the C++ table first, must come
  // back as 9001, 9003, 9002.
  Rig rig(EngineSections({{3000, 9001}, {1000, 9002}, {3000, 9003}}));
  auto out = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
  out->Alloc(1024);
  ASSERT_EQ(Admin(rig.binder.get(), 520, true, nullptr, out.get(), rig.context.get()), GX_OK);
  const uint8_t* at = out->GetAddress();
  // 6 header bytes and 3 records of 12 make 42; the length field says 40 because it does not count
  // its own two bytes.
  std::vector<uint8_t> listed(at, at + 42);
  // In the records 0x0BB8 is 3000 and 0x03E8 is 1000; the ports 0x2329, 0x232B and 0x232A are
  // 9001, 9003 and 9002.
  EXPECT_EQ(listed, (std::vector<uint8_t>{0, 40, 0, 0, 0, 3,                                                 //
                                          0, 0, 0x0B, 0xB8, 0x7F, 0, 0, 1, 0, 0, 0x23, 0x29,               //
                                          0, 0, 0x0B, 0xB8, 0x7F, 0, 0, 1, 0, 0, 0x23, 0x2B,               //
                                          0, 0, 0x03, 0xE8, 0x7F, 0, 0, 1, 0, 0, 0x23, 0x2A}));
  auto plain = NewList();
  // The rig keeps the executor, so the statistics below find one that is still alive.
  rig.Bind(plain.get());
  auto stats = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
  const uint16_t ids[] = {10, 20, 30};
  GXAdminWriteStatsRequest(stats.get(), ids);
  ASSERT_EQ(Admin(rig.binder.get(), GXADMIN_CMD_STATS, false, stats.get(), out.get(), rig.context.get()), GX_OK);
  std::vector<int32_t> values;
  ASSERT_EQ(GXAdminReadStatsReply(out.get(), 3, &values), GX_OK);
  EXPECT_EQ(values, (std::vector<int32_t>{3, 1, 1})) << "three engines, one bind, one live executor";
  // 10 is known and 40 is not: one unknown number fails the whole request.
  const uint16_t bad[] = {10, 40};
  GXAdminWriteStatsRequest(stats.get(), bad);
  EXPECT_EQ(Admin(rig.binder.get(), GXADMIN_CMD_STATS, false, stats.get(), out.get(), rig.context.get()),
            GXE_NOTAVAILABLE);

  // 540 drops even the last Java engine; 530 enables it again; a record count beyond the bytes is refused.
  std::vector<uint8_t> record{0, 0, 0, 1, 0, 0, 0x03, 0xE8, 0x7F, 0, 0, 1, 0, 0, 0x23, 0x2A};
  ASSERT_EQ(Admin(rig.binder.get(), 540, true, Buffer(record).get(), nullptr, rig.context.get()), GX_OK);
  EXPECT_EQ(rig.binder->Entry(GXBINDU_TYPE_JAVA, 0).enabled, -1);
  ASSERT_EQ(Admin(rig.binder.get(), 530, true, Buffer(record).get(), nullptr, rig.context.get()), GX_OK);
  EXPECT_EQ(rig.binder->Entry(GXBINDU_TYPE_JAVA, 0).enabled, 1);
  // Claims two records but has four bytes after the count, so it is refused before any engine is
  // dropped.
  std::vector<uint8_t> short_{0, 0, 0, 2, 0, 0, 0x03, 0xE8};
  EXPECT_EQ(Admin(rig.binder.get(), 540, true, Buffer(short_).get(), nullptr, rig.context.get()), GXE_NOTAVAILABLE);
  // 510 rebuilds the tables: the counts start again from 0.
  rig.binder->DropPeer(true, GXBINDU_TYPE_CPP, 9001, kLoopback);
  // The engine dropped just above is in use again afterwards, because the tables are filled anew
  // from the configuration and a drop is not kept there.
  ASSERT_EQ(Admin(rig.binder.get(), 510, true, nullptr, nullptr, rig.context.get()), GX_OK);
  EXPECT_EQ(rig.binder->Entry(GXBINDU_TYPE_CPP, 0).enabled, 1);
}

}  // namespace
}  // namespace gx::bindu::test
