// The driver's XA switch for ODBC data sources whose DBMS is PostgreSQL
// (the switch registered for the ODBC and INFORMIX_CLI drivers). A branch
// is a PostgreSQL transaction on a connection of its own that the driver's
// global path opens (GXODBC2Module::CreateGblConn); prepare runs PREPARE
// TRANSACTION on it with the gid "gx:" + the XID in hex, commit and
// rollback of a prepared branch run COMMIT or ROLLBACK PREPARED on the
// resource manager's control connection (in auto-commit: the server
// refuses them inside a transaction block), one phase ends the branch's own
// transaction; recover reads the gids of the database's pg_prepared_xacts.
// Commit and rollback of a prepared branch answer XAER_NOTA only when the
// server says it has no such prepared transaction; while the server cannot
// be reached they and recover answer XAER_RMFAIL, and the control
// connection is opened again on the next call.
//
// The open string is "DSN=<name>;UID=<user>;PWD=<password>" (any order,
// names in any case; the values are used as values, never as connect
// text). A data source that is not PostgreSQL is refused (XAER_RMERR).
#pragma once

#include <string>

#include "odbc2_xa_open.h"
#include "xa.h"

class GXODBC2Module;

extern "C" xa_switch_t gxodbc2_pg_switch;

// The module whose library of driver 1 the switch connects through; the
// module's end closes what it opened.
void GXODBC2PgSwitchAttach(GXODBC2Module* module);
void GXODBC2PgSwitchDetach(GXODBC2Module* module);

// The resource manager of `dsn` in which the calling thread works in a
// branch: its id, the branch's XID and the manager's login; false when none.
struct GXODBC2PgBranch {
  int rmid = 0;
  XID xid{};
  std::string dsn, user, password;
};
bool GXODBC2PgCurrentBranch(const std::string& dsn, GXODBC2PgBranch* out);
