// GXSYB2DatabaseMetaData: what the Sybase server of a connection can do,
// for the connection's GetMetaData (the front end wraps it and answers the
// driver's name and version itself). Nearly every answer is a constant of
// the driver; the product name and version come from "exec sp_server_info
// 1" and "2" (read once, at construction), IsReadOnly from the database's
// status in master.dbo.sysdatabases and GetMaxColumnsInIndex from "exec
// sp_server_info 105" at each call, the user name from the connection's
// login, the connection limit from the module's CacheMaxConn. Each
// statement runs on a command of its own on the connection. The catalog
// operations (syb2_catalog.cpp) compose one Transact-SQL statement each,
// over the system tables or a catalogue procedure, and hand out the
// result set of its rows, which keeps the command.
#pragma once

#include <string>

#include "gx/basic.h"
#include "gx/data2.h"
#include "gx/module_glue.h"
#include "gx/ptr.h"
#include "jdbc/common/jdbc_error.h"
#include "jdbc/front/metadata.h"
#include "syb2_connection.h"

// A catalogue procedure that answered only its return status.
enum : uint32_t { GXM_SYB2_STATUSONLY = 0x803100DC };

class GXSYB2DatabaseMetaData final : public IGXDBDatabaseMetaData {
 public:
  explicit GXSYB2DatabaseMetaData(GXSYB2Connection* connection);

  // IUnknown, IGXObject, IGXDBDatabaseMetaData the object; IGXError,
  // IGXDBError its error object; null out GXE_POINTER, else GXE_NOINTERFACE.
  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override { return m_ref.IncrRefCount(); }
  unsigned long Release() override;

  GX_DB_METADATA_OVERRIDES

  // One text (column `column` of the last row) of `sql` into the buffer,
  // cut to its size; 0, or GXE_NOTAVAILABLE with the reason logged.
  HRESULT ExecuteWithString(const char* sql, char* buffer, unsigned long size, int column);
  // The same for a 16-bit integer.
  HRESULT ExecuteWithInteger(const char* sql, short* value, int column);

  // The rows of `sql` as a result set that takes the command over (its
  // answers that change nothing passed over). A procedure that answers only
  // its status: 0x803100DC with the status logged into the error object,
  // GXE_NOTAVAILABLE; any other failure GXE_NOTAVAILABLE with the messages logged; a
  // null `out` GXE_POINTER.
  HRESULT ExecuteWithResult(const char* sql, IGXDBResultSet** out);

  GXJDBCDataError* Error() const { return m_error.get(); }

 private:
  // A catalogue operation's statement run by ExecuteWithResult: a null
  // `out` GXE_POINTER; a statement over 65,535 bytes refused (logged under
  // `operation`, GXE_NOTAVAILABLE); `typeColumn` (when not 0) reads the server's
  // type numbers as JDBC types.
  HRESULT Catalog(const char* operation, const std::string& sql, IGXDBResultSet** out,
                  unsigned long typeColumn = 0);
  ~GXSYB2DatabaseMetaData() = default;
  // The runners' send: everything pending on the connection cancelled,
  // a command of its own made and `sql` sent (null when a step failed).
  CS_COMMAND* Send(const char* sql);
  void Drop(CS_COMMAND* command);
  // Column `column` of the last row of `sql`, bound by `format` into
  // `into`; a failed command logged under `label`.
  HRESULT ExecuteWithValue(const char* sql, CS_DATAFMT* format, void* into, int column, const char* label);

  GXBasic m_ref;
  GXDllLock m_lock;
  GXPtr<GXSYB2Connection> m_conn;
  GXPtr<GXSYB2Module> m_module;
  GXPtr<GXJDBCDataError> m_error;
  std::string m_productName, m_productVersion;
  bool m_haveProduct = false;
};
