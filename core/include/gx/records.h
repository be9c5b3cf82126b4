// Value records shared by several subsystems and crossed to Java by the
// bridges: dates, times and timestamps of the JDBC-style interfaces, the
// header of a message between components, and a global transaction id.
#pragma once

#include <cstdint>

// Which year and month a date field holds depends on the operation:
// - the getters (IGXDBResultSet::GetDate..., IGXDBCallableStatement::GetDate...)
//   and the bound-array setters under the prepared statements' SetDate...
//   use the full year and the month 1-12;
// - the row updates of the updatable result sets (IGXDBResultSet::UpdateDate,
//   UpdateTimestamp) read the year counted from 1900 and the month from 0,
//   as C's struct tm does.
// The fraction of a timestamp is in nanoseconds.
struct tagGXDate {
  int32_t year;
  int32_t month;
  int32_t day;
};
struct tagGXTime {
  int32_t hour;
  int32_t minute;
  int32_t second;
};
struct tagGXTimestamp {
  int32_t year;
  int32_t month;
  int32_t day;
  int32_t hour;
  int32_t minute;
  int32_t second;
  int32_t fraction;
};
static_assert(sizeof(tagGXDate) == 12 && sizeof(tagGXTime) == 12 && sizeof(tagGXTimestamp) == 28);

// The header of a message between components: four 32-bit words.
struct tagGXMessageHdr {
  uint32_t words[4];
};
static_assert(sizeof(tagGXMessageHdr) == 16);

// A global transaction identifier as the transaction kit gives it.
struct tagGXGlobalTid {
  uint32_t length;  // at most 128
  unsigned char data[128];
};
