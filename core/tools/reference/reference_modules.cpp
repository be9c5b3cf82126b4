// Every surface with setting or command rows (a driver's by its
// configuration header, the table its surface names: the two families'
// module headers do not go in one file). A module whose rows are not
// listed here shows in no reference, and its reads fail the declared-reads
// test (tests/reference_test.cpp), so a new module cannot be left out.

#include "appevent2_module.h"
#include "auth_module.h"
#include "bindu_module.h"
#include "classic/front/data_admin.h"
#include "classic/odbc/odbc_config.h"
#include "classic/oracle/orcl_config.h"
#include "classic/sybase/syb_config.h"
#include "cluster_flush.h"
#include "conn_module.h"
#include "datasrcreg_settings.h"
#include "driver_kit/driver_settings.h"
#include "dsync_settings.h"
#include "engine_rows.h"
#include "ext_manager.h"
#include "front_kit/driver_table.h"
#include "gx/class_table.h"
#include "gx/ldap_backends.h"
#include "install_key.h"
#include "jdbc/front/data2_admin.h"
#include "jdbc/odbc/odbc2_config.h"
#include "jdbc/oracle/orcl2_config.h"
#include "jdbc/sybase/syb2_config.h"
#include "loadb_module.h"
#include "loadq_module.h"
#include "mailbox_module.h"
#include "pool_manager.h"
#include "reference_modules.h"
#include "reposit_module.h"
#include "req_step_module.h"
#include "req_module.h"
#include "reqp_module.h"
#include "session_module.h"
#include "sqlite_module.h"
#include "tas_commands.h"
#include "tas_rows.h"
#include "tas_settings.h"
#include "template_settings.h"
#include "tile_node.h"
#include "trans_module.h"
#include "txnmgr_module.h"

