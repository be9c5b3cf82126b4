// A context made for a program that is no engine (gx/context_host.h): the
// host's services are there, modules load by class id once each, a class
// without a library is logged once, and the log reaches an object's holder.
#include <gtest/gtest.h>

#include "engine_messages.h"
#include "engine_test_support.h"
#include "gx/connmgr.h"
#include "gx/context_functions.h"
#include "gx/context_host.h"
#include "gx/engine_identity.h"
#include "gx/eventlog.h"
#include "gx/gds.h"
#include "gx/holder.h"
#include "gx/iids.h"
#include "gx/ptr.h"

namespace gx::engine {
namespace {

using namespace gx::engine::test;

// {5A3E00FE-1111-2222-3344-5566778899FE}: listed nowhere.
constexpr GUID kUnknownClass = GX_GUID(0x5A3E00FE, 0x1111, 0x2222, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xFE);

// Points the process at a gx.conf that holds the instance CCS7 and captures the default event log,
// so tests can count the records a context writes.
class ContextHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ConfText().Key(std::string(kServerRoot) + "CCS7").Number("Marker", 7).WriteTo(m_dir.File("gx.conf"));
    GXGDSSetConfigFile(m_dir.File("gx.conf").c_str());
    m_log = GXPtr<GXEventLogCapture>::Adopt(new GXEventLogCapture());
    GXSetDefaultEventLog(m_log.get());
  }
  // Runs before m_log is destroyed, so the process never keeps a default log whose owner has gone.
  void TearDown() override { GXSetDefaultEventLog(nullptr); }

  // Returns the context, or null on failure; the result code stays in m_result, because the return
  // value cannot carry both.
  GXPtr<IGXContext> Init(const char* root) {
    GXPtr<IGXContext> context;
    m_result = GXContextInit(root, "", 0, "libbindbase.so", CLSID_GXModuleBinder_Basic, CLSID_GXModuleContext_Basic,
                             CLSID_GXModuleGDS_Basic, CLSID_GXModuleNLS_Basic, context.put());
    return context;
  }

  TempDir m_dir;
  GXPtr<GXEventLogCapture> m_log;
  HRESULT m_result = 0;
};

bool Has(IGXContext* context, const char* name) {
  GXPtr<IGXObject> object;
  // Needs both a success code and an object, so a lookup that succeeds with null counts as
  // missing.
  return context->GetObject(name, 0, 0, 0, object.put(), 0) == GX_OK && object;
}

TEST_F(ContextHostTest, TheContextHoldsTheHostsServicesAndItsRootIsTheCurrentKey) {
  GXPtr<IGXContext> context = Init("SOFTWARE\\Brevanta\\Application Server\\4.0\\CCS7");
  ASSERT_EQ(m_result, GX_OK);
  ASSERT_TRUE(context);
  for (const char* name :
       {"IID_IGXEventLog", "IID_IGXModuleThread", "IID_IGXEventMgr", "IID_IGXModuleGDS", "IID_IGXModuleNLS"})
    EXPECT_TRUE(Has(context.get(), name)) << name;
  // The binder is the exception: it is not registered under its interface name, unlike the
  // services above.
  EXPECT_FALSE(Has(context.get(), "IID_IGXBinder"));
  unsigned long marker = 0;
  // Marker is written only below CCS7, so reading 7 shows that the current key is the root passed
  // to Init.
  EXPECT_EQ(GXGDSCurrentGetLong(context.get(), "", "Marker", &marker, 0), GX_OK);
  EXPECT_EQ(marker, 7u);
  char instance[32] = {};
  ASSERT_EQ(GXGetEngineInstance(instance, sizeof instance), GX_OK);
  // The instance name is the last component of the root path.
  EXPECT_STREQ(instance, "CCS7");
  // The host's own services count as loaded.
  for (const GUID* service : {&CLSID_GXEventLog, &CLSID_GXModuleThread_Basic, &CLSID_GXModuleEvent_Basic,
                              &CLSID_GXModuleGDS_Basic, &CLSID_GXModuleNLS_Basic})
    EXPECT_EQ(GXContextLoadModule(context.get(), *service, 0, 0, 0), GX_OK);
  EXPECT_TRUE(m_log->RecordsOf(MSG_MODULE_NO_LIBRARY).empty());
}

// The refused roots have no text at all, no instance name after the last separator, another
// product's prefix, or a further key below the instance. Each must give no context and the same
// error code.
TEST_F(ContextHostTest, RootsOfAnotherFormAreRefused) {
  for (const char* root : {"", "SOFTWARE\\Brevanta\\Application Server\\4.0\\", "SOFTWARE\\Other\\CCS0",
                           "SOFTWARE\\Brevanta\\Application Server\\4.0\\CCS0\\ENG"}) {
    SCOPED_TRACE(root);
    EXPECT_FALSE(Init(root));
    EXPECT_EQ(m_result, GXE_GDS_INVALID);
  }
  // For a null root only the missing context is checked, not the code.
  EXPECT_FALSE(Init(nullptr));
}

