// The catalogue views and functions each connection's database gets.
#pragma once

#include <sqlite3.h>

#include <string>

namespace gxct {

class Session;

// Creates the views sysobjects (with the registered procedures as P),
// sysusers, syscolumns, systypes, syskeys, sysindexes and sysdatabases and
// the functions db_name() and object_id() on the connection.
bool CreateCatalogue(sqlite3* db, Session* session, std::string& error);

// A database's status in sysdatabases: master.db's table gxct_database_status
// (gxct_set_database_status), else 0.
int DatabaseStatus(const Session& session, const std::string& database);

}  // namespace gxct
