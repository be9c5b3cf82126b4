// What each logon's connection gets: the tables the library keeps in the
// database (DUAL among them) and the SQL functions (the dictionary views are
// in dictionary_views.h).
#pragma once

#include <sqlite3.h>

namespace gxoci {

class Login;

// Creates the library's tables (and DUAL) when the database lacks them. Returns 0 or SQLite's code.
int ensure_library_tables(sqlite3* db);
// TO_DATE, HEXTORAW, the sequence functions and the type functions the views use.
int register_sql_functions(sqlite3* db, Login* login);

}  // namespace gxoci