// Loading a class again succeeds without replacing its object, while an unknown class fails on
// each call but is logged just the first time.
TEST_F(ContextHostTest, AModuleLoadsOnceByClassIdAndAClassWithoutLibraryIsLoggedOnce) {
  GXPtr<IGXContext> context = Init("SOFTWARE\\Brevanta\\Application Server\\4.0\\CCS7");
  ASSERT_TRUE(context);
  ASSERT_EQ(GXContextLoadModule(context.get(), CLSID_GXModuleConn_Basic, 0, 0, 0), GX_OK);
  // Both pointers are held at once, so equal addresses really mean the same object and not a new
  // one placed where a freed one was.
  GXPtr<IGXConnMgr> first, second;
  ASSERT_EQ(GXContextGetObject(context.get(), GX_CONNMGR_NAME, IID_IGXConnMgr, first.put_void()), GX_OK);
  EXPECT_EQ(GXContextLoadModule(context.get(), CLSID_GXModuleConn_Basic, 0, 0, 0), GX_OK);
  ASSERT_EQ(GXContextGetObject(context.get(), GX_CONNMGR_NAME, IID_IGXConnMgr, second.put_void()), GX_OK);
  EXPECT_EQ(first.get(), second.get()) << "a class loaded twice is kept once";
  EXPECT_TRUE(m_log->RecordsOf(MSG_MODULE_LISTED_AGAIN).empty());

  EXPECT_EQ(GXContextLoadModule(context.get(), kUnknownClass, 0, 0, 0), GXE_NOTAVAILABLE);
  EXPECT_EQ(GXContextLoadModule(context.get(), kUnknownClass, 0, 0, 0), GXE_NOTAVAILABLE);
  EXPECT_EQ(m_log->RecordsOf(MSG_MODULE_NO_LIBRARY).size(), 1u);
  // The context goes on.
  EXPECT_TRUE(Has(context.get(), GX_CONNMGR_NAME));
}

// {5A3E0010-...}: the probe module of these tests (it records its Init and
// Uninit in the file GX_SAMPLE_TRACE names).
constexpr GUID kProbeClass = GX_GUID(0x5A3E0010, 0x1111, 0x2222, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0x10);

// Follows the context's lifetime through the probe's trace file: dropping one of two references
// must leave the modules running, and dropping the last must run their Uninit.
TEST_F(ContextHostTest, TheCallersLastReleaseStopsTheModulesAndEndsTheContext) {
  const std::string trace = m_dir.File("trace");
  // Set before the probe is loaded, so that its Init is already recorded.
  setenv("GX_SAMPLE_TRACE", trace.c_str(), 1);
  // Declared outside the block so that this reference outlives the context and can show afterwards
  // whether the context released its own.
  GXPtr<IGXObject> services;
  {
    GXPtr<IGXContext> context = Init("SOFTWARE\\Brevanta\\Application Server\\4.0\\CCS7");
    ASSERT_TRUE(context);
    ASSERT_EQ(GXContextLoadModule(context.get(), kProbeClass, 0, 0, 0), GX_OK);
    ASSERT_EQ(context->GetObject("IID_IGXModuleThread", 0, 0, 0, services.put(), 0), GX_OK);
    // The copy holds a reference of its own, so the reset below is not the last release; that
    // comes when the block ends.
    GXPtr<IGXContext> second = context;  // a second holder: the end waits for it
    context.reset();
    EXPECT_EQ(ReadFile(trace).find("probe Uninit"), std::string::npos);
    EXPECT_TRUE(Has(second.get(), "IID_IGXModuleThread"));
  }
  // Only now, because the probe writes its Uninit record when the block above ends.
  unsetenv("GX_SAMPLE_TRACE");
  const std::string records = ReadFile(trace);
  EXPECT_NE(records.find("probe Init"), std::string::npos) << records;
  EXPECT_NE(records.find("probe Uninit"), std::string::npos) << records;
  // The context let its services go: only this test's reference is left.
  EXPECT_EQ(services->AddRef(), 2u);
  // Gives back the reference that was added just to read the count: 2 there means one holder
  // before the call.
  services->Release();
}

// A minimal object that can receive a log. Asked for IID_IGXEventLogClient, it hands out m_elc,
// which passes calls on to SetLog and GetLog; any other interface is refused.
class LogHolder final : public IGXObject {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    if (iid == IID_IGXEventLogClient) {
      *out = &m_elc;
      AddRef();
      return GX_OK;
    }
    return GXE_NOINTERFACE;
  }
  // The test keeps this object on the stack, so the counts are fixed and no release ever deletes
  // it.
  unsigned long AddRef() override { return 2; }
  unsigned long Release() override { return 1; }
  HRESULT SetLog(IGXObject* log) {
    // Takes a reference of its own, so the log stays valid for as long as the holder keeps it.
    m_log = GXPtr<IGXObject>::Share(log);
    return GX_OK;
  }
  // Detaching a temporary copy gives the caller its own reference, while m_log keeps the holder's.
  HRESULT GetLog(IGXObject** out) {
    *out = GXPtr<IGXObject>(m_log).detach();
    return GX_OK;
  }
  GXPtr<IGXObject> m_log;
  GXHolder<LogHolder, IGXEventLogClient, &LogHolder::SetLog, &LogHolder::GetLog> m_elc{this};
};

TEST_F(ContextHostTest, ForwardLogHandsTheContextsLogToTheHolder) {
  GXPtr<IGXContext> context = Init("SOFTWARE\\Brevanta\\Application Server\\4.0\\CCS7");
  ASSERT_TRUE(context);
  LogHolder holder;
  EXPECT_EQ(GXForwardLog(context.get(), &holder), GX_OK);
  // The context was given no log explicitly, so what arrives is the process default that SetUp
  // installed.
  EXPECT_EQ(holder.m_log.get(), static_cast<IGXObject*>(m_log.get()));
  GXPtr<IGXContext> plain = GXPtr<IGXContext>::Adopt(GXCreateContext());
  EXPECT_NE(GXForwardLog(context.get(), plain.get()), GX_OK) << "an object without a log holder";
}

}  // namespace
}  // namespace gx::engine
