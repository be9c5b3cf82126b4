// What each logon's connection gets: the tables the library keeps in the
// database (DUAL among them), the dictionary views and the SQL functions.
#pragma once

#include <sqlite3.h>

namespace gxoci {

class Login;

// Creates the library's tables (and DUAL) when the database lacks them. Returns 0 or SQLite's code.
int ensure_library_tables(sqlite3* db);
// The dictionary views, as temporary views of this connection.
int create_dictionary_views(sqlite3* db);
// TO_DATE, HEXTORAW, the sequence functions and the type functions the views use.
int register_sql_functions(sqlite3* db, Login* login);

}  // namespace gxoci
