// The extension manager on a context of its own: the configuration file of
// the test, this process as an engine of instance TEST, the real service
// loader, and a binder that makes counting test services. Each test service
// registers its CONTEXT_NAMES at Init.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../../loader/service_loader.h"
#include "engine_test_support.h"
#include "ext_manager.h"
#include "gx/admin.h"
#include "gx/admin_codec.h"
#include "gx/bigendian.h"
#include "gx/binder.h"
#include "gx/engine_identity.h"
#include "gx/eventlog.h"
#include "gx/value.h"

namespace {

const std::string kRoot = std::string(GX_GDS_SERVER_ROOT) + "\\";

// Test service class ids: {5A3E0060-1111-2222-3344-5566778899Fn}.
GUID ServiceClass(int n) {
  return GX_GUID(0x5A3E0060, 0x1111, 0x2222, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, static_cast<uint8_t>(0xF0 + n));
}
std::string ServiceClassText(int n) {
  char text[64];
  std::snprintf(text, sizeof text, "{5A3E0060-1111-2222-3344-5566778899F%X}", n);
  return text;
}
constexpr int kRefusedClass = 15;  // the binder refuses it
constexpr HRESULT kBindFailure = 0x80161111;

// What the binder made, in order, and what each service registers.
struct Made {
  std::mutex mutex;
  std::vector<int> binds;                        // class numbers, in bind order
  std::map<int, std::vector<std::string>> names;  // registered at Init
  std::chrono::milliseconds initDelay{0};
  int Count(int n) {
    std::lock_guard<std::mutex> hold(mutex);
    return static_cast<int>(std::count(binds.begin(), binds.end(), n));
  }
};

struct TestService final : IGXModule {
  TestService(Made* made, int n) : made(made), n(n) {}
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXModule, this}});
  }
  GX_REFCOUNTED_IMPL(ref)
  HRESULT Init(IGXObject* argument) override {
    std::this_thread::sleep_for(made->initDelay);
    std::vector<std::string> names;
    {
      std::lock_guard<std::mutex> hold(made->mutex);
      names = made->names[n];
    }
    for (const std::string& name : names)
      static_cast<IGXContext*>(argument)->SetObject(name.c_str(), 0, 0, 0, this, 0, 0, 0);
    return GX_OK;
  }
  HRESULT Uninit(IGXObject*) override { return GX_OK; }
  GXBasic ref;
  Made* made;
  int n;
};

struct TestBinder final : IGXBinder {
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXBinder, this}});
  }
  GX_REFCOUNTED_IMPL(ref)
  HRESULT Bind(const GUID& classId, unsigned long, unsigned long, IGXObject*, IGXObject** out) override {
    *out = nullptr;
    for (int n = 0; n < 15; ++n) {
      if (classId != ServiceClass(n)) continue;
      {
        std::lock_guard<std::mutex> hold(made.mutex);
        made.binds.push_back(n);
      }
      *out = new TestService(&made, n);
      return GX_OK;
    }
    return kBindFailure;
  }
  HRESULT BindData(const GUID&, unsigned long, unsigned long, unsigned long, IGXObject*, unsigned char**,
                   unsigned long*) override {
    return GXE_NOTAVAILABLE;
  }
  GXBasic ref;
  Made made;
};

// One service of the tree.
struct ServiceConf {
  std::string extension, name;
  int cls;                   // its class number; -1: no GUID; -2: a GUID that does not read
  unsigned long priority;    // LOADPRIORITY; ~0ul: none
  unsigned long enabled = 1; // ENABLED; ~0ul: none
  std::vector<std::string> engines = {"1"};
  std::vector<std::string> contextNames = {};
};

std::string TreeText(const std::string& instance, const std::vector<ServiceConf>& services,
                     long priorities = -1) {
  const std::string tree = kRoot + instance + "\\EXTENSIONS";
  std::string text = "[" + tree + "]\n";
  if (priorities >= 0) text += "NUM_LOAD_PRIORITIES = " + std::to_string(priorities) + "\n";
  for (const ServiceConf& s : services) {
    const std::string key = tree + "\\" + s.extension + "\\" + s.name;
    text += "[" + key + "]\n";
    if (s.priority != ~0ul) text += "LOADPRIORITY = " + std::to_string(s.priority) + "\n";
    if (s.enabled != ~0ul) text += "ENABLED = " + std::to_string(s.enabled) + "\n";
    if (s.cls >= 0 || s.cls == kRefusedClass) text += "GUID = \"" + ServiceClassText(s.cls) + "\"\n";
    if (s.cls == -2) text += "GUID = \"{not-a-class-id}\"\n";
    if (!s.engines.empty()) text += "[" + key + "\\ENGINES]\n";
    for (const std::string& e : s.engines) text += "[" + key + "\\ENGINES\\" + e + "]\n";
    for (const std::string& c : s.contextNames) text += "[" + key + "\\CONTEXT_NAMES\\" + c + "]\n";
  }
  return text;
}

