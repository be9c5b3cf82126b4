// Statements of any bytes, converted for each family of database names. The
// first byte picks the name; the conversion must neither fault nor grow the
// text by more than its rewrites can insert.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "sql_convert.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static constexpr std::string_view kNames[] = {"Oracle", "Microsoft SQL Server", "Informix", "DB2", "sqlserver"};
  std::string_view db = kNames[data[0] % std::size(kNames)];
  std::string_view statement(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string out = gx::sqlparse::ConvertStatement(db, statement);
  // At most one join text (17 characters) for each marker (3 characters).
  if (out.size() > statement.size() + statement.size() / 3 * 17) std::abort();
  return 0;
}
