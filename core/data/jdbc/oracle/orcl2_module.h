// GXORCL2Module: the JDBC-style driver over the OCI 7-shaped client library
// libgxoci (liboraclejdbc, driver id 16 "ORACLE_OCI"). Its first Init
// registers it as "IID_IGXData2Module_ORCL", reads its settings below
// DAE2\ORACLE_OCI (orcl2_config.h), makes its own request manager and sends
// it the thread limits, sets up the client library (opinit) and makes the
// connection cache. Local connections come from libdbcommon's cache with a
// fail-over data source (orcl2_connect.cpp); global ones are the logins the
// client library's XA switch opened for the calling thread.
#pragma once

#include <string>

#include "gx/data2.h"
#include "jdbc/common/jdbc_module.h"
#include "oci7.h"
#include "orcl2_config.h"

inline constexpr GXModuleName kOrcl2ModuleNames[] = {
    {GX_DATA2_MODULE_ORCL_NAME, &IID_IGXData2Module},
};
inline constexpr GXModuleSurface kOrcl2ModuleSurface = GXJDBCModuleSurface(kOrcl2ModuleNames, "gxorcl", kOrcl2Settings);

// Message ids of the driver (the connection cache's are the kit's).
enum : uint32_t {
  GXM_ORCL2_NOTEXT = 0x80290001,
  GXM_ORCL2_RECORD = 0x80290002,
  GXM_ORCL2_NOVALLIST = 0x8029001A,
  GXM_ORCL2_CONNECTFAILED = 0x8029001B,
  GXM_ORCL2_BADPROPERTIES = 0x8029001E,
  GXM_ORCL2_SQLTRACE = 0x8029004E,
  GXM_ORCL2_NOISOLATION = 0x802900D8,
  GXM_ORCL2_TEXTTOOLONG = 0x802900DD,
};

// The kinds of GXLogNonDBError: 1 a warning, 2 an error.
enum : unsigned long { GX_ORCL2_WARNING = 1, GX_ORCL2_ERROR = 2 };

// The longest property text taken (a longer one is refused, never cut: a
// cut name could pick another alias or another cached login).
constexpr size_t GX_ORCL2_PROPERTY_MAX = 4095;
// The longest SQL text a connection prepares.
constexpr size_t GX_ORCL2_SQL_MAX = 65535;

// One data source's login: the cache key ("<DSN>/<DB>"), the connect string
// and the user and password, each kept whole.
struct GXORCL2Login {
  std::string dsn;
  std::string db;
  std::string user;
  std::string password;
  std::string Key() const { return dsn + "/" + db; }
};

// The login of "DSN", "DB", "USER" and "PSWD", and of the fail-over
// "FODSN", "FODB", "FOUSER" and "FOPSWD": a missing property is an empty
// text. 0; GXE_POINTER for a null argument or a text over 4,095 bytes.
HRESULT ORCLConnectInfo(IGXValList* properties, GXORCL2Login* login);
HRESULT ORCLFOConnectInfo(IGXValList* properties, GXORCL2Login* login);

class GXORCL2Connection;

// No SQL parser: statement texts reach the client library as given.
inline constexpr GXJDBCModuleSpec kOrcl2ModuleSpec{kOrcl2AdminSpec, kOrcl2Settings, GX_ORCL2_SETTINGS_PATH, 0x80290000};

class GXORCL2Module final : public GXJDBCOneRecordModule {
 public:
  GXORCL2Module();

  // IGXData2Module.
  HRESULT CreateConn(unsigned long flags, unsigned long driver, IGXValList* properties, IGXDBConnection** out) override;
  // The client library's XA switch (xaosw) handed to the transaction
  // manager module for this resource manager; its answer.
  HRESULT RegisterResource(const char* openString, const char* name, unsigned long threadMode,
                           unsigned long* driver) override {
    return HandSwitch(openString, name, &xaosw, threadMode, driver);
  }
  // The login the XA switch opened for the calling thread and the database
  // name `resource` (the resource manager's "DB=" value): GXE_NOTAVAILABLE and a
  // record when there is none.
  HRESULT CreateGblConn(unsigned long flags, unsigned long driver, IGXValList* properties, const char* resource,
                        IGXDBConnection** out) override;

  // One new logon of `login` (use count 1, auto-commit on), tried `retries`
  // times while the server is busy (codes 20 and 568; then 0x80240019); a
  // refused logon 0x80240011 with the server's text in the module's chain.
  HRESULT CreateConnInternal(const GXORCL2Login& login, int retries, GXORCL2Connection** out);
  // The login the XA switch opened for the calling thread and the database
  // name `name`, as an XA connection (never cached, never logged off here);
  // GXE_NOTAVAILABLE with a record when the thread has none.
  HRESULT CreateConnInternal(const char* name, GXORCL2Connection** out);
  // A request that got no connection, logged (0x8029001B) with the step's
  // label and the password as as many 'x' as it has characters (at most 32).
  void ConnectError(const GXORCL2Login& login, const char* label);

  // The SQL trace line (message 0x8029004E, "TID=<tid> SQL=<text>") of
  // `function`, when SQLDebugMsgs is on; a text holding '%' is written as
  // "<UNPRINTABLE QUERY>", a longer one cut to 1023 characters. `extra`
  // (when given) follows as ", OS=<extra>".
  void TraceSql(const char* function, const char* sql, const char* extra = nullptr);

 private:
  ~GXORCL2Module() override = default;

  // The client library (opinit) and the connection cache.
  HRESULT StartClient(IGXContext*) override;
  void BeforeCache() override;

  // The cascade of one login (the primary or the fail-over data source).
  HRESULT Connect(unsigned long flags, const GXORCL2Login& login, GXPtr<GXORCL2Connection>* conn, bool* opened);
};