// Engine 1 of `instance` with ID `id` (none when negative).
std::string EngineText(const std::string& instance, long id) {
  std::string text = "[" + kRoot + instance + "]\n[" + kRoot + instance + "\\ENG\\1]\n";
  if (id >= 0) text += "ID = " + std::to_string(id) + "\n";
  return text;
}

class ExtManagerTest : public ::testing::Test {
 protected:
  ExtManagerTest() {
    WriteConf("");
    GXGDSSetConfigFile(m_dir.File("gx.conf").c_str());
    GXSetEngineIdentity("TEST", 1);
    context = GXPtr<IGXContext>::Adopt(GXCreateContext());
    log = GXPtr<GXEventLogCapture>::Adopt(new GXEventLogCapture());
    binder = GXPtr<TestBinder>::Adopt(new TestBinder());
    context->SetObject("IID_IGXEventLog", 0, 0, 0, log.get(), 0, 0, 0);
    context->SetObject("IID_IGXBinder", 0, 0, 0, binder.get(), 0, 0, 0);
    loader = GXPtr<GXServiceLoader>::Adopt(new GXServiceLoader());
    loader->Init(context.get());
    manager = GXPtr<GXExtensionManager>::Adopt(new GXExtensionManager());
  }
  ~ExtManagerTest() override {
    while (manager->InitCount()) manager->Uninit(context.get());
    loader->Uninit(context.get());
    manager.reset();
    loader.reset();
    context.reset();
    GXGDSSetConfigFile(nullptr);
    GXSetEngineIdentity("CCS0", 0);
  }

  void WriteConf(const std::string& text) {
    std::ofstream(m_dir.File("gx.conf"), std::ios::trunc) << text;
    GXGDSRefresh();
  }
  // The service names of the records of `id`, in order.
  std::vector<std::string> Logged(unsigned long id) {
    std::vector<std::string> texts;
    for (const GXLogRecord& r : log->RecordsOf(id)) texts.push_back(r.text);
    return texts;
  }
  HRESULT Command(unsigned long command, IGXValList* in, IGXValList* out) {
    GXPtr<IGXAdmin> admin;
    EXPECT_EQ(manager->QueryInterface(IID_IGXAdmin, admin.put_void()), GX_OK);
    return static_cast<GXAdmin*>(admin.get())->ExecuteCmd(command, GXADMIN_FLAG_SPECIFIC, in, out, context.get());
  }
  // Command 10 into an outbuf of `size` bytes filled with 0xEE; the packed
  // bytes from wherever they were put (the given buffer, else out's).
  HRESULT Pack(size_t size, std::vector<uint8_t>* packed, bool* replaced = nullptr) {
    auto in = GXPtr<IGXValList>::Adopt(GXCreateValList());
    auto out = GXPtr<IGXValList>::Adopt(GXCreateValList());
    auto buffer = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
    buffer->Alloc(static_cast<unsigned long>(size));
    std::memset(buffer->GetAddress(), 0xEE, size);
    GXAdminSetBuffer(in.get(), GXADMIN_OUTBUF, buffer.get());
    HRESULT hr = Command(GX_EXTCMD_PACK, in.get(), out.get());
    GXPtr<IGXBuffer> answer;
    const bool inOut = GXAdminGetBuffer(out.get(), GXADMIN_OUTBUF, answer.put()) == GX_OK && answer;
    if (replaced) *replaced = inOut;
    if (!inOut) answer = buffer;
    packed->assign(answer->GetAddress(), answer->GetAddress() + answer->GetSize());
    return hr;
  }

  gx::engine::test::TempDir m_dir;
  GXPtr<IGXContext> context;
  GXPtr<GXEventLogCapture> log;
  GXPtr<TestBinder> binder;
  GXPtr<GXServiceLoader> loader;
  GXPtr<GXExtensionManager> manager;
};

