// Fixtures of the JDBC-style front end's tests: a temporary directory with
// gx.conf, a context with a capturing event log, a binder that makes the
// scripted fake driver in this process, a fake transaction manager, and the
// front end initialised in it.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "data2_module.h"
#include "fake_driver/fake_driver_module.h"
#include "fake_txn_mgr.h"
#include "gx/binder.h"
#include "gx/context_functions.h"
#include "gx/engine_identity.h"
#include "gx/eventlog.h"
#include "gx/gds.h"
#include "gx/object.h"
#include "gx/value.h"

namespace data2test {

namespace fs = std::filesystem;

inline constexpr char kInstanceKey[] = GX_GDS_SERVER_ROOT "\\CCS0";
// Class ids the test binder knows: the plain fake, one whose Init fails, one
// whose Init takes a while, and an object that is no data module.
inline constexpr char kPlain[] = "{5A3E2001-1111-2222-3344-556677882001}";
inline constexpr char kFailInit[] = "{5A3E2002-1111-2222-3344-556677882002}";
inline constexpr char kSlowInit[] = "{5A3E2003-1111-2222-3344-556677882003}";
inline constexpr char kNotADriver[] = "{5A3E20F0-1111-2222-3344-5566778820F0}";
inline constexpr char kUnknownClass[] = "{5A3E20FF-1111-2222-3344-5566778820FF}";

// gx.conf as sections of "name = value" lines below the instance key.
class Conf {
 public:
  // Values of DAE2\DRIVERS\<id>; a null text or a negative number is left out.
  Conf& Driver(unsigned long id, const char* guid, const char* name = nullptr, long priority = -1,
               const char* library = nullptr, long enable = -1) {
    std::string& s = Section(std::string("DAE2\\DRIVERS\\") + std::to_string(id));
    if (guid) s += std::string("GUID = \"") + guid + "\"\n";
    if (name) s += std::string("NAME = \"") + name + "\"\n";
    if (priority >= 0) s += "PRIORITY = " + std::to_string(priority) + "\n";
    if (library) s += std::string("LIBRARY = \"") + library + "\"\n";
    if (enable >= 0) s += "ENABLE = " + std::to_string(enable) + "\n";
    return *this;
  }
  Conf& Line(const std::string& section, const std::string& line) {
    Section(section) += line + "\n";
    return *this;
  }
  // RESOURCEMGR\<name>; a null text is left out.
  Conf& ResourceMgr(const std::string& name, const char* open, const char* type, const char* mode, long enabled) {
    std::string& s = Section("RESOURCEMGR\\" + name);
    if (open) s += std::string("OpenString = \"") + open + "\"\n";
    if (type) s += std::string("DatabaseType = \"") + type + "\"\n";
    if (mode) s += std::string("ThreadMode = \"") + mode + "\"\n";
    if (enabled >= 0) s += "IsEnabled = " + std::to_string(enabled) + "\n";
    return *this;
  }
  std::string Text() const {
    std::string text = std::string("[") + kInstanceKey + "]\n";
    for (const std::string& key : m_order) text += std::string("[") + kInstanceKey + "\\" + key + "]\n" + m_sections.at(key);
    return text;
  }

 private:
  std::string& Section(const std::string& key) {
    if (!m_sections.count(key)) m_order.push_back(key);
    return m_sections[key];
  }
  std::vector<std::string> m_order;  // the file keeps the order the test wrote
  std::map<std::string, std::string> m_sections;
};

// Makes the fake drivers of the class ids above; counts its binds.
class TestBinder final : public IGXBinder {
 public:
  TestBinder() {
    m_scripts[kPlain] = std::make_shared<GXFakeDriverScript>();
    auto failing = std::make_shared<GXFakeDriverScript>();
    failing->initResult = GXE_NOTAVAILABLE;
    m_scripts[kFailInit] = failing;
    auto slow = std::make_shared<GXFakeDriverScript>();
    slow->initDelay = std::chrono::milliseconds(50);
    m_scripts[kSlowInit] = slow;
    for (auto& [text, script] : m_scripts) m_logs[text] = std::make_shared<GXFakeDriverLog>();
  }
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXBinder, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)
  HRESULT Bind(const GUID& classId, unsigned long, unsigned long, IGXObject*, IGXObject** out) override {
    *out = nullptr;
    ++binds;
    char text[64] = {};
    GXGUIDToString(&classId, text);
    if (fail) return GXE_NOTAVAILABLE;
    if (std::string(text) == kNotADriver) *out = GXCreateValList();
    auto it = m_scripts.find(text);
    if (it != m_scripts.end())
      *out = static_cast<IGXData2Module*>(new GXFakeData2Driver(it->second, m_logs[text]));
    return *out ? GX_OK : GXE_BIND_NOCLASS;
  }
  HRESULT BindData(const GUID&, unsigned long, unsigned long, unsigned long, IGXObject*, unsigned char**,
                   unsigned long*) override {
    return GXE_NOTAVAILABLE;
  }
  GXFakeDriverScript& Script(const char* classId) { return *m_scripts.at(classId); }
  GXFakeDriverLog& Log(const char* classId) { return *m_logs.at(classId); }

  std::atomic<int> binds{0};
  std::atomic<bool> fail{false};

 private:
  GXBasic m_ref;
  std::map<std::string, std::shared_ptr<GXFakeDriverScript>> m_scripts;
  std::map<std::string, std::shared_ptr<GXFakeDriverLog>> m_logs;
};

class Data2Test : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "data2_test_XXXXXX").string();
    ASSERT_TRUE(mkdtemp(pattern.data()));
    m_dir = pattern;
    GXSetEngineIdentity("CCS0", 1);
  }
  void TearDown() override {
    Stop();
    GXGDSSetConfigFile(nullptr);
    std::error_code ec;
    fs::remove_all(m_dir, ec);
  }

  void Stop() {
    if (module) module->Uninit(nullptr);
    module.reset();
    context.reset();
  }

  // Writes the configuration and starts a front end over it, with the fake
  // transaction manager registered unless told otherwise.
  void Start(const Conf& conf, bool withTxnMgr = true) {
    Stop();
    std::ofstream(m_dir + "/gx.conf") << conf.Text();
    GXGDSSetConfigFile((m_dir + "/gx.conf").c_str());
    context = GXPtr<IGXContext>::Adopt(GXCreateContext());
    log = GXPtr<GXEventLogCapture>::Adopt(new GXEventLogCapture);
    context->SetObject("IID_IGXEventLog", 0, 0, 0, log.get(), 0, 0, 0);
    context->SetObject(GX_BINDER_NAME, 0, 0, 0, binder.get(), 0, 0, 0);
    txnMgr = GXPtr<FakeTxnMgr>::Adopt(new FakeTxnMgr);
    if (withTxnMgr)
      context->SetObject(GX_TXNMGR_MODULE_NAME, 0, 0, 0, static_cast<IGXTxnMgrModule*>(txnMgr.get()), 0, 0, 0);
    module = GXPtr<GXData2Module>::Adopt(new GXData2Module);
    module->Init(context.get());
  }

  size_t Logged(unsigned long id) const { return log->RecordsOf(id).size(); }

  std::string m_dir;
  GXPtr<TestBinder> binder = GXPtr<TestBinder>::Adopt(new TestBinder);
  GXPtr<IGXContext> context;
  GXPtr<GXEventLogCapture> log;
  GXPtr<FakeTxnMgr> txnMgr;
  GXPtr<GXData2Module> module;
};

}  // namespace data2test
