// The data dictionary each logon sees: temporary views over SQLite's schema,
// its pragmas, the library's tables and the registered procedures.
#pragma once

#include <sqlite3.h>

namespace gxoci {

// Creates the views on the connection. Returns 0 or SQLite's code.
int create_dictionary_views(sqlite3* db);

// gxoci_procedures(): the registered procedures and functions as a JSON
// array of {"name", "package", "type", "arguments": [{"name", "position",
// "mode"}]}, which the views read with json_each.
void procedures_json(sqlite3_context* ctx, int argc, sqlite3_value** argv);

}  // namespace gxoci
