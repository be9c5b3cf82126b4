// Whether a failed call says the connection itself is gone, so that the
// driver marks it dead for the connection cache (GXCacheEntry::MarkDead):
// a closed connection is never handed out again.
#pragma once

#include <cstring>

// SQLSTATE class 08 (connection exception: 08S01 communication link
// failure, 08003 not open, 08006 failure...), and the states a PostgreSQL
// server sends as it ends a session (57P01 administrator shutdown, 57P02
// crash shutdown, 57P03 cannot connect now).
inline bool GXIsConnectionLost(const char* sqlstate) {
  if (!sqlstate) return false;
  if (sqlstate[0] == '0' && sqlstate[1] == '8') return true;
  return std::strcmp(sqlstate, "57P01") == 0 || std::strcmp(sqlstate, "57P02") == 0 ||
         std::strcmp(sqlstate, "57P03") == 0;
}

// Oracle codes of a logon that is gone: 28 (session killed), 1012 (not
// logged on), 3113 (end of file on the communication channel), 3114 (not
// connected), 3135 (connection lost contact).
inline bool GXIsOracleLogonLost(int code) {
  return code == 28 || code == 1012 || code == 3113 || code == 3114 || code == 3135;
}