namespace {

// Rows of one group must stand together: the renderer starts a new heading whenever the group's
// text differs from the row before, so a stray row would repeat its heading. An empty `about`
// gives no paragraph, and empty settings ({}) or left-out commands give no table. A single row
// that is not an array is wrapped in a span of length 1. The texts are written plainly, without
// Markdown escapes, because the renderer adds them: ENG\\<n> here is ENG\<n> in memory, and comes
// out as ENG\\&lt;n&gt; in the document.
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
    {"Engines", "ClassImp: the AppLogics (every engine)",
     "One key per AppLogic below the product's ClassImp key, by its braced class id; the engines keep the table in "
     "memory and read it again when the file changes. Keys whose name is not a braced GUID are not AppLogics.",
     kClassImpRows},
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
    {"Requests", "CONN\\KeyFile: the installation key (libgxconn, tas, tasctl)",
     "One value for the whole installation, below the product's key.", std::span(&gx::conn::kKeyFileRow, 1)},
    {"Requests", "SECURITY: the security step (libreqsteps)",
     "Read when a request's access control list reaches no decision; a change is seen at the next request.",
     kReqStepSurface.settings},
    {"Requests", "LOADB: the load balancer (libloadbalance)",
     "Read when the balancer initialises: at the module's start, by command 10, and after command 100 unless it "
     "keeps the values; a number is read as an unsigned 32-bit word. An interval that reads 0 is logged, one below "
     "LoadBDaemonInterval counts as it (logged). Each group of weights must sum to 100 and a response-time weight "
     "must stand alone, else the group's defaults are used (logged).",
     kLoadBSurface.settings, kLoadBSurface.commands},
    {"Requests",
     "The unit binder (libbinder)",
     "No settings of its own; its administration object's commands.",
     {},
     kBindUSurface.commands},
    {"Pages", "REPOSIT: the result cache (librepository)",
     "The cache of AppLogic results, and the purges it passes on to the other servers that run an AppLogic.",
     kRepositSurface.settings, kRepositSurface.commands},
    {"Pages", "TEMPLATE: templates (libtemplates)",
     "Read at the module's first start and by its reload command (10); a set of the search path (100) reloads too.",
     kTemplateSettings, kTemplateCommands},
    {"Pages", "TILEREADER: tile results read back (libtilereader)", "Read at each tile result read.",
     kTileReaderSettings},
    {"State", "SESSION: sessions (libsessions)", "The session ids an engine issues.", kSessionSurface.settings,
     kSessionSurface.commands},
    {"State", "The synchroniser (libdistsync)",
     "Read at the first start of an engine's synchroniser from its cluster's key (<cluster> is the name below the "
     "instance's ClusterName key).",
     kDSyncSettings, kDSyncCommands},
    {"Transactions", "TXNMGR: the transaction manager (libtxnmanager)",
     "Read when the module starts; an engine's own TXNMGR key wins.", kTxnMgrSurface.settings, kTxnMgrSurface.commands},
    {"Transactions",
     "The transaction coordinator (libtranscoord)",
     "No settings of its own.",
     {},
     kTransSurface.commands},
    {"Services", "POOLS: object pools (libobjpoolmgr)",
     "One key per pool below POOLS (<pool> its name) of the current instance, CCS0's when the instance has none; "
     "when the pool's key has ENGINES\\<engine ID> for this engine, every value is read from there alone.",
     kPoolManagerSurface.settings},
    {"Services", "EXTENSIONS: extension services (libextmanager)",
     "The extension tree of the current instance, CCS0's when the instance has none: one key per extension, one "
     "per service below it.",
     kExtensionManagerSurface.settings, kExtensionManagerSurface.commands},
    {"Services", "EVENTS2: application events (libappevents2, libappevents)",
     "Both event modules read it when they start.", kAppEvent2Surface.settings, kAppEvent2Surface.commands},
    {"Services", "MAILBOX: mail (libmailaccess)", "The mailboxes AppLogics read and send mail with.",
     kMailboxSurface.settings, kMailboxSurface.commands},
    {"Data access", "DAE\\DRIVERS and DAE2\\DRIVERS: the drivers of each family",
     "One key per driver below DRIVERS (<id> its number), read once when the family's front end starts; the same "
     "values below DAE2\\DRIVERS for the JDBC-style family. Each data source is a value of DAE\\DATASOURCES (or "
     "DAE2\\DATASOURCES): its name = the NAME of its driver.",
     kDriverListRows},
    {"Data access", "QUERY: query files (libqueryloader)", "", kLoadQuerySurface.settings},
    {"Data access",
     "The classic front end (libdataaccess)",
     "Its administration object's commands; its drivers and data sources are above.",
     {},
     kDataCommands},
    {"Data access",
     "The JDBC-style front end (libdataaccess2)",
     "Its administration object's commands; its drivers and data sources are above.",
     {},
     kData2Commands},
    {"Data access, classic drivers", "DAE: every classic driver", "Read below DAE into every classic driver's blocks.",
     std::span<const GXSettingRow>(&kDriverLogicalNullRow, 1)},
    {"Data access, classic drivers", "DAE\\ODBC: the ODBC driver (libodbcsrc)",
     "Read below DAE\\ODBC, DAE\\INFORMIX_CLI and DAE\\DB2_CLI, one block each (the thread limits below DAE\\ODBC "
     "only); an administration set writes all three.",
     kOdbcSettings, kDriverCommands},
    {"Data access, classic drivers", "DAE\\ORACLE_OCI: the Oracle driver (liboraclesrc)", "", kOrclSettings,
     kDriverCommands},
    {"Data access, classic drivers", "DAE\\SYBASE_CTLIB: the Sybase driver (libsybasesrc)",
     "Administration commands 100 and 110 take the ids 10 to 130.", kSybSettings, kDriverCommands},
    {"Data access, JDBC-style drivers", "DAE2\\ODBC: the ODBC driver (libodbcjdbc)",
     "Read below DAE2\\ODBC, DAE2\\INFORMIX_CLI and DAE2\\DB2_CLI, one record each (the thread limits and "
     "CacheMaxGlobConn below DAE2\\ODBC only); an administration set writes all three.",
     kOdbc2Settings, kDriverCommands},
    {"Data access, JDBC-style drivers", "DAE2\\ORACLE_OCI: the Oracle driver (liboraclejdbc)", "", kOrcl2Settings,
     kDriverCommands},
    {"Data access, JDBC-style drivers", "DAE2\\SYBASE_CTLIB: the Sybase driver (libsybasejdbc)", "", kSyb2Settings,
     kDriverCommands},
    {"Data access, test driver", "DAE\\SQLITETEST: the SQLite test driver (libgxtest_sqlite)",
     "Built for the tests only.", gx::testdriver::kTestSqliteSettings},
    {"Programs", "tas: the administration server",
     "Read when the server starts, below the product's key (SOFTWARE\\Brevanta\\Application Server). Then the "
     "requests it answers itself, by request number, with the right each needs; the module commands it passes on "
     "are the modules' own.",
     gx::tas::kTasSettings, gx::tas::kTasCommands},
    {"Programs", "tas: what the administration server reads later", "Read each time it is used.",
     gx::tas::kTasLaterSettings},
    {"Programs", "AUTH: logins (libgxauth, tas)",
     "The credentials module's key, below the product's key; tas logs its clients in through the module.",
     gx::auth::kAuthSurface.settings},
    {"Programs", "LDAP backends: the directories logins are checked against",
     "One key per backend, one per instance below it; an LDAP login reads the first instance of the first "
     "backend. tas's GETLDAP (500) and SETLDAP (501) read and replace them.",
     gx::kLdapInstanceRows},
    {"Programs", "datasrcreg: the data source registration launcher", "Environment variables, read each time it runs.",
     kDataSrcRegSettings},
};

}  // namespace

// A view of the table, not a copy. The array lives as long as the program, so the caller may keep
// the span but owns nothing. Its length comes from the array, so adding a row above is enough to
// have it rendered, and GXMakeReference passes the span straight to GXRenderSettings.
std::span<const GXReferenceModule> GXReferenceModules() { return kModules; }
