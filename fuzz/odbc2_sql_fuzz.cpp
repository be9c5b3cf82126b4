// SQL texts the JDBC-style ODBC driver rewrites before it prepares them: the
// parameter markers (never a longer text, one list entry per '?' made), the
// date escapes (unchanged but on Oracle) and the one table of a query.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "driver_kit/param_markers.h"
#include "driver_kit/sql_values.h"
#include "gx/ptr.h"
#include "odbc2_sql_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::string text = input;
  GXPtr<IGXValList> names;
  if (ResolveODBCParams(&text, names.put()) != GX_OK) std::abort();
  if (text.size() > input.size()) std::abort();
  if (names && names->GetCount() > text.size()) std::abort();

  std::string out;
  EscapeSql(input, GX_DBMS_UNKNOWN, &out);
  if (out != input) std::abort();
  EscapeSql(input, GX_DBMS_ORACLE, &out);

  const std::string table = GetODBCTableName(input);
  const std::string inserted = GetODBC2TableName(input);
  if (table.size() > input.size() || inserted.size() > input.size()) std::abort();
  return 0;
}
