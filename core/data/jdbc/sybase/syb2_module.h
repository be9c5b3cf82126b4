// GXSYB2Module: the JDBC-style driver over the Client-Library shaped
// libgxct (libsybasejdbc, driver id 32 "SYBASE_CTLIB"). Its first Init
// registers it as "IID_IGXData2Module_SYB", reads its settings below
// DAE2\SYBASE_CTLIB (syb2_config.h), makes its own request manager and
// sends it the thread limits, starts Client-Library on the context it
// allocated when it was made, makes the connection cache and takes the SQL
// parser. Local connections come from libdbcommon's cache
// (syb2_connect.cpp); global ones are the connections the XA library opened
// for the calling thread (found through cs_objects). Coordinated local
// transactions run on the kit's transaction table (syb2_trans.cpp).
#pragma once

#include <ctpublic.h>

#include <mutex>
#include <string>

#include "driver_kit/trans_table.h"
#include "gx/data2.h"
#include "jdbc/common/jdbc_module.h"
#include "syb2_config.h"

inline constexpr GXModuleName kSyb2ModuleNames[] = {
    {GX_DATA2_MODULE_SYB_NAME, &IID_IGXData2Module},
};
inline constexpr GXModuleSurface kSyb2ModuleSurface = GXJDBCModuleSurface(kSyb2ModuleNames, "gxsyb", kSyb2Settings);

// Message ids of the driver (the connection cache's are the kit's).
enum : uint32_t {
  GXM_SYB2_NOTEXT = 0x80310001,
  GXM_SYB2_RECORD = 0x80310002,
  GXM_SYB2_NOVALLIST = 0x8031001A,
  GXM_SYB2_CONNECTFAILED = 0x8031001B,
  GXM_SYB2_BADPROPERTIES = 0x8031001E,
  GXM_SYB2_SQLTRACE = 0x8031004E,
  GXM_SYB2_CTXDROP = 0x80310065,
  GXM_SYB2_CTINIT = 0x80310066,
  GXM_SYB2_CTEXIT = 0x80310067,
  GXM_SYB2_OPTION = 0x80310068,
  GXM_SYB2_CONALLOC = 0x8031006B,
  GXM_SYB2_CLIENTMSG = 0x80310070,
  GXM_SYB2_SERVERMSG = 0x80310071,
  GXM_SYB2_NOISOLATION = 0x803100D8,
  GXM_SYB2_BADDATABASE = 0x803100DA,
  GXM_SYB2_NOXACONN = 0x803100DD,
  GXM_SYB2_NOXALIB = 0x803100DE,
  GXM_SYB2_UNUSABLE = 0x803100DF,
};

// The kinds of GXLogNonDBError: 1 a warning, 2 an error.
enum : unsigned long { GX_SYB2_WARNING = 1, GX_SYB2_ERROR = 2 };

// The longest property text taken (a longer one is refused, never cut: a
// cut name could log in as another user or pick another cached login).
constexpr size_t GX_SYB2_PROPERTY_MAX = 4095;
// The longest SQL text a connection prepares.
constexpr size_t GX_SYB2_SQL_MAX = 65535;

// One data source's login: the server and database split from "DB"
// ("server:database"; without ':' the default server), the user and the
// password, each kept whole.
struct GXSYB2Login {
  std::string dsn;
  std::string db;  // the DB property as given
  std::string server;
  std::string database;
  std::string user;
  std::string password;
  // "<DSN>/<server>:<database>": one DSN and database on two servers are
  // two cache items.
  std::string Key() const { return dsn + "/" + server + ":" + database; }
};

// The login of "DSN", "DB", "USER" and "PSWD": a missing property is an
// empty text. 0; GXE_POINTER for a null argument or a text over 4,095 bytes.
HRESULT SYB2ConnectInfo(IGXValList* properties, GXSYB2Login* login);

class GXSYB2Connection;

