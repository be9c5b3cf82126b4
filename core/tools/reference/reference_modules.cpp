// Every surface with setting or command rows (a driver's by its
// configuration header, the table its surface names: the two families'
// module headers do not go in one file). A module whose rows are not
// listed here shows in no reference, and its reads fail the declared-reads
// test (tests/reference_test.cpp), so a new module cannot be left out.

#include "appevent2_module.h"
#include "classic/odbc/odbc_config.h"
#include "classic/oracle/orcl_config.h"
#include "classic/sybase/syb_config.h"
#include "cluster_flush.h"
#include "conn_module.h"
#include "datasrcreg_settings.h"
#include "driver_kit/driver_settings.h"
#include "dsync_settings.h"
#include "engine_rows.h"
#include "front_kit/driver_table.h"
#include "jdbc/odbc/odbc2_config.h"
#include "jdbc/oracle/orcl2_config.h"
#include "jdbc/sybase/syb2_config.h"
#include "mailbox_module.h"
#include "reference_modules.h"
#include "reposit_module.h"
#include "req_module.h"
#include "reqp_module.h"
#include "session_module.h"
#include "tas_settings.h"
#include "txnmgr_module.h"

namespace {

const GXReferenceModule kModules[] = {
    {"Engines", "ENG: the engines of an instance",
     "One key per engine below ENG (ENG\\<n>, n its number); every engine, the unit binder and tas read them.",
     gx::engine::kEngineListRows},
    {"Engines", "ENGINE: the engine host (gxengine)", "Read once when the engine starts.",
     gx::engine::kEngineHostSettings},
    {"Engines", "HTTP: the front door (gxengine)",
     "Read when the engine starts; an engine's own HTTP key wins value by value. A value of the wrong type or out "
     "of bounds is logged and its default used.",
     gx::engine::kHttpSettingRows},
    {"Engines", "NLS: national language support (gxengine)", "Read when the engine starts.",
     gx::engine::kNLSSettingRows},
    {"Engines", "JAVA: the Java VM of a Java engine (gxengine)", "Read when the VM starts, at the first Java class.",
     gx::engine::kJavaSettingRows},
    {"Requests", "REQ: request managers (libreqmanager)",
     "Every request manager of an engine reads these below REQ; the manager XAReqMgr reads its three limits below "
     "ENG\\<n>\\REQ\\XAReqMgr instead, and UnboundedReqMgr has no thread limit.",
     kReqSurface.settings, kReqSurface.commands},
    {"Requests", "REQP: requests between engines (libreqremote)",
     "Requests an engine sends to another engine, and the ones it receives.", kReqPSurface.settings,
     kReqPSurface.commands},
    {"Requests", "CONN: connections between engines (libgxconn)",
     "The connections an engine keeps to the other engines of its cluster.", gx::conn::kConnSurface.settings,
     gx::conn::kConnSurface.commands},
    {"Pages", "REPOSIT: the result cache (librepository)",
     "The cache of AppLogic results, and the purges it passes on to the other servers that run an AppLogic.",
     kRepositSurface.settings, kRepositSurface.commands},
    {"State", "SESSION: sessions (libsessions)", "The session ids an engine issues.", kSessionSurface.settings,
     kSessionSurface.commands},
    {"State", "The synchroniser (libdistsync)",
     "Read at the first start of an engine's synchroniser from its cluster's key (<cluster> is the name below the "
     "instance's ClusterName key).",
     kDSyncSettings},
    {"Transactions", "TXNMGR: the transaction manager (libtxnmanager)",
     "Read when the module starts; an engine's own TXNMGR key wins.", kTxnMgrSurface.settings,
     kTxnMgrSurface.commands},
    {"Services", "EVENTS2: application events (libappevents2, libappevents)",
     "Both event modules read it when they start.", kAppEvent2Surface.settings, kAppEvent2Surface.commands},
    {"Services", "MAILBOX: mail (libmailaccess)", "The mailboxes AppLogics read and send mail with.",
     kMailboxSurface.settings, kMailboxSurface.commands},
    {"Data access", "DAE\\DRIVERS and DAE2\\DRIVERS: the drivers of each family",
     "One key per driver below DRIVERS (<id> its number), read once when the family's front end starts; the same "
     "values below DAE2\\DRIVERS for the JDBC-style family. Each data source is a value of DAE\\DATASOURCES (or "
     "DAE2\\DATASOURCES): its name = the NAME of its driver.",
     kDriverListRows},
    {"Data access, classic drivers", "DAE: every classic driver", "Read below DAE into every classic driver's blocks.",
     std::span<const GXSettingRow>(&kDriverLogicalNullRow, 1)},
    {"Data access, classic drivers", "DAE\\ODBC: the ODBC driver (libodbcsrc)",
     "Read below DAE\\ODBC, DAE\\INFORMIX_CLI and DAE\\DB2_CLI, one block each (the thread limits below DAE\\ODBC "
     "only); an administration set writes all three.",
     kOdbcSettings, kDriverCommands},
    {"Data access, classic drivers", "DAE\\ORACLE_OCI: the Oracle driver (liboraclesrc)", "",
     kOrclSettings, kDriverCommands},
    {"Data access, classic drivers", "DAE\\SYBASE_CTLIB: the Sybase driver (libsybasesrc)",
     "Administration commands 100 and 110 take the ids 10 to 130.", kSybSettings,
     kDriverCommands},
    {"Data access, JDBC-style drivers", "DAE2\\ODBC: the ODBC driver (libodbcjdbc)",
     "Read below DAE2\\ODBC, DAE2\\INFORMIX_CLI and DAE2\\DB2_CLI, one record each (the thread limits and "
     "CacheMaxGlobConn below DAE2\\ODBC only); an administration set writes all three.",
     kOdbc2Settings, kDriverCommands},
    {"Data access, JDBC-style drivers", "DAE2\\ORACLE_OCI: the Oracle driver (liboraclejdbc)", "",
     kOrcl2Settings, kDriverCommands},
    {"Data access, JDBC-style drivers", "DAE2\\SYBASE_CTLIB: the Sybase driver (libsybasejdbc)", "",
     kSyb2Settings, kDriverCommands},
    {"Programs", "tas: the administration server",
     "Read when the server starts, below the product's key (SOFTWARE\\Brevanta\\Application Server).",
     gx::tas::kTasSettings},
    {"Programs", "datasrcreg: the data source registration launcher",
     "Environment variables, read each time it runs.", kDataSrcRegSettings},
};

}  // namespace

std::span<const GXReferenceModule> GXReferenceModules() { return kModules; }
