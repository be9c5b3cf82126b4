// Open strings of the JDBC-style ODBC driver's PostgreSQL switch: a string
// read gives a DSN, and parts no longer than the string.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "odbc2_xa_open.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string info(reinterpret_cast<const char*>(data), size);
  std::string dsn, user, password;
  if (!GXODBC2PgParseOpen(info, &dsn, &user, &password)) return 0;
  if (dsn.empty() || dsn.size() > 255 || user.size() > 255 || password.size() > 255) std::abort();
  if (dsn.size() + user.size() + password.size() > info.size()) std::abort();
  return 0;
}