// Which services load on which engine, and in which order: a service of
// priority 1 after those of 0 whatever the tree's order; priority 3 with
// NUM_LOAD_PRIORITIES 2 never; ENGINES 1 and 3 on those two only; an engine
// without "ID" none.
TEST_F(ExtManagerTest, LoadsTheServicesOfThisEngineByPriority) {
  const std::vector<ServiceConf> tree = {
      {"ext", "late", 0, 1, 1, {"1", "3"}},
      {"ext", "early", 1, 0, 1, {"1"}},
      {"ext", "beyond", 2, 3, 1, {"1", "2", "3"}},
      {"other", "two", 3, ~0ul, 1, {"2"}},
      {"other", "none", 4, 0, 1, {}},
  };
  const struct {
    long id;
    std::vector<int> binds;
  } cases[] = {{1, {1, 0}}, {3, {0}}, {2, {3}}, {4, {}}, {-1, {}}};
  manager->Init(context.get());
  for (const auto& c : cases) {
    SCOPED_TRACE("engine ID " + std::to_string(c.id));
    WriteConf(EngineText("TEST", c.id) + TreeText("TEST", tree, 2));
    {
      std::lock_guard<std::mutex> hold(binder->made.mutex);
      binder->made.binds.clear();
    }
    EXPECT_EQ(manager->LoadExtensions(), GX_OK);
    EXPECT_EQ(binder->made.binds, c.binds);
  }
}

// The first Init loads; a service whose context name is registered is
// present on the next Init and on 510 (0x80360005, not loaded again); one
// without CONTEXT_NAMES is loaded by every pass; a disabled one is said so
// each time; a class id that does not read loads nothing and says nothing; a
// refused class, a service name over 127 characters and an engine name that
// is no number give 0x80360007.
TEST_F(ExtManagerTest, EachPassLoadsWhatIsNotPresent) {
  binder->made.names[0] = {"IID_TestNamed"};
  const std::string longName(128, 'n');
  WriteConf(EngineText("TEST", 1) + TreeText("TEST", {
                                                         {"ext", "named", 0, 0, 1, {"1"}, {"IID_TestNamed"}},
                                                         {"ext", "unnamed", 1, 0},
                                                         {"ext", "off", 2, 0, 0},
                                                         {"ext", "offmissing", 2, 0, ~0ul},
                                                         {"ext", "badguid", -2, 0},
                                                         {"ext", "noguid", -1, 0},
                                                         {"ext", "refused", kRefusedClass, 0},
                                                         {"ext", longName, 5, 0},
                                                         {"ext", "oddengine", 6, 0, 1, {"x1"}},
                                                     }));
  manager->Init(context.get());
  EXPECT_EQ(binder->made.Count(0), 1);
  EXPECT_EQ(binder->made.Count(1), 1);
  EXPECT_EQ(Logged(GXM_EXT_LOADED).size(), 2u);
  EXPECT_TRUE(Logged(GXM_EXT_PRESENT).empty());
  const std::vector<std::string> disabled = Logged(GXM_EXT_DISABLED);
  ASSERT_EQ(disabled.size(), 2u);
  EXPECT_NE(disabled[0].find("off"), std::string::npos) << disabled[0];
  const std::vector<std::string> failed = Logged(GXM_EXT_FAILED);
  ASSERT_EQ(failed.size(), 3u);
  EXPECT_NE(failed[0].find(longName.substr(0, 127) + "..."), std::string::npos) << failed[0];
  EXPECT_NE(failed[1].find("0x80161111"), std::string::npos) << failed[1];
  EXPECT_NE(failed[2].find("x1"), std::string::npos) << failed[2];
  EXPECT_EQ(binder->made.Count(5) + binder->made.Count(6), 0);

  manager->Init(context.get());
  auto in = GXPtr<IGXValList>::Adopt(GXCreateValList());
  auto out = GXPtr<IGXValList>::Adopt(GXCreateValList());
  EXPECT_EQ(Command(GX_EXTCMD_RELOAD, in.get(), out.get()), GX_OK);
  EXPECT_EQ(binder->made.Count(0), 1) << "present: not loaded again";
  EXPECT_EQ(Logged(GXM_EXT_PRESENT).size(), 2u);
  EXPECT_EQ(binder->made.Count(1), 3) << "no context names: loaded by every pass";
  EXPECT_EQ(Logged(GXM_EXT_DISABLED).size(), 6u);
  EXPECT_EQ(manager->InitCount(), 2u);
}