inline constexpr GXJDBCModuleSpec kSyb2ModuleSpec{kSyb2AdminSpec, kSyb2Settings, GX_SYB2_SETTINGS_PATH, 0x80310000,
                                                  true};

class GXSYB2Module final : public GXJDBCOneRecordModule {
 public:
  GXSYB2Module();

  // IGXData2Module.
  HRESULT CreateConn(unsigned long flags, unsigned long driver, IGXValList* properties, IGXDBConnection** out) override;
  // The switch "sybase_xa_switch" of the XA library (the setting XALibrary)
  // handed to the transaction manager module for this resource manager; its
  // answer. A library that cannot be loaded (0x803100DE) or lacks the
  // switch is refused with GXE_NOTAVAILABLE before the manager is called.
  HRESULT RegisterResource(const char* openString, const char* name, unsigned long threadMode,
                           unsigned long* driver) override;
  // The connection the XA library opened for the calling thread under the
  // resource manager name `resource`: GXE_NOTAVAILABLE and 0x803100DD when there
  // is none.
  HRESULT CreateGblConn(unsigned long flags, unsigned long driver, IGXValList* properties, const char* resource,
                        IGXDBConnection** out) override;
  // 0 and nothing set: the driver table is the front end's.
  HRESULT GetDrivers(IGXValList**) override { return GX_OK; }
  // 1 for driver id 32, 0 for any other.
  HRESULT DriverSupported(unsigned long driver, unsigned long* out) {
    if (out) *out = driver == GX_JDBC_DRIVER_SYBASE_CTLIB ? 1 : 0;
    return GX_OK;
  }

  // One new connection of `login` (use count 1, auto-commit on, on its
  // database), the login tried `retries` times while the server is busy
  // (then 0x80240019); a refused login 0x80240011 with the server's text in
  // the module's chain; a database that cannot be selected GXE_NOTAVAILABLE.
  HRESULT CreateConnInternal(const GXSYB2Login& login, int retries, GXSYB2Connection** out);
  // The XA library's connection of the calling thread and `name`, as an XA
  // connection (never cached, never closed here).
  HRESULT CreateConnInternal(const char* name, GXSYB2Connection** out);
  // A request that got no connection, logged (0x8031001B) with the step's
  // label and the password as as many 'x' as it has characters (at most 32).
  void ConnectError(const GXSYB2Login& login, const char* label);

  // The next cursor name "c<n>", from one counter for the whole module:
  // 0; GXE_POINTER for a null buffer or a size below 10.
  HRESULT GetCursorName(char* buffer, unsigned long size);

  // Enrols `conn` in the coordinated local transaction `trans` ("begin
  // tran" on it); 0 for no transaction or one it is in already,
  // GXE_NOTAVAILABLE when refused.
  HRESULT RegisterTrans(IGXTrans* trans, GXSYB2Connection* conn);
  // What the kit's transaction table asks of its module.
  GXTransTable<GXSYB2Connection>& Transactions() { return m_transactions; }
  HRESULT TransAutoCommit(GXSYB2Connection* conn, bool on, const char* context);
  HRESULT TransEnd(GXSYB2Connection* conn, bool commit);
  void TransLog(GXSYB2Connection* conn, GXTransEvent what);

  // The SQL trace line (message 0x8031004E) of `label`, when SQLDebugMsgs
  // is on; a text holding '%' is written as "<UNPRINTABLE QUERY>".
  void TraceSql(const char* label, const char* sql);

  CS_CONTEXT* ClientContext() const { return m_context; }

 private:
  ~GXSYB2Module() override;

  // Client-Library started on the module's context, the connection cache
  // made and the SQL parser bound.
  HRESULT StartClient(IGXContext* context) override;

  CS_CONTEXT* m_context = nullptr;  // allocated at construction; null when that failed
  bool m_clientStarted = false;

  std::mutex m_nameMutex;
  unsigned long m_nextCursor = 1;

  GXTransTable<GXSYB2Connection> m_transactions;
};
