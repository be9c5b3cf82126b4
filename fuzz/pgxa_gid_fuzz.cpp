// Gids as pg_prepared_xacts lists them, from any application: the
// PostgreSQL switch reads only its own form, and what it reads it writes back
// to the same text.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "pg_xa.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string gid(reinterpret_cast<const char*>(data), size);
  XID xid;
  if (!pgxa_parse_gid(gid.c_str(), &xid)) return 0;
  char again[PGXA_GID_MAX + 1];
  int n = pgxa_format_gid(&xid, again, sizeof again);
  if (n < 0 || std::strcmp(again, gid.c_str()) != 0) std::abort();
  return 0;
}
