// The record of each thread's session: saving, reading with the cut the
// caller's buffer gives, the capacity's most-recently-used order, and a new
// thread that never finds an ended thread's record.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "ext_data.h"
#include "gx/context.h"
#include "gx/context_functions.h"
#include "gx/engine_identity.h"
#include "gx/gds.h"
#include "gx/thread.h"

namespace {

// A configuration whose "REQ" ThreadMax is `threadMax`, a context with the
// thread service, and the module started on it.
struct World {
  explicit World(unsigned long threadMax) {
    dir = (std::filesystem::temp_directory_path() / ("extdata_" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(dir);
    std::ofstream(dir + "/gx.conf") << "[" GX_GDS_SERVER_ROOT "\\CCS0\\REQ]\nThreadMax = " << threadMax << "\n";
    GXGDSSetConfigFile((dir + "/gx.conf").c_str());
    GXGDSRefresh();
    GXSetEngineIdentity("CCS0", 0);
    context = GXPtr<IGXContext>::Adopt(GXCreateContext());
    GXCreateModuleThread(threads.put());
    context->SetObject("IID_IGXModuleThread", 0, 0, 0, threads.get(), 0, 0, 0);
    data = GXPtr<GXExtData>::Adopt(new GXExtData());
    data->Init(context.get());
  }
  ~World() {
    data->Uninit(context.get());
    data.reset();
    context.reset();
    GXGDSSetConfigFile(nullptr);
    std::filesystem::remove_all(dir);
  }
  // A thread object that never runs: a key for records.
  GXPtr<IGXThread> Thread() {
    GXPtr<IGXThread> made;
    threads->CreateThread(made.put(), [](void*) -> unsigned long { return 0; }, nullptr);
    return made;
  }
  std::string IdOf(IGXThread* thread) {
    char id[GX_EXT_SESSIONID_MAX + 1] = "";
    return data->GetSessionID(id, sizeof id, thread) == GX_OK ? id : "-";
  }

  std::string dir;
  GXPtr<IGXContext> context;
  GXPtr<IGXModuleThread> threads;
  GXPtr<GXExtData> data;
};

TEST(ExtData, RecordsAreKeptAndReadAsTheyWereSaved) {
  World w(64);
  GXPtr<IGXThread> t = w.Thread();
  ASSERT_EQ(w.data->SaveSessionInfo(const_cast<char*>("0123456789abcdef"), 16 | 64, 600, t.get()), GX_OK);
  ASSERT_EQ(w.data->SaveSessionInfo(const_cast<char*>("0123456789abcdef"), 0, 5, t.get()), GX_OK);
  unsigned long flags = 0, timeout = 0;
  EXPECT_EQ(w.data->GetSessionFlags(&flags, t.get()), GX_OK);
  EXPECT_EQ(w.data->GetSessionTimeout(&timeout, t.get()), GX_OK);
  EXPECT_EQ(flags, 80u) << "the same id again keeps the first flags";
  EXPECT_EQ(timeout, 600u);
  char cut[5] = "xxxx";
  EXPECT_EQ(w.data->GetSessionID(cut, sizeof cut, t.get()), GX_OK);
  EXPECT_STREQ(cut, "0123");

  // Another id replaces the record.
  ASSERT_EQ(w.data->SaveSessionInfo(const_cast<char*>("other"), 2, 7, t.get()), GX_OK);
  EXPECT_EQ(w.IdOf(t.get()), "other");
  EXPECT_EQ(w.data->GetSessionFlags(&flags, t.get()), GX_OK);
  EXPECT_EQ(flags, 2u);

  // Without a record: GXE_NOTAVAILABLE, the out-values untouched.
  GXPtr<IGXThread> none = w.Thread();
  unsigned long untouched = 77;
  char buffer[8] = "keep";
  EXPECT_EQ(w.data->GetSessionFlags(&untouched, none.get()), GXE_NOTAVAILABLE);
  EXPECT_EQ(w.data->GetSessionTimeout(&untouched, none.get()), GXE_NOTAVAILABLE);
  EXPECT_EQ(w.data->GetSessionID(buffer, sizeof buffer, none.get()), GXE_NOTAVAILABLE);
  EXPECT_EQ(untouched, 77u);
  EXPECT_STREQ(buffer, "keep");

  // Refused ids; removal.
  EXPECT_EQ(w.data->SaveSessionInfo(nullptr, 0, 0, t.get()), GXE_NOTAVAILABLE);
  std::string longId(GX_EXT_SESSIONID_MAX + 1, 'x');
  EXPECT_EQ(w.data->SaveSessionInfo(longId.data(), 0, 0, none.get()), GXE_NOTAVAILABLE);
  EXPECT_EQ(w.IdOf(none.get()), "-");
  EXPECT_EQ(w.data->RemoveSessionInfo(t.get()), GX_OK);
  EXPECT_EQ(w.IdOf(t.get()), "-");
}

TEST(ExtData, AFullListDropsTheLeastRecentlyUsedRecord) {
  for (bool readFirst : {false, true}) {
    SCOPED_TRACE(readFirst ? "the first read in between" : "no read");
    World w(16);  // 4 x 16 < 128: the capacity stays 128
    ASSERT_EQ(w.data->Capacity(), 128u);
    std::vector<GXPtr<IGXThread>> threads;
    for (int i = 0; i < 129; ++i) {
      threads.push_back(w.Thread());
      std::string id = "s" + std::to_string(i);
      ASSERT_EQ(w.data->SaveSessionInfo(id.data(), 0, 0, threads.back().get()), GX_OK);
      if (readFirst && i == 127) {
        EXPECT_EQ(w.IdOf(threads[0].get()), "s0");
      }
    }
    EXPECT_EQ(w.IdOf(threads[0].get()), readFirst ? "s0" : "-");
    EXPECT_EQ(w.IdOf(threads[1].get()), readFirst ? "-" : "s1");
    EXPECT_EQ(w.IdOf(threads[128].get()), "s128");
  }
  World big(100);
  EXPECT_EQ(big.data->Capacity(), 400u) << "4 x ThreadMax";
}

TEST(ExtData, ANewThreadDoesNotFindAnEndedThreadsRecord) {
  World w(64);
  std::thread([&] { EXPECT_EQ(w.data->SaveSessionInfo(const_cast<char*>("old"), 0, 0, nullptr), GX_OK); }).join();
  for (int i = 0; i < 20; ++i) {
    std::string found;
    std::thread([&] { found = w.IdOf(nullptr); }).join();
    EXPECT_EQ(found, "-");
  }
}

}  // namespace

namespace {

// A thread service that names one given object as every caller's thread.
class FixedThreadService final : public IGXModuleThread {
 public:
  FixedThreadService(IGXModuleThread* real, IGXThread* named)
      : m_real(GXPtr<IGXModuleThread>::Share(real)), m_named(GXPtr<IGXThread>::Share(named)) {}
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXModuleThread, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)
  HRESULT CreateThread(IGXThread** out, GXThreadProc p, void* a) override { return m_real->CreateThread(out, p, a); }
  HRESULT GetCurrentThread(IGXThread** out) override {
    *out = GXPtr<IGXThread>(m_named).detach();
    return GX_OK;
  }
  HRESULT Wait(unsigned long s, unsigned long* r) override { return m_real->Wait(s, r); }
  HRESULT Sleep(unsigned long s, unsigned long r) override { return m_real->Sleep(s, r); }

