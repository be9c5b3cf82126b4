// A scripted driver module of the JDBC-style family for the front end's
// tests: it answers IGXData2Module, counts its Inits, records the resource
// managers and transaction completions it is told of, makes connections
// (fake_connection.h) over the tables of its log's activity, and fails
// where its script says. The tests make it in-process through their binder; the
// library (gxtest_jdbc) carries it for a real engine.
#pragma once

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "fake_table.h"
#include "gx/basic.h"
#include "gx/data2.h"
#include "gx/module_glue.h"
#include "gx/object.h"
#include "gx/ptr.h"
#include "jdbc/common/jdbc_error.h"

// {5A3E2001-1111-2222-3344-556677882001}: the plain fake driver.
inline constexpr GUID CLSID_GXTestJDBCDriver =
    GX_GUID(0x5A3E2001, 0x1111, 0x2222, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x20, 0x01);
inline constexpr char kTestJDBCDriverText[] = "{5A3E2001-1111-2222-3344-556677882001}";

// What the fake does, set by the test before the front end reaches it.
struct GXFakeDriverScript {
  HRESULT initResult = GX_OK;
  std::chrono::milliseconds initDelay{0};
  HRESULT registerResult = GX_OK;
  unsigned long rmid = 77;  // what RegisterResource writes back
  HRESULT completionResult = GX_OK;
  HRESULT dataSourcesResult = GX_OK;
  HRESULT connectResult = GX_OK;
};

// What the fake was told.
struct GXFakeDriverLog {
  struct Registration {
    std::string openString;
    std::string closeInfo;
    unsigned long threadMode;
    unsigned long driverIn;
  };
  std::atomic<int> inits{0};
  std::mutex mutex;
  std::vector<Registration> registrations;
  std::vector<unsigned long> completions;
  std::atomic<int> connects{0};        // CreateConn calls that gave a connection
  std::atomic<int> globalConnects{0};  // CreateGblConn calls
  std::vector<int32_t> tids;           // the "Tid" each CreateGblConn read (0: none)
  // The tables, failures and updates of the connections the driver makes.
  std::shared_ptr<GXFakeDriverActivity> activity = std::make_shared<GXFakeDriverActivity>();
};

class GXFakeData2Driver final : public IGXData2Module {
 public:
  GXFakeData2Driver(std::shared_ptr<const GXFakeDriverScript> script, std::shared_ptr<GXFakeDriverLog> log);
  // The default script, a log of its own (the library's factory).
  GXFakeData2Driver() : GXFakeData2Driver(nullptr, nullptr) {}

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  GX_REFCOUNTED_IMPL(m_ref)

  HRESULT Init(IGXObject* context) override;
  HRESULT Uninit(IGXObject* context) override;
  HRESULT CreateConn(unsigned long flags, unsigned long driver, IGXValList* properties,
                     IGXDBConnection** out) override;
  HRESULT CreateJDBCDriver(IGXContext* context, IGXDBDriver** out) override;
  HRESULT RegisterResource(const char* openString, const char* name, unsigned long threadMode,
                           unsigned long* driver) override;
  HRESULT CreateGblConn(unsigned long flags, unsigned long driver, IGXValList* properties, const char* resource,
                        IGXDBConnection** out) override;
  // One entry, "fake_dsn", naming the driver id asked for.
  HRESULT GetDataSources(unsigned long flags, unsigned long driver, IGXValList** out) override;
  HRESULT GetDrivers(IGXValList** out) override;
  HRESULT TxnCompletion(unsigned long tid) override;

 private:
  ~GXFakeData2Driver() = default;
  // Records a scripted failure in the error chain.
  HRESULT Fail(HRESULT code, const char* what);

  GXBasic m_ref;
  GXDllLock m_lock;
  std::shared_ptr<const GXFakeDriverScript> m_script;
  std::shared_ptr<GXFakeDriverLog> m_log;
  GXPtr<GXJDBCDataError> m_error;
  std::mutex m_globalMutex;
  std::map<int32_t, GXPtr<IGXDBConnection>> m_global;  // the physical connection of each transaction
  std::atomic<int> m_initCount{0};
};
