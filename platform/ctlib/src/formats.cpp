/*
 * Turns a column's declared type, or the first value of a computed column, into the datatype,
 * length, precision and scale of a CS_DATAFMT. A declaration is lowercased and matched against a
 * table of type names, then its bracketed numbers are read and checked by the rules of the matched
 * type. Both entry points write only those four fields and keep no state between calls.
 */
#include "formats.h"

#include <sqlite3.h>

#include <cctype>
#include <charconv>
#include <string>

#include "values.h"

namespace gxct {
namespace {

struct TypeName {
  const char* name;
  CS_INT type;
};

// Declared type names, longest first where one is the start of another.
constexpr TypeName kTypes[] = {
    {"long varbinary", CS_LONGBINARY_TYPE}, {"long varchar", CS_LONGCHAR_TYPE},
    {"long binary", CS_LONGBINARY_TYPE},    {"long char", CS_LONGCHAR_TYPE},
    {"longbinary", CS_LONGBINARY_TYPE},     {"longchar", CS_LONGCHAR_TYPE},
    {"nvarchar", CS_VARCHAR_TYPE},          {"varchar", CS_VARCHAR_TYPE},
    {"varbinary", CS_VARBINARY_TYPE},       {"nchar", CS_CHAR_TYPE},
    {"char", CS_CHAR_TYPE},                 {"character", CS_CHAR_TYPE},
    {"binary", CS_BINARY_TYPE},             {"text", CS_TEXT_TYPE},
    {"image", CS_IMAGE_TYPE},               {"tinyint", CS_TINYINT_TYPE},
    {"smallint", CS_SMALLINT_TYPE},         {"integer", CS_INT_TYPE},
    {"int", CS_INT_TYPE},                   {"real", CS_REAL_TYPE},
    {"double precision", CS_FLOAT_TYPE},    {"float", CS_FLOAT_TYPE},
    {"bit", CS_BIT_TYPE},                   {"smalldatetime", CS_DATETIME4_TYPE},
    {"datetime", CS_DATETIME_TYPE},         {"smallmoney", CS_MONEY4_TYPE},
    {"money", CS_MONEY_TYPE},               {"numeric", CS_NUMERIC_TYPE},
    {"decimal", CS_DECIMAL_TYPE},           {"dec", CS_DECIMAL_TYPE},
};

std::string Lower(std::string_view s) {
  std::string out;
  for (char c : s) out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Reads "(a)" or "(a,b)" after the name; absent numbers stay -1.
bool ReadArguments(std::string_view rest, int& a, int& b) {
  a = b = -1;
  size_t i = 0;
  while (i < rest.size() && rest[i] == ' ') ++i;
  if (i == rest.size()) return true;
  if (rest[i] != '(') return false;
  auto number = [&](int& out) {
    while (i < rest.size() && rest[i] == ' ') ++i;
    auto r = std::from_chars(rest.data() + i, rest.data() + rest.size(), out);
    // Empty brackets, a negative number and one too large for an int all fail here, so char() and
    // char(-5) are rejected.
    if (r.ec != std::errc() || out < 0) return false;
    i = static_cast<size_t>(r.ptr - rest.data());
    while (i < rest.size() && rest[i] == ' ') ++i;
    return true;
  };
  ++i;
  if (!number(a)) return false;
  if (i < rest.size() && rest[i] == ',') {
    ++i;
    if (!number(b)) return false;
  }
  // Text after the closing bracket is not looked at: "numeric(10,2) null" still yields 10 and 2.
  return i < rest.size() && rest[i] == ')';
}

}  // namespace

bool FormatFromDeclaredType(std::string_view declared, CS_INT textsize, CS_DATAFMT& fmt) {
  std::string decl = Lower(declared);
  while (!decl.empty() && decl.back() == ' ') decl.pop_back();
  for (const TypeName& t : kTypes) {
    std::string_view name = t.name;
    if (decl.compare(0, name.size(), name) != 0) continue;
    std::string_view rest = std::string_view(decl).substr(name.size());
    // The name must end here, or a shorter name would claim a longer one: for "character(10)" the
    // entry "char" leaves "acter(10)" and is skipped, and "character" matches later.
    if (!rest.empty() && rest[0] != ' ' && rest[0] != '(') continue;
    int a, b;
    // Runs before the first write to fmt, so a declaration that is refused leaves the caller's
    // format as it was.
    if (!ReadArguments(rest, a, b)) return false;
    fmt.datatype = t.type;
    fmt.precision = 0;
    fmt.scale = 0;
    if (IsLongType(t.type)) {
      fmt.maxlength = textsize;
    } else if (IsCharType(t.type) || IsBinaryType(t.type)) {
      // varchar(30) gives 30, varchar(70000) is cut to 65535, and without a positive length
      // varchar gives 255 and char gives 1.
      fmt.maxlength = a > 0 ? std::min(a, 65535) : (t.type == CS_VARCHAR_TYPE || t.type == CS_VARBINARY_TYPE ? 255 : 1);
    } else if (t.type == CS_NUMERIC_TYPE || t.type == CS_DECIMAL_TYPE) {
      // The scale is checked against the precision just settled: numeric(10,2) keeps 10 and 2,
      // while numeric(5,8) keeps 5 and falls back to scale 0.
      fmt.precision = a > 0 && a <= kMaxPrecision ? a : CS_DEF_PREC;
      fmt.scale = b >= 0 && b <= fmt.precision ? b : 0;
      fmt.maxlength = FixedLength(t.type);
    } else if (t.type == CS_FLOAT_TYPE && a > 0 && a <= 24) {
      fmt.datatype = CS_REAL_TYPE;  // float(p) with p up to 24 is single precision
      fmt.maxlength = 4;
    } else {
      fmt.maxlength = FixedLength(t.type);
    }
    return true;
  }
  return false;
}

// Text, NULL and the 0 for "no row" share the default branch. Lengths of text and blobs have a
// floor of 255, as later rows may be longer than the first: 10 bytes report 255, 300 report 300.
void FormatFromValue(int storage_class, int length, CS_DATAFMT& fmt) {
  fmt.precision = 0;
  fmt.scale = 0;
  switch (storage_class) {
    case SQLITE_INTEGER: fmt.datatype = CS_INT_TYPE; fmt.maxlength = 4; break;
    case SQLITE_FLOAT: fmt.datatype = CS_FLOAT_TYPE; fmt.maxlength = 8; break;
    case SQLITE_BLOB: fmt.datatype = CS_BINARY_TYPE; fmt.maxlength = std::max(length, 255); break;
    default: fmt.datatype = CS_CHAR_TYPE; fmt.maxlength = std::max(length, 255); break;
  }
}

}  // namespace gxct
