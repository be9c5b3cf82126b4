// GXODBC2DatabaseMetaData: what a data source of the ODBC driver can do
// and holds, for the connection's GetMetaData (the front end wraps it and
// answers the driver's name and version itself).
//
// The product name and version are read once, at construction; every other
// capability answer is a fresh SQLGetInfo on the connection handle, a number
// read at the width ODBC gives its information type. A yes-or-no answer
// whose call fails leaves the caller's byte as it was; a failed text answer
// is logged into the object's chain (IID_IGXDBError). Texts are cut to the
// caller's buffer.
//
// The catalog operations (odbc2_catalog.cpp) each run one ODBC catalog call
// on a statement handle of their own, which goes with the result set handed
// out; the result sets also answer the JDBC names of their ODBC 2 columns
// (TABLE_SCHEM for TABLE_OWNER ...).
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "gx/basic.h"
#include "gx/data2.h"
#include "gx/module_glue.h"
#include "gx/ptr.h"
#include "jdbc/common/jdbc_error.h"
#include "driver_kit/sql_values.h"
#include "jdbc/front/metadata.h"
#include "odbc2_connection.h"

class GXODBC2DatabaseMetaData final : public IGXDBDatabaseMetaData {
 public:
  explicit GXODBC2DatabaseMetaData(GXODBC2Connection* connection);

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  GX_REFCOUNTED_IMPL(m_ref)

  GX_DB_METADATA_OVERRIDES

  // Catalog calls: the text arguments as the data source takes them.
  struct Arg {
    Arg(const char* text, bool upper, bool zeroLength = false);
    SQLCHAR* Text() { return null ? nullptr : reinterpret_cast<SQLCHAR*>(copy.data()); }
    SQLSMALLINT Length() const { return null && zeroLength ? 0 : SQL_NTS; }
    bool null;
    bool zeroLength;
    std::string copy;
  };

 private:
  ~GXODBC2DatabaseMetaData() = default;

  const odbc2_vector_t* Odbc() const { return m_conn->Odbc(); }
  // A text answer into `buffer` (cut to `size`); a failed call is logged
  // and leaves the buffer as it was. 0; a null buffer GXE_POINTER.
  HRESULT Text(SQLUSMALLINT type, char* buffer, unsigned long size);
  // The text answer, empty when the call fails (logged).
  std::string TextOf(SQLUSMALLINT type);
  // A number answer (`wide`: 32 bits, else 16); false when the call fails.
  bool Number(SQLUSMALLINT type, bool wide, uint32_t* value);
  // `*out` = test(answer) when the call succeeds, else left as it is.
  HRESULT Flag(char* out, SQLUSMALLINT type, bool wide, bool (*test)(uint32_t));
  // The names of the table's entries whose masks the answer has, ','-separated.
  HRESULT Functions(SQLUSMALLINT type, const std::pair<uint32_t, const char*>* table, size_t count, char* buffer,
                    unsigned long size);
  HRESULT Visible(unsigned long type, uint32_t mask, char* out);
  // Runs `call` on a new statement handle and hands out a result set over its cursor.
  template <class Call>
  HRESULT Catalog(const char* failText, Call&& call, const std::map<std::string, std::string>& aliases,
                  IGXDBResultSet** out, unsigned long mapColumn = 0);
  bool Db2() const { return m_conn->DbmsKind() == GX_DBMS_DB2; }

  GXBasic m_ref;
  GXDllLock m_lock;
  GXPtr<GXODBC2Connection> m_conn;
  GXPtr<GXODBC2Module> m_module;
  GXPtr<GXJDBCDataError> m_error;
  long m_driver;
  std::string m_productName;
  std::string m_productVersion;
};

// The table types joined with ',' in order, up to the first null entry, as
// far as they fit in 255 characters (a name that does not fit ends the list).
std::string GXODBC2JoinTableTypes(const char* const* types, unsigned long count);