// Passes at once (Inits and 510s from eight threads) load a service with a
// slow Init once: the next pass waits and finds it present.
TEST_F(ExtManagerTest, PassesAtOnceLoadAServiceOnce) {
  binder->made.names[0] = {"IID_TestSlow"};
  binder->made.initDelay = std::chrono::milliseconds(50);
  WriteConf(EngineText("TEST", 1) + TreeText("TEST", {{"ext", "slow", 0, 0, 1, {"1"}, {"IID_TestSlow"}}}));
  manager->Init(context.get());
  context->RemoveObject("IID_TestSlow");
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&, i] {
      if (i % 2) {
        manager->Init(context.get());
        return;
      }
      auto in = GXPtr<IGXValList>::Adopt(GXCreateValList());
      auto out = GXPtr<IGXValList>::Adopt(GXCreateValList());
      Command(GX_EXTCMD_RELOAD, in.get(), out.get());
    });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(binder->made.Count(0), 2) << "once at the first Init, once after its name went";
}

// The tree of the current instance, else CCS0's; command 10 packs it.
TEST_F(ExtManagerTest, PacksTheTreeOfTheInstanceElseCCS0s) {
  const std::vector<uint8_t> example = {0x00, 0x24, 0, 0, 0, 1, 'e', 'x', 't', 0, 0, 0, 0, 1, 's', 'v', 'c', 0,
                                        0,    0,    0, 1, 0, 0, 0, 0, 0,   0,   0, 2, 0, 0, 0, 1, 0,   0,   0, 2};
  const std::vector<uint8_t> empty = {0, 4, 0, 0, 0, 0};
  const std::string ccs0 = TreeText("CCS0", {{"ext", "svc", 0, ~0ul, 1, {"1", "2"}}});
  const struct {
    const char* what;
    std::string conf;
    std::vector<uint8_t> packed;
  } cases[] = {
      {"CCS0's when the instance has none", ccs0, example},
      {"the instance's own", ccs0 + TreeText("TEST", {}), empty},
      {"no tree at all", "", empty},
      {"an engine name that is no number is left out", TreeText("TEST", {{"ext", "svc", 0, 0, 1, {"1", "x", "2"}}}),
       example},
  };
  manager->Init(context.get());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteConf(EngineText("TEST", 1) + c.conf);
    std::vector<uint8_t> packed;
    bool replaced = true;
    EXPECT_EQ(Pack(64, &packed, &replaced), GX_OK);
    EXPECT_FALSE(replaced);
    ASSERT_GE(packed.size(), c.packed.size());
    EXPECT_EQ(std::vector<uint8_t>(packed.begin(), packed.begin() + c.packed.size()), c.packed);
    EXPECT_EQ(packed[c.packed.size()], 0xEE) << "nothing written past the tree";
  }
}

// An outbuf too small for the tree is replaced by one of the tree's size in
// `out`; a tree beyond the 16-bit length gives GXE_NOTAVAILABLE and writes nothing.
TEST_F(ExtManagerTest, PackSizesItsBufferToTheTree) {
  manager->Init(context.get());
  std::vector<ServiceConf> services;
  for (int i = 0; i < 20; ++i) services.push_back({"ext", "service" + std::to_string(i), 0, 0, 1, {"1", "2"}});
  WriteConf(EngineText("TEST", 1) + TreeText("TEST", services));
  std::vector<uint8_t> packed;
  bool replaced = false;
  EXPECT_EQ(Pack(300, &packed, &replaced), GX_OK);
  EXPECT_TRUE(replaced) << "20 services of one extension need more than 300 bytes";
  // Length, count, "ext", count; per service its three numbers and two
  // engines; the names "service0" to "service19" with their NULs.
  const size_t expected = 2 + 4 + 4 + 4 + 20 * (12 + 8) + 10 * 9 + 10 * 10;
  EXPECT_EQ(packed.size(), expected);
  EXPECT_EQ(gx::be::get16(packed.data()), expected - 2);

  // 700 services of 100-character names: about 80 KiB.
  services.clear();
  for (int i = 0; i < 700; ++i) services.push_back({"ext", std::string(96, 's') + std::to_string(1000 + i), 0, 0, 1, {}});
  WriteConf(EngineText("TEST", 1) + TreeText("TEST", services));
  EXPECT_EQ(Pack(64, &packed, &replaced), GXE_NOTAVAILABLE);
  EXPECT_FALSE(replaced);
  EXPECT_EQ(packed, std::vector<uint8_t>(64, 0xEE)) << "nothing written";
}

}  // namespace
