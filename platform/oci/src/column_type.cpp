/*
 * Turns the type text of a column into a type code, size, precision and scale. parse_column_type
 * takes the first word in upper case, reads the bracketed numbers with read_arguments and compares
 * the word with the known names; if none matches it searches the whole text for parts of names.
 * type_of_value serves columns without a declaration and goes by the kind of a fetched value. No
 * state is kept between calls.
 */
#include "column_type.h"

#include <sqlite3.h>

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace gxoci {
namespace {

ColumnType make(int16_t type, int32_t size, int16_t precision = 0, int16_t scale = 0) {
  ColumnType t;
  t.type = type;
  t.size = size;
  t.precision = precision;
  t.scale = scale;
  return t;
}

ColumnType number(int16_t precision, int16_t scale) { return make(2, 22, precision, scale); }

// Reads "(a)" or "(a,b)" at `p` (blanks allowed); `a` may be '*'. Missing
// numbers stay as given.
void read_arguments(const char* p, int& a, int& b) {
  while (*p == ' ') ++p;
  // "(10,2)" gives a=10 and b=2; "(*,0)" leaves `a` as it was and sets b=0.
  if (*p != '(') return;
  ++p;
  while (*p == ' ') ++p;
  if (*p == '*') ++p;
  else if (std::isdigit(static_cast<unsigned char>(*p))) a = std::atoi(p);
  while (*p && *p != ',' && *p != ')') ++p;
  if (*p == ',') b = std::atoi(p + 1);
}

int clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

}  // namespace

const char* ColumnType::name() const {
  switch (type) {
    case 2: return "NUMBER";
    case 8: return "LONG";
    case 12: return "DATE";
    case 23: return "RAW";
    case 24: return "LONG RAW";
    case 96: return "CHAR";
    default: return "VARCHAR2";
  }
}

ColumnType parse_column_type(const char* declared) {
  if (!declared || !*declared) return make(1, 4000);
  char word[32];
  size_t n = 0;
  const char* p = declared;
  while (*p == ' ') ++p;
  // Takes up to 31 characters and stops at the first blank or bracket, so for "LONG RAW" the word
  // is "LONG" and `p` stays before " RAW".
  while (n + 1 < sizeof word && (std::isalnum(static_cast<unsigned char>(*p)) || *p == '_'))
    word[n++] = static_cast<char>(std::toupper(static_cast<unsigned char>(*p++)));
  word[n] = 0;
  auto is = [&](const char* w) { return std::strcmp(word, w) == 0; };
  int a = -1, b = -1;
  read_arguments(p, a, b);
  // -1 means no number was given: VARCHAR2 gets 4000, VARCHAR2(40) gets 40, and VARCHAR2(0) is
  // raised to 1.
  if (is("VARCHAR2") || is("VARCHAR") || is("NVARCHAR2")) return make(1, clamp(a < 0 ? 4000 : a, 1, 32767));
  if (is("CHAR") || is("NCHAR") || is("CHARACTER")) return make(96, clamp(a < 0 ? 1 : a, 1, 32767));
  if (is("NUMBER") || is("NUMERIC") || is("DECIMAL")) {
    // NUMBER stays without declared digits, NUMBER(10) becomes (10,0) and NUMBER(*,0) becomes
    // (38,0).
    if (a < 0 && b < 0) return number(0, -127);
    return number(static_cast<int16_t>(clamp(a < 0 ? 38 : a, 0, 38)), static_cast<int16_t>(clamp(b < 0 ? 0 : b, -84, 127)));
  }
  if (is("INTEGER") || is("INT") || is("SMALLINT")) return number(38, 0);
  if (is("FLOAT") || is("REAL") || is("DOUBLE")) return number(126, -127);
  if (is("DATE") || is("TIMESTAMP")) return make(12, 7);
  if (is("LONG")) {
    while (*p == ' ') ++p;
    // Compared letter by letter so that the test stops at the end of the text.
    if ((p[0] == 'R' || p[0] == 'r') && (p[1] == 'A' || p[1] == 'a') && (p[2] == 'W' || p[2] == 'w')) return make(24, 0);
    return make(8, 0);
  }
  if (is("CLOB")) return make(8, 0);
  if (is("RAW")) return make(23, clamp(a < 0 ? 2000 : a, 1, 32767));
  if (is("BLOB")) return make(24, 0);
  // Anything else: SQLite's affinity rules on the whole text.
  std::string upper;
  for (const char* q = declared; *q; ++q) upper.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(*q))));
  // The order decides for texts with several matches: "BIGINT" is NUMBER(38,0), and so is
  // "CHARINT", because INT is searched before CHAR.
  if (upper.find("INT") != std::string::npos) return number(38, 0);
  if (upper.find("CHAR") != std::string::npos || upper.find("TEXT") != std::string::npos) return make(1, 4000);
  if (upper.find("REAL") != std::string::npos || upper.find("FLOA") != std::string::npos ||
      upper.find("DOUB") != std::string::npos)
    return number(126, -127);
  return number(0, -127);
}

ColumnType type_of_value(int sqlite_type) {
  switch (sqlite_type) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
      return number(0, -127);
    case SQLITE_BLOB:
      return make(23, 2000);
    default:
      // Text and null values land here, with the same result as an empty declaration.
      return make(1, 4000);
  }
}

}  // namespace gxoci
