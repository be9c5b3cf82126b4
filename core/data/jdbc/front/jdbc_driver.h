// GXJDBCDriver: the driver object the Java layer connects through. Connect
// turns a driver name into its driver mask and asks the front end for a
// connection; GetPropertyInfo describes the properties each driver expects
// (DSN, DB, USER, PSWD) that the caller has not given yet.
#pragma once

#include <array>
#include <memory>
#include <mutex>

#include "gx/basic.h"
#include "gx/context.h"
#include "gx/data2.h"
#include "gx/module_glue.h"
#include "gx/object.h"
#include "gx/ptr.h"
#include "jdbc/common/jdbc_error.h"

class GXJDBCDriver final : public IGXDBDriver {
 public:
  // Finds the front end in `context` under "IID_IGXData2Module" and shares
  // its error chain (a new one when it has none). One reference for the caller.
  explicit GXJDBCDriver(IGXContext* context);

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  GX_REFCOUNTED_IMPL(m_ref)

  HRESULT Connect(const char* driverName, IGXValList* properties, IGXDBConnection** out) override;
  HRESULT GetPropertyInfo(const char* driverName, IGXValList* properties, IGXValList** out) override;
  // 4 and 0.
  HRESULT GetMajorVersion(unsigned long* out) override;
  HRESULT GetMinorVersion(unsigned long* out) override;

  // Makes the description list of the driver at `position` once.
  HRESULT SetPropertyInfo(unsigned long driver, unsigned long position);

 private:
  ~GXJDBCDriver();

  struct Descriptions {
    GXPtr<IGXValList> list;
    std::array<GXDBPropertyInfo, 4> records{};
  };

  GXBasic m_ref;
  GXDllLock m_lock;
  IGXContext* m_context;  // not counted
  GXPtr<IGXData2Module> m_module;
  GXPtr<IGXDBError> m_error;
  std::mutex m_mutex;  // the description lists
  std::array<std::unique_ptr<Descriptions>, GX_JDBC_DRIVER_COUNT> m_descriptions;
};

// The driver id of a name of GX_JDBC_SUPPORTED_DRIVER_NAMES (exact case), or 0.
unsigned long GXJDBCDriverIdOfName(const char* name);
