// A column of a result set or table of the SQLite test driver.
#pragma once

#include "sqlite_driver.h"

namespace gx::testdriver {

class GXTestSqliteColumn final : public IGXColumn {
 public:
  explicit GXTestSqliteColumn(ColumnInfo info) : m_info(std::move(info)) {}

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  GX_REFCOUNTED_IMPL(m_ref)

  HRESULT GetTable(IGXTable** out) override;
  HRESULT GetName(char* buffer, unsigned long size) override;
  HRESULT GetType(unsigned long* out) override;
  HRESULT GetSize(unsigned long* out) override;
  HRESULT GetScale(unsigned long* out) override;
  HRESULT GetPrecision(unsigned long* out) override;
  HRESULT GetNullsAllowed(char* out) override;

  // A new column with one reference in *out.
  static HRESULT Make(const ColumnInfo& info, IGXColumn** out);

 private:
  ~GXTestSqliteColumn() = default;
  GXBasic m_ref;
  GXDllLock m_lock;
  ColumnInfo m_info;
};

}  // namespace gx::testdriver