 private:
  ~FixedThreadService() = default;
  GXBasic m_ref;
  GXPtr<IGXModuleThread> m_real;
  GXPtr<IGXThread> m_named;
};

// Each module asks its own thread service who the caller is: a thread that
// used one module is not taken for the same thread by another whose
// service names another object.
TEST(ExtData, EachModuleNamesTheCallerThroughItsOwnThreadService) {
  World world(64);
  GXPtr<IGXThread> named = world.Thread();
  auto other = GXPtr<IGXContext>::Adopt(GXCreateContext());
  auto service = GXPtr<FixedThreadService>::Adopt(new FixedThreadService(world.threads.get(), named.get()));
  other->SetObject("IID_IGXModuleThread", 0, 0, 0, service.get(), 0, 0, 0);
  auto second = GXPtr<GXExtData>::Adopt(new GXExtData());
  second->Init(other.get());

  ASSERT_EQ(world.data->SaveSessionInfo(const_cast<char*>("first"), 0, 0, nullptr), GX_OK);
  ASSERT_EQ(second->SaveSessionInfo(const_cast<char*>("second"), 0, 0, nullptr), GX_OK);
  char id[32] = "";
  ASSERT_EQ(world.data->GetSessionID(id, sizeof id, nullptr), GX_OK);
  EXPECT_STREQ(id, "first");
  ASSERT_EQ(second->GetSessionID(id, sizeof id, named.get()), GX_OK) << "saved under the object its service names";
  EXPECT_STREQ(id, "second");
  ASSERT_EQ(second->GetSessionID(id, sizeof id, nullptr), GX_OK);
  EXPECT_STREQ(id, "second");
  EXPECT_EQ(world.IdOf(named.get()), "-");
  second->Uninit(other.get());
}

}  // namespace
