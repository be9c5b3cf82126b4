// The SQLite test driver's module object.
#pragma once

#include "gx/setting_rows.h"
#include "sqlite_driver.h"

namespace gx::testdriver {

enum class InitKind { Plain, Fails, Slow };

// Read by the slow module's Init (the driver is built for the tests only).
inline constexpr GXSettingRow kTestSqliteSettings[] = {
    {.path = "DAE\\SQLITETEST",
     .name = "InitDelayMs",
     .defaultValue = 200,
     .min = 0,
     .max = 0xFFFFFFFFll,
     .effect = GXSettingEffect::EachUse,
     .description = "milliseconds the slow test module's Init takes"},
};

class GXTestSqliteModule : public IGXModuleData, public ErrorFace {
 public:
  explicit GXTestSqliteModule(InitKind kind = InitKind::Plain) : m_kind(kind) {}

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override { return m_ref.IncrRefCount(); }
  unsigned long Release() override;

  // Plain: 0. Fails: GXE_NOTAVAILABLE with the error "HY000" "init refused".
  // Slow: 0 after InitDelayMs milliseconds (kTestSqliteSettings).
  HRESULT Init(IGXObject* context) override;
  HRESULT Uninit(IGXObject* context) override;
  HRESULT CreateQuery(IGXQuery** out) override;
  HRESULT CreateConn(unsigned long flags, unsigned long driver, IGXValList* properties, IGXDataConn** out) override;
  HRESULT GetDrivers(IGXValList** out) override;
  HRESULT DriverSupported(unsigned long driver, unsigned long* out) override;
  HRESULT GetDataSources(unsigned long flags, unsigned long driver, IGXValList** out) override;

 protected:
  virtual ~GXTestSqliteModule() = default;

 private:
  GXBasic m_ref;
  GXDllLock m_lock;
  InitKind m_kind;
};

// The factories' module classes, one per class id.
template <InitKind Kind>
class GXTestSqliteModuleOf final : public GXTestSqliteModule {
 public:
  GXTestSqliteModuleOf() : GXTestSqliteModule(Kind) {}
};

}  // namespace gx::testdriver
