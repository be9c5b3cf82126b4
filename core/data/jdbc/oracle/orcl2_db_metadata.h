// GXORCL2DatabaseMetaData: what the Oracle server of a connection can do,
// for the connection's GetMetaData (the front end wraps it and answers the
// driver's name and version itself). Nearly every answer is a constant of
// the driver for Oracle 7; the product name and version come from the
// banner of v$version (read once, at construction), the user name from
// user_users and the connection limit from the module's CacheMaxConn at
// each call. Its statements each run on a fresh cursor of the connection's
// login: ExecuteWithString reads one text of exactly one row,
// ExecuteWithResult hands out a result set that owns its cursor. The
// catalog queries (orcl2_catalog.cpp) read the data dictionary views.
#pragma once

#include <memory>
#include <string>

#include "gx/basic.h"
#include "gx/data2.h"
#include "gx/module_glue.h"
#include "gx/ptr.h"
#include "jdbc/front/metadata.h"
#include "orcl2_connection.h"

class GXORCL2DatabaseMetaData final : public IGXDBDatabaseMetaData {
 public:
  explicit GXORCL2DatabaseMetaData(GXORCL2Connection* connection);

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  GX_REFCOUNTED_IMPL(m_ref)

  GX_DB_METADATA_OVERRIDES

  // The first column of the one row of `sql` into `buffer`, cut to `size`
  // and terminated: 0; GXE_POINTER for a null buffer or size 0; GXE_NOTAVAILABLE
  // when a step fails or the query gives no row or more than one (logged).
  HRESULT ExecuteWithString(const char* sql, char* buffer, unsigned long size);
  // The rows of `sql` on a cursor of their own.
  HRESULT ExecuteWithResult(const char* sql, IGXDBResultSet** out);
  // A catalog query's frame: the out-pointer checked and cleared, `sql`
  // bounded and run; each failure logged under "DatabaseMetaData
  // <operation> ...".
  HRESULT Catalog(const char* operation, const std::string& sql, IGXDBResultSet** out);

 private:
  ~GXORCL2DatabaseMetaData() = default;
  // Opens and parses `sql` on a new cursor (the trace under `function`).
  HRESULT Open(const char* sql, const char* function, const char* label, std::unique_ptr<cda_def>* cursor);
  void LogFailure(cda_def* cursor, const std::string& label) const;

  GXBasic m_ref;
  GXDllLock m_lock;
  GXPtr<GXORCL2Connection> m_conn;
  GXPtr<GXORCL2Module> m_module;
  std::string m_productName;
  std::string m_productVersion;
  bool m_haveProduct = false;
};
